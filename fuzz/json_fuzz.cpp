// The JSON parser on any bytes: it refuses with a place in the text or parses,
// and what it parses dumps to a document that parses back to the same dump.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/engine/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tillmark;
    JsonError error;
    const auto doc = parseJson(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!doc) {
        if (error.line < 1 || error.column < 1 || error.message.empty()) std::abort();
        return 0;
    }
    const std::string dumped = doc->dump();
    const auto again = parseJson(dumped, error);
    if (!again || again->dump() != dumped) std::abort();
    return 0;
}
