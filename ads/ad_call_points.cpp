/*
 * Draws the loading picture, counts the menu's advert requests and passes the test panel's
 * requests on to the ad manager. Menuadcall raises loadingbool and starts a sequence that lowers
 * it after kLoadingFrames; in between, onGui draws loadingtex if one is set. The picture is
 * computed pixel by pixel and defined under the name "loading" during static initialisation. The
 * panel and the app-open script keep no state and act through withAds and AppOpenAdManager.
 */
#include "ads/ad_call_points.hpp"

#include <algorithm>
#include <cmath>

#include "ads/ads_manager.hpp"
#include "ads/app_open_ad_manager.hpp"
#include "core/shared_services.hpp"
#include "platform/engine/screen.hpp"
#include "platform/render/texture.hpp"
#include "platform/ui/gui.hpp"

namespace tillmark {

namespace {

// Blends each channel on a straight line and rounds: 238 towards 28 at t = 0.5 gives 133. t is
// clamped to 0..1, so a result stays in the byte range, and alpha is 255 whatever a and b carry.
Color32 mix(Color32 a, Color32 b, float t) {
    auto ch = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - static_cast<float>(x)) * std::clamp(t, 0.0f, 1.0f)));
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), 255};
}

// The loading picture: a tractor going home over the rows at sunset, three
// lamps under it. 16:9, so it stretches over a landscape screen unbent.
std::shared_ptr<Texture2D> paintLoadingPicture() {
    constexpr int w = 320, h = 180, horizon = 72;  // rows run bottom-up
    const Color32 night{28, 36, 78, 255}, glow{238, 142, 70, 255}, sun{255, 214, 120, 255};
    const Color32 crop{52, 86, 40, 255}, soil{58, 40, 28, 255}, shadow{18, 16, 22, 255}, lamp{250, 226, 150, 255};
    auto picture = std::make_shared<Texture2D>(w, h, false);
    auto inCircle = [](float x, float y, float cx, float cy, float r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            Color32 c;
            if (y >= horizon) {
                // The power 0.6 brings night in early: halfway up the sky the blend is already
                // 0.5^0.6, about 0.66. The base is positive here, as fy is at least half a pixel
                // above the horizon.
                c = mix(glow, night, std::pow((fy - horizon) / static_cast<float>(h - horizon), 0.6f));
                if (inCircle(fx, fy, 232, horizon, 20)) c = sun;
            } else {
                // Rows meeting at the sun on the horizon, darker towards the viewer.
                float depth = fy / horizon;
                // Stripes widen from about 8 pixels at the horizon to about 30 at the bottom edge,
                // 55% of each being crop. Adding 100 keeps the value positive left of x = 232,
                // where fmod would otherwise return negatives that all count as crop.
                float row = std::fmod((fx - 232) / (8.0f + 22.0f * (1 - depth)) + 100.0f, 1.0f);
                c = mix(row < 0.55f ? crop : soil, shadow, 0.5f * (1 - depth));
            }
            // The tractor on the skyline: bonnet, cab, a big rear wheel and a small front one.
            bool tractor = (fx > 62 && fx < 112 && fy > horizon + 6 && fy < horizon + 20) ||
                           (fx > 64 && fx < 84 && fy > horizon + 20 && fy < horizon + 38) ||
                           (fx > 104 && fx < 107 && fy > horizon + 20 && fy < horizon + 28) ||
                           inCircle(fx, fy, 72, horizon + 11, 12) || inCircle(fx, fy, 104, horizon + 6, 7);
            // Drawn outside the sky branch because both wheels reach one pixel row below the
            // horizon: the rear one goes down to 83 - 12 = 71.
            if (tractor) c = shadow;
            for (int k = 0; k < 3; ++k)
                if (inCircle(fx, fy, 148.0f + 12.0f * static_cast<float>(k), 20, 3.5f)) c = lamp;
            picture->setPixel(x, y, c);
        }
    }
    picture->apply();
    return picture;
}

// The value itself is not read; initialising it is what registers the painter.
[[maybe_unused]] const bool loadingPictureDefined = Textures::define("loading", paintLoadingPicture);

}  // namespace

void alladscallingsz::Menuadcall() {
    countAdOperation("Menuadcall");
    loadingbool = true;
    startSequence(loadinghide());
    startSequence(Menuprimaryadds());
}

void alladscallingsz::onGui() {
    if (!loadingbool || !loadingtex) return;
    Gui::drawTexture({0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, loadingtex);
}

void alladscallingsz::winadscall() {
    countAdOperation("winadscall");
    startSequence(winads());
}

void alladscallingsz::bannerads() {
    countAdOperation("bannerads");
    startSequence(banneradds());
}

void alladscallingsz::failadcall() {
    countAdOperation("failadcall");
    startSequence(failads());
}

Sequence alladscallingsz::loadinghide() {
    for (int frame = 0; frame < kLoadingFrames; ++frame) co_await nextFrame();
    loadingbool = false;
}

// frames is taken by value, so the coroutine keeps its own copy after the caller returns. A count
// of zero or less ends without waiting.
Sequence alladscallingsz::waitFrames(int frames) {
    for (int frame = 0; frame < frames; ++frame) co_await nextFrame();
}

void alladscallingsz::describe(ClassBuilder<alladscallingsz>& c) {
    c.field("loadingbool", &alladscallingsz::loadingbool)
        .field("loadingtex", &alladscallingsz::loadingtex)
        .method("Menuadcall", &alladscallingsz::Menuadcall)
        .method("winadscall", &alladscallingsz::winadscall)
        .method("bannerads", &alladscallingsz::bannerads)
        .method("failadcall", &alladscallingsz::failadcall);
}

void testadscallingz::interr() {
    withAds([](AdsManager& a) { a.ShowInterstitialAd(); });
}

void testadscallingz::rewarded() {
    withAds([](AdsManager& a) { a.RewardedvideoAD(); });
}

void testadscallingz::banner() {
    // Each call is counted even where its banner was never made. After adInitialize alone, only
    // the top-right and medium banners have handles, so the other five calls show nothing.
    withAds([](AdsManager& a) {
        a.showBannerTopLeft();
        a.showBannerTopRight();
        a.showBannerMediums();
        a.showBannerBottomRight();
        a.showBannerBottomLeft();
        a.showBannerBottomCenter();
        a.showBannerTopCenter();
    });
}

void testadscallingz::describe(ClassBuilder<testadscallingz>& c) {
    c.method("interr", &testadscallingz::interr)
        .method("rewarded", &testadscallingz::rewarded)
        .method("banner", &testadscallingz::banner);
}

void PrimaryAdsDemoScript::start() { AppOpenAdManager::Instance().LoadAd(); }

void PrimaryAdsDemoScript::onApplicationPause(bool paused) {
    if (!paused) AppOpenAdManager::Instance().ShowAdIfAvailable();
}

TILLMARK_REGISTER(alladscallingsz);
TILLMARK_REGISTER(testadscallingz);
TILLMARK_REGISTER(PrimaryAdsDemoScript);
TILLMARK_REGISTER(testadsss);
TILLMARK_REGISTER(ALLADSCALLING);

}  // namespace tillmark
