/*
 * Runs a real server on a loopback port and talks to it over HTTP as a client would. The tests
 * built on BoardServerTest take the store as their parameter, so they run once on SQLite and once
 * on Redis and must see the same answers. Their usual path is start(), a few add() calls, then
 * board() to see what was stored. The last two tests stand apart and start their servers
 * themselves, because one has to stop Redis midway and the other has to see a start fail.
 */
#include "board/board_server.hpp"

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include "board/board_fixture_test.hpp"
#include "platform/net/board_answer.hpp"

namespace tillmark::board {
namespace {

class BoardServerTest : public BoardFixture {
protected:
    // Name and score go into the path as they are, so a test passes them already escaped.
    httplib::Result add(const std::string& name, const std::string& score) {
        return get(privateBase() + "/add-pipe/" + name + "/" + score);
    }
};

TEST_P(BoardServerTest, AddAnswersTheBoardBestFirst) {
    start();
    ASSERT_EQ(add("Ann", "5")->body, "Ann|5\n");
    ASSERT_EQ(add("Bob", "9")->body, "Bob|9\nAnn|5\n");
    auto r = add("Cid", "7");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(r->body, "Bob|9\nCid|7\nAnn|5\n");
    EXPECT_EQ(board(), r->body);
}

TEST_P(BoardServerTest, AScoreOnlyEverImproves) {
    start();
    struct Step {
        const char* score;
        const char* board;  // the board after it
    };
    // The steps share one board, so each row starts from the row before it. A score that changes
    // nothing still answers 200, with the better one shown.
    const Step steps[] = {
        {"10", "Ann|10\n"},  // a new entry
        {"25", "Ann|25\n"},  // a better score replaces it
        {"3", "Ann|25\n"},   // a worse one changes nothing
        {"25", "Ann|25\n"},  // nor does an equal one
        {"0", "Ann|25\n"},
    };
    for (const Step& s : steps) {
        auto r = add("Ann", s.score);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << s.score;
        EXPECT_EQ(r->body, s.board) << s.score;
    }
}

TEST_P(BoardServerTest, EqualScoresAndTheLineBound) {
    BoardConfig c = config();
    c.lines = 3;
    start(c);
    // The names are sent out of order, so that neither the order of arrival nor its reverse gives
    // the expected answer. With room for three lines, the tie on 4 loses its lowest name, amy, and
    // eve is out on her score.
    for (const char* name : {"amy", "cat", "bea", "dan"}) add(name, "4");
    add("eve", "1");
    // Ties in descending byte order of the name, as Redis orders them; three lines at most.
    EXPECT_EQ(board(), "dan|4\ncat|4\nbea|4\n");
}

TEST_P(BoardServerTest, WrongOrMissingCodesAnswer404AndWriteNothing) {
    start();
    std::string near = kTestPrivateCode;
    // Picks a letter that the code does not end in, so near is wrong whatever the test code is.
    near.back() = near.back() == 'A' ? 'B' : 'A';
    // Several rows keep the four-segment shape of an add, "//add-pipe/Eve/99" with its empty first
    // segment among them, so only the code can be what refuses them. substr(0, 44) is the slash
    // and 43 characters.
    const std::string targets[] = {
        "/add-pipe/Eve/99",                                   // no code at all
        "//add-pipe/Eve/99",                                  // an empty code
        "/" + near + "/add-pipe/Eve/99",                      // one character off
        privateBase() + "x/add-pipe/Eve/99",                  // one character too many
        privateBase().substr(0, 44) + "/add-pipe/Eve/99",     // one too few
        publicBase() + "/add-pipe/Eve/99",                    // the read code cannot write
        privateBase() + "/add-pipe/Eve/99/more",              // not an address of the board
        privateBase() + "/add-pipe/Eve",
        "/" + near + "/pipe",
    };
    for (const std::string& t : targets) {
        auto r = get(t);
        ASSERT_TRUE(r) << t;
        EXPECT_EQ(r->status, 404) << t;
        EXPECT_EQ(r->body, "not found\n");
    }
    EXPECT_EQ(board(), "");
}

TEST_P(BoardServerTest, PublicReadDoesNotWrite) {
    start();
    add("Ann", "5");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(board(), "Ann|5\n");
    // The private code reads too.
    auto r = get(privateBase() + "/pipe");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "Ann|5\n");
}

TEST_P(BoardServerTest, NamesCannotForgeLines) {
    start();
    struct Case {
        const char* sent;     // as it appears in the address
        const char* stored;   // nullptr: refused
    };
    // Escapes are undone first, and bars and unprintable characters are dropped after that:
    // "x%0D%0Ay%7C1" becomes x, CR, LF, y, bar, 1 and then "xy1". A name is refused when nothing
    // is left of it or an escape cannot be read.
    const Case cases[] = {
        {"a%7C999999%0Ab", "a999999b"},     // "a|999999\nb"
        {"x%0D%0Ay%7C1", "xy1"},            // CR LF and a bar
        {"line%E2%80%A8sep", "linesep"},    // U+2028
        {"nel%C2%85x", "nelx"},             // U+0085, a C1 control
        {"tab%09bell%07", "tabbell"},
        {"a%20b%2Fc", "a b/c"},             // escaped spaces and slashes are kept
        {"%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
        {"%7C%7C%0A", nullptr},             // nothing printable is left
        {"%20%20", nullptr},
        {"bad%zz", nullptr},                // a broken escape
        {"bad%4", nullptr},
    };
    for (const Case& c : cases) {
        auto r = add(c.sent, "5");
        ASSERT_TRUE(r) << c.sent;
        if (!c.stored) {
            EXPECT_EQ(r->status, 400) << c.sent;
            continue;
        }
        EXPECT_EQ(r->status, 200) << c.sent;
        std::vector<BoardRow> rows = parseBoardAnswer(r->body);
        auto found = std::find(rows.begin(), rows.end(), BoardRow{c.stored, "5"});
        EXPECT_NE(found, rows.end()) << c.sent << " gave\n" << r->body;
    }
    // One line per accepted name, each with exactly two fields.
    std::string text = board();
    // Seven of the eleven names are accepted. A bar or a line break that got through inside a name
    // would raise one of these counts above 7.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 7) << text;
}

TEST_P(BoardServerTest, ScoresOutsideTheRangeAreRefused) {
    start();
    // 2147483648 is one over the limit, and the long row of nines does not fit in a signed 64-bit
    // integer. "%35" would be 5 if scores were decoded, which they are not. The empty score still
    // leaves four segments, so it is a bad score and not an unknown path.
    const char* refused[] = {"-1", "2147483648", "99999999999999999999", "1e5", "+5", "5.0", "%205", "0x10", "%35", ""};
    for (const char* score : refused) {
        auto r = add("Ann", score);
        ASSERT_TRUE(r) << score;
        EXPECT_EQ(r->status, 400) << score;
        EXPECT_EQ(r->body, "the score must be a whole number from 0 to 2147483647\n") << score;
    }
    EXPECT_EQ(board(), "");
    EXPECT_EQ(add("Ann", "2147483647")->body, "Ann|2147483647\n");
    EXPECT_EQ(add("Bob", "0")->body, "Ann|2147483647\nBob|0\n");
}

TEST_P(BoardServerTest, LongNamesAreCutAndLongPathsRefused) {
    start();
    std::string forty(40, 'n');
    EXPECT_EQ(add(forty, "5")->body, std::string(32, 'n') + "|5\n");
    struct Case {
        std::size_t nameBytes;
        int status;
    };
    // A target over 512 bytes is refused by the board; one over cpp-httplib's
    // limit is refused before it reaches the board.
    for (Case c : {Case{600, 414}, Case{20000, 414}}) {
        auto r = add(std::string(c.nameBytes, 'x'), "7");
        ASSERT_TRUE(r) << c.nameBytes;
        EXPECT_GE(r->status, 400) << c.nameBytes;
        // The 20000-byte name is answered by the library, so its exact status is left open and
        // only the 600-byte one is held to 414.
        if (c.nameBytes < 8000) {
            EXPECT_EQ(r->status, c.status);
        }
    }
    EXPECT_EQ(board(), std::string(32, 'n') + "|5\n");
}

TEST_P(BoardServerTest, OnlyGetWithoutABodyIsAnswered) {
    start();
    httplib::Client client("127.0.0.1", server_->port());
    auto post = client.Post((privateBase() + "/add-pipe/Ann/5").c_str());
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    // The server looks for a body before it looks at the method, so this POST gets 413 where the
    // bare one got 405.
    auto postWithBody = client.Post((privateBase() + "/add-pipe/Ann/5").c_str(), "payload", "text/plain");
    ASSERT_TRUE(postWithBody);
    EXPECT_EQ(postWithBody->status, 413);
    // Client::Get takes no body, so this request is put together by hand. The refusal has to reach
    // the client although the body is 100000 bytes long.
    httplib::Request getWithBody;
    getWithBody.method = "GET";
    getWithBody.path = privateBase() + "/add-pipe/Ann/5";
    getWithBody.body = std::string(100000, 'b');
    httplib::Response answer;
    httplib::Error error;
    ASSERT_TRUE(client.send(getWithBody, answer, error)) << httplib::to_string(error);
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(board(), "");
}

TEST_P(BoardServerTest, AThousandConcurrentClients) {
    BoardConfig c = config();
    c.lines = 1000;
    start(c);
    constexpr int kClients = 1000;
    std::vector<int> status(kClients, 0);
    // The latch holds the threads until all 1000 clients are ready, so the requests come in one
    // burst and not spread over the time it takes to start the threads.
    std::latch go(kClients);
    {
        // The end of this block joins the threads, so status is complete when it is counted below.
        std::vector<std::jthread> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.emplace_back([&, i] {
                httplib::Client client("127.0.0.1", server_->port());
                client.set_connection_timeout(30);
                client.set_read_timeout(30);
                go.arrive_and_wait();
                auto r = client.Get(privateBase() + "/add-pipe/p" + std::to_string(i) + "/" + std::to_string(i));
                // Each thread writes its own element and the vector never changes size, so no lock
                // is needed. -1 marks a client that got no answer.
                status[i] = r ? r->status : -1;
            });
        }
    }
    EXPECT_EQ(std::count(status.begin(), status.end(), 200), kClients);
    std::vector<BoardRow> rows = parseBoardAnswer(board());
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kClients));
    EXPECT_EQ(rows.front(), (BoardRow{"p999", "999"}));
    EXPECT_EQ(rows.back(), (BoardRow{"p0", "0"}));
}

