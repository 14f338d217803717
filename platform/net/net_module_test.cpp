/*
 * Checks the network module through real game hosts: the in-process board over HTTP, the order in
 * which addresses win, the count of open replies and a run on the null backend. Answers reach the
 * game between frames, so the tests run frames while they wait. Each test gets its own cleared
 * data folder, which lets one of them start a second run on the first one's board.
 */
#include "platform/net/net_module.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/engine/log.hpp"
#include "platform/host/game_host.hpp"
#include "platform/net/board_answer.hpp"

namespace tillmark {
namespace {

using namespace std::chrono_literals;

// Runs frames until the reply is in, as the game would while a sequence waits.
bool framesUntilDone(Engine& engine, const WebReply& reply) {
    // Longer than the default request limit of 10 seconds, so a request that times out still
    // delivers its error before the wait gives up. The steady clock is unaffected by changes to
    // the system time.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!reply.done() && std::chrono::steady_clock::now() < deadline) {
        engine.frame(1.0 / 60);
        std::this_thread::sleep_for(1ms);
    }
    return reply.done();
}

class NetModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart; clearing the folder first
        // removes what a stopped run may have left.
        dir_ = std::filesystem::temp_directory_path() / ("tillmark-net-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Adds an entry through the run's board and web requests; the answer's text.
    std::string submit(GameHost& host, const std::string& name, int score) {
        NetModule* net = host.module<NetModule>();
        EXPECT_TRUE(net);
        // GoogleTest's ASSERT_ macros need a function returning void, so this helper records the
        // failure with EXPECT_TRUE and leaves by itself.
        if (!net) return "";
        BoardAddresses board = net->boardAddresses({});
        auto reply = net->web().get(board.privateUrl + "/add-pipe/" + urlEscape(name) + "/" + std::to_string(score));
        EXPECT_TRUE(framesUntilDone(host.engine(), *reply));
        EXPECT_TRUE(reply->answer().ok) << reply->answer().error;
        return reply->answer().text;
    }

    std::filesystem::path dir_;
};

TEST_F(NetModuleTest, WithNoAddressSetTheGameRunsItsOwnBoard) {
    std::string privateUrl;
    {
        LogCapture log;
        GameHost host({dir_.string(), "", 0, {}});
        BoardAddresses board = host.module<NetModule>()->boardAddresses({});
        privateUrl = board.privateUrl;
        ASSERT_EQ(privateUrl.rfind("http://127.0.0.1:", 0), 0u) << "a loopback address";
        EXPECT_EQ(board.publicUrl.rfind("http://127.0.0.1:", 0), 0u);
        // The same board for every screen of the run.
        EXPECT_EQ(host.module<NetModule>()->boardAddresses({}), board);

        // A name with a slash and a space reaches the board as one name.
        EXPECT_EQ(submit(host, "a b/c", 5), "a b/c|5\n");
        // The answer lists the whole board with the highest score first, so the later entry of 9
        // stands above the 5.
        EXPECT_EQ(submit(host, "Vantix", 9), "Vantix|9\na b/c|5\n");
        // Quitting before the search puts the log lines of the shutdown under the check too.
        host.quit();
        // The local private address ends in the code, so the text after the last slash is what
        // must not turn up in the log.
        std::string code = privateUrl.substr(privateUrl.rfind('/') + 1);
        ASSERT_EQ(code.size(), 44u);
        for (const LogLine& line : log.lines()) EXPECT_EQ(line.text.find(code), std::string::npos) << line.text;
    }
    // Looked for after the first host is gone, to show that the board outlives its run.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "board.db"));

    // The next run keeps the board, under a fresh code.
    GameHost host({dir_.string(), "", 0, {}});
    EXPECT_NE(host.module<NetModule>()->boardAddresses({}).privateUrl, privateUrl);
    // Ann's 7 lands between the 9 and the 5 of the first run, which proves that the old entries
    // were loaded and not just left on disk.
    EXPECT_EQ(submit(host, "Ann", 7), "Vantix|9\nAnn|7\na b/c|5\n");
}

TEST_F(NetModuleTest, TheUsersAddressesWinOverTheScenesWhichWinOverTheLocalBoard) {
    // The slash at the end of the private address is there to be trimmed; the expected value below
    // lacks it.
    const BoardAddresses user{"http://board.example/u-code/", "http://board.example/u-read"};
    const BoardAddresses scene{"http://scene.example/s-code", "http://scene.example/s-read"};
    bool localAsked = false;
    auto local = [&] {
        localAsked = true;
        return BoardAddresses{"http://127.0.0.1:1/l", "http://127.0.0.1:1/r"};
    };
    EXPECT_EQ(chooseBoardAddresses(user, scene, local),
              (BoardAddresses{"http://board.example/u-code", "http://board.example/u-read"}));
    EXPECT_EQ(chooseBoardAddresses({}, scene, local), scene);
    // Has to be checked before the next call, which is the one that sets the flag.
    EXPECT_FALSE(localAsked);  // no board is started while an address is set
    EXPECT_EQ(chooseBoardAddresses({}, {}, local).privateUrl, "http://127.0.0.1:1/l");
    EXPECT_TRUE(localAsked);

    MainThreadQueue queue;
    // Built without a host, so the user's addresses can be passed in directly instead of through
    // the environment.
    NetModule net(queue, "", user);
    EXPECT_EQ(net.boardAddresses(scene).privateUrl, "http://board.example/u-code");
}

TEST_F(NetModuleTest, RepliesAreCountedUntilTheirAnswersArrive) {
    GameHost host({"", "", 0, {}});
    NetModule* net = host.module<NetModule>();
    net->setWeb(std::make_unique<NullWebRequests>(host.engine().mainThread()));
    auto first = net->web().get("http://127.0.0.1:1/a");
    auto second = net->web().get("http://127.0.0.1:1/b");
    // No frame has run since the two requests, so both still count as open.
    EXPECT_EQ(net->unanswered(), 2u);
    ASSERT_TRUE(framesUntilDone(host.engine(), *second));
    // Only the second reply was waited for; the first, asked for earlier, must be in by then as
    // well.
    EXPECT_TRUE(first->done());
    EXPECT_EQ(net->unanswered(), 0u);
}

TEST_F(NetModuleTest, TheNullBackendForRunsWithoutANetwork) {
    GameHost host({"", "", 0, {}});
    NetModule* net = host.module<NetModule>();
    net->setWeb(std::make_unique<NullWebRequests>(host.engine().mainThread()));
    // The address is still that of a local board, but the null backend answers in place of
    // libcurl, so the entry must fail with an empty text.
    auto reply = net->web().get(net->boardAddresses({}).privateUrl + "/add-pipe/Ann/1");
    ASSERT_TRUE(framesUntilDone(host.engine(), *reply));
    EXPECT_FALSE(reply->answer().ok);
    EXPECT_EQ(reply->answer().text, "");
}

}  // namespace
}  // namespace tillmark
