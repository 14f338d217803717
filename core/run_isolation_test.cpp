#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/shared_services.hpp"
#include "platform/host/console.hpp"
#include "platform/host/game_host.hpp"

namespace tillmark {
namespace {

// Request counts, input, screen size, the analytics sink and every other
// service of a run belong to that run: a second run in the same process starts
// from nothing and so prints exactly what the first printed.
TEST(Runs, ARunLeavesNothingBehindForTheNext) {
    const std::string script = GameHost::defaultAssetsDir() + "/../tests/scenarios/level_buttons.txt";
    auto once = [&] {
        resetProcessStatics();
        GameHost host({"", "", 0, {}});
        std::ostringstream out;
        Console console(host, 1.0 / 60, out);
        console.setLevelNumber(&GuiManagers::lvlNumber);
        std::ifstream in(script);
        EXPECT_TRUE(in) << script;
        EXPECT_EQ(console.run(in, script), 0) << out.str();
        return out.str();
    };
    std::string first = once();
    EXPECT_EQ(once(), first);
}

}  // namespace
}  // namespace tillmark
