/*
 * Drives the scene loader end to end: each test writes small JSON files to a temporary directory,
 * loads them through an Engine whose scene source is a SceneFiles, and then checks the live
 * objects or the error text. LoaderProbe is the script those files name; its registered fields and
 * methods are what the data sets, references and binds. WakeCounter shows whether a refused build
 * ran any script code. The fixture owns directory, engine and loader, so files must be written
 * before the load that reads them. Refusal tests compare the file, line and object path in the
 * message as well as its reason.
 */
#include "platform/engine/scene_loader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/registry.hpp"

namespace tillmark {

// A script with one field of every kind the loader reads, and methods for each
// binding argument type.
class LoaderProbe : public Script {
public:
    int count = 0;
    // Starts at 1 rather than 0 so that scale() has something to multiply.
    float speed = 1;
    bool flag = false;
    std::string label;
    Vec3 offset{};
    Handle<GameObject> target;
    // A typed reference: the data still gives an object path, and the loader resolves it to the
    // LoaderProbe on that object.
    Handle<LoaderProbe> peer;
    std::vector<Handle<GameObject>> group;
    std::vector<int> numbers;
    std::vector<MethodBinding> calls;

    void bump() { ++count; }
    void add(int n) { count += n; }
    void scale(float f) { speed *= f; }
    void name(const std::string& s) { label = s; }
    int secretValue() const { return secret; }
    // Samples the reference at wake-up, so a test can tell whether references were resolved before
    // awake() ran.
    void awake() override { awakeSawTarget = static_cast<bool>(target); }
    bool awakeSawTarget = false;

    // These strings are the keys that scene files use. A key that is not registered here is
    // refused, so renaming one breaks the JSON in the tests below.
    static void describe(ClassBuilder<LoaderProbe>& c) {
        c.field("count", &LoaderProbe::count)
            .field("speed", &LoaderProbe::speed)
            .field("flag", &LoaderProbe::flag)
            .field("label", &LoaderProbe::label)
            .field("offset", &LoaderProbe::offset)
            .field("target", &LoaderProbe::target)
            .field("peer", &LoaderProbe::peer)
            .field("group", &LoaderProbe::group)
            .field("numbers", &LoaderProbe::numbers)
            .field("calls", &LoaderProbe::calls)
            .field("secret", &LoaderProbe::secret);
        // Bindings name these with the script in front, as in "LoaderProbe.add". The parameter
        // type decides which "arg" the data must give; bump takes none.
        c.method("bump", &LoaderProbe::bump)
            .method("add", &LoaderProbe::add)
            .method("scale", &LoaderProbe::scale)
            .method("name", &LoaderProbe::name);
    }

private:
    int secret = 0;  // private fields are reachable from data too
};
TILLMARK_REGISTER(LoaderProbe);

// Counts the wake-ups of every instance.
class WakeCounter : public Script {
public:
    // Shared by all instances and not tied to an engine, so it outlives a test. A test that reads
    // it must set it to 0 first. An instance that both wakes and is enabled adds 2.
    static inline int woken = 0;
    void awake() override { ++woken; }
    void onEnable() override { ++woken; }
    static void describe(ClassBuilder<WakeCounter>&) {}
};
TILLMARK_REGISTER(WakeCounter);

namespace {

namespace fs = std::filesystem;

// gtest makes a new fixture for each test, so the engine and the loader's caches start empty every
// time.
class SceneLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's files.
        // Tests within one process reuse the path, which is why TearDown removes it.
        dir = fs::temp_directory_path() / ("tillmark_scenes_" + std::to_string(::getpid()));
        // write() does not create directories, so both must exist before the first file is
        // written.
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "prefabs");
        write("scenes/build.json", R"({"scenes": ["First", "Second"]})");
        files = std::make_unique<SceneFiles>(dir.string());
        engine.setSceneSource(files.get());
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next load. An existing file is replaced.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    // Switches at once, without needing a frame, and leaves the reason for a refusal in `error`.
    bool load(const std::string& name) { return engine.switchScene(name, error); }

    fs::path dir;
    Engine engine;
    std::unique_ptr<SceneFiles> files;
    std::string error;
};

