#include "board/board_server.hpp"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "board/board_service.hpp"
#include "board/rate_limiter.hpp"
#include "board/redis_store.hpp"
#include "board/sqlite_store.hpp"

namespace tillmark::board {

namespace {

std::size_t workerThreads(const BoardConfig& config) {
    if (config.threads > 0) return static_cast<std::size_t>(config.threads);
    return std::max(8u, std::thread::hardware_concurrency());
}

// A method is logged only when it looks like one; anything else a client sent
// in its place could be anything, a code included.
std::string_view loggedMethod(const std::string& method) {
    bool token = !method.empty() && method.size() <= 8 &&
                 std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return token ? std::string_view(method) : std::string_view("*");
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::unique_ptr<BoardStore> openStore(const BoardConfig& config, std::string& error) {
    std::size_t connections = workerThreads(config);
    if (config.storage == StorageKind::Redis) return RedisStore::open(config.redis, config.board, connections, error);
    std::string path;
    if (!config.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(config.dataDir, ec);
        if (ec) {
            error = "cannot create the data folder " + config.dataDir + ": " + ec.message();
            return nullptr;
        }
        path = config.dataDir + "/board.db";
    }
    return SqliteStore::open(path, config.board, connections, error);
}

class BoardServer::Http : public httplib::Server {
public:
    // cpp-httplib listens with a backlog of 5, which turns a burst of clients
    // into SYN retries a second apart; Linux takes a second listen() on the
    // socket as a new backlog.
    void deepenBacklog() { ::listen(svr_sock_.load(), SOMAXCONN); }
};

BoardServer::BoardServer(const BoardConfig& config, LogSink log) : config_(config), log_(std::move(log)) {
    if (!log_) log_ = [](std::string_view) {};
}

BoardServer::~BoardServer() { stop(); }

std::unique_ptr<BoardServer> BoardServer::start(const BoardConfig& config, LogSink log, std::string& error) {
    if (!validate(config, error)) return nullptr;
    auto server = std::unique_ptr<BoardServer>(new BoardServer(config, std::move(log)));
    BoardServer& s = *server;
    s.store_ = openStore(config, error);
    if (!s.store_) return nullptr;
    s.service_ = std::make_unique<BoardService>(config.codes, *s.store_, config.lines, s.log_);
    s.limiter_ = std::make_unique<RateLimiter>(config.rate, config.burst);

    s.http_ = std::make_unique<Http>();
    Http& http = *s.http_;
    std::size_t threads = workerThreads(config);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // A request is a line and a few headers: no body, and no client may hold
    // a worker for long.
    http.set_payload_max_length(0);
    http.set_read_timeout(5);
    http.set_write_timeout(5);
    http.set_keep_alive_timeout(2);
    // The head and the body of an answer go in two writes; with Nagle's
    // algorithm the second waits for the client's delayed ACK (40 ms).
    http.set_tcp_nodelay(true);
    // cpp-httplib's default also sets SO_REUSEPORT, which lets a second
    // service bind the same port and quietly take half the requests.
    http.set_socket_options([](int sock) {
        int on = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    http.set_pre_routing_handler([&s](const httplib::Request& req, httplib::Response& res) {
        // cpp-httplib reads a body only after this handler, so the limit of
        // none is kept here.
        bool body = req.has_header("Transfer-Encoding") ||
                    (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0");
        BoardReply reply = !s.limiter_->allow(req.remote_addr, steadySeconds())
                               ? BoardReply{429, "too many requests from this address; try again shortly\n"}
                           : body ? BoardReply{413, "a request to the board has no body\n"}
                                  : s.service_->handle(req.method, req.target);
        if (body) res.set_header("Connection", "close");
        res.status = reply.status;
        res.set_content(reply.body, "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });
    http.set_exception_handler([&s](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        s.log_(LogLine("error", "request failed").text());
        res.status = 500;
        res.set_content("the board failed\n", "text/plain; charset=utf-8");
    });
    http.set_logger([&s](const httplib::Request& req, const httplib::Response& res) {
        ++s.requests_;
        s.log_(LogLine("info", "request")
                   .add("method", loggedMethod(req.method))
                   .add("path", maskedTarget(req.target, s.config_.codes.privateCode))
                   .add("status", res.status)
                   .add("client", req.remote_addr)
                   .text());
    });

    if (config.port == 0) {
        s.port_ = http.bind_to_any_port(config.host);
    } else if (http.bind_to_port(config.host, config.port)) {
        s.port_ = config.port;
    } else {
        s.port_ = -1;
    }
    if (s.port_ <= 0) {
        error = "cannot listen on " + config.host + ":" + std::to_string(config.port);
        return nullptr;
    }
    http.deepenBacklog();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    s.listener_ = std::thread([&http, ended] {
        http.listen_after_bind();
        *ended = true;
    });
    // stop() is only heard once the listener runs.
    while (!http.is_running() && !*ended) std::this_thread::yield();

    LogLine line("info", "listening");
    line.add("host", config.host).add("port", s.port_);
    line.add("storage", config.storage == StorageKind::Redis ? "redis" : "sqlite").add("board", config.board);
    if (config.storage == StorageKind::Redis)
        line.add("redis", config.redis.host + ":" + std::to_string(config.redis.port));
    else
        line.add("data", config.dataDir.empty() ? "memory" : config.dataDir);
    s.log_(line.add("lines", static_cast<long long>(config.lines)).add("threads", static_cast<long long>(threads)).text());
    if (usesDevelopmentCode(config))
        s.log_(LogLine("warn", "the development private code is in use; set TILLMARK_BOARD_PRIVATE_CODE for a real board")
                   .text());
    return server;
}

std::string BoardServer::baseUrl() const {
    bool v6 = config_.host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + config_.host + "]" : config_.host) + ":" + std::to_string(port_);
}

void BoardServer::stop() {
    if (!listener_.joinable()) return;
    log_(LogLine("info", "stopping").text());
    http_->stop();
    if (listener_.joinable()) listener_.join();
    store_.reset();
    log_(LogLine("info", "stopped").add("requests", requests_.load()).text());
}

}  // namespace tillmark::board
