// A resting window's rate: the slowest at which the motion on the screen still looks
// smooth, fed frame by frame with what each picture changed (no clock: the times are given).

#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/rest_rate.h"

using engine::DrawList;
using engine::RestRate;

namespace {

DrawList::Change moved(float pixels) { return {pixels > 0.0f, true, pixels, 0.0f}; }

// Plays `seconds` of a picture that slides at `speed` px/s on whole pixels, each frame at the
// rate the rest rate gives; returns the largest step shown in the last second.
float slide(RestRate& rate, float speed, double seconds, double& now) {
    const double end = now + seconds;
    double shownAt = now;
    float largest = 0.0f;
    while (now < end) {
        now += rate.periods() / 60.0;
        const float step = std::abs(std::round(speed * static_cast<float>(now)) -
                                    std::round(speed * static_cast<float>(shownAt)));
        rate.frame(now, moved(step), now - shownAt);
        shownAt = now;
        if (now > end - 1.0) largest = std::max(largest, step);
    }
    return largest;
}

TEST(RestRateTest, TheRateFollowsTheFastestMotionSoThatItsStepsStaySmall) {
    struct Case {
        float speed;   // px/s
        double lo, hi; // the rate it settles in
    };
    const Case cases[] = {
        {0.0f, 5, 5},     // nothing moves: the least rate
        {4.0f, 5, 5},     // a step of about one pixel even at the least rate
        {20.0f, 6, 12},   // the owl breathing
        {90.0f, 20, 60},
        {600.0f, 60, 60}, // a fast motion needs every frame
    };
    double lastFps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        RestRate rate({.fullFps = 60});
        double now = 0;
        const float step = slide(rate, c.speed, 6.0, now);
        EXPECT_GE(rate.fps(), c.lo);
        EXPECT_LE(rate.fps(), c.hi);
        EXPECT_GE(rate.fps(), lastFps) << "a faster motion never gets a slower rate";
        EXPECT_EQ(rate.setBy(), c.speed > 0.0f ? RestRate::SetBy::Motion : RestRate::SetBy::Nothing);
        lastFps = rate.fps();
        if (c.speed < 600.0f) {
            EXPECT_LE(step, 2.0f + 1.0f) << "steps of the smooth size (and the pixel rounding)";
        }
    }
}

TEST(RestRateTest, WhatAppearsGetsTheFullRateAtOnceForTheHoldTimeAndAFadeIsMeasuredInLevels) {
    RestRate rate({.fullFps = 60, .minFps = 5, .holdSeconds = 1.0});
    double now = 0;
    EXPECT_TRUE(rate.frame(now += 0.2, DrawList::Change{}, 0.2)) << "nothing changes: from the full rate to the least";
    EXPECT_EQ(rate.fps(), 5);
    EXPECT_TRUE(rate.frame(now += 0.2, {true, false, 0.0f, 0.0f}, 0.2)) << "something appeared";
    EXPECT_EQ(rate.fps(), 60);
    EXPECT_EQ(rate.setBy(), RestRate::SetBy::Appearance);
    rate.frame(now += 0.5, DrawList::Change{}, 0.5);
    EXPECT_EQ(rate.fps(), 60) << "held";
    rate.frame(now += 0.6, DrawList::Change{}, 0.6);
    EXPECT_EQ(rate.fps(), 5) << "the hold is over";
    EXPECT_EQ(rate.setBy(), RestRate::SetBy::Nothing);
    // A fade of 9 levels in a tenth of a second: (9 - 1) / 0.1 = 80 levels a second, at 4
    // levels a frame 20 frames a second.
    rate.frame(now += 0.1, {true, true, 0.0f, 9.0f}, 0.1);
    EXPECT_EQ(rate.fps(), 20);
    EXPECT_EQ(rate.setBy(), RestRate::SetBy::Fade);
}

} // namespace