// Object A comes before B in the file, so its references point at objects that do not exist yet
// when A is read. They must be resolved after the tree is built but before any awake().
TEST_F(SceneLoaderTest, SetsEveryFieldKindBeforeAwake) {
    write("scenes/S.json", R"({"objects": [
      {"name": "A", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0], "components": [
        {"type": "LoaderProbe", "count": 3, "speed": 2.5, "flag": true, "label": "hi", "offset": [1, 0, -1],
         "target": "/B/C", "peer": "/B", "group": ["/B", null, "/B/C"], "numbers": [4, 5], "secret": 9}]},
      {"name": "B", "components": [{"type": "LoaderProbe"}], "children": [{"name": "C", "active": false}]}
    ]})");
    ASSERT_TRUE(load("S")) << error;
    GameObject* a = engine.findPath("/A");
    ASSERT_NE(a, nullptr);
    auto* p = a->getComponent<LoaderProbe>();
    EXPECT_EQ(a->tag(), "Player");
    // Compared with a tolerance because the angle is read back from a stored rotation and may not
    // return as exactly 90.
    EXPECT_NEAR(a->transform().eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->offset, (Vec3{1, 0, -1}));
    EXPECT_EQ(p->target.get(), engine.findPath("/B/C"));  // a forward reference
    EXPECT_EQ(p->peer.get(), engine.findPath("/B")->getComponent<LoaderProbe>());
    ASSERT_EQ(p->group.size(), 3u);
    // A null in a list keeps its place as an empty handle, so the entries after it do not shift.
    EXPECT_FALSE(p->group[1]);
    EXPECT_EQ(p->numbers, (std::vector<int>{4, 5}));
    EXPECT_EQ(p->secretValue(), 9);
    EXPECT_TRUE(p->awakeSawTarget);
    EXPECT_FALSE(engine.findPath("/B/C")->activeSelf());
}

// Both texts have the same length and are written moments apart, so neither file size nor a coarse
// timestamp would reveal the change. Only comparing the text does.
TEST_F(SceneLoaderTest, ASceneLoadedAgainIsBuiltFromItsFileAsItIsNow) {
    write("scenes/S.json", R"({"objects": [{"name": "One", "components": [{"type": "LoaderProbe", "count": 1}]}]})");
    ASSERT_TRUE(load("S")) << error;
    ASSERT_TRUE(load("S")) << error;  // kept: built the same again
    EXPECT_EQ(engine.findPath("/One")->getComponent<LoaderProbe>()->count, 1);
    // Same size, new text, written at once: still read again.
    write("scenes/S.json", R"({"objects": [{"name": "Two", "components": [{"type": "LoaderProbe", "count": 2}]}]})");
    ASSERT_TRUE(load("S")) << error;
    EXPECT_EQ(engine.findPath("/One"), nullptr);
    EXPECT_EQ(engine.findPath("/Two")->getComponent<LoaderProbe>()->count, 2);
    // A good document from the previous load is still cached here; the broken text must be
    // reported instead of falling back to it.
    write("scenes/S.json", R"({"objects": [)");
    EXPECT_FALSE(load("S"));
    EXPECT_NE(error.find("S.json:1:"), std::string::npos) << error;
}

