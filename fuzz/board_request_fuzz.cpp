// The board service's request reader on any method and target (the input's
// first line is the method, the rest the target). Whatever it is fed, an entry
// it lets through must be one the answer format can carry as one line, a
// refusal must be a status and one line of reason, and the target as logged
// must not hold the private code.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/board_request.hpp"
#include "board/entry_rules.hpp"
#include "platform/net/board_answer.hpp"

namespace {

using namespace tillmark;
using board::BoardRequest;

// The same shapes as the real codes: 44 characters of the code alphabet, and a
// shorter public one.
const board::BoardCodes kCodes{"Fz7-kQ2_mW9xLc4NvB8pRj3HtYd6Gs5AeU1oIi0yTq_-", "public-fuzz-3Kd9"};

void check(bool holds) {
    if (!holds) std::abort();
}

std::string_view firstSegment(std::string_view target) {
    target.remove_prefix(1);
    return target.substr(0, target.find_first_of("/?#"));
}

// UTF-8 characters, or -1 when the bytes are not UTF-8 (lead bytes counted only).
long characters(std::string_view s) {
    long n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t newline = input.find('\n');
    std::string_view method = input.substr(0, newline);
    std::string_view target = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    BoardRequest r = board::parseBoardRequest(method, target, kCodes);
    switch (r.kind) {
        case BoardRequest::Kind::Health:
            check(method == "GET" && target.starts_with("/health"));
            break;
        case BoardRequest::Kind::Read:
            check(method == "GET" && !target.empty());
            check(firstSegment(target) == kCodes.privateCode || firstSegment(target) == kCodes.publicCode);
            break;
        case BoardRequest::Kind::Add: {
            check(method == "GET" && firstSegment(target) == kCodes.privateCode);
            check(!r.name.empty() && characters(r.name) <= static_cast<long>(board::kMaxNameChars));
            check(r.name.front() != ' ' && r.name.back() != ' ');
            for (unsigned char c : r.name) check(c >= 0x20 && c != 0x7F && c != '|');
            check(r.score >= 0 && r.score <= board::kMaxScore);
            // The entry comes back from the answer as exactly one row of its own.
            std::string answer;
            appendBoardLine(answer, r.name, r.score);
            auto rows = parseBoardAnswer(answer);
            check(rows.size() == 1 && rows[0].name == r.name && rows[0].score == std::to_string(r.score));
            break;
        }
        case BoardRequest::Kind::Refused:
            check(r.status >= 400 && r.status < 500);
            check(!r.reason.empty() && r.reason.find('\n') == std::string::npos);
            break;
    }

    std::string logged = board::maskedTarget(target, kCodes.privateCode);
    check(logged.find(kCodes.privateCode) == std::string::npos);
    return 0;
}
