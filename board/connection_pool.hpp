#pragma once
// Connections to a store, shared by the server's worker threads: a thread
// leases one, uses it alone, and gives it back. At most `limit` are open; a
// lease that is marked broken is closed instead of going back, so the next
// caller opens a fresh one.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tillmark::board {

template <class Conn>
class ConnectionPool {
public:
    using Open = std::function<std::unique_ptr<Conn>(std::string& error)>;

    ConnectionPool(Open open, std::size_t limit) : open_(std::move(open)), limit_(limit < 1 ? 1 : limit) {}

    class Lease {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept : pool_(other.pool_), conn_(std::move(other.conn_)) { other.pool_ = nullptr; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (pool_) pool_->giveBack(std::move(conn_), broken_);
        }

        explicit operator bool() const { return conn_ != nullptr; }
        Conn& operator*() const { return *conn_; }
        Conn* operator->() const { return conn_.get(); }
        void markBroken() { broken_ = true; }

    private:
        friend class ConnectionPool;
        Lease(ConnectionPool* pool, std::unique_ptr<Conn> conn) : pool_(pool), conn_(std::move(conn)) {}
        ConnectionPool* pool_ = nullptr;
        std::unique_ptr<Conn> conn_;
        bool broken_ = false;
    };

    // An empty lease, with `error`, when a new connection cannot be opened.
    Lease acquire(std::string& error) {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty() || open_count_ < limit_; });
        if (!idle_.empty()) {
            std::unique_ptr<Conn> conn = std::move(idle_.back());
            idle_.pop_back();
            return Lease(this, std::move(conn));
        }
        ++open_count_;
        lock.unlock();
        std::unique_ptr<Conn> conn = open_(error);
        if (!conn) {
            lock.lock();
            --open_count_;
            freed_.notify_one();
            return Lease();
        }
        return Lease(this, std::move(conn));
    }

    // Closes every idle connection: after one has failed, the others to the
    // same server are most likely broken too.
    void closeIdle() {
        std::lock_guard lock(mutex_);
        open_count_ -= idle_.size();
        idle_.clear();
        freed_.notify_all();
    }

private:
    void giveBack(std::unique_ptr<Conn> conn, bool broken) {
        std::lock_guard lock(mutex_);
        if (broken) {
            conn.reset();
            --open_count_;
        } else {
            idle_.push_back(std::move(conn));
        }
        freed_.notify_one();
    }

    Open open_;
    std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Conn>> idle_;
    std::size_t open_count_ = 0;
};

}  // namespace tillmark::board