TEST_F(SceneLoaderTest, RefusesUnknownNamesWithFileObjectAndName) {
    struct Case {
        const char* components;
        const char* message;
    };
    // Each entry is a components list for one object, with a single mistake in it. The value 1e39
    // is valid JSON and fits a double, but is above the float maximum of about 3.4e38.
    const Case cases[] = {
        {R"([{"type": "NoSuchScript"}])", "unknown script \"NoSuchScript\""},
        {R"([{"type": "LoaderProbe", "cuont": 1}])", "unknown field \"cuont\" of LoaderProbe"},
        {R"([{"type": "LoaderProbe", "calls": [{"target": "/Obj", "method": "LoaderProbe.bmup"}]}])",
         "unknown method LoaderProbe.bmup"},
        {R"([{"type": "LoaderProbe", "count": 1.5}])", "LoaderProbe.count: expected a whole number"},
        {R"([{"type": "LoaderProbe", "speed": 1e39}])", "LoaderProbe.speed: expected a finite number in the float range"},
        {R"([{"type": "LoaderProbe", "target": "/Nowhere"}])", "no object at path \"/Nowhere\""},
        {R"([{"type": "LoaderProbe", "calls": [{"target": "/Obj", "method": "LoaderProbe.add"}]}])",
         "LoaderProbe.add takes a whole-number argument"},
    };
    for (const Case& c : cases) {
        write("scenes/Bad.json", std::string(R"({"objects": [{"name": "Obj", "components": )") + c.components +
                                     "}]}");
        EXPECT_FALSE(load("Bad"));
        EXPECT_NE(error.find("Bad.json:1: /Obj: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(engine.objects().empty()) << "a refused scene leaves nothing behind";
    }
}

// Four bindings on Caller all act on T: add(4) and bump() take count from 0 to 5, scale(0.5) takes
// speed from 1 to 0.5, and name("go") sets the label.
TEST_F(SceneLoaderTest, BindingsCarryTheirArgument) {
    write("scenes/S.json", R"({"objects": [
      {"name": "T", "components": [{"type": "LoaderProbe"}]},
      {"name": "Caller", "components": [{"type": "LoaderProbe", "calls": [
        {"target": "/T", "method": "LoaderProbe.add", "arg": 4},
        {"target": "/T", "method": "LoaderProbe.scale", "arg": 0.5},
        {"target": "/T", "method": "LoaderProbe.name", "arg": "go"},
        {"target": "/T", "method": "LoaderProbe.bump"}]}]}
    ]})");
    ASSERT_TRUE(load("S")) << error;
    auto* caller = engine.findPath("/Caller")->getComponent<LoaderProbe>();
    auto* t = engine.findPath("/T")->getComponent<LoaderProbe>();
    for (const MethodBinding& b : caller->calls) EXPECT_TRUE(b.invoke());
    EXPECT_EQ(t->count, 5);
    EXPECT_FLOAT_EQ(t->speed, 0.5f);
    EXPECT_EQ(t->label, "go");
    // The caller has the same script type, so a binding resolved to the wrong instance would show
    // up here.
    EXPECT_EQ(caller->count, 0);
    destroy(t->gameObject());
    // Runs a frame after destroy, so the binding is tried once the removal has been processed.
    engine.frame(0);
    EXPECT_FALSE(caller->calls[0].invoke());  // its target is gone
}

TEST_F(SceneLoaderTest, PrefabInstancesAreRenamedMovedAndOverridden) {
    // The two references cross: the root points down to "Wheel" and the wheel points back to the
    // root with ".".
    write("prefabs/Cart.json", R"({"name": "Cart", "components": [{"type": "LoaderProbe", "count": 1,
        "target": "Wheel"}], "children": [{"name": "Wheel", "components": [{"type": "LoaderProbe",
        "target": "."}]}]})");
    // An override without a "path" applies to the instance's root; "Wheel" reaches the child.
    // Cart1 has no overrides, so it shows whether Cart2's leak into the shared prefab document.
    write("scenes/S.json", R"({"objects": [
      {"prefab": "Cart", "name": "Cart1", "position": [5, 0, 0]},
      {"prefab": "Cart", "name": "Cart2", "overrides": [{"type": "LoaderProbe", "count": 7},
                                                         {"path": "Wheel", "type": "LoaderProbe", "flag": true}]}
    ]})");
    ASSERT_TRUE(load("S")) << error;
    GameObject* c1 = engine.findPath("/Cart1");
    GameObject* c2 = engine.findPath("/Cart2");
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c1->transform().position().x, 5);
    EXPECT_EQ(c1->getComponent<LoaderProbe>()->count, 1);
    EXPECT_EQ(c2->getComponent<LoaderProbe>()->count, 7);
    // Relative paths inside a prefab start from its own instance.
    EXPECT_EQ(c1->getComponent<LoaderProbe>()->target.get(), engine.findPath("/Cart1/Wheel"));
    EXPECT_EQ(engine.findPath("/Cart2/Wheel")->getComponent<LoaderProbe>()->target.get(), c2);
    EXPECT_TRUE(engine.findPath("/Cart2/Wheel")->getComponent<LoaderProbe>()->flag);
    EXPECT_FALSE(engine.findPath("/Cart1/Wheel")->getComponent<LoaderProbe>()->flag);

    // The same prefab built outside a scene load, without a parent. Its inner path must still
    // resolve from its own root, although two other Wheels exist by now.
    GameObject* c3 = files->instantiate(engine, "Cart", nullptr, error);
    ASSERT_NE(c3, nullptr) << error;
    EXPECT_EQ(c3->getComponent<LoaderProbe>()->target.get(), c3->findChild("Wheel"));
}

