#pragma once
// Routines: component procedures that wait across frames, written as C++20 coroutines.
//
//   engine::Routine Blinker::blink() {
//       for (;;) {
//           light(true);
//           co_await engine::waitForSeconds(0.5);
//           light(false);
//           co_await engine::waitForSeconds(0.5);
//       }
//   }
//   startRoutine("blink", blink());
//
// A routine runs at once, when started, up to its first wait; afterwards it is resumed by
// the world after the per-frame step of every component, in the first frame whose wait has
// ended. A wait never ends in the frame in which it began. Game time is used throughout.

#include "engine/core/coroutine.h"
#include <exception>
#include <functional>
#include <memory>

namespace engine {

/// Something that finishes in the background (a scene load, a web request).
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    /// 0..1; 1 once done.
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

namespace detail {

enum class WaitKind { None, NextFrame, Seconds, Condition };

struct Wait {
    WaitKind kind = WaitKind::None;
    double seconds = 0;            // for Seconds: the duration asked for
    std::function<bool()> until;   // for Condition
};

} // namespace detail

class Routine {
public:
    struct promise_type {
        detail::Wait wait;
        double waitUntil = 0;                 // game time at which a Seconds wait ends
        unsigned long long waitFromFrame = 0; // frame in which the wait began
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Coroutine = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Coroutine h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    /// Gives up ownership of the coroutine (the world takes it over).
    Coroutine release() {
        auto h = handle_;
        handle_ = {};
        return h;
    }

private:
    Coroutine handle_;
};

namespace detail {
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Coroutine h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};
} // namespace detail

/// Resumes in the first frame whose game time is at least `seconds` after now (and never
/// in the current frame).
inline detail::WaitAwaiter waitForSeconds(double seconds) {
    return {{detail::WaitKind::Seconds, seconds, {}}};
}
/// Resumes in the next frame.
inline detail::WaitAwaiter nextFrame() { return {{detail::WaitKind::NextFrame, 0, {}}}; }
/// Resumes in the first later frame in which the condition holds.
inline detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
    return {{detail::WaitKind::Condition, 0, std::move(condition)}};
}
/// Resumes in the first later frame in which the operation is done.
inline detail::WaitAwaiter waitFor(std::shared_ptr<AsyncOperation> op) {
    return waitUntil([op = std::move(op)] { return !op || op->isDone(); });
}

} // namespace engine
