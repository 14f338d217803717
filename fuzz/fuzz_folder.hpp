#pragma once
// A folder of files made from the fuzzer's input, removed when the run ends.
// In memory where there is a tmpfs, since a disk folder rewritten thousands of
// times a second makes the file system, not the code, the bottleneck.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tillmark {

class FuzzFolder {
public:
    explicit FuzzFolder(const std::string& name)
        : dir_((std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                            : std::filesystem::temp_directory_path()) /
               (name + "_" + std::to_string(getpid()))) {
        std::filesystem::create_directories(dir_);
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    void write(const std::string& relative, std::string_view bytes) const {
        std::filesystem::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path dir_;
};

}  // namespace tillmark
