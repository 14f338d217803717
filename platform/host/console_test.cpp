#include "platform/host/console.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

// Runs a script through a fresh host; returns the exit code and the output.
// `oops TEXT` writes an error line, as a script of the game might.
std::pair<int, std::string> runScript(const std::string& script) {
    GameHost host({"", "", 0});
    std::ostringstream out;
    Console console(host, 1.0 / 60, out);
    console.addCommand("oops", [](Console&, const Console::Args& a) -> std::optional<std::string> {
        Log::error(a.at(1));
        return std::nullopt;
    });
    std::istringstream in(script);
    int code = console.run(in, "t.txt");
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
    EXPECT_EQ(claimed, 0) << out2;
    auto [other, out3] = runScript("oops broken\noops other\nexpect log \"broken\"\n");
    EXPECT_EQ(other, 1) << out3;
    EXPECT_NE(out3.find("FAIL t.txt:2: unexpected error line: other"), std::string::npos) << out3;
}

TEST(Console, BadScriptsStopWithCodeTwoNamingTheProblem) {
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"expect field NoSuchClass.x == 1", "unknown class NoSuchClass"},
        {"expect active /Nowhere == true", "no object at path /Nowhere"},
        {"load NoSuchScene", "cannot load scene NoSuchScene"},
        {"set pref int k notanumber", "is not a value of type int"},
        {"expect pref k ~ 1", "unknown operator '~'"},
        {"expect pref k == \"open", "unterminated string"},
        {"load GamePlay\nexpect field gameScript.nosuch == 1", "unknown field gameScript.nosuch"},
        {"load GamePlay\ncall gameScript.nosuch", "unknown method gameScript.nosuch"},
    };
    for (const Case& c : cases) {
        auto [code, out] = runScript(c.line);
        EXPECT_EQ(code, 2) << c.line;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.line << " -> " << out;
    }
}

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
    EXPECT_NE(out.find("position /Canvas = 0 0 0"), std::string::npos) << out;
}

}  // namespace
}  // namespace tillmark
