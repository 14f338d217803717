/*
 * Drives the console with short scripts and checks the exit code and the printed text, which
 * together are what a scenario's author sees. Most tests go through runScript, which builds a new
 * host and console for each script, adds a few helper commands and returns both results. The
 * splitter test calls splitConsoleLine directly, and the scene name test builds its own host on a
 * fixture folder. Many scripts load GamePlay, so their paths, child counts and field values have
 * to change along with that scene.
 */
#include "platform/host/console.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/prefs.hpp"
#include "platform/render/material.hpp"
#include "platform/services/system_services.hpp"

namespace tillmark {
namespace {

// Words reach a command with their quotes still on, so a string argument goes through parseValue
// to lose them and have its escapes undone. A word that does not parse is taken as it stands.
std::string unquoted(const std::string& word) { return Console::parseValue(word).value_or(Value::string(word)).s; }

// Runs a script through a fresh host; returns the exit code and the output.
// `after` looks at the run before the host goes. The script may use what the
// game's scripts do: `oops TEXT` writes an error line, `open URL` asks for a
// link, `copy TEXT` fills the clipboard, `mute` and `unmute` set the listener
// volume, and `repaint REF TEXTURE` gives REF's renderer a material of its own
// with that texture.
std::pair<int, std::string> runScript(const std::string& script, const std::function<void()>& after = {}) {
    // The console holds references to the host and the output stream, so both are declared before
    // it and outlive it.
    GameHost host({"", "", 0, {}});
    std::ostringstream out;
    Console console(host, 1.0 / 60, out);
    using Result = std::optional<std::string>;
    // a[0] is the command's name, so a.at(1) is its first argument; at() throws if a script leaves
    // it out. The text is logged without unquoting, so the scripts here pass a single bare word.
    console.addCommand("oops", [](Console&, const Console::Args& a) -> Result {
        Log::error(a.at(1));
        return std::nullopt;
    });
    console.addCommand("open", [](Console& c, const Console::Args& a) -> Result {
        SystemServices::of(c.host().engine()).openLink(unquoted(a.at(1)));
        return std::nullopt;
    });
    console.addCommand("copy", [](Console& c, const Console::Args& a) -> Result {
        SystemServices::of(c.host().engine()).setClipboard(unquoted(a.at(1)));
        return std::nullopt;
    });
    // The volume is set by a static call and not through this console's host, so the script that
    // mutes puts it back to 1 with unmute at its end.
    console.addCommand("mute", [](Console&, const Console::Args&) -> Result {
        AudioListener::setVolume(0);
        return std::nullopt;
    });
    console.addCommand("unmute", [](Console&, const Console::Args&) -> Result {
        AudioListener::setVolume(1);
        return std::nullopt;
    });
    console.addCommand("repaint", [](Console& c, const Console::Args& a) -> Result {
        GameObject* o = nullptr;
        // An error handed back here stops the script with code 2, just as one from a built-in
        // command does.
        if (auto e = c.objectAt(a.at(1), o)) return e;
        std::string error;
        // The texture goes in through material(), which leaves the shared material alone:
        // afterwards `shared` reads false for this renderer, while others on the old material keep
        // their texture.
        o->getComponent<Renderer>()->material().setTexture("_MainTex", Textures::named(a.at(2), error));
        return std::nullopt;
    });
    std::istringstream in(script);
    // "t.txt" is only the name used in messages; the script is read from the string stream.
    int code = console.run(in, "t.txt");
    if (after) after();
    return {code, out.str()};
}

TEST(Console, ValuesEscapesAndComparisons) {
    auto [code, out] = runScript(R"(
set pref string greeting "say \"hi\"\nback\\slash"   # a comment after a command
expect pref greeting == "say \"hi\"\nback\\slash"
set pref float ratio 0.3333
expect pref ratio == 0.33335
expect pref ratio != 0.334
expect pref missing == 0
set pref int n 5
expect pref n >= 5
expect pref n < 6
print pref n
print pref greeting
)");
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("pref n = 5\n"), std::string::npos) << out;
    // print writes a string the way a script would spell it, with quotes and escapes, so the line
    // break inside the value does not split the output line.
    EXPECT_NE(out.find(R"(pref greeting = "say \"hi\"\nback\\slash")"), std::string::npos) << out;
    EXPECT_NE(out.find("ok: 6 expectations"), std::string::npos) << out;
}

TEST(Console, AFailedExpectationNamesFileLineAndValues) {
    auto [code, out] = runScript("set pref int n 5\nexpect pref n == 6\nexpect pref n == 5\n");
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("FAIL t.txt:2: pref n is 5, expected == 6"), std::string::npos) << out;
    EXPECT_NE(out.find("FAILED: 1 of 2 expectations"), std::string::npos) << out;
}

TEST(Console, AnErrorLineNoExpectationClaimedFailsTheRun) {
    auto [code, out] = runScript("set pref int n 5\noops broken\nexpect pref n == 5\n");
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find("FAIL t.txt:2: unexpected error line: broken"), std::string::npos) << out;
    // Claimed by an expectation, the same line passes; an unrelated one does not claim it.
    auto [claimed, out2] = runScript("oops broken\nexpect log \"broke\"\n");
    // "broke" is only part of the logged "broken", so a claim matches on a piece of the line.
    EXPECT_EQ(claimed, 0) << out2;
    auto [other, out3] = runScript("oops broken\noops other\nexpect log \"broken\"\n");
    EXPECT_EQ(other, 1) << out3;
    EXPECT_NE(out3.find("FAIL t.txt:2: unexpected error line: other"), std::string::npos) << out3;
}

