// The console's line splitter on any line: it refuses with a reason or gives
// words, none of them empty.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/host/console.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto words = tillmark::splitConsoleLine(std::string(reinterpret_cast<const char*>(data), size), error);
    if (!words) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const std::string& w : *words)
        if (w.empty()) std::abort();
    return 0;
}
