#pragma once
// The game's analytics event log. Each event goes into a SQLite file at once;
// when that fails the game carries on and the events stay in memory.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/prefs/sqlite_file.hpp"

namespace tillmark {

struct AnalyticsEvent {
    std::string name;
    int levels;
    std::int64_t unixMillis;

    bool operator==(const AnalyticsEvent&) const = default;
};

class Analytics {
public:
    explicit Analytics(std::string path);  // SQLite database file; empty = memory only

    // Records name, the "levels" parameter value and the wall-clock time.
    void logEvent(const std::string& name, int levels);
    int count(const std::string& name) const;  // events of that name recorded by this process
    std::vector<AnalyticsEvent> events() const;  // this process's events, oldest first

    // The service the game's scripts send to; the host sets it for the run.
    static Analytics* current();
    static void setCurrent(Analytics* a);

private:
    void storePending();

    std::string path_;
    SqliteFile file_;
    std::vector<AnalyticsEvent> events_;
    std::size_t stored_ = 0;  // events_ before this index are in the file
    bool failing_ = false;    // a write failure was logged; quiet until one succeeds
};

}  // namespace tillmark
