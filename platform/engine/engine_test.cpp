#include "platform/engine/engine.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/registry.hpp"

namespace tillmark {
namespace {

std::vector<std::string> g_events;

// Records every callback it gets, prefixed by its object's name.
class Probe : public Script {
public:
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override {
        note("update");
        if (scheduleInUpdate) invokeAfter(0, &Probe::delayed);
        for (Component* c : enableInUpdate) c->setEnabled(true);
    }
    void lateUpdate() override {
        note("late");
        if (scheduleInLate) invokeAfter(0, &Probe::delayed);
    }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }
    void delayed() { note("delayed"); }
    void early() { note("early"); }
    void late() { note("late call"); }

    Sequence frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await nextFrame();
            note("seq" + std::to_string(i));
        }
    }
    Sequence wait(double s) {
        co_await seconds(s);
        note("waited");
    }
    // Next frame, starts a zero-second wait on each of `others`.
    Sequence kick(std::vector<Probe*> others) {
        co_await nextFrame();
        note("kick");
        for (Probe* o : others) o->startSequence(o->wait(0));
    }

    bool scheduleInUpdate = false;
    bool scheduleInLate = false;
    std::vector<Component*> enableInUpdate;

private:
    void note(const std::string& what) { g_events.push_back(gameObject().name() + "." + what); }
};

// Takes part in one pass only.
class LateOnly : public Script {
public:
    void start() override { g_events.push_back(gameObject().name() + ".start"); }
    void lateUpdate() override { g_events.push_back(gameObject().name() + ".late"); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    Probe& probe(const std::string& name, GameObject* parent = nullptr) {
        return engine.createObject(name, parent).addComponent<Probe>();
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }
    Engine engine;
};

TEST_F(EngineTest, FirstFrameRunsCallbacksInTheDocumentedOrder) {
    Probe& p = probe("P");
    p.scheduleInUpdate = true;
    EXPECT_EQ(g_events, (std::vector<std::string>{"P.awake", "P.onEnable"}));
    g_events.clear();
    engine.frame(0.02);  // exactly one physics step
    EXPECT_EQ(g_events, (std::vector<std::string>{"P.start", "P.fixed", "P.update", "P.delayed", "P.late"}));
}

TEST_F(EngineTest, AwakeWaitsUntilTheObjectIsFirstActive) {
    GameObject& parent = engine.createObject("Parent");
    parent.setActive(false);
    probe("Child", &parent);
    frames(2);
    EXPECT_TRUE(g_events.empty());
    parent.setActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"Child.awake", "Child.onEnable"}));
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"Child.awake", "Child.onEnable", "Child.onDisable",
                                                  "Child.onEnable"}));
}

TEST_F(EngineTest, ZeroDelayRunsThisFrameOnlyWhenScheduledBeforeThePass) {
    Probe& p = probe("P");
    p.scheduleInLate = true;
    frames(1);
    // Scheduled in lateUpdate: not in frame 1, but in frame 2's pass.
    EXPECT_EQ(g_events.back(), "P.late");
    p.scheduleInLate = false;
    g_events.clear();
    frames(1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"P.fixed", "P.update", "P.delayed", "P.late"}));
}

TEST_F(EngineTest, DelayedCallsRunInTheOrderTheyFallDueNotTheOrderMade) {
    Probe& p = probe("P");
    frames(1);
    p.invokeAfter(0.05, &Probe::late);
    p.invokeAfter(0.01, &Probe::early);
    g_events.clear();
    engine.frame(0.1);  // both fall due in one pass
    std::vector<std::string> calls;
    for (auto& e : g_events)
        if (e == "P.early" || e == "P.late call") calls.push_back(e);
    EXPECT_EQ(calls, (std::vector<std::string>{"P.early", "P.late call"}));
}

