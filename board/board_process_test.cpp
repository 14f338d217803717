// The tillmark-board executable itself: settings from the environment, a
// clean stop on SIGTERM that loses nothing it answered for, refusals.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "board/board_config.hpp"
#include "board/child_process.hpp"
#include "board/temp_folder.hpp"
#include "board/test_codes.hpp"
#include "board/test_log.hpp"
#include "platform/net/board_answer.hpp"

namespace tillmark::board {
namespace {

// A file that is not there yet reads as an empty string, so launch() can poll the log before the
// child has written to it.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Runs the real executable on a folder of its own. Tests call launch() and then work with process_
// and output_, which hold the latest child and its log. data_ stays the same for the whole test,
// so a second launch on it finds what the first one stored.
class BoardProcess : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(data_.empty()); }
    void TearDown() override { process_.reset(); }

    std::vector<std::string> env() const {
        return {std::string("TILLMARK_BOARD_PRIVATE_CODE=") + kTestPrivateCode,
                std::string("TILLMARK_BOARD_PUBLIC_CODE=") + kTestPublicCode, "TILLMARK_BOARD_PORT=0",
                "TILLMARK_BOARD_DATA_DIR=" + data_, "TILLMARK_BOARD_RATE=0"};
    }

    // Starts the service and waits for its "listening" line; the port it took.
    int launch(std::vector<std::string> args, std::vector<std::string> environment) {
        output_ = TestLog::newFile("process");
        // /dev/null cannot be read back, so the log then goes to the data folder, numbered by
        // launch: process-1.log, process-2.log. With one name for both, a second launch could find
        // the first one's listening line and take its old port.
        if (output_ == "/dev/null") output_ = data_ + "/process-" + std::to_string(++launches_) + ".log";
        args.insert(args.begin(), TILLMARK_BOARD_EXE);
        process_ = std::make_unique<ChildProcess>(args, output_, environment);
        std::regex listening(R"(msg=listening .*port=(\d+))");
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A child that exits ends the wait at once instead of using up the 20 seconds.
        while (std::chrono::steady_clock::now() < deadline && process_->running()) {
            std::smatch m;
            std::string text = readAll(output_);
            if (std::regex_search(text, m, listening)) return std::stoi(m[1]);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // ASSERT_* cannot be used in a function that returns a value, so the failure is recorded
        // here and the 0 makes the caller's ASSERT_GT stop the test.
        ADD_FAILURE() << "no listening line:\n" << readAll(output_);
        return 0;
    }

    // The order of these members matters: data_ is taken from folder_, which must be built first,
    // and process_ comes last so that it is destroyed before the folder.
    TempFolder folder_{"board-process"};
    const std::string data_ = folder_.path();
    std::string output_;
    int launches_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

TEST_F(BoardProcess, SigtermAnswersWhatItTookAndLosesNothing) {
    int port = launch({}, env());
    ASSERT_GT(port, 0);
    // Writers keep adding entries while the service is told to stop; every
    // entry it answered 200 for must be on the board after a restart.
    std::mutex mutex;
    std::set<std::string> acknowledged;
    std::atomic<int> answered{0};
    std::atomic<bool> stop{false};
    std::vector<std::jthread> writers;
    for (int w = 0; w < 8; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; !stop; ++i) {
                // A new client, and so a new connection, for each request: once the service has
                // stopped listening, the next request fails and ends the writer.
                httplib::Client client("127.0.0.1", port);
                std::string name = "w" + std::to_string(w) + "n" + std::to_string(i);
                auto r = client.Get(std::string("/") + kTestPrivateCode + "/add-pipe/" + name + "/" + std::to_string(i));
                if (!r) return;  // the service has stopped listening
                if (r->status == 200) {
                    std::lock_guard lock(mutex);
                    acknowledged.insert(name);
                    ++answered;
                }
            }
        });
    }
    while (answered < 200) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(process_->stop(SIGTERM), 0) << readAll(output_);
    stop = true;
    // Clearing the vector joins the jthreads, so acknowledged can be read below without the lock.
    writers.clear();
    std::string log = readAll(output_);
    EXPECT_NE(log.find("msg=signal signal=SIGTERM"), std::string::npos);
    EXPECT_NE(log.find("msg=stopped"), std::string::npos);

    std::vector<std::string> again = env();
    // The board's answer is cut at its line limit. The limit is raised here, and the ASSERT_LE
    // below makes sure that the acknowledged entries alone could not overrun it.
    again.push_back("TILLMARK_BOARD_LINES=1000");
    port = launch({}, again);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto r = client.Get(std::string("/") + kTestPublicCode + "/pipe");
    ASSERT_TRUE(r);
    std::set<std::string> onBoard;
    for (const BoardRow& row : parseBoardAnswer(r->body)) onBoard.insert(row.name);
    ASSERT_LE(acknowledged.size(), 1000u);
    // Checked one way only: an entry may be stored although its answer never reached the writer.
    for (const std::string& name : acknowledged) EXPECT_TRUE(onBoard.count(name)) << name;
    EXPECT_EQ(process_->stop(SIGINT), 0);
}

TEST_F(BoardProcess, TheDevelopmentCodeWorksOnLoopbackOnly) {
    int port = launch({"--port", "0", "--data-dir", data_}, {});
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    auto r = client.Get(std::string("/") + kDevelopmentPrivateCode + "/add-pipe/Dev/1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(process_->stop(SIGTERM), 0);
    EXPECT_NE(readAll(output_).find("level=warn msg=\"the development private code is in use"), std::string::npos);

    ChildProcess refused({TILLMARK_BOARD_EXE, "--host", "0.0.0.0", "--port", "0"}, output_);
    EXPECT_EQ(refused.wait(), 2);
    EXPECT_NE(readAll(output_).find("only listens on loopback"), std::string::npos);
}

TEST_F(BoardProcess, HelpAndBadSettings) {
    std::string out = data_ + "/out.txt";
    ChildProcess help({TILLMARK_BOARD_EXE, "--help"}, out);
    EXPECT_EQ(help.wait(), 0);
    EXPECT_NE(readAll(out).find("TILLMARK_BOARD_PRIVATE_CODE"), std::string::npos);

    ChildProcess bad({TILLMARK_BOARD_EXE}, out, {"TILLMARK_BOARD_PRIVATE_CODE=tooshort"});
    EXPECT_EQ(bad.wait(), 2);
    EXPECT_NE(readAll(out).find("the private code must be 44 characters"), std::string::npos);
    // The refusal must not repeat the value, which could be a real code with a slip in it.
    EXPECT_EQ(readAll(out).find("tooshort"), std::string::npos);

    // A port that is taken: a clear line and exit status 1.
    int port = launch({}, env());
    ASSERT_GT(port, 0);
    std::string busyOut = data_ + "/busy.txt";
    // env() also sets port 0, so this run meets the taken port only if the command line wins over
    // the environment. Its own data folder keeps the two stores apart.
    ChildProcess busy({TILLMARK_BOARD_EXE, "--port", std::to_string(port), "--data-dir", data_ + "/other"}, busyOut,
                      env());
    EXPECT_EQ(busy.wait(), 1);
    EXPECT_NE(readAll(busyOut).find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos)
        << readAll(busyOut);
}

}  // namespace
}  // namespace tillmark::board
