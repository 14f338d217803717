// Console commands for the adverts and the wall clock: moving the clock the
// game reads, sending the application to the background and back, what the
// player does with the advert on screen, and whether a network has adverts.
#include <map>

#include "platform/ads/ad_services.hpp"
#include "platform/host/console.hpp"
#include "platform/host/console_extensions.hpp"
#include "platform/services/wall_clock.hpp"

namespace tillmark {

namespace {

// Only the two exact words pass. On an error `out` keeps its old value, so the caller has to
// return the message before using the flag.
std::optional<std::string> onOff(const std::string& word, bool& out) {
    if (word != "on" && word != "off") return "expected on or off, not " + word;
    out = word == "on";
    return std::nullopt;
}

// Null when the engine has no advert services; the advert and network commands and the advert
// subject turn that into an error.
AdServices* adsOf(Console& c) { return AdServices::of(c.host().engine()); }

// Setting this constant is what runs the registration, while the program's statics are set up. The
// lambda is only stored then; it adds its commands when it is called with a console.
[[maybe_unused]] const bool registered = registerConsoleExtension([](Console& console) {
    console.addCommand("clock", [](Console& c, const Console::Args& a) -> std::optional<std::string> {
        if (a.size() != 3 || a[1] != "advance") return "usage: clock advance SECONDS";
        WallClock* clock = WallClock::of(c.host().engine());
        if (!clock) return "the run has no wall clock";
        auto v = Console::parseValue(a[2]);
        if (!v || !v->isNumber()) return "clock advance takes seconds, not " + a[2];
        // The checks above only make sure the word is a number; an error from advance() goes back
        // as the command's own.
        return clock->advance(v->asDouble());
    });

    console.addCommand("app", [](Console& c, const Console::Args& a) -> std::optional<std::string> {
        if (a.size() != 2 || (a[1] != "pause" && a[1] != "resume")) return "usage: app pause|resume";
        // The usage check lets only pause and resume through, so false here means resume.
        c.host().engine().setApplicationPaused(a[1] == "pause");
        return std::nullopt;
    });

    console.addCommand("advert", [](Console& c, const Console::Args& a) -> std::optional<std::string> {
        if (a.size() != 2) return "usage: advert finish|skip|close";
        AdServices* ads = adsOf(c);
        // Tested before the word is looked at, so `advert jump` in a run without adverts reports
        // the lack of adverts and not the usage.
        if (!ads) return "the run has no adverts";
        AdOverlay& overlay = ads->overlay();
        if (a[1] == "finish") return overlay.finish();
        if (a[1] == "skip") return overlay.skip();
        if (a[1] == "close") return overlay.close();
        return "usage: advert finish|skip|close";
    });

    console.addCommand("network", [](Console& c, const Console::Args& a) -> std::optional<std::string> {
        // The fourth word is left to onOff: with adverts present, `network primary fill maybe`
        // answers "expected on or off, not maybe" and changes nothing. Past this check a[1] is
        // primary or secondary, so one comparison picks the network below.
        if (a.size() != 4 || (a[1] != "primary" && a[1] != "secondary") || a[2] != "fill")
            return "usage: network primary|secondary fill on|off";
        AdServices* ads = adsOf(c);
        if (!ads) return "the run has no adverts";
        bool fill = false;
        if (auto e = onOff(a[3], fill)) return e;
        (a[1] == "primary" ? ads->primary().server() : ads->secondary().server()).setFill(fill);
        return std::nullopt;
    });

    // advert showing|video|title|countdown|watched|close|skip|banners: the advert
    // on screen as the player sees it, and the banners shown over the game.
    console.addSubject("advert", [](Console& c, const std::string& what, Value& out) -> std::optional<std::string> {
        AdServices* ads = adsOf(c);
        if (!ads) return "the run has no adverts";
        OverlayState s = ads->overlay().state();
        // The banner count comes from the primary network; the other entries come from the single
        // state taken above, so they agree with each other.
        const std::map<std::string, Value> values = {
            {"showing", Value::boolean(s.showing)},
            {"video", Value::boolean(s.video)},
            {"title", Value::string(s.title)},
            {"countdown", Value::integer(s.countdown)},
            {"watched", Value::boolean(s.watched)},
            {"close", Value::boolean(s.closeShown)},
            {"skip", Value::boolean(s.skipShown)},
            {"banners", Value::integer(static_cast<long long>(ads->primary().bannersOnScreen().size()))}};
        auto it = values.find(what);
        if (it == values.end())
            return "advert reads showing, video, title, countdown, watched, close, skip or banners, not " + what;
        out = it->second;
        return std::nullopt;
    });
});

}  // namespace

}  // namespace tillmark
