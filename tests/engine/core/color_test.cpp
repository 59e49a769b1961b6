/*
 * Pins down what `parseHexColor` takes: a leading # and six or eight hex digits in either case,
 * with alpha 1 when left out.
 */
#include <gtest/gtest.h>

#include "engine/core/color.h"

using engine::Color;

namespace {

TEST(HexColor, AcceptsSixOrEightDigits) {
    Color c;
    EXPECT_TRUE(engine::parseHexColor("#FFD83A", c));
    EXPECT_FLOAT_EQ(c.g, 0xD8 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 1);
    EXPECT_TRUE(engine::parseHexColor("#ffd83a00", c));
    EXPECT_FLOAT_EQ(c.a, 0);
    for (const char* bad : {"", "#", "FFD83A", "#FFD83", "#FFD83A0", "#FFD83AZZ"})
        EXPECT_FALSE(engine::parseHexColor(bad, c)) << bad;
}

} // namespace