// In the cases with two lines the load has to succeed, so that the second line is the one that
// stops the run. Several numbers sit just past what their type can hold: 3000000000 is above the
// int limit of 2147483647, and 1e39 is above the largest float, about 3.4e38.
TEST(Console, BadScriptsStopWithCodeTwoNamingTheProblem) {
    struct Case {
        const char* line;
        // Looked for anywhere in the output, so it may be just the start of the full message, as
        // with 'frames' takes a whole number.
        const char* message;
    };
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        // Counts from the script are checked before they are used.
        {"frames inf", "'frames' takes a whole number from 0 to 1000000000"},
        {"frames nan", "'frames' takes a whole number"},
        {"frames 1e30", "'frames' takes a whole number"},
        {"frames 9223372036854775807", "'frames' takes a whole number"},
        {"frames 2.5", "'frames' takes a whole number"},
        {"set pref int k 3000000000", "is not a value of type int"},
        {"set pref float f 1e39", "is not a value of type float"},
        {"set level 99999999999", "set level takes a whole number from 0 to 2147483647"},
        {"set timescale inf", "set timescale takes a finite number"},
        {"seconds 1e30", "'seconds' takes a number from 0 to"},
        {"seconds -1", "'seconds' takes a number from 0 to"},
        {"expect field NoSuchClass.x == 1", "unknown class NoSuchClass"},
        {"expect active /Nowhere == true", "no object at path /Nowhere"},
        {"load NoSuchScene", "cannot load scene NoSuchScene"},
        {"set pref int k notanumber", "is not a value of type int"},
        {"expect pref k ~ 1", "unknown operator '~'"},
        {"expect pref k == \"open", "unterminated string"},
        {"load GamePlay\nexpect field gameScript.nosuch == 1", "unknown field gameScript.nosuch"},
        {"load GamePlay\ncall gameScript.nosuch", "unknown method gameScript.nosuch"},
        // Scenes by name and build index.
        {"load \"No Such Place\"", "cannot load scene \"No Such Place\": There is no scene \"No Such Place\""},
        {"load #99", "no scene at build index 99 (the build list has "},
        {"load #1e30", "load #N takes a whole number from 0 to 2147483647, not 1e30"},
        // Children.
        {"load GamePlay\nexpect active /Levels/#8 == true", "/Levels has 8 children: no child #8"},
        {"load GamePlay\nexpect active /Levels/Level1/#3/#1/#221 == true",
         "/Levels/Level1/#3/#1 has 220 children: no child #221"},
        {"load GamePlay\nexpect active /Levels/#x == true", "a child index (/Levels/#x) takes a whole number"},
        {"load GamePlay\nexpect active /Levels/#-1 == true", "a child index (/Levels/#-1) takes a whole number"},
        {"load GamePlay\nexpect count /Nowhere/# == 0", "no object at path /Nowhere"},
        {"load GamePlay\nexpect count gameScript.totalTime/# == 0", "gameScript.totalTime holds no object"},
        {"load GamePlay\nclick /Canvas/PausePanel/#9", "/Canvas/PausePanel has 4 children: no child #9"},
        // Rotations, looks, colours.
        {"load GamePlay\nexpect rotation /Map/Buildings/Barn.y == 400", "rotations read from 0 to 360 degrees: '400' is not one"},
        {"load GamePlay\nexpect rotation /Map/Buildings/Barn.y < nan", "'nan' is not a finite number"},
        {"expect pref k == inf", "'inf' is not a finite number"},
        {"load GamePlay\nexpect rotation /Nowhere.y == 0", "no object at path /Nowhere"},
        {"load GamePlay\nexpect texture /Map/Ground:1 == \"grass\"", "/Map/Ground's renderer has 1 material: no material 1"},
        {"load GamePlay\nexpect shared /Map/Ground:1e30 == true", "a material index (/Map/Ground:1e30) takes a whole number"},
        {"load GamePlay\nexpect texture /Canvas == \"\"", "/Canvas has no renderer"},
        {"load GamePlay\nexpect colour /Map/Ground == \"#FFFFFFFF\"", "/Map/Ground has no image"},
        {"load GamePlay\nexpect colour /Canvas/PauseButton == \"#FFF\"", "colours read as \"#RRGGBBAA\""},
        // Pointers.
        {"touch down nan 10", "touch X takes a number from -100000 to 100000, not nan"},
        {"touch down 10 inf", "touch Y takes a number from -100000 to 100000, not inf"},
        {"touch move 1e30 10", "touch X takes a number from -100000 to 100000, not 1e30"},
        {"touch down 10 10 10", "touch ID takes a whole number from 0 to 9, not 10"},
        {"touch up 10 10 1.5", "touch ID takes a whole number from 0 to 9, not 1.5"},
        {"mouse down left 10 10", "usage: mouse down|up|move right X Y"},
        {"mouse down right 10 -1e30", "mouse Y takes a number from -100000 to 100000"},
        {"wheel 1e30", "wheel takes a number from -1000 to 1000, not 1e30"},
        {"wheel nan", "wheel takes a number from -1000 to 1000, not nan"},
        // The gamepad.
        {"pad", "usage: pad connect|disconnect"},
        {"pad axis leftx", "usage: pad connect|disconnect"},
        {"pad axis wheel 0.5", "pad axis: no axis wheel"},
        {"pad axis leftx 1.5", "pad axis takes a number from -1 to 1, not 1.5"},
        {"pad axis righttrigger -0.5", "pad axis takes a number from 0 to 1, not -0.5"},
        {"pad axis lefty nan", "pad axis takes a number from -1 to 1, not nan"},
        {"pad button turbo down", "pad button: no button turbo"},
        {"pad button a held", "usage: pad connect|disconnect"},
    };
    // Each case gets a host of its own, so a scene loaded by one case is not there for the next.
    for (const Case& c : cases) {
        auto [code, out] = runScript(c.line);
        EXPECT_EQ(code, 2) << c.line;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.line << " -> " << out;
    }
}

