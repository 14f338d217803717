#include "board/redis_store.hpp"

#include <hiredis/hiredis.h>
#include <sys/time.h>

#include <cstdlib>

namespace tillmark::board {

namespace {

constexpr timeval kTimeout{2, 0};

struct ReplyDeleter {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

}  // namespace

// One connection, used by one thread at a time. Commands go as argument
// vectors, so a name is only ever a value, never part of a command.
class RedisStore::Connection {
public:
    ~Connection() { redisFree(ctx_); }

    static std::unique_ptr<Connection> open(const RedisAddress& address, std::string& error) {
        auto c = std::unique_ptr<Connection>(new Connection);
        c->ctx_ = redisConnectWithTimeout(address.host.c_str(), address.port, kTimeout);
        if (!c->ctx_ || c->ctx_->err) {
            error = "redis at " + address.host + ":" + std::to_string(address.port) + ": " +
                    (c->ctx_ ? c->ctx_->errstr : "out of memory");
            return nullptr;
        }
        redisSetTimeout(c->ctx_, kTimeout);
        return c;
    }

    // Null on a transport failure, after which the connection is unusable.
    Reply command(const std::vector<std::string_view>& args, std::string& error) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lengths;
        for (std::string_view a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        Reply r(static_cast<redisReply*>(
            redisCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lengths.data())));
        if (!r) error = std::string("redis: ") + (ctx_->err ? ctx_->errstr : "no reply");
        return r;
    }

private:
    Connection() = default;
    redisContext* ctx_ = nullptr;
};

namespace {

// Runs one command and checks the reply's type. A connection that fails on
// the way is closed with every idle one, and the command goes once more on a
// fresh connection: the server may have restarted since they were opened.
// Each command here may safely run twice (ZADD GT keeps the higher score).
template <class Pool>
Reply run(Pool& pool, const std::vector<std::string_view>& args, int type, std::string& error) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto conn = pool.acquire(error);
        if (!conn) return nullptr;
        Reply r = conn->command(args, error);
        if (!r) {
            conn.markBroken();
            pool.closeIdle();
            continue;
        }
        if (r->type == REDIS_REPLY_ERROR) {
            error = "redis: " + std::string(r->str, r->len);
            return nullptr;
        }
        if (r->type != type) {
            error = "redis: unexpected reply type " + std::to_string(r->type);
            return nullptr;
        }
        return r;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<RedisStore> RedisStore::open(const RedisAddress& address, const std::string& board,
                                             std::size_t connections, std::string& error) {
    auto store = std::unique_ptr<RedisStore>(new RedisStore(address, keyOf(board), connections));
    if (!store->ping(error)) return nullptr;
    return store;
}

RedisStore::RedisStore(RedisAddress address, std::string key, std::size_t connections)
    : address_(std::move(address)),
      key_(std::move(key)),
      pool_([this](std::string& error) { return Connection::open(address_, error); }, connections) {}

RedisStore::~RedisStore() = default;

bool RedisStore::submit(std::string_view name, std::int64_t score, std::string& error) {
    std::string value = std::to_string(score);
    return run(pool_, {"ZADD", key_, "GT", value, name}, REDIS_REPLY_INTEGER, error) != nullptr;
}

bool RedisStore::top(std::size_t count, std::vector<BoardEntry>& out, std::string& error) {
    if (count == 0) return true;
    std::string last = std::to_string(count - 1);
    Reply r = run(pool_, {"ZREVRANGE", key_, "0", last, "WITHSCORES"}, REDIS_REPLY_ARRAY, error);
    if (!r) return false;
    for (std::size_t i = 0; i + 1 < r->elements; i += 2) {
        const redisReply* member = r->element[i];
        const redisReply* score = r->element[i + 1];
        if (member->type != REDIS_REPLY_STRING || score->type != REDIS_REPLY_STRING) {
            error = "redis: unexpected entry in the board";
            return false;
        }
        // Scores are whole numbers well inside a double's exact range.
        out.push_back({std::string(member->str, member->len),
                       static_cast<std::int64_t>(std::strtod(std::string(score->str, score->len).c_str(), nullptr))});
    }
    return true;
}

bool RedisStore::ping(std::string& error) {
    return run(pool_, {"PING"}, REDIS_REPLY_STATUS, error) != nullptr;
}

}  // namespace tillmark::board
