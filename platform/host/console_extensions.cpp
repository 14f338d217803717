/*
 * Keeps one program-wide list of console extensions that registration appends to, in call order,
 * and readers see as const.
 */
#include "platform/host/console_extensions.hpp"

namespace tillmark {

namespace {
// The list is built on first use, so registrations made by other files' static initialisers find
// it ready.
std::vector<std::function<void(Console&)>>& extensions() {
    static std::vector<std::function<void(Console&)>> list;
    return list;
}
}  // namespace

bool registerConsoleExtension(std::function<void(Console&)> extension) {
    extensions().push_back(std::move(extension));
    return true;
}

const std::vector<std::function<void(Console&)>>& consoleExtensions() { return extensions(); }

}  // namespace tillmark
