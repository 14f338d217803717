#pragma once
// The board's write and read codes: how they look, how a request's code is
// compared with them, and how a fresh one is made.
#include <cstddef>
#include <string>
#include <string_view>

namespace tillmark::board {

// A private write code is exactly this long; both codes use letters, digits, "-" and "_".
constexpr std::size_t kPrivateCodeLength = 44;
constexpr std::size_t kMaxPublicCodeLength = 64;

bool isCodeAlphabet(std::string_view code);
bool isPrivateCode(std::string_view code);
bool isPublicCode(std::string_view code);

// Takes the same time whatever the content of `given`, so a caller cannot
// find the code a character at a time by timing wrong guesses.
bool sameCode(std::string_view given, std::string_view expected);

// A code of `length` characters from the operating system's random source.
std::string randomCode(std::size_t length);

}  // namespace tillmark::board
