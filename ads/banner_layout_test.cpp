// Banners are drawn over the game and let taps through, so a key under one is
// hidden from the player yet still pressed by a tap on the advert. The screens
// that show banners keep their keys clear of the places those banners take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ads/primary_network.hpp"
#include "platform/host/game_host.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/widgets.hpp"

namespace tillmark {
namespace {

struct Banner {
    AdSize size;
    AdPosition position;
    const char* name;
};

constexpr Banner kTopRight{AdSize::Banner, AdPosition::TopRight, "the top-right banner"};
constexpr Banner kMedium{AdSize::MediumRectangle, AdPosition::BottomLeft, "the medium rectangle"};

struct Screen {
    const char* scene;
    const char* panel;  // shown for the check; empty: the scene as it starts
    std::vector<Banner> banners;
};

ScreenRect placeOf(const Banner& b) {
    const float w = Canvas::kReferenceWidth, h = Canvas::kReferenceHeight;
    const GuiRect r = bannerRect(b.size, b.position, w, h, h / 360);
    return {{r.x, h - r.y - r.height}, {r.x + r.width, h - r.y}};  // top-left origin to bottom-left
}

bool apart(const ScreenRect& a, const ScreenRect& b) {
    return a.max.x <= b.min.x || a.min.x >= b.max.x || a.max.y <= b.min.y || a.min.y >= b.max.y;
}

class BannerLayout : public ::testing::TestWithParam<Screen> {};

TEST_P(BannerLayout, NoKeyLiesUnderABanner) {
    const Screen& s = GetParam();
    GameHost host{{"", "", 1, {}}};
    Engine& engine = host.engine();
    engine.loadScene(s.scene);
    engine.frame(1.0 / 60);
    if (*s.panel) {
        GameObject* panel = engine.findPath(s.panel);
        ASSERT_NE(panel, nullptr) << s.panel;
        panel->setActive(true);
    }
    engine.frame(1.0 / 60);
    int keys = 0;
    for (const auto& o : engine.objects()) {
        const Button* key = o->getComponent<Button>();
        if (!key || !key->isActiveAndEnabled()) continue;
        if (*s.panel && o->path().rfind(std::string(s.panel) + "/", 0) != 0) continue;
        ++keys;
        for (const Banner& b : s.banners)
            EXPECT_TRUE(apart(Canvas::screenRect(*o), placeOf(b))) << o->path() << " lies under " << b.name;
    }
    EXPECT_GE(keys, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BannerLayout,
    ::testing::Values(Screen{"Garage", "", {kTopRight}},
                      Screen{"GamePlay", "/Canvas/PausePanel", {kTopRight, kMedium}},
                      Screen{"GamePlay", "/Canvas/CompletePanel", {kTopRight, kMedium}},
                      Screen{"GamePlay", "/Canvas/FailedPanel", {kTopRight, kMedium}}),
    [](const auto& info) {
        std::string name = info.param.scene;
        const std::string panel = info.param.panel;
        name += panel.substr(panel.rfind('/') + 1);
        return name;
    });

}  // namespace
}  // namespace tillmark
