#pragma once
// Timed sequences: C++20 coroutines owned by a script. Starting one runs its body
// at once up to the first wait; `co_await nextFrame()` resumes one frame later,
// `co_await seconds(s)` after s seconds of scaled time.
#include <coroutine>
#include <cstdint>
#include <exception>

namespace tillmark {

class Sequence {
public:
    struct promise_type {
        enum class Wait { None, Frame, Seconds } wait = Wait::None;
        std::uint64_t resumeFrame = 0;
        double resumeTime = 0;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    ~Sequence() { reset(); }

    bool done() const { return !h_ || h_.done(); }
    // Ready to go on at this frame and scaled time.
    bool ready(std::uint64_t frame, double time) const;
    void resume() { h_.resume(); }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

private:
    Handle h_;
};

struct NextFrameWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct SecondsWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline NextFrameWait nextFrame() { return {}; }
inline SecondsWait seconds(double s) { return {s}; }

}  // namespace tillmark