// The bad reference is on the last component of the child, so the root and both WakeCounters come
// before it in the file. A build that woke objects as it went would already have counted some.
TEST_F(SceneLoaderTest, APrefabRefusedHalfWayGoesBeforeAnyOfItWakes) {
    write("prefabs/Broken.json", R"({"name": "Broken", "components": [{"type": "WakeCounter"}],
        "children": [{"name": "Part", "components": [{"type": "WakeCounter"},
                                                       {"type": "LoaderProbe", "target": "Missing"}]}]})");
    WakeCounter::woken = 0;
    // The count is compared before and after, so a half-built root or child left in the engine
    // would be noticed.
    std::size_t before = engine.objects().size();
    EXPECT_EQ(files->instantiate(engine, "Broken", nullptr, error), nullptr);
    EXPECT_NE(error.find("Missing"), std::string::npos) << error;
    EXPECT_EQ(WakeCounter::woken, 0);
    EXPECT_EQ(engine.objects().size(), before);
}

// Copies are numbered from 0 along the first axis, then the second. With 3 columns, C_5 is row 1,
// column 2: x = 10 + 2 * 2 = 14 and z = 20 + 1 * -4 = 16. The step leaves y alone, and the
// overrides apply to each copy.
TEST_F(SceneLoaderTest, GridEntriesLayOutNumberedCopies) {
    write("prefabs/Cell.json", R"({"name": "Cell", "tag": "plough", "components": [{"type": "LoaderProbe"}]})");
    write("scenes/S.json", R"({"objects": [{"name": "Field", "children": [
      {"prefab": "Cell", "name": "C", "position": [10, 1, 20], "grid": {"count": [3, 2], "step": [2, -4]},
       "overrides": [{"type": "LoaderProbe", "count": 7}]}]}]})");
    ASSERT_TRUE(load("S")) << error;
    GameObject* field = engine.findPath("/Field");
    ASSERT_EQ(field->children().size(), 6u);
    GameObject* last = engine.findPath("/Field/C_5");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->transform().position(), (Vec3{14, 1, 16}));  // column 2, row 1
    EXPECT_EQ(last->tag(), "plough");
    EXPECT_EQ(last->getComponent<LoaderProbe>()->count, 7);
}

TEST_F(SceneLoaderTest, GridEntriesAreCheckedAndErrorsInACopyNameItsLine) {
    struct Case {
        const char* entry;
        const char* message;
    };
    // The first six break the grid itself: a count of zero, a fractional count, a step outside the
    // float range, an unknown key, and a missing or empty name, without which copies could not be
    // numbered. The last two have a good grid and fail while the first copy, G_0, is built.
    const Case cases[] = {
        {R"({"name": "G", "grid": {"count": [0, 2], "step": [1, 1]}})", "a grid needs"},
        {R"({"name": "G", "grid": {"count": [2.5, 2], "step": [1, 1]}})", "a grid needs"},
        {R"({"name": "G", "grid": {"count": [2, 2], "step": [1e39, 1]}})", "a grid needs"},
        {R"({"name": "G", "grid": {"count": [2, 2], "step": [1, 1], "gap": 1}})", "a grid needs"},
        {R"({"grid": {"count": [2, 2], "step": [1, 1]}})", "a grid needs"},
        {R"({"name": "", "grid": {"count": [2, 2], "step": [1, 1]}})", "a grid needs"},
        // The copy's own entry is the file's, so its errors give the line and the copy's name.
        {R"({"name": "G", "active": 3, "grid": {"count": [2, 2], "step": [1, 1]}})",
         "S.json:3: /Field/G_0: \"active\" must be true or false"},
        {R"({"prefab": "Cell", "name": "G", "rotation": [1], "grid": {"count": [2, 2], "step": [1, 1]}})",
         "S.json:3: /Field/G_0: position, rotation and scale are [x, y, z]"},
    };
    write("prefabs/Cell.json", R"({"name": "Cell"})");
    for (const Case& c : cases) {
        write("scenes/S.json", std::string("{\"objects\": [{\"name\": \"Field\", \"children\": [\n\n") + c.entry +
                                   "]}]}");
        EXPECT_FALSE(load("S")) << c.entry;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_TRUE(engine.objects().empty());
    }
}

