#include "autopilot/menu_route.hpp"

#include <gtest/gtest.h>

#include "core/shared_services.hpp"
#include "platform/host/game_host.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark::autopilot {

// The menu's panels as the menu will have them, each button showing the panel
// it leads to; what was pressed goes in the log.
class AutopilotMenuProbe : public Script {
public:
    std::vector<std::string> log;
    std::vector<Handle<GameObject>> panels;
    void show(const std::string& name) {
        for (auto& p : panels) setActive(p, p->name() == name);
    }
    void play() { press("play", "ModePanel"); }
    void mode(int m) { press("mode " + std::to_string(m), "LevelList"); }
    void level(int l) { press("level " + std::to_string(l), "Garage"); }
    void select() { log.push_back("select"); }
    void toModes() { press("back", "ModePanel"); }
    void toLevels() { press("back", "LevelList"); }
    static void describe(ClassBuilder<AutopilotMenuProbe>& c) {
        c.method("play", &AutopilotMenuProbe::play)
            .method("mode", &AutopilotMenuProbe::mode)
            .method("level", &AutopilotMenuProbe::level)
            .method("select", &AutopilotMenuProbe::select)
            .method("toModes", &AutopilotMenuProbe::toModes)
            .method("toLevels", &AutopilotMenuProbe::toLevels);
    }

private:
    void press(const std::string& what, const std::string& panel) {
        log.push_back(what);
        show(panel);
    }
};
TILLMARK_REGISTER(AutopilotMenuProbe);

namespace {

struct Menu : ::testing::Test {
    GameHost host{{"", "", 1, {}}};
    Engine& engine = host.engine();
    Landmarks names;
    SceneReader reader{engine, names};
    Hands hands;
    MenuRoute route{reader, hands, names};
    AutopilotMenuProbe* probe = nullptr;
    GameObject* canvas = nullptr;
    int row = 0;

    void SetUp() override {
        canvas = &engine.createObject("Canvas");
        probe = &engine.createObject("Probe").addComponent<AutopilotMenuProbe>();
        GameObject& main = panel("MainPanel");
        button(main, "PlayButton", "play");
        GameObject& modes = engine.createObject("Modes", &panel("ModePanel"));
        for (int m = 1; m <= 3; ++m) button(modes, "Mode" + std::to_string(m), "mode", m);
        GameObject& list = panel("LevelList");
        GameObject& levels = engine.createObject("Levels", &list);
        for (int l = 1; l <= 3; ++l) button(levels, "Level" + std::to_string(l), "level", l);
        button(list, "BackButton", "toModes");
        GameObject& garage = panel("Garage");
        button(engine.createObject("Actions", &garage), "Select0", "select");
        button(engine.createObject("TopBar", &garage), "Back", "toLevels");
    }
    GameObject& panel(const std::string& name) {
        GameObject& p = engine.createObject(name, canvas);
        probe->panels.push_back(&p);
        return p;
    }
    // Buttons one under the other, each with its own place on the screen.
    void button(GameObject& parent, const std::string& name, const std::string& method, int arg = 0) {
        GameObject& o = engine.createObject(name, &parent);
        auto& image = o.addComponent<Image>();
        image.position = {100, 40 + 60 * static_cast<float>(row++)};
        image.size = {200, 50};
        auto& b = o.addComponent<Button>();
        b.position = image.position;
        b.size = image.size;
        MethodArg a;
        if (method == "mode" || method == "level") {
            a.kind = ArgKind::Int;
            a.i = arg;
        }
        b.onClick.push_back({probe->gameObject(), "AutopilotMenuProbe", method, a});
    }
    // Walks until the level is asked for; what was pressed on the way.
    std::vector<std::string> walk(const Mission& m, bool atItsLevels) {
        route.start(m, atItsLevels);
        for (int i = 0; i < 300; ++i) {
            if (route.step() == MenuRoute::Progress::Asked) {
                hands.nextFrame();
                engine.frame(1.0 / 60);
                return probe->log;
            }
            engine.frame(1.0 / 60);
        }
        ADD_FAILURE() << "the walk did not end";
        return probe->log;
    }
};

TEST_F(Menu, PressesTheWayIntoTheMissionsLevelFromWhereverTheMenuOpens) {
    using Log = std::vector<std::string>;
    struct Case {
        const char* opensAt;
        bool atItsLevels;
        Mission mission;
        Log pressed;
    };
    const Case cases[] = {
        {"MainPanel", false, {2, 3}, {"play", "mode 2", "level 3", "select"}},
        // After Next: the level list of the mode just played.
        {"LevelList", true, {1, 2}, {"level 2", "select"}},
        // The level list of another mode: back to the modes first.
        {"LevelList", false, {3, 1}, {"back", "mode 3", "level 1", "select"}},
        // After a lost level the menu opens at the garage.
        {"Garage", false, {2, 1}, {"back", "back", "mode 2", "level 1", "select"}},
    };
    for (const Case& c : cases) {
        probe->log.clear();
        probe->show(c.opensAt);
        engine.frame(1.0 / 60);
        EXPECT_EQ(walk(c.mission, c.atItsLevels), c.pressed) << c.opensAt;
    }
}

TEST(MenuWithoutButtons, ChoosesTheMissionAsTheMenuWould) {
    resetProcessStatics();
    GameHost host({"", "", 1, {}});
    Landmarks names;
    // A menu scene with none of the menu's keys: the route says so, and the
    // mission is chosen the way the keys would choose it.
    names.menuScene = "ProvingGround";
    ASSERT_TRUE(host.loadNow(names.menuScene));
    SceneReader reader(host.engine(), names);
    Hands hands;
    MenuRoute route(reader, hands, names);
    route.start({4, 6}, false);
    ASSERT_EQ(route.step(), MenuRoute::Progress::NoMenu);
    chooseMission({4, 6}, names.levelScene);
    host.engine().frame(1.0 / 60);
    EXPECT_EQ(host.engine().activeScene().name, names.levelScene);
    EXPECT_EQ(GuiManagers::lvlNumber, 6);
    EXPECT_EQ(Prefs::getInt("modeselectionz"), 4);
}

}  // namespace
}  // namespace tillmark::autopilot
