#pragma once
// The game's saved state: case-sensitive keys, each holding one int, float or
// string. Everything is read into memory at open, so reads and per-frame
// writes never touch the disk; changed keys are written together by flush().
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/prefs/sqlite_file.hpp"

namespace tillmark {

class PrefsStore {
public:
    // Opens or creates the database at `path` (an empty path = memory only, nothing persisted).
    explicit PrefsStore(std::string path);
    ~PrefsStore();  // flushes

    // A missing key, or one holding another type, gives `def`.
    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    bool hasKey(const std::string& key) const;
    enum class ValueType { None, Int, Float, String };
    ValueType typeOf(const std::string& key) const;

    // Each replaces a value of any type.
    void setInt(const std::string& key, int v);
    void setFloat(const std::string& key, float v);
    void setString(const std::string& key, const std::string& v);

    // Writes all changed keys in one transaction. When the disk is full, saves
    // as many of them as fit instead. Keys left unsaved stay changed for a later
    // retry and the result is false; an error is logged at the first of a run
    // of failed flushes only.
    bool flush();
    // Why the last flush failed, for callers that report it themselves.
    std::string lastError() const;
    bool dirty() const;
    // Called once a frame with the real (unscaled) seconds since start: flushes
    // when the first unflushed write is at least the flush interval old.
    void tick(double realSeconds);
    void setFlushInterval(double seconds);  // default 3 s
    const std::string& path() const;

private:
    // The alternative's index is the kind stored in the file.
    using Value = std::variant<int, float, std::string>;

    template <class T>
    T get(const std::string& key, T def) const;
    void set(const std::string& key, Value value);
    bool openFile();
    bool write(const std::vector<std::string>& keys);  // in one transaction

    std::string path_;
    SqliteFile file_;
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    double flushInterval_ = 3.0;
    double now_ = 0.0;         // time of the latest tick
    double dirtySince_ = 0.0;  // tick time of the first unflushed write
    bool failing_ = false;     // the last flush left keys unsaved
};

}  // namespace tillmark
