// Console commands that need the window.
#include "platform/engine/log.hpp"
#include "platform/host/console.hpp"
#include "platform/host/console_extensions.hpp"
#include "platform/window/window.hpp"

namespace tillmark {

namespace {

// The call in this initialiser does the registering, while the program's globals are being set up;
// the bool only gives it a place to run.
[[maybe_unused]] const bool registeredCommand = registerConsoleExtension([](Console& console) {
    console.addCommand("screenshot", [](Console& c, const Console::Args& a) -> std::optional<std::string> {
        if (a.size() != 2) return "usage: screenshot FILE";
        auto* window = c.host().module<WindowModule>();
        if (!window) return "screenshot needs the window: run without --headless where there is a display";
        std::string path = a[1];
        // Text that parses as a string value is replaced by its contents; a bare word that does
        // not stays as typed.
        if (auto v = Console::parseValue(path); v && v->kind == Value::Kind::String) path = v->s;
        std::string error = window->writeScreenshot(path).get();
        if (!error.empty()) return error;
        Log::info("Wrote screenshot " + path);
        return std::nullopt;
    });
});

}  // namespace

}  // namespace tillmark
