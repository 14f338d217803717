/*
 * Turns a method and a raw target into a BoardRequest, and a target into the form that may be
 * logged. Both start from pathOf, which drops the query. parseBoardRequest then splits the path,
 * and decodes the name only after the shape of the path and the private code have been accepted.
 * Nothing here keeps state between calls, so threads can use it side by side.
 */
#include "board/board_request.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "board/entry_rules.hpp"
#include "board/secret.hpp"

namespace tillmark::board {

namespace {

constexpr std::size_t kMaxLoggedTarget = 256;

BoardRequest refused(int status, std::string reason) {
    BoardRequest r;
    r.status = status;
    r.reason = std::move(reason);
    return r;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" escapes only; "+" is a plus sign in a path. Nothing for a broken escape.
std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // In "bad%4" the "%" is at 3 and the text has 5 bytes; 3 + 2 is already past the end.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hexDigit(text[i + 1]);
        int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "%7C" gives 7 * 16 + 12 = 124, the "|". Any byte can come out, line breaks and zero
        // included, so the result has to go through cleanName.
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find_first_of("?#")); }

// The path must start with "/". Empty pieces are kept, so "/a/b/" gives "a", "b" and "", and a
// trailing slash changes the count that routing tests. The views point into the caller's text.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> out;
    path.remove_prefix(1);  // the leading "/"
    while (true) {
        std::size_t slash = path.find('/');
        out.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) return out;
        path.remove_prefix(slash + 1);
    }
}

}  // namespace

BoardRequest parseBoardRequest(std::string_view method, std::string_view target, const BoardCodes& codes) {
    if (target.size() > kMaxTargetBytes) return refused(414, "the address is too long");
    if (method != "GET") return refused(405, "only GET is answered");
    std::string_view path = pathOf(target);
    if (path.empty() || path[0] != '/') return refused(404, "not found");
    std::vector<std::string_view> parts = segments(path);
    if (parts.size() == 1 && parts[0] == "health") {
        BoardRequest r;
        r.kind = BoardRequest::Kind::Health;
        return r;
    }
    // Both codes are always compared, so the time taken says nothing about which one was near.
    bool writer = sameCode(parts[0], codes.privateCode);
    bool reader = sameCode(parts[0], codes.publicCode);
    if (parts.size() == 2 && parts[1] == "pipe" && (writer || reader)) {
        BoardRequest r;
        r.kind = BoardRequest::Kind::Read;
        return r;
    }
    if (parts.size() != 4 || parts[1] != "add-pipe" || !writer) return refused(404, "not found");

    std::optional<std::string> decoded = percentDecode(parts[2]);
    if (!decoded) return refused(400, "the name has a broken %-escape");
    std::string name = cleanName(*decoded);
    if (name.empty()) return refused(400, "the name has no printable character");
    // The score is taken undecoded, so "%35" is refused although it stands for the digit 5.
    std::optional<std::int64_t> score = parseScore(parts[3]);
    if (!score) return refused(400, "the score must be a whole number from 0 to " + std::to_string(kMaxScore));
    BoardRequest r;
    r.kind = BoardRequest::Kind::Add;
    r.name = std::move(name);
    r.score = *score;
    return r;
}

std::string maskedTarget(std::string_view target, std::string_view privateCode) {
    std::string path(pathOf(target));
    if (path.empty() || path[0] != '/') return "*";
    // The first segment is where a code goes, right or wrong.
    std::size_t firstLength = std::min(path.find('/', 1), path.size()) - 1;
    if (path.compare(1, firstLength, "health") != 0) path.replace(1, firstLength, "*");
    // An empty code would match at every position, and the path would grow without end.
    if (!privateCode.empty()) {
        for (std::size_t at = path.find(privateCode); at != std::string::npos; at = path.find(privateCode, at + 1))
            path.replace(at, privateCode.size(), "*");
    }
    // Cut only after masking: a code cut in half would no longer match, and its start would be
    // logged. With the dots a path has at most 259 bytes.
    if (path.size() > kMaxLoggedTarget) {
        path.resize(kMaxLoggedTarget);
        path += "...";
    }
    return path;
}

}  // namespace tillmark::board
