/*
 * Holds JSON values, writes them as compact text, and parses text strictly into them. Reading a
 * file goes through readJsonText for the bytes and parseJson for the size limit, then a JsonParser
 * walks the text once, with one position shared by its methods. Each parse method starts at its
 * first character and leaves the position just past what it consumed. The first failure records a
 * message with line and column and unwinds as false, so callers get either a whole document or
 * none. Object members keep their order from parsing through to output.
 */
#include "platform/engine/json.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>
#include <unordered_set>

namespace tillmark {

namespace {

// Deep enough for any real scene, shallow enough that the recursive parser
// cannot run out of stack on a hostile file.
constexpr int kMaxDepth = 256;

// Objects up to this size are checked for duplicate keys by a plain scan;
// larger ones switch to a hash set so huge objects stay linear.
constexpr std::size_t kLinearKeyCheck = 16;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 if it is
// malformed (overlong, truncated, an encoded surrogate or past U+10FFFF).
std::size_t utf8Length(std::string_view s, std::size_t i) {
    // The caller must pass an index inside the text and deal with ASCII first, since bytes below
    // 0x80 also return 0 here.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 could only start overlong forms of ASCII, and 0x80 to 0xBF are continuation
    // bytes, so none of them may lead.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        // The second byte alone reveals the bad cases: after 0xE0 or 0xF0 a low one means an
        // overlong form, after 0xED a high one means a surrogate, and after 0xF4 a high one lies
        // past U+10FFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Must precede the reads below, which would otherwise run past the end on a truncated
    // sequence.
    if (i + len > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    }
    return len;
}

// Encodes one code point in one to four bytes; U+20AC, for example, becomes E2 82 AC. Surrogates
// are not checked here, so the caller has to join pairs first.
void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Quoted, escaped string. Bytes that are not valid UTF-8 (possible only in
// strings built in code) become U+FFFD so the output always parses again.
void appendQuoted(std::string& out, std::string_view s) {
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const std::size_t len = utf8Length(s, i);
            if (len == 0) {
                out += "\xEF\xBF\xBD";
                // Skips just the one bad byte, so valid text right after it is kept.
                ++i;
            } else {
                out.append(s.substr(i, len));
                i += len;
            }
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

// A number that from_chars found out of range either overflowed or
// underflowed; only the decimal magnitude tells which. Underflow is read as
// zero, overflow is an error.
bool underflows(std::string_view number) {
    // The number has already passed the grammar checks in parseNumber, so a first digit exists and
    // an exponent mark is followed by a digit. The magnitude is the count of integer digits, or
    // minus the count of zeros right after the point: 123 gives 3, 0.001 gives -2.
    std::size_t i = number[0] == '-' ? 1 : 0;
    long long magnitude = 0;
    if (number[i] != '0') {
        while (i < number.size() && isDigit(number[i])) {
            ++magnitude;
            ++i;
        }
    } else {
        ++i;
        if (i < number.size() && number[i] == '.') {
            ++i;
            while (i < number.size() && number[i] == '0') {
                --magnitude;
                ++i;
            }
        }
    }
    const std::size_t e = number.find_first_of("eE");
    if (e == std::string_view::npos) return magnitude <= 0;
    std::size_t k = e + 1;
    const bool negativeExponent = number[k] == '-';
    if (number[k] == '+' || number[k] == '-') ++k;
    long long exponent = 0;
    // Stops taking digits once the exponent reaches a billion, so it stays below ten billion and
    // cannot overflow.
    for (; k < number.size() && exponent < 1'000'000'000; ++k) exponent = exponent * 10 + (number[k] - '0');
    // The sign is enough, as the value is known to be extreme: 1e-400 gives 1 - 400 = -399 and
    // underflows, 1e400 gives 401 and does not.
    return magnitude + (negativeExponent ? -exponent : exponent) <= 0;
}

}  // namespace

Json::Json(bool b) : value_(std::in_place_type<bool>, b) {}
Json::Json(double n) : value_(std::in_place_type<double>, n) {}
// Integers are stored as doubles, so there is one number type to ask for.
Json::Json(int n) : value_(std::in_place_type<double>, n) {}
Json::Json(std::string s) : value_(std::in_place_type<std::string>, std::move(s)) {}
// Without this overload a string literal would select the bool constructor, because pointer to
// bool is a built-in conversion. The comma expression asserts the pointer before the string reads
// from it.
Json::Json(const char* s) : value_(std::in_place_type<std::string>, (assert(s), s)) {}

Json Json::array() {
    Json j;
    j.value_.emplace<Array>();
    return j;
}

Json Json::object() {
    Json j;
    j.value_.emplace<Object>();
    return j;
}

// The caller must check the type first. A mismatch trips the assert, and where asserts are
// compiled out std::get throws std::bad_variant_access; asNumber and asString behave alike.
bool Json::asBool() const {
    assert(isBool());
    return std::get<bool>(value_);
}

double Json::asNumber() const {
    assert(isNumber());
    return std::get<double>(value_);
}

const std::string& Json::asString() const {
    assert(isString());
    return std::get<std::string>(value_);
}

// Counts elements or members; a string gives 0 like the other scalars, not its length.
std::size_t Json::size() const {
    if (const auto* a = std::get_if<Array>(&value_)) return a->size();
    if (const auto* o = std::get_if<Object>(&value_)) return o->size();
    return 0;
}

const Json& Json::operator[](std::size_t i) const {
    assert(isArray() && i < size());
    // With asserts compiled out, at() still throws on an index past the end.
    return std::get<Array>(value_).at(i);
}

void Json::push(Json v) {
    assert(isArray());
    std::get<Array>(value_).push_back(std::move(v));
}

// A value that is not an array yields a shared empty list, so callers can loop without testing the
// type, and the reference never points at a temporary.
const std::vector<Json>& Json::items() const {
    static const Array empty;
    const auto* a = std::get_if<Array>(&value_);
    return a ? *a : empty;
}

// Null means either no such key or not an object. The pointer leads into the member list, so a
// later set() that appends may invalidate it.
const Json* Json::find(std::string_view key) const {
    const auto* o = std::get_if<Object>(&value_);
    if (!o) return nullptr;
    for (const auto& [k, v] : *o) {
        if (k == key) return &v;
    }
    return nullptr;
}

// Replacing a value keeps the key's place in the order; a new key goes to the end. The scan keeps
// keys unique, at a cost that grows with the object.
void Json::set(std::string key, Json v) {
    assert(isObject());
    auto& o = std::get<Object>(value_);
    for (auto& [k, existing] : o) {
        if (k == key) {
            existing = std::move(v);
            return;
        }
    }
    o.emplace_back(std::move(key), std::move(v));
}

const std::vector<std::pair<std::string, Json>>& Json::members() const {
    static const Object empty;
    const auto* o = std::get_if<Object>(&value_);
    return o ? *o : empty;
}

std::string Json::dump() const {
    std::string out;
    dumpTo(out);
    return out;
}

// Appends to one string through the whole recursion, so nested values need no temporaries.
void Json::dumpTo(std::string& out) const {
    switch (type()) {
        case Type::Null: out += "null"; break;
        case Type::Bool: out += std::get<bool>(value_) ? "true" : "false"; break;
        case Type::Number: {
            const double n = std::get<double>(value_);
            // JSON has no form for NaN or infinity, so they are written as null and read back as
            // null, not as a number.
            if (!std::isfinite(n)) {
                out += "null";
                break;
            }
            // Shortest form that reads back to the same double; integers get no ".0".
            char buf[32];
            // The longest shortest-form double takes 24 characters, so the buffer suffices.
            // to_chars writes no terminator, hence the append up to res.ptr.
            const auto res = std::to_chars(buf, buf + sizeof buf, n);
            out.append(buf, res.ptr);
            break;
        }
        case Type::String: appendQuoted(out, std::get<std::string>(value_)); break;
        case Type::Array: {
            out += '[';
            bool first = true;
            for (const Json& v : std::get<Array>(value_)) {
                if (!first) out += ',';
                first = false;
                v.dumpTo(out);
            }
            out += ']';
            break;
        }
        case Type::Object: {
            out += '{';
            bool first = true;
            for (const auto& [k, v] : std::get<Object>(value_)) {
                if (!first) out += ',';
                first = false;
                appendQuoted(out, k);
                out += ':';
                v.dumpTo(out);
            }
            out += '}';
            break;
        }
    }
}

// Recursive descent over the text. Every parse step returns false after
// recording the first error; nothing is thrown.
class JsonParser {
public:
    // The parser keeps a view and a reference, so both the text and the error object must outlive
    // it.
    JsonParser(std::string_view text, JsonError& error) : text_(text), error_(error) {
        // Editors on some platforms prepend a byte order mark; it carries no data.
        if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
    }

    std::optional<Json> run() {
        Json root;
        if (!parseValue(root, 0)) return std::nullopt;
        // parseValue stops right after the root, so whitespace may follow it but a second value is
        // refused.
        skipWhitespace();
        if (!atEnd()) {
            fail(pos_, "trailing characters after the document: " + describe(pos_));
            return std::nullopt;
        }
        return root;
    }

private:
    using Array = Json::Array;
    using Object = Json::Object;

    bool atEnd() const { return pos_ >= text_.size(); }
    // False at the end of the text, so callers can test for a character without a bounds check.
    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool atDigit() const { return pos_ < text_.size() && isDigit(text_[pos_]); }

    std::string describe(std::size_t where) const {
        if (where >= text_.size()) return "end of input";
        const unsigned char c = static_cast<unsigned char>(text_[where]);
        char buf[16];
        if (c >= 0x20 && c < 0x7F) {
            std::snprintf(buf, sizeof buf, "'%c'", c);
        } else {
            // Unprintable bytes are shown as hex, a tab as byte 0x09, to keep messages readable.
            std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
        }
        return buf;
    }

    // Line and column are worked out only here, so the happy path pays nothing.
    bool fail(std::size_t where, std::string message) {
        int line = 1;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < where && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
        }
        int column = 1;
        for (std::size_t i = lineStart; i < where && i < text_.size(); ++i) {
            // Continuation bytes are skipped, so the column counts code points: a two-byte letter
            // moves it by one.
            if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++column;
        }
        error_ = {std::move(message), line, column};
        return false;
    }

    // Line breaks are counted only here, which is enough because parseString refuses raw ones
    // inside strings. A CR LF pair counts once.
    void skipWhitespace() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++pos_;
        }
    }