// However grids and prefabs nest, one load makes a bounded number of objects
// and components and reads a bounded amount of names, tags and field data; the
// refusal names the entry where the limit was passed.
TEST_F(SceneLoaderTest, OneLoadHasABudgetAcrossNestedGridsAndPrefabs) {
    // Names are charged per copy, suffix included. Copies 0 to 8367 add up to 16776730 characters,
    // 486 short of 16 MiB (16777216), so the 2005 characters of the next name, ending in _8368,
    // pass the limit.
    const std::string longName(2000, 'n');
    // A list of 1000 numbers. The expected stop at P_2087 means about 16777216 / 2088, or some
    // 8035 bytes, for each copy, nearly all of it from this list.
    std::string numbers = "[0";
    for (int i = 1; i < 1000; ++i) numbers += ",0";
    numbers += "]";
    write("prefabs/Post.json", R"({"name": "Post", "children": [{"name": "A"}, {"name": "B"}, {"name": "C"},
        {"name": "D"}, {"name": "E"}, {"name": "F"}, {"name": "G"}, {"name": "H"}, {"name": "I"}, {"name": "J"}]})");
    write("prefabs/Counter.json", R"({"name": "Counter", "components": [{"type": "LoaderProbe", "numbers": )" +
                                      numbers + "}]}");
    struct Case {
        const char* what;
        std::string objects;
        std::string at;  // where the limit is passed
        const char* message;
    };
    // In the grid of grids each Outer copy stands for itself and 400 Inner copies, 401 objects.
    // Copies 0 to 248 make 99849, so the 400 wanted inside Outer_249 do not fit and that inner
    // grid is refused. The single grid of 400 x 300 asks for 120000 and is refused under its own
    // name, P, not that of a copy.
    const Case cases[] = {
        {"a grid of grids",
         R"([{"name": "Outer", "grid": {"count": [400, 1], "step": [1, 0]}, "children": [
              {"name": "Inner", "grid": {"count": [400, 1], "step": [0, 1]}}]}])",
         "S.json:2: /Outer_249/Inner: ", "a grid of 400 x 1 copies makes more than 100000 objects and components"},
        {"prefabs in a grid", R"([{"prefab": "Post", "name": "P", "grid": {"count": [100, 100], "step": [1, 1]}}])",
         "Post.json:2: /P_9090/J: ", "more than 100000 objects and components"},
        {"one grid too large", R"([{"name": "P", "grid": {"count": [400, 300], "step": [1, 1]}}])",
         "S.json:1: /P: ", "a grid of 400 x 300 copies makes more than 100000"},
        {"a list field in a grid",
         R"([{"prefab": "Counter", "name": "P", "grid": {"count": [100, 100], "step": [1, 1]}}])",
         "Counter.json:1: /P_2087: ", "more than 16 MiB of names, tags and field values"},
        {"long names in a grid", R"([{"name": ")" + longName + R"(", "grid": {"count": [100, 100], "step": [1, 1]}}])",
         "S.json:1: /" + longName + "_8368: ", "more than 16 MiB of names, tags and field values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("scenes/S.json", "{\"objects\": " + c.objects + "}");
        EXPECT_FALSE(load("S"));
        // Shows only the last 300 characters on failure, since a message can contain the
        // 2000-character name.
        EXPECT_NE(error.find(c.at + c.message), std::string::npos) << error.substr(error.size() > 300 ? error.size() - 300 : 0);
        EXPECT_TRUE(engine.objects().empty());
    }
}