// Covers the ways to name a field: by class alone, by object path and class, and through a field
// that points at another object, as gameScript.timer does for `text`. The label reads 07:10
// because 430 is 7 x 60 + 10; it still does after totalTime becomes 12.5, since the script
// advances no frames. The effects of pause and resumebtn are likewise checked with no frame in
// between.
TEST(Console, ReachesFieldsThroughReferencesAndSetsThem) {
    auto [code, out] = runScript(R"(
load GamePlay
expect field gameScript.totalTime == 430
set field gameScript.totalTime 12.5
expect field gameScript.totalTime == 12.5
expect field /GameManager:gameScript.totalTime == 12.5
expect field gameScript.timer == "/Canvas/TimerLabel:Text"
expect text gameScript.timer == "Timer:07:10"
expect active gameScript.PausePanel == false
call gameScript.pause
expect active /Canvas/PausePanel == true
call /GameManager:gameScript.resumebtn
expect active /Canvas/PausePanel == false
expect scene == "GamePlay"
print position /Canvas
expect position /GameManager.y == 0
)");
    EXPECT_EQ(code, 0) << out;
    // Without an axis, position prints all three numbers; the .y in the script's last line picks
    // out one.
    EXPECT_NE(out.find("position /Canvas = 0 0 0"), std::string::npos) << out;
}

