/*
 * Turns RGB pixel jobs into picture files on background threads and hands each outcome to a
 * callback. write() starts a thread and records its future in writes_; at the end of a frame the
 * registered module calls collect(), which takes out the finished entries and runs their
 * callbacks. writes_ has no lock, so its users belong on one thread, while the workers touch just
 * what was moved or copied into them.
 */
#include "platform/render/image_writer.hpp"

#include <chrono>

#include "platform/engine/modules.hpp"
#include "platform/render/image_file.hpp"

namespace tillmark {

const char* extensionOf(ImageFormat f) {
    switch (f) {
        case ImageFormat::Raw: return "raw";
        case ImageFormat::Jpg: return "jpg";
        case ImageFormat::Png: return "png";
        case ImageFormat::Ppm: return "ppm";
    }
    return "";
}

EncodedImage encodeImage(const ImageJob& job) {
    EncodedImage out;
    switch (job.format) {
        case ImageFormat::Png: out.data = ImageFile::encodePng(job.rgb.data(), job.width, job.height, 3); break;
        case ImageFormat::Jpg: out.data = ImageFile::encodeJpg(job.rgb.data(), job.width, job.height, 3); break;
        case ImageFormat::Ppm:
            out.header = "P6\n" + std::to_string(job.width) + " " + std::to_string(job.height) + "\n255\n";
            out.data = job.rgb;
            break;
        case ImageFormat::Raw: out.data = job.rgb; break;
    }
    return out;
}

// Waits without reporting: the callbacks of writes still listed here do not run.
ImageWriter::~ImageWriter() {
    for (Write& w : writes_)
        if (w.result.valid()) w.result.wait();
}

void ImageWriter::write(ImageJob job, Done done) {
    // Copied before the job moves into the lambda, because pending() and the callback need the
    // path too.
    std::string path = job.path;
    // The gate is copied at this moment, so one set later does not hold a write that has already
    // started.
    auto work = [job = std::move(job), gate = gate_]() -> Result {
        if (gate.valid()) gate.wait();
        EncodedImage image = encodeImage(job);
        // Empty data means failure, so a raw or PPM job without pixels also ends here and no file
        // is written.
        if (image.data.empty()) return {0, "cannot encode " + job.path};
        std::vector<std::uint8_t> bytes(image.header.begin(), image.header.end());
        bytes.insert(bytes.end(), image.data.begin(), image.data.end());
        std::string error;
        if (!ImageFile::write(job.path, bytes, error)) return {0, error};
        // The header is left out of the count: a 2 x 1 PPM reports 6 bytes, though its file has 11
        // more.
        return {image.data.size(), ""};
    };
    writes_.push_back({std::move(path), std::async(std::launch::async, std::move(work)), std::move(done)});
}

bool ImageWriter::pending(const std::string& path) const {
    for (const Write& w : writes_)
        if (w.path == path) return true;
    return false;
}

void ImageWriter::collect() {
    // Reported in the order they were started; a callback may start another write.
    std::vector<Write> finished;
    // Finished entries leave writes_ before a callback runs, since a callback that calls write()
    // grows the vector and would invalidate the iterators of this loop.
    for (auto it = writes_.begin(); it != writes_.end();) {
        if (it->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            finished.push_back(std::move(*it));
            it = writes_.erase(it);
        } else {
            ++it;
        }
    }
    for (Write& w : finished) {
        Result r = w.result.get();
        if (w.done) w.done(w.path, r.bytes, r.error);
    }
}

void ImageWriter::waitAll() {
    // wait() leaves the futures valid, so collect() can still take their results.
    for (Write& w : writes_) w.result.wait();
    collect();
}

namespace {

class ImageWriterModule : public EngineModule {
public:
    explicit ImageWriterModule(Engine& engine) : engine_(engine) {}
    void endFrame(double) override { ImageWriter::of(engine_).collect(); }
    void quitting() override { ImageWriter::of(engine_).waitAll(); }

private:
    Engine& engine_;
};

[[maybe_unused]] const bool registered = registerModule(
    90, [](Engine& engine, const RunOptions&) { return std::make_unique<ImageWriterModule>(engine); });

}  // namespace

}  // namespace tillmark
