/*
 * Tests push messages from their JSON text to the handlers that hear them. The first two tests
 * call the parser and the file-name check directly. The fixture's tests run a game host on a
 * temporary data directory, put files into its push/inbox and let frames pass. A Run ties the host
 * to a listener object that collects tokens and senders, so a test builds a Run first, then sends,
 * moves time on and reads the vectors.
 */
#include "platform/services/push_messaging.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/host/game_host.hpp"

namespace tillmark {
namespace {

namespace fs = std::filesystem;

TEST(PushMessageFile, WhatASenderMayDrop) {
    struct Case {
        std::string text;
        bool ok;
        const char* why;  // what the case shows
    };
    const std::string longSender(257, 's');
    const Case cases[] = {
        {R"({"from": "/topics/news"})", true, "a sender alone"},
        {R"({"from": "Çiftlik", "data": {"crop": "wheat"}, "notification": {"title": "x"}})", true,
         "data, other members ignored, a sender in UTF-8"},
        {R"({"from": ")" + std::string(256, 's') + "\"}", true, "256 characters"},
        {R"({"from": ")" + longSender + "\"}", false, "257 characters"},
        {R"({"from": ""})", false, "an empty sender"},
        {R"({"from": "a\nReceived a new message from: b"})", false, "a line break would start a line of its own"},
        {R"({"from": "a\u0007"})", false, "a control character"},
        {R"({"data": {}})", false, "no sender"},
        {R"({"from": 7})", false, "a sender that is no text"},
        {R"({"from": "a", "data": ["x"]})", false, "data that is no object"},
        {R"({"from": "a", "data": {"n": 1}})", false, "a value that is no text"},
        {R"(["from", "a"])", false, "no object"},
        {R"({"from": "a")", false, "cut short"},
        {"{\"from\": \"a\", \"data\": {\"k\": \"" + std::string(kMaxPushMessageBytes, 'v') + "\"}}", false,
         "longer than 16 KiB"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto message = parsePushMessage(c.text, error);
        EXPECT_EQ(message.has_value(), c.ok) << c.why;
        EXPECT_EQ(error.empty(), c.ok) << c.why << ": " << error;
    }

    // A round trip through the writer: the quotes must be escaped, and a data value may hold the
    // line break that a sender may not.
    const PushMessage sent{"/topics/harvest \"news\"", {{"crop", "corn"}, {"line", "a\nb"}}};
    std::string error;
    EXPECT_EQ(parsePushMessage(pushMessageText(sent), error), sent) << error;
}

TEST(PushMessageFile, InboxNamesAreSafeToLogAndNeverHalfWritten) {
    for (const char* name : {"m.json", "2026-12-24_07.news.json", "A-b_c.json"}) EXPECT_TRUE(isPushMessageFileName(name)) << name;
    // m.json.part fails by its ending, so a file under such a name is not taken for a message
    // until it is renamed.
    for (const char* name : {".json", ".m.json", "m.json.part", "m.txt", "a b.json", "a\n.json", "../m.json", "é.json"})
        EXPECT_FALSE(isPushMessageFileName(name)) << name;
}

class PushMessagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs the string's writable buffer, and pattern
        // then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "tillmark-push-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A run whose listener hears tokens and messages while its object lives.
    struct Run {
        explicit Run(const std::string& dataDir) : host({dataDir, "", 0, {}}) {
            push = PushMessaging::of(host.engine());
            listener = &host.engine().createObject("listener");
            push->onTokenReceived(listener, [this](const std::string& t) { tokens.push_back(t); });
            push->onMessageReceived(listener, [this](const PushMessage& m) { senders.push_back(m.from); });
        }
        // Runs whole frames only: 0.1 gives 6, 0.01 gives none.
        void seconds(double s) {
            for (int i = 0; i < static_cast<int>(s * 60); ++i) host.engine().frame(1.0 / 60);
        }
        GameHost host;
        PushMessaging* push = nullptr;
        GameObject* listener = nullptr;
        std::vector<std::string> tokens;
        std::vector<std::string> senders;
    };

    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void send(const std::string& name, const std::string& from) {
        std::string error;
        ASSERT_TRUE(sendPushMessage(dir_ + "/push/inbox", name, {from, {}}, error)) << error;
    }

    std::string dir_;
};

TEST_F(PushMessagingTest, TheInstallKeepsItsTokenAndEachHandlerHearsItOnce) {
    std::string token;
    {
        Run run(dir_);
        run.seconds(1);
        ASSERT_EQ(run.tokens.size(), 1u);
        token = run.tokens[0];
        EXPECT_EQ(token.size(), 40u);
    }
    {
        Run again(dir_);
        again.seconds(0.1);
        // Comparing the whole vector checks both that the token is the same and that it was heard
        // once.
        EXPECT_EQ(again.tokens, std::vector<std::string>{token});
    }
    Run elsewhere("");
    elsewhere.seconds(0.1);
    ASSERT_EQ(elsewhere.tokens.size(), 1u);
    EXPECT_NE(elsewhere.tokens[0], token);
    EXPECT_EQ(elsewhere.push->inbox(), "");
}

TEST_F(PushMessagingTest, MessagesComeInTheOrderOfTheirFilesAndOnlyOnce) {
    Run run(dir_);
    // Sent against the order of their names, so hearing a.json first shows that the name decides,
    // not the arrival.
    send("b.json", "second");
    send("a.json", "first");
    // Two poll intervals, so a poll falls inside them wherever the current interval stands.
    run.seconds(PushMessaging::kPollSeconds * 2);
    EXPECT_EQ(run.senders, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(fs::is_empty(dir_ + "/push/inbox"));
    run.seconds(1);
    EXPECT_EQ(run.senders.size(), 2u);
}

TEST_F(PushMessagingTest, AFileThatIsNoMessageIsSetAsideWithAnErrorLine) {
    // The run comes before the files because ofstream creates no folders, and the fresh directory
    // has no push/inbox yet.
    Run run(dir_);
    { std::ofstream(dir_ + "/push/inbox/bad.json") << R"({"from": "a\nforged line"})"; }
    { std::ofstream(dir_ + "/push/inbox/notes.txt") << "not for the game"; }
    send("good.json", "sender-1");
    LogCapture log;
    run.seconds(PushMessaging::kPollSeconds * 2);
    EXPECT_TRUE(log.containsError("Push message bad.json refused: \"from\" must be"));
    // bad.json sorts before good.json, so this also shows that a refused file does not hold up the
    // next one.
    EXPECT_EQ(run.senders, std::vector<std::string>{"sender-1"});
    EXPECT_TRUE(fs::exists(dir_ + "/push/rejected/bad.json"));
    EXPECT_TRUE(fs::exists(dir_ + "/push/inbox/notes.txt")) << "files that are no message files are left alone";
}

TEST_F(PushMessagingTest, MessagesWaitInTheInboxWhileNobodyListens) {
    Run run(dir_);
    run.host.engine().destroy(*run.listener);
    // Lets frames pass after the destroy, before there is a message the old listener could hear.
    run.seconds(0.1);
    send("waiting.json", "sender-2");
    run.seconds(1);
    EXPECT_TRUE(run.senders.empty());
    EXPECT_TRUE(fs::exists(dir_ + "/push/inbox/waiting.json"));

    std::vector<std::string> heard;
    GameObject& later = run.host.engine().createObject("later");
    run.push->onMessageReceived(&later, [&](const PushMessage& m) { heard.push_back(m.from); });
    run.seconds(PushMessaging::kPollSeconds * 2);
    EXPECT_EQ(heard, std::vector<std::string>{"sender-2"});
}

}  // namespace
}  // namespace tillmark
