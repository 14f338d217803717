/*
 * Tests the score-board screen in a running host: where its labels land, and what a refused and an
 * accepted score leave behind. The fixture makes the screen at its first use, so a test can set
 * the screen size beforehand. Drawing is checked through the recorded Gui commands of the last
 * frame. Sending is checked against a board that answers in real time, so frames are run until no
 * request is open.
 */
#include "online/score_board.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/keys.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/screen.hpp"
#include "platform/host/game_host.hpp"
#include "platform/net/net_module.hpp"
#include "platform/prefs/prefs.hpp"

namespace tillmark {
namespace {

class ScoreBoardTest : public ::testing::Test {
protected:
    LeaderBoardSample& screen() {
        if (!screen_) {
            screen_ = &host_.engine().createObject("ScoreBoard").addComponent<LeaderBoardSample>();
            // One frame here lets the script start before the test changes its fields.
            frame();
        }
        return *screen_;
    }
    void frame() { host_.engine().frame(1.0 / 60); }
    // Frames until the board has answered, as the game runs them meanwhile.
    void untilAnswered() {
        NetModule* net = NetModule::of(host_.engine());
        // The limit turns a board that does not answer into a failed check below instead of an
        // endless loop.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (net->unanswered() > 0 && std::chrono::steady_clock::now() < deadline) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(net->unanswered(), 0u);
        // The sequence looks for its reply once a frame, so one more frame lets it take the answer
        // and draws the result.
        frame();
    }
    std::vector<GuiCommand> labels() const {
        std::vector<GuiCommand> out;
        for (const GuiCommand& c : Gui::commands())
            if (c.kind == GuiCommand::Kind::Label) out.push_back(c);
        return out;
    }

    GameHost host_{{"", "", 0, {}}};
    LeaderBoardSample* screen_ = nullptr;
};

TEST_F(ScoreBoardTest, TheBoardStandsInItsShareOfTheScreenInYellowTwoLabelsARow) {
    Screen::setSize(1000, 600);
    screen().gs = LeaderBoardSample::leaderboard;
    // The answer is put in by hand, so this test needs no request: one row a line, name and score
    // parted by a bar.
    screen().highScores = "Ann|12\nBo|7\n";
    Prefs::setInt(keys::gameover, keys::kRaised);
    frame();
    // The area: from 3.1 % of the width and 19 % of the height, 55 % wide.
    struct Want {
        const char* text;
        float x, y, width;
    };
    const float line = 35 * 1.25f;
    const Want want[] = {{"Toper of the Games are:", 31, 114, 550},
                         {"Ann", 31, 114 + line, 275},
                         {"12", 306, 114 + line, 275},
                         {"Bo", 31, 114 + 2 * line, 275},
                         {"7", 306, 114 + 2 * line, 275}};
    auto drawn = labels();
    ASSERT_EQ(drawn.size(), std::size(want));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const GuiCommand& c = drawn[i];
        EXPECT_EQ(c.text, want[i].text);
        EXPECT_NEAR(c.rect.x, want[i].x, 1e-3) << c.text;
        EXPECT_NEAR(c.rect.y, want[i].y, 1e-3) << c.text;
        EXPECT_NEAR(c.rect.width, want[i].width, 1e-3) << c.text;
        EXPECT_EQ(c.style.fontSize, 35) << "1000 / 28 in whole pixels";
        EXPECT_NEAR(c.color.r, 1, 1e-6);
        EXPECT_NEAR(c.color.g, 0.92, 1e-6);
        EXPECT_NEAR(c.color.b, 0.016, 1e-6);
    }
}

TEST_F(ScoreBoardTest, ARefusedScoreIsNoBoardAndTheWriteCodeIsNeverLogged) {
    LogCapture log;
    NetModule* net = NetModule::of(host_.engine());
    ASSERT_NE(net, nullptr);
    BoardAddresses board = net->boardAddresses({});
    // The write code is the last segment of the private address; it is kept to search the log for
    // it at the end.
    const std::string code = board.privateUrl.substr(board.privateUrl.rfind('/') + 1);
    ASSERT_EQ(code.size(), 44u);

    // A scene's address with a code the board does not know: it answers 404
    // with a body, which is not a board.
    const std::string base = board.publicUrl.substr(0, board.publicUrl.rfind('/'));
    screen().PRIVATEURL = base + "/" + std::string(44, 'x');
    Prefs::setInt(keys::Completedscore, 6);
    // Carries the 6 from the store into totalScore, which is what the request sends.
    frame();
    screen().savebtn();
    untilAnswered();
    EXPECT_EQ(screen().highScores, "");
    EXPECT_TRUE(log.containsError("The score board did not take the score: the server answered with status 404"));
    auto drawn = labels();
    // Only the title and the loading line: the body of the 404 must not show up as a row.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].text, "(loading... Check Internet..)");

    // With the address empty again the score goes to the run's own board. No input field is set,
    // so the name sent is the default one.
    screen().PRIVATEURL = "";
    screen().savebtnLeaderboard();
    untilAnswered();
    EXPECT_EQ(screen().highScores, "Vantix|6\n");

    // Quitting first puts lines logged during shutdown under the check too.
    host_.quit();
    for (const LogLine& line : log.lines()) {
        EXPECT_EQ(line.text.find(code), std::string::npos) << "a log line holds the write code";
        EXPECT_EQ(line.text.find(std::string(44, 'x')), std::string::npos) << "a log line holds the scene's code";
    }
}

}  // namespace
}  // namespace tillmark