    bool parseValue(Json& out, int depth) {
        skipWhitespace();
        if (atEnd()) return fail(pos_, "expected a value but reached end of input");
        // Taken after the whitespace and before the children, so a container spread over many
        // lines carries the line of its opening bracket.
        const int line = line_;
        bool ok = false;
        switch (text_[pos_]) {
            case '{': ok = parseObject(out, depth); break;
            case '[': ok = parseArray(out, depth); break;
            // The text is built directly inside the value, which saves a move.
            case '"': ok = parseString(out.value_.emplace<std::string>()); break;
            case 't': ok = parseLiteral(out, "true", Json(true)); break;
            case 'f': ok = parseLiteral(out, "false", Json(false)); break;
            case 'n': ok = parseLiteral(out, "null", Json()); break;
            default:
                if (text_[pos_] == '-' || isDigit(text_[pos_])) {
                    ok = parseNumber(out);
                } else {
                    return fail(pos_, "expected a value but found " + describe(pos_));
                }
        }
        // Set after parsing because parseLiteral assigns a whole new value to out.
        out.line_ = line;
        return ok;
    }

    bool enterContainer(int depth) {
        // The root container has depth 0, so 256 nested levels pass and the 257th is refused
        // before any more stack is used.
        if (depth >= kMaxDepth) {
            return fail(pos_, "nesting deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        ++pos_;
        skipWhitespace();
        return true;
    }

    // After an element: true with `closed` set at the closing bracket,
    // true with `closed` clear after a comma that has another element behind it.
    bool afterElement(char close, bool& closed) {
        skipWhitespace();
        if (at(close)) {
            ++pos_;
            closed = true;
            return true;
        }
        if (!at(',')) {
            return fail(pos_, std::string("expected ',' or '") + close + "' but found " + describe(pos_));
        }
        // Remembered so that a trailing comma is reported where it stands, not at the bracket
        // behind it.
        const std::size_t comma = pos_++;
        skipWhitespace();
        if (at(close)) return fail(comma, std::string("trailing comma before '") + close + "'");
        closed = false;
        return true;
    }

    bool parseArray(Json& out, int depth) {
        if (!enterContainer(depth)) return false;
        auto& items = out.value_.emplace<Array>();
        if (at(']')) {
            ++pos_;
            return true;
        }
        for (bool closed = false; !closed;) {
            // The new element is parsed in place. Its reference holds because this list does not
            // grow again until the element is finished.
            if (!parseValue(items.emplace_back(), depth + 1)) return false;
            if (!afterElement(']', closed)) return false;
        }
        return true;
    }

    bool parseObject(Json& out, int depth) {
        if (!enterContainer(depth)) return false;
        auto& members = out.value_.emplace<Object>();
        if (at('}')) {
            ++pos_;
            return true;
        }
        std::unordered_set<std::string> seen;
        for (bool closed = false; !closed;) {
            skipWhitespace();
            if (!at('"')) return fail(pos_, "expected a string key but found " + describe(pos_));
            // A duplicate is reported at the start of its key, which parseString has moved past by
            // then.
            const std::size_t keyStart = pos_;
            std::string key;
            if (!parseString(key)) return false;
            // Has to run before the member is added, or the key would match itself.
            if (isDuplicate(members, seen, key)) {
                std::string quoted;
                appendQuoted(quoted, key);
                return fail(keyStart, "duplicate key " + quoted);
            }
            skipWhitespace();
            if (!at(':')) return fail(pos_, "expected ':' after key but found " + describe(pos_));
            ++pos_;
            // Builds the pair in place with a null value for parseValue to fill, and moves the key
            // in rather than copying it.
            auto& member = members.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                                                std::forward_as_tuple());
            if (!parseValue(member.second, depth + 1)) return false;
            if (!afterElement('}', closed)) return false;
        }
        return true;
    }

    static bool isDuplicate(const Object& members, std::unordered_set<std::string>& seen,
                            const std::string& key) {
        if (members.size() < kLinearKeyCheck) {
            for (const auto& m : members) {
                if (m.first == key) return true;
            }
            return false;
        }
        // Reached first with 16 members stored, when the set is still empty: their keys are copied
        // in once. From then on a single insert both tests the new key and records it.
        if (seen.empty()) {
            for (const auto& m : members) seen.insert(m.first);
        }
        return !seen.insert(key).second;
    }

    bool parseString(std::string& out) {
        const std::size_t open = pos_++;
        for (;;) {
            // Plain text is gathered as a run and appended in one piece; only a quote, a
            // backslash, a control character or the end of the text breaks the run.
            const std::size_t runStart = pos_;
            while (pos_ < text_.size()) {
                const unsigned char c = static_cast<unsigned char>(text_[pos_]);
                if (c == '"' || c == '\\' || c < 0x20) break;
                if (c < 0x80) {
                    ++pos_;
                    continue;
                }
                const std::size_t len = utf8Length(text_, pos_);
                if (len == 0) return fail(pos_, "invalid UTF-8 in string");
                pos_ += len;
            }
            out.append(text_.substr(runStart, pos_ - runStart));
            // Points at the opening quote, since the end of the text says little about which
            // string was left open.
            if (atEnd()) return fail(open, "unterminated string");
            const char c = text_[pos_];
            if (c == '"') {
                ++pos_;
                return true;
            }
            // Tested before the general control character case, so that a forgotten closing quote
            // gets the clearer message.
            if (c == '\n' || c == '\r') return fail(open, "unterminated string (line break before the closing quote)");
            if (c != '\\') return fail(pos_, "unescaped control character in string: " + describe(pos_));
            if (!parseEscape(open, out)) return false;
        }
    }

    bool parseEscape(std::size_t open, std::string& out) {
        // The backslash position is kept for messages. The switch below also steps past the
        // escaped character, which is why the default case describes pos_ - 1.
        const std::size_t backslash = pos_++;
        if (atEnd()) return fail(open, "unterminated string");
        switch (text_[pos_++]) {
            case '"': out += '"'; return true;
            case '\\': out += '\\'; return true;
            case '/': out += '/'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'n': out += '\n'; return true;
            case 'r': out += '\r'; return true;
            case 't': out += '\t'; return true;
            case 'u': return parseUnicodeEscape(backslash, out);
            default: return fail(backslash, "invalid escape: backslash followed by " + describe(pos_ - 1));
        }
    }

    bool readHex4(unsigned& value) {
        // pos_ never exceeds the text size here, so the unsigned subtraction cannot wrap.
        if (text_.size() - pos_ < 4) return false;
        const char* begin = text_.data() + pos_;
        const auto res = std::from_chars(begin, begin + 4, value, 16);
        // from_chars stops quietly at the first non-hex character, so 12G4 would read as 0x12;
        // checking the end pointer insists on four digits.
        if (res.ec != std::errc() || res.ptr != begin + 4) return false;
        pos_ += 4;
        return true;
    }

    bool parseUnicodeEscape(std::size_t backslash, std::string& out) {
        unsigned cp = 0;
        if (!readHex4(cp)) return fail(backslash, "invalid \\u escape: expected four hex digits");
        // The escape as it was written, backslash, u and four digits, for use in messages.
        const std::string written(text_.substr(backslash, 6));
        // A low half met first has no partner, because a valid pair is consumed whole by the
        // branch below.
        if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return fail(backslash, "lone surrogate " + written + " (low half without a high half before it)");
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (!text_.substr(pos_).starts_with("\\u")) {
                return fail(backslash, "lone surrogate " + written + " (high half not followed by a low half)");
            }
            const std::size_t second = pos_;
            pos_ += 2;
            if (!readHex4(low)) return fail(second, "invalid \\u escape: expected four hex digits");
            if (low < 0xDC00 || low > 0xDFFF) {
                return fail(backslash, "lone surrogate " + written + " (high half not followed by a low half)");
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, cp);
        return true;
    }

    // The grammar is checked by hand because from_chars is more lenient: it would accept 01 or 1.
    // as numbers.
    bool parseNumber(Json& out) {
        const std::size_t start = pos_;
        if (at('-')) {
            ++pos_;
            if (!atDigit()) return fail(pos_, "expected a digit after '-' but found " + describe(pos_));
        }
        // A leading zero must stand alone before the point or exponent: 0.5 passes, 05 does not.
        // Otherwise the first digit is known to be 1 to 9.
        if (at('0')) {
            ++pos_;
            if (atDigit()) return fail(start, "leading zeros are not allowed in numbers");
        } else {
            while (atDigit()) ++pos_;
        }
        if (at('.')) {
            ++pos_;
            if (!atDigit()) return fail(pos_, "expected a digit after '.' but found " + describe(pos_));
            while (atDigit()) ++pos_;
        }
        if (at('e') || at('E')) {
            ++pos_;
            if (at('+') || at('-')) ++pos_;
            if (!atDigit()) return fail(pos_, "expected a digit in the exponent but found " + describe(pos_));
            while (atDigit()) ++pos_;
        }
        const std::string_view number = text_.substr(start, pos_ - start);
        double value = 0;
        const auto res = std::from_chars(number.data(), number.data() + number.size(), value);
        // from_chars leaves value untouched in this case, so it has to be set here. 1e-400 becomes
        // 0, -1e-400 becomes -0.0 and 1e400 is an error.
        if (res.ec == std::errc::result_out_of_range) {
            if (!underflows(number)) return fail(start, "number out of range");
            value = number[0] == '-' ? -0.0 : 0.0;
        }
        out.value_.emplace<double>(value);
        return true;
    }

    bool parseLiteral(Json& out, std::string_view word, Json value) {
        // Only the prefix is compared. In truex the word is accepted here, and the caller then
        // fails on the x, where it expects a comma, a bracket or the end.
        if (!text_.substr(pos_).starts_with(word)) {
            return fail(pos_, "invalid literal, expected '" + std::string(word) + "'");
        }
        pos_ += word.size();
        out = std::move(value);
        return true;
    }

    std::string_view text_;
    // Byte offset into text_, not a count of characters.
    std::size_t pos_ = 0;
    int line_ = 1;
    JsonError& error_;
};

std::optional<Json> parseJson(std::string_view text, JsonError& error) {
    // Checked before parsing starts, so an oversized text costs no parse. The shift by 20 turns
    // bytes into MiB for the message.
    if (text.size() > kMaxJsonBytes) {
        error = {"document larger than " + std::to_string(kMaxJsonBytes >> 20) + " MiB", 1, 1};
        return std::nullopt;
    }
    return JsonParser(text, error).run();
}

std::optional<Json> readJsonFile(const std::string& path, JsonError& error) {
    std::string text;
    if (!readJsonText(path, text, error)) return std::nullopt;
    return parseJson(text, error);
}

bool readJsonText(const std::string& path, std::string& text, JsonError& error) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends. The pointer
    // closes the file on every return, and skips fclose if the open failed.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    // Cleared even when the open fails, so the caller is not left with old contents.
    text.clear();
    if (file) {
        // One byte past the limit is enough for the parser to refuse the file.
        char chunk[1 << 16];
        while (text.size() <= kMaxJsonBytes) {
            const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
            text.append(chunk, got);
            // A short read means the end of the file or an error; ferror below tells them apart.
            if (got < sizeof chunk) break;
        }
    }
    if (!file || std::ferror(file.get())) {
        // Line and column 0 mark an error with no place in the text. A file over the limit is not
        // an error here: it returns true and parseJson refuses it.
        error = {"cannot be read", 0, 0};
        return false;
    }
    return true;
}

}  // namespace tillmark
