#include "frontend/main_menu.hpp"

#include <gtest/gtest.h>

#include "platform/engine/screen.hpp"
#include "platform/host/game_host.hpp"
#include "platform/ui/canvas.hpp"

namespace tillmark {
namespace {

// Every button of the scenes with a menu lies wholly on the screen, whatever
// its shape, so none is ever cut off.
TEST(FrontEndLayout, EveryButtonFitsEveryShapeOfScreen) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1280, 720}, {1920, 1080}, {960, 720}, {1680, 720}, {2560, 1080}, {720, 1280}};
    const char* scenes[] = {"nxt", "Loading", "MainMenu", "GamePlay"};
    for (const char* scene : scenes) {
        GameHost host({"", "", 1, {}});
        ASSERT_TRUE(host.loadNow(scene)) << scene;
        int buttons = 0;
        for (const Size& s : sizes) {
            Screen::setSize(s.w, s.h);
            for (auto& o : host.engine().objects()) {
                if (!o->getComponent<Button>()) continue;
                ++buttons;
                ScreenRect r = Canvas::screenRect(*o);
                std::string where = std::string(scene) + " " + o->path() + " at " + std::to_string(s.w) + "x" +
                                    std::to_string(s.h);
                EXPECT_GE(r.min.x, -0.01f) << where;
                EXPECT_GE(r.min.y, -0.01f) << where;
                EXPECT_LE(r.max.x, static_cast<float>(s.w) + 0.01f) << where;
                EXPECT_LE(r.max.y, static_cast<float>(s.h) + 0.01f) << where;
            }
        }
        EXPECT_GT(buttons, 0) << scene;
    }
}

// The cover goes with its screen: shown, the covered objects are put away;
// hidden, they are back; and a screen that was never shown leaves them be.
TEST(ScreenCoverTest, TheCoveredObjectsGiveWayWhileTheScreenIsShown) {
    GameHost host({"", "", 1, {}});
    Engine& engine = host.engine();
    GameObject& bar = engine.createObject("Bar");
    GameObject& camera = engine.createObject("Camera");
    GameObject& screen = engine.createObject("Screen");
    screen.setActive(false);
    auto& cover = engine.createObject("Cover", &screen).addComponent<ScreenCover>();
    cover.covered = {&bar, &camera};
    engine.frame(1.0 / 60);
    EXPECT_TRUE(bar.activeSelf());
    EXPECT_TRUE(camera.activeSelf());
    screen.setActive(true);
    EXPECT_FALSE(bar.activeSelf());
    EXPECT_FALSE(camera.activeSelf());
    engine.frame(1.0 / 60);
    EXPECT_FALSE(bar.activeSelf());
    screen.setActive(false);
    EXPECT_TRUE(bar.activeSelf());
    EXPECT_TRUE(camera.activeSelf());
}

}  // namespace
}  // namespace tillmark
