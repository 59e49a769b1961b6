/*
 * Checks easeValue() against tables of precomputed results, first with default parameters and then
 * with explicit overshoot and period. The tables refer to curves by number and cast to Ease, so
 * they also pin the numeric order of that enum; a few tests use the enum names to tie names to
 * numbers. The remaining tests cover input outside the normal range: unknown curves, times beyond
 * the cycle, a zero duration and zero parameters. The checks are pure function calls, with no
 * world or tween system involved.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.h"

using namespace engine;

namespace {

// Expected values worked out independently from the curve definitions (double precision).
struct CurveRow {
    // Cast to Ease by the tests, so inserting an enum value in the middle would shift the later
    // curves onto the wrong rows.
    int curve;
    // One result for each position in kTaus, in the same order.
    float values[7];
};
constexpr float kTaus[7] = {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f};
// The rows start at 0 and end at 1, but a curve may leave that range between them: row 24 reaches
// 1.846 at 0.1, and row 23 drops to -0.122 at 0.75. Rows 0 and 6 hold the same numbers.
constexpr CurveRow kCurves[] = {
    {0, {0.0000000f, 0.1900000f, 0.4375000f, 0.7500000f, 0.9375000f, 0.9900000f, 1.0000000f}},
    {1, {0.0000000f, 0.1000000f, 0.2500000f, 0.5000000f, 0.7500000f, 0.9000000f, 1.0000000f}},
    {2, {0.0000000f, 0.0123117f, 0.0761205f, 0.2928932f, 0.6173166f, 0.8435655f, 1.0000000f}},
    {3, {0.0000000f, 0.1564345f, 0.3826834f, 0.7071068f, 0.9238795f, 0.9876883f, 1.0000000f}},
    {4, {0.0000000f, 0.0244717f, 0.1464466f, 0.5000000f, 0.8535534f, 0.9755283f, 1.0000000f}},
    {5, {0.0000000f, 0.0100000f, 0.0625000f, 0.2500000f, 0.5625000f, 0.8100000f, 1.0000000f}},
    {6, {0.0000000f, 0.1900000f, 0.4375000f, 0.7500000f, 0.9375000f, 0.9900000f, 1.0000000f}},
    {7, {0.0000000f, 0.0200000f, 0.1250000f, 0.5000000f, 0.8750000f, 0.9800000f, 1.0000000f}},
    {8, {0.0000000f, 0.0010000f, 0.0156250f, 0.1250000f, 0.4218750f, 0.7290000f, 1.0000000f}},
    {9, {0.0000000f, 0.2710000f, 0.5781250f, 0.8750000f, 0.9843750f, 0.9990000f, 1.0000000f}},
    {10, {0.0000000f, 0.0040000f, 0.0625000f, 0.5000000f, 0.9375000f, 0.9960000f, 1.0000000f}},
    {11, {0.0000000f, 0.0001000f, 0.0039062f, 0.0625000f, 0.3164062f, 0.6561000f, 1.0000000f}},
    {12, {0.0000000f, 0.3439000f, 0.6835938f, 0.9375000f, 0.9960938f, 0.9999000f, 1.0000000f}},
    {13, {0.0000000f, 0.0008000f, 0.0312500f, 0.5000000f, 0.9687500f, 0.9992000f, 1.0000000f}},
    {14, {0.0000000f, 0.0000100f, 0.0009766f, 0.0312500f, 0.2373047f, 0.5904900f, 1.0000000f}},
    {15, {0.0000000f, 0.4095100f, 0.7626953f, 0.9687500f, 0.9990234f, 0.9999900f, 1.0000000f}},
    {16, {0.0000000f, 0.0001600f, 0.0156250f, 0.5000000f, 0.9843750f, 0.9998400f, 1.0000000f}},
    {17, {0.0000000f, 0.0019531f, 0.0055243f, 0.0312500f, 0.1767767f, 0.5000000f, 1.0000000f}},
    {18, {0.0000000f, 0.5000000f, 0.8232233f, 0.9687500f, 0.9944757f, 0.9980469f, 1.0000000f}},
    {19, {0.0000000f, 0.0019531f, 0.0156250f, 0.5000000f, 0.9843750f, 0.9980469f, 1.0000000f}},
    {20, {0.0000000f, 0.0050126f, 0.0317542f, 0.1339746f, 0.3385622f, 0.5641101f, 1.0000000f}},
    {21, {0.0000000f, 0.4358899f, 0.6614378f, 0.8660254f, 0.9682458f, 0.9949874f, 1.0000000f}},
    {22, {0.0000000f, 0.0101021f, 0.0669873f, 0.5000000f, 0.9330127f, 0.9898979f, 1.0000000f}},
    {23, {0.0000000f, 0.0019531f, -0.0055243f, -0.0528837f, -0.1223789f, 0.3461398f, 1.0000000f}},
    {24, {0.0000000f, 1.8461398f, 0.7008444f, 0.9783663f, 1.0055243f, 0.9980469f, 1.0000000f}},
    {25, {0.0000000f, -0.0023089f, 0.0257967f, 0.5000000f, 1.0018578f, 0.9970128f, 1.0000000f}},
    {26, {0.0000000f, -0.0143142f, -0.0641366f, -0.0876975f, 0.1825903f, 0.5911720f, 1.0000000f}},
    {27, {0.0000000f, 0.4088280f, 0.8174097f, 1.0876975f, 1.0641366f, 1.0143142f, 1.0000000f}},
    {28, {0.0000000f, -0.0375186f, -0.0996818f, 0.5000000f, 1.0996818f, 1.0375186f, 1.0000000f}},
    {29, {0.0000000f, 0.0118750f, 0.0273438f, 0.2343750f, 0.5273438f, 0.9243750f, 1.0000000f}},
    {30, {0.0000000f, 0.0756250f, 0.4726562f, 0.7656250f, 0.9726562f, 0.9881250f, 1.0000000f}},
    {31, {0.0000000f, 0.0300000f, 0.1171875f, 0.5000000f, 0.8828125f, 0.9700000f, 1.0000000f}},
    {32, {0.0000000f, 0.1000000f, 0.2500000f, 0.5000000f, 0.7500000f, 0.9000000f, 1.0000000f}},
    {33, {0.0000000f, 0.0100000f, 0.0625000f, 0.2500000f, 0.5625000f, 0.8100000f, 1.0000000f}},
    {34, {0.0000000f, 0.1900000f, 0.4375000f, 0.7500000f, 0.9375000f, 0.9900000f, 1.0000000f}},
    {35, {0.0000000f, 0.0200000f, 0.1250000f, 0.5000000f, 0.8750000f, 0.9800000f, 1.0000000f}},
};

TEST(EaseTest, EveryCurveMatchesItsDefinitionAcrossTheCycle) {
    // Guards against a row being dropped, which the loop below would not notice.
    ASSERT_EQ(std::size(kCurves), 36u);
    for (const CurveRow& row : kCurves) {
        for (int i = 0; i < 7; ++i) {
            // The same curve over a 2 s cycle, at the same share of it, gives the same value:
            // nothing depends on the duration when the period is left at its default.
            for (float d : {1.0f, 2.0f}) {
                // The share is turned into a time before the call: 0.25 of a 2 s cycle is passed
                // as 0.5 s and must give the 0.25 column. The tolerance covers float arithmetic
                // and the table's rounding to seven decimals.
                EXPECT_NEAR(easeValue(static_cast<Ease>(row.curve), kTaus[i] * d, d), row.values[i], 2e-5f)
                    << easeName(static_cast<Ease>(row.curve)) << " at tau " << kTaus[i] << ", d " << d;
            }
        }
    }
}

struct ParameterRow {
    int curve;
    // Here time is in seconds, not a share of the duration, and a period of 0 selects the default.
    // For curves 32 to 35 the overshoot column carries the flash count instead.
    float time, duration, overshoot, period, value;
};
// Three flashes split the cycle into three ramps that go up, down and up. For curve 32 at 0.25,
// 0.25 * 3 = 0.75 is on the way up; at 0.5, 1.5 is half-way down and gives 0.5. An odd count
// therefore ends at 1 and an even one at 0. Curve 33 squares the ramp: 0.75 becomes 0.5625.
constexpr ParameterRow kWithParameters[] = {
    {24, 0.10f, 1.0f, 1.70158f, 0.0f, 1.8461398f},
    {24, 0.20f, 1.0f, 1.70158f, 0.0f, 0.8269301f},
    {24, 0.50f, 1.0f, 1.70158f, 0.0f, 0.9783663f},
    {24, 0.50f, 2.0f, 1.70158f, 0.0f, 0.7008444f},
    {24, 0.30f, 2.0f, 1.70158f, 0.5f, 0.9999285f},
    {23, 0.70f, 1.0f, 0.50000f, 0.0f, 0.1250000f},
    {25, 0.30f, 1.0f, 1.70158f, 0.0f, -0.0037156f},
    {25, 0.70f, 1.0f, 1.70158f, 0.0f, 0.9484067f},
    {32, 0.25f, 1.0f, 3.00000f, 0.0f, 0.7500000f},
    {32, 0.50f, 1.0f, 3.00000f, 0.0f, 0.5000000f},
    {32, 1.00f, 1.0f, 3.00000f, 0.0f, 1.0000000f},
    {32, 0.50f, 1.0f, 2.00000f, 0.0f, 1.0000000f},
    {32, 1.00f, 1.0f, 2.00000f, 0.0f, 0.0000000f},
    {33, 0.25f, 1.0f, 3.00000f, 0.0f, 0.5625000f},
    {34, 0.90f, 1.0f, 3.00000f, 0.0f, 0.9100000f},
    {35, 0.20f, 1.0f, 3.00000f, 0.0f, 0.6800000f},
    {32, 0.20f, 1.0f, 3.00000f, 0.5f, 0.8333333f},
    {32, 0.50f, 1.0f, 3.00000f, 0.5f, 1.0000000f},
    {33, 0.60f, 1.0f, 3.00000f, -0.5f, 0.0400000f},
    {34, 0.30f, 1.0f, 2.00000f, 0.5f, 0.4200000f},
    {35, 0.80f, 1.0f, 2.00000f, -1.0f, 0.3200000f},
    {33, 0.25f, 2.0f, 3.00000f, 0.0f, 0.1406250f},
    {29, 0.50f, 2.0f, 1.70158f, 0.0f, 0.0273438f},
    {31, 0.30f, 2.0f, 1.70158f, 0.0f, 0.0346875f},
};

TEST(EaseTest, ParametersElasticPeriodInSecondsAndFlashCountAndWeighting) {
    for (const ParameterRow& row : kWithParameters) {
        EXPECT_NEAR(easeValue(static_cast<Ease>(row.curve), row.time, row.duration, row.overshoot, row.period),
                    row.value, 2e-5f)
            << easeName(static_cast<Ease>(row.curve)) << " t " << row.time << " d " << row.duration << " a "
            << row.overshoot << " P " << row.period;
    }
}

// These repeat entries of curve 24 through the enum name, so a mismatch between name and number
// shows up here.
TEST(EaseTest, ElasticOutWorkedValues) {
    EXPECT_NEAR(easeValue(Ease::OutElastic, 0.1f, 1.0f), 1.846f, 1e-3f);
    EXPECT_NEAR(easeValue(Ease::OutElastic, 0.2f, 1.0f), 0.827f, 1e-3f);
    EXPECT_NEAR(easeValue(Ease::OutElastic, 0.5f, 1.0f), 0.978f, 1e-3f);
}

// Leaving out the flash count gives a single ramp. At tau 0.3 the three curves must return 0.3,
// 0.09 and 0.51.
TEST(EaseTest, DefaultFlashesAreTheirBaseCurves) {
    for (float tau : {0.0f, 0.3f, 0.6f, 1.0f}) {
        EXPECT_NEAR(easeValue(Ease::Flash, tau, 1.0f), tau, 1e-6f);
        EXPECT_NEAR(easeValue(Ease::InFlash, tau, 1.0f), tau * tau, 1e-6f);
        EXPECT_NEAR(easeValue(Ease::OutFlash, tau, 1.0f), tau * (2.0f - tau), 1e-6f);
    }
}

TEST(EaseTest, OutOfRangeInputsStaySafe) {
    // Unknown curve values fall back to the default curve instead of failing.
    EXPECT_FLOAT_EQ(easeValue(static_cast<Ease>(99), 0.5f, 1.0f), easeValue(Ease::OutQuad, 0.5f, 1.0f));
    // Negative numbers fall back too: out-quad at the half-way point is 0.5 * (2 - 0.5) = 0.75.
    EXPECT_FLOAT_EQ(easeValue(static_cast<Ease>(-3), 0.5f, 1.0f), 0.75f);
    EXPECT_STREQ(easeName(static_cast<Ease>(99)), "Unknown");
    EXPECT_STREQ(easeName(Ease::InOutFlash), "InOutFlash");
    // Times outside the cycle are clamped; a zero duration is already at the end; a flash
    // count below one counts as one.
    EXPECT_FLOAT_EQ(easeValue(Ease::Linear, 2.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(easeValue(Ease::Linear, -1.0f, 1.0f), 0.0f);
    // Time and duration are both zero, so a plain division would be 0 / 0; the result must be the
    // end value.
    EXPECT_FLOAT_EQ(easeValue(Ease::InOutBack, 0.0f, 0.0f), 1.0f);
    EXPECT_NEAR(easeValue(Ease::Flash, 0.4f, 1.0f, 0.2f), 0.4f, 1e-6f);
    // Runs through the 36 curve numbers with overshoot and period both zero, where a formula
    // dividing by either one would give infinity or NaN.
    for (int c = 0; c < 36; ++c)
        for (float tau : {0.0f, 0.37f, 1.0f})
            EXPECT_TRUE(std::isfinite(easeValue(static_cast<Ease>(c), tau, 1.0f, 0.0f, 0.0f))) << c;
}

} // namespace
