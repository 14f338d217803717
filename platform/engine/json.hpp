#pragma once
// JSON values for scene and prefab files. Objects keep members in file order
// and every parsed value remembers its source line, so loaders can report
// problems in the order and place the author wrote them.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tillmark {

class Json {
public:
    // Same order as the alternatives of value_, so type() is just the index.
    enum class Type { Null, Bool, Number, String, Array, Object };

    Json() = default;
    Json(bool b);
    Json(double n);
    Json(int n);
    Json(std::string s);
    Json(const char* s);
    static Json array();
    static Json object();

    Type type() const { return static_cast<Type>(value_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Number; }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    // Precondition: the value has that type.
    bool asBool() const;
    double asNumber() const;
    const std::string& asString() const;

    // Element count of an array or object, 0 for anything else.
    std::size_t size() const;
    // Precondition: an array and i < size().
    const Json& operator[](std::size_t i) const;
    // Precondition: an array.
    void push(Json v);
    // Array elements; empty for anything that is not an array.
    const std::vector<Json>& items() const;

    // nullptr when the key is absent or this is not an object.
    const Json* find(std::string_view key) const;
    // Precondition: an object. Replaces an existing member in place, else appends.
    void set(std::string key, Json v);
    // Members in file (or insertion) order; empty for anything that is not an object.
    const std::vector<std::pair<std::string, Json>>& members() const;

    // 1-based source line where the value started; 0 if built in code.
    int line() const { return line_; }

    // Compact JSON. Integral numbers print without ".0". What JSON cannot
    // carry is made safe rather than emitted broken: NaN and infinities print
    // as null, bytes that are not UTF-8 (only possible in strings built in
    // code) print as U+FFFD.
    std::string dump() const;

private:
    friend class JsonParser;
    using Array = std::vector<Json>;
    using Object = std::vector<std::pair<std::string, Json>>;

    void dumpTo(std::string& out) const;

    std::variant<std::monostate, bool, double, std::string, Array, Object> value_;
    int line_ = 0;
};

struct JsonError {
    std::string message;
    int line = 0;
    int column = 0;  // 1-based, in characters (UTF-8 code points)
};

// Documents larger than this are refused unread: parsed values take many times
// the size of their text, and no scene, prefab or material comes near it.
constexpr std::size_t kMaxJsonBytes = std::size_t{4} << 20;

// Parses a whole document. On failure returns std::nullopt and fills `error`
// with what went wrong and where.
std::optional<Json> parseJson(std::string_view text, JsonError& error);

// Reads and parses a file, reading no more of it than the size limit allows.
// A file that cannot be read (missing, a folder) fails with line 0.
std::optional<Json> readJsonFile(const std::string& path, JsonError& error);
// The file's text as readJsonFile reads it (up to one byte past the limit).
bool readJsonText(const std::string& path, std::string& text, JsonError& error);

}  // namespace tillmark
