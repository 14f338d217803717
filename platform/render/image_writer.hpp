#pragma once
// Picture files written off the main thread: each write encodes and writes on
// a thread of its own, which owns the name and the pixels handed to it. What
// became of each write is reported on the main thread at the end of a later
// frame. State of the run: a quitting run waits for its writes.
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"

namespace tillmark {

enum class ImageFormat { Raw = 0, Jpg = 1, Png = 2, Ppm = 3 };
// "raw", "jpg", "png", "ppm".
const char* extensionOf(ImageFormat f);

struct ImageJob {
    std::string path;
    ImageFormat format = ImageFormat::Png;
    int width = 0, height = 0;
    // RGB rows, top row first; a raw file takes them as they are.
    std::vector<std::uint8_t> rgb;
};

// The file's bytes for a job: PNG or JPEG data, the pixels themselves, or
// the pixels after the "P6\n{w} {h}\n255\n" header (kept apart, so the size
// reported is the data's).
struct EncodedImage {
    std::string header;
    std::vector<std::uint8_t> data;
};
EncodedImage encodeImage(const ImageJob& job);

class ImageWriter {
public:
    using Done = std::function<void(const std::string& path, std::size_t dataBytes, const std::string& error)>;
    static ImageWriter& of(Engine& engine) { return engine.state<ImageWriter>(); }
    ~ImageWriter();

    void write(ImageJob job, Done done);
    // A write to this path has started and not been reported yet.
    bool pending(const std::string& path) const;
    std::size_t pendingCount() const { return writes_.size(); }
    // Main thread: reports the writes that have finished.
    void collect();
    // Waits for every write, then reports them.
    void waitAll();
    // Every worker waits here before it encodes (a test holds them with it).
    void holdWorkersUntil(std::shared_future<void> gate) { gate_ = std::move(gate); }

private:
    struct Result {
        std::size_t bytes = 0;
        std::string error;
    };
    struct Write {
        std::string path;
        std::future<Result> result;
        Done done;
    };
    std::vector<Write> writes_;
    std::shared_future<void> gate_;
};

}  // namespace tillmark