TEST_F(EngineTest, AZeroDelayCallWaitsOutTimeScaleZero) {
    Probe& p = probe("P");
    frames(1);
    engine.setTimeScale(0);
    p.invokeAfter(0, &Probe::delayed);
    g_events.clear();
    frames(5);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "P.delayed"), 0);
    engine.setTimeScale(1);
    frames(1);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "P.delayed"), 1);
}

// Switches its own object off from awake, as a panel that hides itself does.
class HidesItself : public Script {
public:
    void awake() override {
        g_events.push_back(gameObject().name() + ".hides");
        gameObject().setActive(false);
    }
};

TEST_F(EngineTest, ACallbackThatSwitchesItsObjectOffEndsTheActivationWalk) {
    GameObject& o = engine.createObject("Panel");
    o.setActive(false);
    o.addComponent<HidesItself>();
    o.addComponent<Probe>();
    o.setActive(true);
    // The probe after it is never woken: its object went inactive first.
    EXPECT_EQ(g_events, (std::vector<std::string>{"Panel.hides"}));
    EXPECT_FALSE(o.activeSelf());
}

TEST_F(EngineTest, TimeScaleZeroStopsPhysicsCallsAndSecondWaitsButNotFrames) {
    Probe& p = probe("P");
    frames(1);
    p.invokeAfter(0.1, &Probe::delayed);
    p.startSequence(p.frames(3));
    p.startSequence(p.wait(0.1));
    engine.setTimeScale(0);
    g_events.clear();
    frames(30);
    auto count = [&](const std::string& e) { return std::count(g_events.begin(), g_events.end(), e); };
    EXPECT_EQ(count("P.fixed"), 0);
    EXPECT_EQ(count("P.delayed"), 0);
    EXPECT_EQ(count("P.waited"), 0);
    EXPECT_EQ(count("P.update"), 30);
    EXPECT_EQ(count("P.seq2"), 1);
    EXPECT_DOUBLE_EQ(engine.deltaTime(), 0.0);
    engine.setTimeScale(1);
    frames(7);
    EXPECT_EQ(count("P.delayed"), 1);
    EXPECT_EQ(count("P.waited"), 1);
}

TEST_F(EngineTest, PhysicsStepsFollowScaledTimeWithACapPerFrame) {
    struct Case {
        double dt, scale;
        int frames, steps;  // fixedUpdate calls expected
    };
    const Case cases[] = {
        {1.0 / 60, 1, 60, 50},    // 1 s of 0.02 s steps
        {1.0 / 60, 0.5, 60, 25},  // half speed
        {1.0, 1, 1, 16},          // a long frame is capped at 0.333 s of steps
    };
    for (const Case& c : cases) {
        Probe& p = probe("P");
        frames(1, 0);  // start it without stepping
        engine.setTimeScale(c.scale);
        g_events.clear();
        frames(c.frames, c.dt);
        EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "P.fixed"), c.steps) << c.dt << " x" << c.scale;
        destroy(p.gameObject());
        frames(1, 0);
    }
}

TEST_F(EngineTest, SequencesStartAtOnceAndStopWhenTheObjectIsDeactivated) {
    Probe& p = probe("P");
    frames(1);
    g_events.clear();
    p.startSequence(p.frames(5));
    EXPECT_TRUE(g_events.empty());  // ran up to its first wait
    frames(2);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "P.seq1"), 1);
    p.gameObject().setActive(false);
    p.gameObject().setActive(true);
    frames(5);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "P.seq2"), 0);
    EXPECT_EQ(p.runningSequences(), 0u);
}

TEST_F(EngineTest, ASequenceStartedDuringThePassRunsThereOnlyOnALaterScript) {
    Probe& a = probe("A");
    Probe& b = probe("B");
    Probe& c = probe("C");
    frames(1);
    b.startSequence(b.kick({&a, &c}));
    g_events.clear();
    frames(1);
    // C comes after B in the pass and its wait is due: it runs at once; A's waits for the next pass.
    EXPECT_EQ(g_events, (std::vector<std::string>{"A.fixed", "B.fixed", "C.fixed", "A.update", "B.update", "C.update",
                                                  "B.kick", "C.waited", "A.late", "B.late", "C.late"}));
    g_events.clear();
    frames(1);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "A.waited"), 1);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "C.waited"), 0);
}

