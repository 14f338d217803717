// The score-board service under load on loopback, on each store: 8 clients
// with keep-alive send 10,000 requests per run. The health path is the floor
// (HTTP and the server with no store work); then 10,000 new names fill the
// board, 10,000 reads of the full board, and 10,000 improvements of random
// names on it. Reports requests per second and latency percentiles, and fails
// on any error.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/board_server.hpp"
#include "board/redis_test_server.hpp"
#include "board/secret.hpp"
#include "board/temp_folder.hpp"

using namespace tillmark::board;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRequests = 10000;
constexpr int kClients = 8;

struct Run {
    int errors = 0;
    double seconds = 0;
    std::vector<double> millis;  // one per request
};

// Each client sends requests kRequests / kClients times; `target(i)` is the i-th request's address.
template <class Target>
Run load(int port, Target target) {
    Run run;
    run.millis.resize(kRequests);
    std::atomic<int> errors{0};
    auto start = Clock::now();
    {
        std::vector<std::jthread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                for (int i = c; i < kRequests; i += kClients) {
                    auto t0 = Clock::now();
                    auto r = client.Get(target(i));
                    run.millis[i] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                    if (!r || r->status != 200) ++errors;
                }
            });
        }
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.errors = errors;
    std::sort(run.millis.begin(), run.millis.end());
    return run;
}

void report(const char* storage, const char* what, const Run& run) {
    auto at = [&](double q) { return run.millis[static_cast<std::size_t>(q * (run.millis.size() - 1))]; };
    std::printf("%-7s %-8s %8d %7d %10.0f %8.2f %8.2f\n", storage, what, kRequests, run.errors, kRequests / run.seconds,
                at(0.50), at(0.99));
}

// One store's runs; false on any error.
bool bench(const char* storage, BoardConfig config, const std::string& logFile) {
    std::ofstream logOut(logFile, std::ios::app);
    std::mutex logMutex;
    std::string error;
    auto server = BoardServer::start(config, [&](std::string_view line) {
        std::lock_guard lock(logMutex);
        logOut << line << '\n';
    }, error);
    if (!server) {
        std::fprintf(stderr, "board_bench: %s: %s\n", storage, error.c_str());
        return false;
    }
    const std::string add = "/" + config.codes.privateCode + "/add-pipe/";
    const std::string read = "/" + config.codes.publicCode + "/pipe";
    std::vector<int> randomNames(kRequests);
    std::mt19937 random(7);
    for (int& n : randomNames) n = static_cast<int>(random() % kRequests);

    Run runs[] = {
        load(server->port(), [](int) { return std::string("/health"); }),
        load(server->port(), [&](int i) { return add + "player" + std::to_string(i) + "/" + std::to_string(i); }),
        load(server->port(), [&](int) { return read; }),
        load(server->port(), [&](int i) {
            return add + "player" + std::to_string(randomNames[i]) + "/" + std::to_string(kRequests + i);
        }),
    };
    const char* names[] = {"health", "add", "read", "improve"};
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
        report(storage, names[k], runs[k]);
        ok = ok && runs[k].errors == 0;
    }
    server->stop();
    return ok;
}

}  // namespace

int main() {
    TempFolder folder("board-bench");
    std::string logFile = folder.path() + "/service.log";

    BoardConfig config;
    config.port = 0;
    config.codes = {randomCode(kPrivateCodeLength), "bench-public"};
    config.rate = 0;
    config.dataDir = folder.path();

    std::printf("board_bench: %d requests a run, %d keep-alive clients on loopback, answers of %zu lines\n", kRequests,
                kClients, config.lines);
    std::printf("%-7s %-8s %8s %7s %10s %8s %8s\n", "storage", "run", "requests", "errors", "req/s", "p50 ms",
                "p99 ms");
    bool ok = bench("sqlite", config, logFile);

    std::string error;
    auto redis = RedisTestServer::start(error);
    if (!redis) {
        std::fprintf(stderr, "board_bench: %s\n", error.c_str());
        return 1;
    }
    config.storage = StorageKind::Redis;
    config.redis = redis->address();
    ok = bench("redis", config, logFile) && ok;

    // The service logged every request: none of its lines may hold the code.
    std::ifstream in(logFile);
    std::string line;
    long lines = 0;
    for (; std::getline(in, line); ++lines) {
        if (line.find(config.codes.privateCode) != std::string::npos) {
            std::fprintf(stderr, "board_bench: the private code is in the service's log\n");
            ok = false;
        }
    }
    std::printf("%ld log lines, none with the private code: %s\n", lines, ok ? "yes" : "NO");
    return ok ? 0 : 1;
}
