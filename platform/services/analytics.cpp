/*
 * Keeps an in-memory list of events and copies it into a SQLite table. logEvent appends a
 * timestamped event, then storePending writes all rows from stored_ onward in one transaction, and
 * stored_ moves up only when that succeeds. Counts and listings are answered from memory, not from
 * the file.
 */
#include "platform/services/analytics.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace tillmark {

namespace {

// Held as engine state, so the pointer goes with the current engine and is null until setCurrent
// fills it.
struct Current {
    Analytics* service = nullptr;
};

constexpr std::string_view kSchema =
    "CREATE TABLE events (id INTEGER PRIMARY KEY, name TEXT NOT NULL, levels INTEGER NOT NULL, "
    "at_ms INTEGER NOT NULL)";

std::int64_t unixMillisNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

Analytics* Analytics::current() { return Engine::exists() ? Engine::current().state<Current>().service : nullptr; }

// current() answers null when there is no engine, but this has no such check: an engine must exist
// first.
void Analytics::setCurrent(Analytics* a) { Engine::current().state<Current>().service = a; }

Analytics::Analytics(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) file_ = SqliteFile::open(path_, "analytics", kSchema);
}

void Analytics::logEvent(const std::string& name, int levels) {
    events_.push_back({name, levels, unixMillisNow()});
    if (file_.isOpen()) storePending();
}

// Events a failed write left behind go in with the newest one, oldest first.
void Analytics::storePending() {
    // A false result leaves stored_ where it is, so the next event tries the same rows again. With
    // stored_ at 1 and three events, indexes 1 and 2 are written.
    const bool ok = file_.transaction([&] {
        SqliteStatement st = file_.prepare("INSERT INTO events (name, levels, at_ms) VALUES (?1, ?2, ?3)");
        for (std::size_t i = stored_; i < events_.size(); ++i) {
            st.bind(1, std::string_view(events_[i].name));
            st.bind(2, static_cast<std::int64_t>(events_[i].levels));
            st.bind(3, events_[i].unixMillis);
            if (!st.run()) return false;
        }
        return true;
    });
    if (ok) {
        stored_ = events_.size();
        failing_ = false;
        return;
    }
    if (!failing_) {
        Log::error("analytics: could not write events to " + path_ + " (" + file_.lastError() +
                   "); keeping them in memory");
    }
    failing_ = true;
}

int Analytics::count(const std::string& name) const {
    return static_cast<int>(std::ranges::count(events_, name, &AnalyticsEvent::name));
}

std::vector<AnalyticsEvent> Analytics::events() const { return events_; }

}  // namespace tillmark
