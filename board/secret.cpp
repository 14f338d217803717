#include "board/secret.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace tillmark::board {

namespace {
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
static_assert(kAlphabet.size() == 64);
}  // namespace

bool isCodeAlphabet(std::string_view code) {
    return std::all_of(code.begin(), code.end(), [](char c) { return kAlphabet.find(c) != std::string_view::npos; });
}

bool isPrivateCode(std::string_view code) { return code.size() == kPrivateCodeLength && isCodeAlphabet(code); }

bool isPublicCode(std::string_view code) {
    return !code.empty() && code.size() <= kMaxPublicCodeLength && isCodeAlphabet(code);
}

bool sameCode(std::string_view given, std::string_view expected) {
    // Every byte of the expected code is visited whatever the given one holds;
    // only the lengths (which are public) decide how long the loop runs.
    std::uint8_t diff = given.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::uint8_t g = i < given.size() ? static_cast<std::uint8_t>(given[i]) : 0;
        diff |= static_cast<std::uint8_t>(g ^ static_cast<std::uint8_t>(expected[i]));
    }
    volatile std::uint8_t result = diff;
    return result == 0 && !expected.empty();
}

std::string randomCode(std::size_t length) {
    std::string bytes(length, '\0');
    std::size_t got = 0;
    while (got < length) {
        ssize_t n = getrandom(bytes.data() + got, length - got, 0);
        if (n < 0 && errno == EINTR) continue;
        // Without the system's random source there is no safe code to make.
        if (n <= 0) std::abort();
        got += static_cast<std::size_t>(n);
    }
    // 64 letters: six bits of each random byte pick one without bias.
    for (char& c : bytes) c = kAlphabet[static_cast<std::uint8_t>(c) & 63];
    return bytes;
}

}  // namespace tillmark::board
