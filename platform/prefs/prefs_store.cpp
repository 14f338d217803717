#include "platform/prefs/prefs_store.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/engine/log.hpp"

namespace tillmark {

namespace {

// STRICT keeps `value` exactly as bound: a string of digits stays a string.
// Floats are stored as their bit pattern, so NaN payloads and -0 come back
// bit for bit (SQLite would turn a NaN REAL into NULL).
constexpr std::string_view kSchema =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value ANY NOT NULL) STRICT";

constexpr std::string_view kUpsert =
    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

// Same type as PrefsStore::Value; the alternative's index is the stored kind.
using Value = std::variant<int, float, std::string>;
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

std::optional<Value> decode(const SqliteStatement& row) {
    const std::int64_t kind = row.integer(1);
    if (kind == kString) {
        if (!row.isText(2)) return std::nullopt;
        return Value(std::in_place_index<kString>, row.text(2));
    }
    if (!row.isInteger(2)) return std::nullopt;
    const std::int64_t raw = row.integer(2);
    if (raw < std::numeric_limits<std::int32_t>::min() || raw > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    const auto bits = static_cast<std::int32_t>(raw);
    if (kind == kInt) return Value(std::in_place_index<kInt>, bits);
    if (kind == kFloat) return Value(std::in_place_index<kFloat>, std::bit_cast<float>(bits));
    return std::nullopt;
}

void bindValue(SqliteStatement& st, const Value& value) {
    st.bind(2, static_cast<std::int64_t>(value.index()));
    if (const int* i = std::get_if<kInt>(&value)) {
        st.bind(3, static_cast<std::int64_t>(*i));
    } else if (const float* f = std::get_if<kFloat>(&value)) {
        st.bind(3, static_cast<std::int64_t>(std::bit_cast<std::int32_t>(*f)));
    } else {
        st.bind(3, std::string_view(std::get<kString>(value)));
    }
}

// Floats compare by bits so that rewriting the same value is a no-op and a
// change between 0 and -0 (or two NaNs) still counts.
bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<kFloat>(&a)) {
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<kFloat>(b));
    }
    return a == b;
}

}  // namespace

PrefsStore::PrefsStore(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) openFile();
}

PrefsStore::~PrefsStore() { flush(); }

// Stored values only fill keys not already set in memory, so a retry after a
// failed open never undoes writes made meanwhile.
bool PrefsStore::openFile() {
    std::map<std::string, Value, std::less<>> stored;
    file_ = SqliteFile::open(path_, "prefs", kSchema, [&](SqliteFile& f) {
        stored.clear();
        SqliteStatement rows = f.prepare("SELECT key, kind, value FROM prefs");
        while (rows.next()) {
            std::optional<Value> value = decode(rows);
            if (!value) return false;
            stored.emplace(rows.text(0), std::move(*value));
        }
        return !rows.failed();
    });
    if (!file_.isOpen()) return false;
    values_.merge(stored);
    return true;
}

template <class T>
T PrefsStore::get(const std::string& key, T def) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return def;
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : def;
}

int PrefsStore::getInt(const std::string& key, int def) const { return get<int>(key, def); }
float PrefsStore::getFloat(const std::string& key, float def) const { return get<float>(key, def); }
std::string PrefsStore::getString(const std::string& key, const std::string& def) const {
    return get<std::string>(key, def);
}
PrefsStore::ValueType PrefsStore::typeOf(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return ValueType::None;
    switch (it->second.index()) {
        case 0: return ValueType::Int;
        case 1: return ValueType::Float;
        default: return ValueType::String;
    }
}

bool PrefsStore::hasKey(const std::string& key) const { return values_.contains(key); }

void PrefsStore::set(const std::string& key, Value value) {
    const auto [it, inserted] = values_.try_emplace(key, std::move(value));
    if (!inserted) {
        if (sameValue(it->second, value)) return;
        it->second = std::move(value);
    }
    if (dirty_.empty()) dirtySince_ = now_;
    dirty_.insert(key);
}

void PrefsStore::setInt(const std::string& key, int v) { set(key, Value(std::in_place_index<kInt>, v)); }
void PrefsStore::setFloat(const std::string& key, float v) { set(key, Value(std::in_place_index<kFloat>, v)); }
void PrefsStore::setString(const std::string& key, const std::string& v) {
    set(key, Value(std::in_place_index<kString>, v));
}

bool PrefsStore::flush() {
    if (dirty_.empty()) return true;
    if (path_.empty()) {
        dirty_.clear();
        return true;
    }
    if (!file_.isOpen() && !openFile()) return false;  // openFile logged why
    const std::size_t changed = dirty_.size();
    std::vector<std::string> keys(dirty_.begin(), dirty_.end());
    if (write(keys)) {
        dirty_.clear();
    } else if (file_.full()) {
        // One large value must not keep the rest from the disk: whatever fits
        // is saved, the smallest first, each on its own.
        const auto size = [&](const std::string& key) {
            const std::string* s = std::get_if<kString>(&values_.find(key)->second);
            return key.size() + (s ? s->size() : sizeof(int));
        };
        std::ranges::stable_sort(keys, {}, size);
        for (const std::string& key : keys)
            if (write({key})) dirty_.erase(key);
    }
    if (dirty_.empty()) {
        if (failing_) Log::info("prefs: changes saved to " + path_ + " again");
        failing_ = false;
        return true;
    }
    // One report per spell of failures, not one per retry.
    if (!failing_) {
        Log::error("prefs: could not save " + std::to_string(dirty_.size()) + " of " + std::to_string(changed) +
                   " changed keys to " + path_ + " (" + file_.lastError() + "); will retry");
    }
    failing_ = true;
    return false;
}

bool PrefsStore::write(const std::vector<std::string>& keys) {
    return file_.transaction([&] {
        SqliteStatement st = file_.prepare(kUpsert);
        for (const std::string& key : keys) {
            st.bind(1, std::string_view(key));
            bindValue(st, values_.find(key)->second);
            if (!st.run()) return false;
        }
        return true;
    });
}

std::string PrefsStore::lastError() const {
    return file_.isOpen() ? file_.lastError() : "the preferences file " + path_ + " could not be opened";
}

bool PrefsStore::dirty() const { return !dirty_.empty(); }

void PrefsStore::tick(double realSeconds) {
    now_ = realSeconds;
    if (dirty_.empty() || realSeconds - dirtySince_ < flushInterval_) return;
    // After a failure wait a whole interval again rather than retrying every frame.
    if (!flush()) dirtySince_ = realSeconds;
}

void PrefsStore::setFlushInterval(double seconds) { flushInterval_ = seconds; }

const std::string& PrefsStore::path() const { return path_; }

}  // namespace tillmark
