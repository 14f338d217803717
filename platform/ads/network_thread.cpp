/*
 * Runs queued work on one thread in order of due time, with one mutex guarding the heap, the clock
 * and the flags. Work enters through submit or, from running work, Turn::after; advanceTo moves
 * the clock, wakes the run loop and sleeps until nothing due is waiting or running.
 */
#include "platform/ads/network_thread.hpp"

#include <algorithm>

namespace tillmark {

// thread_ is the last member declared, so run() starts with the mutex, heap and flags already
// built.
NetworkThread::NetworkThread(MainThreadQueue& mainThread, std::uint32_t seed)
    : mainThread_(mainThread), random_(seed), thread_([this] { run(); }) {}

NetworkThread::~NetworkThread() { stop(); }

void NetworkThread::Turn::after(double seconds, Work work) {
    std::lock_guard lock(thread_.mutex_);
    // Counts from this work's due time, not the clock: work due at 1 that asks for 2 more gets 3,
    // even if the clock has jumped to 10.
    thread_.push(due_ + seconds, std::move(work));
}

void NetworkThread::push(double due, Work work) {
    if (stopping_) return;
    items_.push_back({due, order_++, std::move(work)});
    std::push_heap(items_.begin(), items_.end(), later);
}

void NetworkThread::submit(Work work) {
    std::lock_guard lock(mutex_);
    push(now_, std::move(work));
    wake_.notify_one();
}

void NetworkThread::advanceTo(double seconds) {
    std::unique_lock lock(mutex_);
    if (seconds > now_) now_ = seconds;
    if (hasDue()) wake_.notify_one();
    idle_.wait(lock, [this] { return stopping_ || (!busy_ && !hasDue()); });
}

void NetworkThread::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        items_.clear();
    }
    wake_.notify_all();
    idle_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void NetworkThread::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || hasDue(); });
        if (stopping_) return;
        std::pop_heap(items_.begin(), items_.end(), later);
        Item item = std::move(items_.back());
        items_.pop_back();
        // Set before the lock is released; otherwise advanceTo could find the heap empty and
        // return while this work still runs.
        busy_ = true;
        lock.unlock();
        Turn turn(*this, item.due);
        item.work(turn);
        item.work = nullptr;  // whatever it held goes here, not under the lock
        lock.lock();
        busy_ = false;
        if (!hasDue()) idle_.notify_all();
    }
}

}  // namespace tillmark
