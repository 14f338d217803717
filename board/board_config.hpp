#pragma once
// How a board service runs: address, codes, storage and limits. The stand-alone
// service reads these from its options and environment; the game's in-process
// board fills them in itself.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "board/board_request.hpp"
#include "board/redis_store.hpp"

namespace tillmark::board {

// Development defaults, so a fresh checkout runs with no set-up. They are
// published in the README: a real board sets its own codes, and the service
// refuses to listen beyond loopback while it has the development private code.
inline constexpr const char* kDevelopmentPrivateCode = "tillmark_development_private_code_not_secret";
inline constexpr const char* kDevelopmentPublicCode = "tillmark_development_public";

enum class StorageKind { Sqlite, Redis };

struct BoardConfig {
    std::string host = "127.0.0.1";
    int port = 8090;  // 0: any free port
    BoardCodes codes{kDevelopmentPrivateCode, kDevelopmentPublicCode};
    StorageKind storage = StorageKind::Sqlite;
    std::string dataDir;  // SQLite: the folder of board.db; empty: a database in memory
    RedisAddress redis;
    std::string board = "main";  // Redis: the board's sorted set is tillmark:board:NAME
    std::size_t lines = 100;     // entries in an answer
    double rate = 10;            // requests per second per client address; 0: no limit
    double burst = 20;           // requests a client address may make at once
    int threads = 0;             // worker threads; 0: one per core, at least 8
};

// Refuses what cannot run, with a message naming the setting.
bool validate(const BoardConfig& config, std::string& error);
bool usesDevelopmentCode(const BoardConfig& config);

// Reads options, falling back on the environment (through `env`, which returns
// null for an unset variable) and then on the defaults above.
using EnvLookup = std::function<const char*(const char* name)>;
bool parseBoardOptions(const std::vector<std::string>& args, const EnvLookup& env, BoardConfig& config,
                       std::string& error);
std::string boardUsage();

}  // namespace tillmark::board