TEST_F(EngineTest, ScriptsSwitchedOnLaterStartThenAndKeepTheirPlaceInEachPass) {
    GameObject& held = engine.createObject("Held");
    held.setActive(false);
    held.addComponent<LateOnly>();
    probe("P");
    frames(2);
    g_events.clear();
    held.setActive(true);
    engine.frame(0.02);
    EXPECT_EQ(g_events, (std::vector<std::string>{"Held.start", "P.fixed", "P.update", "Held.late", "P.late"}));
}

TEST_F(EngineTest, AScriptSwitchedOnDuringAPassRunsThereOnlyWhenItComesLater) {
    Probe& early = probe("Early");
    Probe& a = probe("A");
    Probe& late = probe("Late");
    frames(1);
    early.setEnabled(false);
    late.setEnabled(false);
    frames(2);  // off for whole frames: out of the passes
    a.enableInUpdate = {&early, &late};
    g_events.clear();
    engine.frame(0.02);
    EXPECT_EQ(g_events, (std::vector<std::string>{"A.fixed", "A.update", "Early.onEnable", "Late.onEnable", "Late.update",
                                                  "Early.late", "A.late", "Late.late"}));
}

TEST_F(EngineTest, DestroyIsDeferredAndHandlesGoEmpty) {
    Probe& p = probe("P");
    GameObject& child = engine.createObject("Child", &p.gameObject());
    Handle<GameObject> h = &p.gameObject();
    Handle<GameObject> hc = &child;
    Handle<Probe> hp = &p;
    frames(1);
    g_events.clear();
    p.invokeAfter(5, &Probe::delayed);
    destroy(p.gameObject());
    EXPECT_TRUE(h);  // still there until the end of the frame
    frames(1);
    EXPECT_FALSE(h);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hp);
    // A destroyed object gets no more frame calls and tears down once.
    EXPECT_EQ(g_events, (std::vector<std::string>{"P.onDisable", "P.onDestroy"}));
    frames(400);  // its delayed call died with it
    EXPECT_EQ(g_events.size(), 2u);
}

TEST_F(EngineTest, LookupsFindTheFirstActiveMatch) {
    GameObject& a = engine.createObject("Marker");
    a.setTag("tool");
    GameObject& b = engine.createObject("Marker");
    b.setTag("tool");
    GameObject& kid = engine.createObject("Kid", &b);
    a.setActive(false);
    EXPECT_EQ(engine.findWithTag("tool"), &b);
    EXPECT_EQ(engine.findWithTag("Tool"), nullptr);  // tags are case-sensitive
    EXPECT_EQ(engine.find("Marker"), &b);
    EXPECT_EQ(engine.findPath("/Marker/Kid"), nullptr);  // first root named Marker has no Kid
    EXPECT_EQ(kid.path(), "/Marker/Kid");
    a.setActive(true);
    EXPECT_EQ(engine.findWithTag("tool"), &a);
    // Tagged late, an older object still comes first; retagged or destroyed, it is gone.
    GameObject& older = engine.createObject("Older");
    b.setTag("home");
    older.setTag("home");
    kid.setTag("home");
    EXPECT_EQ(engine.findWithTag("home"), &b);
    b.setTag("tool");
    EXPECT_EQ(engine.findWithTag("home"), &kid);
    engine.destroy(kid);
    frames(1);
    EXPECT_EQ(engine.findWithTag("home"), &older);
    EXPECT_EQ(engine.findWithTag("Untagged"), nullptr);
}

class Keeper : public SingletonScript<Keeper> {
public:
    void awake() override { claimSingleton(); }
};

