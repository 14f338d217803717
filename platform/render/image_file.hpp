#pragma once
// PNG and JPEG encoding of pixel rows (the top row first), for screenshots.
#include <cstdint>
#include <string>
#include <vector>

namespace tillmark::ImageFile {

// `channels` is 3 (RGB) or 4 (RGBA); empty on failure.
std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height, int channels);
std::vector<std::uint8_t> encodeJpg(const std::uint8_t* pixels, int width, int height, int channels, int quality = 90);
// Writes the bytes to `path`; false with `error` when the file cannot be written.
bool write(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace tillmark::ImageFile
