/*
 * Encodes raw 8-bit pixels to PNG or JPEG in memory, and writes bytes to disk as a separate step.
 * The encoders signal failure with an empty vector, `write` with false and a message.
 */
#include "platform/render/image_file.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <stb_image_write.h>

namespace tillmark::ImageFile {

namespace {
// stb may call this several times for one image, so each chunk goes on the end of the encoder's
// `out`.
void append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool valid(const std::uint8_t* pixels, int width, int height, int channels) {
    return pixels && width > 0 && height > 0 && (channels == 3 || channels == 4);
}
}  // namespace

std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height, int channels) {
    std::vector<std::uint8_t> out;
    if (!valid(pixels, width, height, channels)) return out;
    // Rows must be packed without padding: 640 RGBA pixels make a stride of 2560 bytes. Clearing
    // drops a partial image.
    if (!stbi_write_png_to_func(append, &out, width, height, channels, pixels, width * channels)) out.clear();
    return out;
}

std::vector<std::uint8_t> encodeJpg(const std::uint8_t* pixels, int width, int height, int channels, int quality) {
    std::vector<std::uint8_t> out;
    if (!valid(pixels, width, height, channels)) return out;
    if (!stbi_write_jpg_to_func(append, &out, width, height, channels, pixels, quality)) out.clear();
    return out;
}

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (f) f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a late failure is seen by the check below.
    if (f) f.close();
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace tillmark::ImageFile