class Source : public SceneSource {
public:
    bool build(Engine& e, const std::string& name, std::string&) override {
        e.createObject(name + "Root");
        e.createObject("Keeper").addComponent<Keeper>();
        return true;
    }
    bool has(const std::string& name) const override { return name == "A" || name == "B"; }
};

TEST_F(EngineTest, SingletonsAndKeptObjectsSurviveSceneLoads) {
    Source src;
    engine.setSceneSource(&src);
    engine.setBuildList({"A", "B"});
    std::string error;
    ASSERT_TRUE(engine.switchScene("A", error));
    Keeper* first = Keeper::Instance();
    ASSERT_NE(first, nullptr);
    engine.loadScene(1);
    frames(1);  // switches at the start of the frame; the new copy destroys itself
    EXPECT_EQ(engine.activeScene().name, "B");
    EXPECT_EQ(engine.activeScene().buildIndex, 1);
    EXPECT_EQ(engine.findPath("/ARoot"), nullptr);
    EXPECT_NE(engine.findPath("/BRoot"), nullptr);
    EXPECT_EQ(Keeper::Instance(), first);
    int keepers = 0;
    for (auto& o : engine.objects()) keepers += o->getComponent<Keeper>() != nullptr;
    EXPECT_EQ(keepers, 1);
    // A scene that is not there leaves the current one standing.
    EXPECT_FALSE(engine.switchScene("Nowhere", error));
    EXPECT_NE(engine.findPath("/BRoot"), nullptr);
    EXPECT_EQ(engine.activeScene().name, "B");
}

// Builds "Farm": a root with a child and a script; "Broken" gets half-way and
// is refused. Each build checks what a path names while it runs.
class TwoScenes : public SceneSource {
public:
    bool build(Engine& e, const std::string& name, std::string& error) override {
        GameObject& root = e.createObject("Root");
        e.createObject("Child", &root);
        root.addComponent<Probe>();
        sawOwnRoot = e.findPath("/Root") == &root;
        if (name == "Broken") {
            error = "refused half-way";
            return false;
        }
        return true;
    }
    bool has(const std::string& name) const override { return name == "Farm" || name == "Broken"; }
    bool sawOwnRoot = false;
};

TEST_F(EngineTest, TheNextSceneIsBuiltWholeBeforeTheCurrentOneGoes) {
    TwoScenes src;
    engine.setSceneSource(&src);
    std::string error;
    ASSERT_TRUE(engine.switchScene("Farm", error));
    GameObject* farm = engine.findPath("/Root");
    ASSERT_NE(farm, nullptr);
    g_events.clear();
    // A refused scene: nothing of it stays, nothing of the current one is touched.
    EXPECT_FALSE(engine.switchScene("Broken", error));
    EXPECT_EQ(error, "refused half-way");
    EXPECT_TRUE(g_events.empty());
    EXPECT_EQ(engine.activeScene().name, "Farm");
    EXPECT_EQ(engine.findPath("/Root"), farm);
    EXPECT_NE(engine.findPath("/Root/Child"), nullptr);
    EXPECT_EQ(engine.objects().size(), 2u);
    // Loading the same scene again: its paths name the new objects while it
    // builds, and the old ones are told they go before the new ones wake.
    ASSERT_TRUE(engine.switchScene("Farm", error));
    EXPECT_TRUE(src.sawOwnRoot);
    EXPECT_NE(engine.findPath("/Root"), nullptr);
    EXPECT_EQ(engine.objects().size(), 2u);
    EXPECT_EQ(g_events, (std::vector<std::string>{"Root.onDisable", "Root.onDestroy", "Root.awake", "Root.onEnable"}));
}

TEST_F(EngineTest, BackgroundLoadSwitchesAFewFramesLater) {
    Source src;
    engine.setSceneSource(&src);
    auto op = engine.loadSceneAsync("A");
    frames(1);
    EXPECT_FALSE(op->isDone);
    EXPECT_NE(engine.activeScene().name, "A");
    frames(5);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(engine.activeScene().name, "A");
}