TEST_F(SceneLoaderTest, RefusesFilesThatAreNotSceneData) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"unknown top-level key", "{\"objects\": [],\n \"objcets\": []}", "S.json:2: unknown scene key \"objcets\""},
        {"malformed", "{\"objects\": [\n  {\"name\": \"A\",}]}", "S.json:2:15: trailing comma"},
        {"too large", "{\"objects\": []}" + std::string(kMaxJsonBytes, ' '), "S.json:1:1: document larger than 4 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("scenes/S.json", c.text);
        EXPECT_FALSE(load("S"));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // A directory with a scene's file name: the path exists, yet there is no text to read, which
    // must be an error and not an empty scene.
    fs::create_directories(dir / "scenes" / "Folder.json");
    EXPECT_FALSE(load("Folder"));
    EXPECT_NE(error.find("Folder.json: cannot be read"), std::string::npos) << error;
}

// Copies a live object tree, not a prefab file. References to something inside the template must
// move to the matching part of the copy, while references to the outside keep their target.
TEST_F(SceneLoaderTest, InstantiateCopiesFieldsAndRetargetsInnerReferences) {
    write("scenes/S.json", R"({"objects": [
      {"name": "Outside"},
      {"name": "Template", "active": false, "tag": "ball", "components": [{"type": "LoaderProbe", "count": 4,
        "label": "t", "target": "/Template/Part", "peer": "/Template", "group": ["/Outside", "/Template/Part"]}],
       "children": [{"name": "Part", "components": [{"type": "LoaderProbe", "target": "/Outside"}]}]}
    ]})");
    ASSERT_TRUE(load("S")) << error;
    GameObject* original = engine.findPath("/Template");
    GameObject& copy = instantiate(*original, {1, 2, 3}, Quat::euler({0, 90, 0}));
    EXPECT_NE(&copy, original);
    EXPECT_EQ(copy.tag(), "ball");
    EXPECT_FALSE(copy.activeSelf());  // a copy of a hidden template starts hidden
    EXPECT_EQ(copy.transform().position(), (Vec3{1, 2, 3}));
    auto* p = copy.getComponent<LoaderProbe>();
    EXPECT_EQ(p->count, 4);
    EXPECT_EQ(p->label, "t");
    EXPECT_EQ(p->target.get(), copy.findChild("Part"));  // inside the tree: the copy's part
    // The template's peer was its own probe, so the copy's peer must be the copy's probe.
    EXPECT_EQ(p->peer.get(), p);
    EXPECT_EQ(p->group[0].get(), engine.findPath("/Outside"));  // outside: unchanged
    EXPECT_EQ(p->group[1].get(), copy.findChild("Part"));
    EXPECT_EQ(copy.findChild("Part")->getComponent<LoaderProbe>()->target.get(), engine.findPath("/Outside"));
    EXPECT_FALSE(p->awakeSawTarget);  // not awake until shown
    // Showing the copy wakes it within this call, by which time its references are already in
    // place.
    copy.setActive(true);
    EXPECT_TRUE(p->awakeSawTarget);
}

TEST_F(SceneLoaderTest, BuildListGivesIndicesAndNamesAreNotPaths) {
    // Succeeds although neither listed scene has a file yet; Second.json is written afterwards.
    ASSERT_TRUE(files->loadBuildList(engine, error)) << error;
    write("scenes/Second.json", R"({"objects": [{"name": "X"}]})");
    // Index 1 is the second name in build.json. The test runs a frame before looking at the active
    // scene, unlike load(), which switches at once.
    engine.loadScene(1);
    engine.frame(0.02);
    EXPECT_EQ(engine.activeScene().name, "Second");
    EXPECT_EQ(engine.activeScene().buildIndex, 1);
    // This path would lead to the Second.json that exists on disk, so the refusal comes from the
    // form of the name, not from a missing file.
    EXPECT_FALSE(load("../scenes/Second"));
}

}  // namespace
}  // namespace tillmark
