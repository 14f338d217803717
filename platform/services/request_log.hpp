#pragma once
// Counts requests made to outside services (sound effects played, adverts asked
// for) by channel and operation name, so tests and the console can read them.
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace tillmark {

class RequestLog {
public:
    // The current run's counts.
    static RequestLog& instance();
    void record(std::string_view channel, std::string_view name);
    int count(std::string_view channel, std::string_view name) const;

private:
    std::map<std::pair<std::string, std::string>, int, std::less<>> counts_;
};

}  // namespace tillmark
