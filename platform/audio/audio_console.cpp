// The console's view of the sound: `listener volume`, the global volume every
// sound passes through.
#include "platform/audio/audio.hpp"
#include "platform/host/console.hpp"
#include "platform/host/host_modules.hpp"

namespace tillmark {

namespace {

[[maybe_unused]] const bool registered = registerConsoleExtension([](Console& console) {
    console.addSubject("listener", [](Console&, const std::string& what, Value& out) -> std::optional<std::string> {
        if (what != "volume") return "usage: listener volume";
        out = Value::number(AudioListener::volume());
        return std::nullopt;
    });
});

}  // namespace

}  // namespace tillmark
