#pragma once
// When a window's frames are due. Frames are due one period apart, so a sleep that wakes a
// little late does not slow the rate; after a frame that ran long the schedule starts again
// from its end instead of catching up. A wait that input ended early (a touch waking a
// resting window) starts it again from the wake-up, so the frames after the touch come at
// the full rate at once, not after what was left of the rest period.

#include <chrono>

namespace engine {

class FrameSchedule {
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameSchedule(Clock::time_point start) : due_(start) {}

    /// A frame ended at `now`; returns when the next one is due, `period` after the last.
    Clock::time_point next(Clock::time_point now, Clock::duration period) {
        due_ = now - due_ > period ? now : due_ + period;
        return due_;
    }

    /// The wait for the due time ended at `now` (early, when input woke it).
    void wokeAt(Clock::time_point now) {
        if (now < due_) due_ = now;
    }

private:
    Clock::time_point due_;
};

} // namespace engine