// At the start of a word, # followed by a digit belongs to the word, so `load #8` can name a build
// index, while "# then" and "#then" are dropped as comments. Inside a word # is kept even with no
// digit after it, as at the end of /A/#3/#. Quotes stay on the words returned.
TEST(Console, AHashBeforeANumberIsAWordAndOtherwiseStartsAComment) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"load #8", {"load", "#8"}},
        {"frames 2 # then wait", {"frames", "2"}},
        {"frames 2 #then", {"frames", "2"}},
        {"#8 is not a comment", {"#8", "is", "not", "a", "comment"}},
        {"expect count /A/#3/# == 2", {"expect", "count", "/A/#3/#", "==", "2"}},
        {"expect scene == \"Main Menu\" # quoted", {"expect", "scene", "==", "\"Main Menu\""}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto words = splitConsoleLine(c.line, error);
        // Stops the whole test on a failed split, because the next line reads through the
        // optional.
        ASSERT_TRUE(words) << c.line;
        EXPECT_EQ(*words, c.words) << c.line;
    }
}

// No frames pass between a load and the line that reads the scene, so the switch has to be
// complete when load returns. The host is built here because the test needs the fixture's build
// list and reads the engine after the run.
TEST(Console, ScenesByQuotedNameAndBuildIndexSwitchAtOnce) {
    GameHost host({"", "tests/fixtures/console_scene_names", 0, {}});
    std::ostringstream out;
    Console console(host, 1.0 / 60, out);
    std::istringstream in("load #1\nexpect scene == \"North Field\"\nload \"South Field\"\nprint scene\n");
    EXPECT_EQ(console.run(in, "t.txt"), 0) << out.str();
    EXPECT_NE(out.str().find("scene = \"South Field\""), std::string::npos) << out.str();
    // "South Field" was loaded by name, yet the active scene still knows its place in the build
    // list.
    EXPECT_EQ(host.engine().activeScene().buildIndex, 2);
}

// Repainting /Map/Ground must not reach the material it shared. To prove that, another renderer is
// given the material "ground" by name afterwards and still shows "meadow", not "checker". A REF
// without an index reads the same as :0 here.
TEST(Console, TexturesOfSharedAndOwnMaterials) {
    auto [code, out] = runScript(R"(
load GamePlay
expect texture /Map/Ground == "meadow"
expect shared /Map/Ground == true
repaint /Map/Ground checker
expect texture /Map/Ground == "checker"
expect shared /Map/Ground == false
expect shared /Map/Ground:0 == false
# The shared material is as it was for every other renderer on it.
set field /Map/Roads/FieldRoad/FieldRoad0:Renderer.material "ground"
expect texture /Map/Roads/FieldRoad/FieldRoad0 == "meadow"
expect shared /Map/Roads/FieldRoad/FieldRoad0 == true
print texture /Map/Ground:0
print shared /Map/Ground
)");
    EXPECT_EQ(code, 0) << out;
    // Both prints are matched as one piece, so their order and the lack of anything between them
    // are checked too.
    EXPECT_NE(out.find("texture /Map/Ground:0 = \"checker\"\nshared /Map/Ground = false\n"), std::string::npos) << out;
}