TEST_F(EngineTest, WorkPostedFromAnotherThreadRunsAtTheStartOfTheNextFrame) {
    probe("P");
    frames(1);
    g_events.clear();
    std::thread worker([this] { engine.mainThread().post([] { g_events.push_back("posted"); }); });
    worker.join();
    EXPECT_TRUE(g_events.empty());  // nothing runs off the main thread
    frames(1);
    ASSERT_GE(g_events.size(), 2u);
    EXPECT_EQ(g_events[0], "posted");
    EXPECT_EQ(g_events[1], "P.fixed");  // before the physics step and every script pass
}

TEST(Transform, EulerAnglesRoundTripInZxyOrder) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 90, 0}},
        {{0, -90, 0}, {0, 270, 0}},  // read back in 0..360
        {{30, 45, 60}, {30, 45, 60}},
        {{10, 350, 0}, {10, 350, 0}},
        {{0, 0, 725}, {0, 0, 5}},
    };
    for (const Case& c : cases) {
        Vec3 e = Quat::euler(c.in).eulerAngles();
        EXPECT_NEAR(e.x, c.out.x, 1e-3) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_NEAR(e.y, c.out.y, 1e-3);
        EXPECT_NEAR(e.z, c.out.z, 1e-3);
    }
    // Z is applied first, then X, then Y: the local forward after (90, 90, 0)
    // points straight down, independent of the Y turn.
    Vec3 f = Quat::euler({90, 90, 0}) * Vec3{0, 0, 1};
    EXPECT_NEAR(f.y, -1, 1e-5);
}

TEST(Transform, ChildrenFollowTheirParentsPose) {
    Engine engine;
    GameObject& p = engine.createObject("P");
    GameObject& c = engine.createObject("C", &p);
    p.transform().setLocalPosition({10, 0, 0});
    p.transform().setLocalEulerAngles({0, 90, 0});
    c.transform().setLocalPosition({0, 0, 1});
    Vec3 w = c.transform().position();
    EXPECT_NEAR(w.x, 11, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    c.transform().setPosition({10, 0, -2});
    EXPECT_NEAR(c.transform().localPosition().x, 2, 1e-5);  // the parent's turn undone
}

// The world pose is cached per version: whatever moves above a transform, or
// takes it to another parent, gives it a new version and a fresh pose.
TEST(Transform, AMoveAboveGivesANewVersionAndAFreshPose) {
    Engine engine;
    GameObject& root = engine.createObject("Root");
    GameObject& mid = engine.createObject("Mid", &root);
    GameObject& leaf = engine.createObject("Leaf", &mid);
    GameObject& other = engine.createObject("Other");
    leaf.transform().setLocalPosition({1, 0, 0});
    const Transform& t = leaf.transform();
    auto v = t.version();
    EXPECT_EQ(t.position(), (Vec3{1, 0, 0}));
    EXPECT_EQ(t.version(), v);  // reading changes nothing
    root.transform().setLocalPosition({0, 5, 0});
    EXPECT_NE(t.version(), v);
    EXPECT_EQ(t.position(), (Vec3{1, 5, 0}));
    v = t.version();
    mid.transform().setLocalEulerAngles({0, 90, 0});
    EXPECT_NE(t.version(), v);
    EXPECT_NEAR(t.position().z, -1, 1e-5);
    EXPECT_NEAR(t.eulerAngles().y, 90, 1e-3);
    v = t.version();
    other.transform().setLocalPosition({0, 0, 100});
    EXPECT_EQ(t.version(), v);  // a stranger's move is not ours
    leaf.setParent(&other, false);
    EXPECT_NE(t.version(), v);
    EXPECT_EQ(t.position(), (Vec3{1, 0, 100}));
    other.transform().setLocalScale({2, 2, 2});
    EXPECT_EQ(t.position(), (Vec3{2, 0, 100}));
    EXPECT_EQ(t.lossyScale(), (Vec3{2, 2, 2}));
}

}  // namespace
}  // namespace tillmark
