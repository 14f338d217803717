#pragma once
// A board service on a loopback port for the tests, on either store: SQLite in
// a fresh folder, or Redis on a redis-server of the test process's own. Each
// test has a board name of its own, so tests never see each other's entries.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "board/board_server.hpp"
#include "board/redis_test_server.hpp"
#include "board/temp_folder.hpp"
#include "board/test_codes.hpp"
#include "board/test_log.hpp"

namespace tillmark::board {

inline RedisTestServer& sharedRedis() {
    static std::unique_ptr<RedisTestServer> server = [] {
        std::string error;
        auto s = RedisTestServer::start(error);
        if (!s) ADD_FAILURE() << error;
        return s;
    }();
    if (!server) std::abort();
    return *server;
}

inline std::string storageName(const ::testing::TestParamInfo<StorageKind>& info) {
    return info.param == StorageKind::Redis ? "Redis" : "Sqlite";
}

// So that test names read "GetParam() = redis" rather than the value's bytes.
inline void PrintTo(StorageKind kind, std::ostream* out) { *out << (kind == StorageKind::Redis ? "redis" : "sqlite"); }

class BoardFixture : public ::testing::TestWithParam<StorageKind> {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
    void TearDown() override { server_.reset(); }

    // The test's board: test codes, any free port, no rate limit.
    BoardConfig config() {
        BoardConfig c;
        c.port = 0;
        c.codes = {kTestPrivateCode, kTestPublicCode};
        c.storage = GetParam();
        c.dataDir = folder_.path();
        c.rate = 0;
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
        c.board = name;
        if (c.storage == StorageKind::Redis) c.redis = sharedRedis().address();
        return c;
    }

    void start(const BoardConfig& c) {
        std::string error;
        server_ = BoardServer::start(c, log_.sink(), error);
        ASSERT_TRUE(server_) << error;
    }
    void start() { start(config()); }

    httplib::Result get(const std::string& target) {
        httplib::Client client("127.0.0.1", server_->port());
        client.set_url_encode(false);  // the targets go as the test wrote them
        return client.Get(target);
    }
    std::string privateBase() const { return std::string("/") + kTestPrivateCode; }
    std::string publicBase() const { return std::string("/") + kTestPublicCode; }
    // The board as the public read path answers it.
    std::string board() {
        auto r = get(publicBase() + "/pipe");
        EXPECT_TRUE(r && r->status == 200);
        return r ? r->body : "";
    }

    TempFolder folder_{"board-test"};
    TestLog log_;
    std::unique_ptr<BoardServer> server_;
};

}  // namespace tillmark::board
