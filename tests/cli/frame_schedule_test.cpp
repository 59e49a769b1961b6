// A window's frame schedule: frames one period apart, a long frame restarts the schedule,
// and a touch that wakes a resting window brings the full rate back from the wake-up.

#include <gtest/gtest.h>

#include "engine/app/frame_schedule.h"

using engine::FrameSchedule;
using namespace std::chrono_literals;

namespace {

TEST(FrameScheduleTest, FramesComeOnePeriodApartAndALongFrameStartsAgain) {
    const auto t0 = FrameSchedule::Clock::time_point{};
    FrameSchedule schedule(t0);
    EXPECT_EQ(schedule.next(t0 + 5ms, 16ms), t0 + 16ms);
    schedule.wokeAt(t0 + 17ms); // a sleep that woke late keeps the rate
    EXPECT_EQ(schedule.next(t0 + 20ms, 16ms), t0 + 32ms);
    EXPECT_EQ(schedule.next(t0 + 80ms, 16ms), t0 + 80ms); // a long frame: no catching up
}

TEST(FrameScheduleTest, ATouchThatWakesARestingWindowBringsTheFullRateBackAtOnce) {
    const auto t0 = FrameSchedule::Clock::time_point{};
    FrameSchedule schedule(t0);
    EXPECT_EQ(schedule.next(t0 + 2ms, 66ms), t0 + 66ms); // resting at 15 frames a second
    schedule.wokeAt(t0 + 6ms);                           // a finger comes down
    // The touch's frame ran from 6 to 10 ms; the next is due a full-rate period after the
    // wake-up, not 16 ms after the rest deadline that the touch cut short (82 ms).
    EXPECT_EQ(schedule.next(t0 + 10ms, 16ms), t0 + 22ms);
}

} // namespace