TEST_P(BoardServerTest, ARestartKeepsTheBoard) {
    BoardConfig c = config();
    start(c);
    add("Ann", "5");
    add("Bob", "8");
    // The first server closes its store here, before the second one opens the same data through
    // the same configuration.
    server_->stop();
    server_.reset();
    start(c);
    EXPECT_EQ(board(), "Bob|8\nAnn|5\n");
    EXPECT_EQ(add("Ann", "12")->body, "Ann|12\nBob|8\n");
}

TEST_P(BoardServerTest, ClientsOverTheirRateWaitAndWriteNothing) {
    BoardConfig c = config();
    c.rate = 0.001;  // no refill within the test
    c.burst = 3;
    start(c);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(add("Ann", std::to_string(i + 1))->status, 200);
    auto r = add("Ann", "50");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 429);
    // Health checks count against the same limit, and so would a read of the board, which is why
    // the board is read after a restart with the usual settings. Scores 1, 2 and 3 went in and 50
    // did not.
    EXPECT_EQ(get("/health")->status, 429);
    server_->stop();
    server_.reset();
    start(config());
    EXPECT_EQ(board(), "Ann|3\n");
}

TEST_P(BoardServerTest, HealthAndMaskedLogLines) {
    start();
    auto health = get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");
    add("Ann", "5");
    get(std::string("/health/") + kTestPrivateCode);   // a code where no code belongs
    get(std::string("/pipe?") + kTestPrivateCode);
    get(privateBase() + "/add-pipe/" + kTestPrivateCode + "/1");
    // Stopping first lets the requests already taken finish and be logged, and writes the
    // "stopped" line. Its count of 5 is the health check, the two adds and the two requests with a
    // stray code.
    server_->stop();

    EXPECT_TRUE(log_.contains("msg=listening"));
    EXPECT_TRUE(log_.contains("path=/*/add-pipe/Ann/5 status=200 client=127.0.0.1"));
    EXPECT_TRUE(log_.contains("path=/health status=200"));
    EXPECT_TRUE(log_.contains("path=/health/* status=404"));
    EXPECT_TRUE(log_.contains("path=/*/add-pipe/*/1 status=200"));
    EXPECT_TRUE(log_.contains("msg=stopped requests=5"));
    for (const std::string& line : log_.lines()) EXPECT_EQ(line.find(kTestPrivateCode), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Storage, BoardServerTest, ::testing::Values(StorageKind::Sqlite, StorageKind::Redis),
                         storageName);

TEST(BoardServerRedis, AStoreThatStopsAnsweringIs503AndComesBack) {
    TestLog log;
    std::string error;
    auto redis = RedisTestServer::start(error);
    ASSERT_TRUE(redis) << error;
    BoardConfig c;
    c.port = 0;
    c.codes = {kTestPrivateCode, kTestPublicCode};
    c.storage = StorageKind::Redis;
    c.redis = redis->address();
    auto server = BoardServer::start(c, log.sink(), error);
    ASSERT_TRUE(server) << error;
    httplib::Client client("127.0.0.1", server->port());
    ASSERT_EQ(client.Get(std::string("/") + kTestPrivateCode + "/add-pipe/Ann/5")->status, 200);
    // The port is kept now because redis is empty after reset(), and the replacement must come up
    // at the address the board already uses.
    int port = redis->address().port;
    redis.reset();
    for (const std::string& t : {std::string("/health"), std::string("/") + kTestPrivateCode + "/add-pipe/Bob/9"}) {
        auto r = client.Get(t);
        // The board itself still answers: a lost store shows as a status, not as a dropped
        // connection, and /health reports it too.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 503) << t;
        EXPECT_EQ(r->body, "the board's storage is not answering\n");
    }
    EXPECT_TRUE(log.contains("msg=\"storage failed\""));
    // A server back on the same address is used again without a restart of the board.
    redis = RedisTestServer::start(error, port);
    ASSERT_TRUE(redis) << error;
    auto r = client.Get(std::string("/") + kTestPrivateCode + "/add-pipe/Bob/9");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "Bob|9\n");  // the new server started empty
}

TEST(BoardServerStart, RefusesWhatCannotRun) {
    TestLog log;
    std::string error;
    BoardConfig c;
    c.port = 0;
    c.codes.privateCode = "short";
    EXPECT_FALSE(BoardServer::start(c, log.sink(), error));
    EXPECT_NE(error.find("44 characters"), std::string::npos);
    // The refused code must not appear in the error, which may end up in a log.
    EXPECT_EQ(error.find("short"), std::string::npos);

    // A fresh configuration drops the bad code, so that the store is what stops this start.
    c = BoardConfig{};
    c.port = 0;
    c.storage = StorageKind::Redis;
    c.redis = {"127.0.0.1", freeLoopbackPort()};
    EXPECT_FALSE(BoardServer::start(c, log.sink(), error));
    EXPECT_NE(error.find("redis at 127.0.0.1"), std::string::npos) << error;
}

}  // namespace
}  // namespace tillmark::board