// `link` reads the latest link asked for and `links` counts them, so two opens give the second
// address and 2.
TEST(Console, LinksClipboardAndVolumeReadWhatTheGameAskedFor) {
    auto [code, out] = runScript(R"(
expect link == ""
expect links == 0
open "https://example.org/tillmark"
open "market://details?id=tillmark"
expect link == "market://details?id=tillmark"
expect links == 2
copy "Tillmark\n\nhttps://example.org/tillmark"
expect clipboard == "Tillmark\n\nhttps://example.org/tillmark"
expect volume == 1
mute
expect volume == 0
print volume
print link
print links
print clipboard
unmute
)");
    EXPECT_EQ(code, 0) << out;
    // The clipboard holds two line breaks, but they are printed as \n, so every print stays on one
    // line.
    EXPECT_NE(out.find("volume = 0\nlink = \"market://details?id=tillmark\"\nlinks = 2\n"
                       "clipboard = \"Tillmark\\n\\nhttps://example.org/tillmark\"\n"),
              std::string::npos)
        << out;
}

// The first `frames 1` puts the presses into an earlier frame than the moves; the deltas are then
// measured from where the fingers were pressed.
TEST(Console, PointersReachTheInputAsSeparateFingersTheSecondaryButtonAndTheWheel) {
    // Two fingers spread apart, as a pinch; a move without an id is finger 0's.
    const char* pinch = R"(
touch down 100 360 0
touch down 300 360 1
frames 1
touch move 80 360 0
touch move 330 360
touch move 330 360 1
mouse down right 640 200
wheel 2
wheel 0.5
frames 1
)";
    auto [code, out] = runScript(pinch, [] {
        // The touches are read by index below, so this check comes first. A failed ASSERT leaves
        // only the lambda, and the exit code is still checked after it.
        ASSERT_EQ(Input::touchCount(), 2);
        Touch a = Input::getTouch(0), b = Input::getTouch(1);
        EXPECT_EQ(a.fingerId, 0);
        EXPECT_EQ(a.position, (Vec2{330, 360}));
        // Finger 0 goes from 100 to 80 and then to 330 within one frame. The delta spans the whole
        // frame, 330 - 100 = 230, and is not just the last step of 250.
        EXPECT_EQ(a.deltaPosition, (Vec2{230, 0}));
        EXPECT_EQ(b.fingerId, 1);
        EXPECT_EQ(b.position, (Vec2{330, 360}));
        // 330 - 300 = 30, so each finger is measured from its own last position.
        EXPECT_EQ(b.deltaPosition, (Vec2{30, 0}));
        EXPECT_TRUE(Input::getMouseButton(1));
        EXPECT_TRUE(Input::getMouseButtonDown(1));
        // Two fingers are down and the secondary button is held, and neither counts as the primary
        // button.
        EXPECT_FALSE(Input::getMouseButton(0));
        // Wheel turns within one frame add up: 2 + 0.5.
        EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), 2.5f);
    });
    EXPECT_EQ(code, 0) << out;

    // A pan with the secondary button moves the pointer and touches nothing.
    const char* pan = "mouse down right 640 200\nmouse move right 700 260\nframes 1\n"
                      "mouse up right 700 260\nframes 1\n";
    // Read after the frame that took in the release: the button is up, the pointer stays where it
    // was let go, and the wheel reads 0 although the run before ended on 2.5.
    auto [panCode, panOut] = runScript(pan, [] {
        EXPECT_EQ(Input::touchCount(), 0);
        EXPECT_FALSE(Input::getMouseButton(1));
        EXPECT_EQ(Input::mousePosition(), (Vec2{700, 260}));
        EXPECT_FLOAT_EQ(Input::mouseScrollDelta(), 0);
    });
    EXPECT_EQ(panCode, 0) << panOut;
}

}  // namespace
}  // namespace tillmark
