/*
 * Checks the static helpers of Tools for colours, angles, number lists, line segments, the package
 * query and error reporting. Several tests walk a table of inputs and expected results, and
 * SCOPED_TRACE names the row that failed. Shuffling needs a live engine::World first, because the
 * random generator belongs to it. Log output is observed through a LogCapture created before the
 * call under test. The error test also installs a sink and a quit handler, and both must be taken
 * out again before its local variables go.
 */
#include <algorithm>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "src/app/tools.h"

using Helpers::Tools;

namespace {

struct ColorCase {
    const char* text;
    float r, g, b, a;
};

TEST(ToolsHexToColor, ParsesPrefixesCaseAndAlpha) {
    // A9 is 10 * 16 + 9 = 169, so each channel is 169 / 255, about 0.663.
    constexpr float grey = 169.0f / 255.0f;
    // Alpha is read only when exactly eight characters remain after the prefixes; otherwise it is
    // 1. In "#FFD83A80" the pairs are 255, 216, 58 and 128, which gives an alpha of about 0.502.
    // In "# F0F0F" the pairs are " F", "0F" and "0F", each worth 15.
    const ColorCase cases[] = {
        {"#FFFFFF", 1, 1, 1, 1},
        {"#A9A9A9FF", grey, grey, grey, 1},
        {"A9A9A9", grey, grey, grey, 1},
        {"0xA9A9A9", grey, grey, grey, 1},
        {"0x#a9a9a9", grey, grey, grey, 1},
        {"#A9A9A9F", grey, grey, grey, 1},       // seven characters: the seventh is ignored
        {"#FFD83A80", 1, 216 / 255.0f, 58 / 255.0f, 128 / 255.0f},
        {"#000000FFEE", 0, 0, 0, 1},             // longer than eight: first six only
        {"# F0F0F", 15 / 255.0f, 15 / 255.0f, 15 / 255.0f, 1}, // spaces around a digit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const engine::Color col = Tools::hexToColor(c.text);
        EXPECT_FLOAT_EQ(col.r, c.r);
        EXPECT_FLOAT_EQ(col.g, c.g);
        EXPECT_FLOAT_EQ(col.b, c.b);
        EXPECT_FLOAT_EQ(col.a, c.a);
    }
    // "0X" is not a prefix: its X is not a hexadecimal digit.
    EXPECT_THROW(Tools::hexToColor("0XA9A9A9"), std::invalid_argument);
    // Removal is one left-to-right pass: "00xx11223344" loses one "0x" and keeps "0x1122...",
    // whose second pair "x1" is no hexadecimal byte.
    EXPECT_THROW(Tools::hexToColor("00xx11223344"), std::invalid_argument);
}

TEST(ToolsHexToColor, RejectsShortOrNonHexText) {
    // At least six characters must remain: "0xFFFFF" leaves five. A pair also needs a digit, so "
    // x" and two spaces fail. "#FFFFFFZZ" has a good colour but fails on its alpha pair.
    for (const char* bad : {"", "#", "#FFF", "0xFFFFF", "#GG0000", "#00ZZ00", "#0000 x", "#  0000", "#FFFFFFZZ"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Tools::hexToColor(bad), std::invalid_argument);
    }
}

TEST(ToolsAngleBetweenVector2, SignedDirectionInDegrees) {
    struct Case {
        glm::vec2 a, b;
        float degrees;
    };
    // The angle is that of b - a, not of the two points seen from the origin: (1,1) to (1,5) is
    // (0,4), hence 90. Equal points give 0, and straight left gives +180, not -180.
    const Case cases[] = {
        {{0, 0}, {1, 1}, 45},  {{0, 0}, {1, -1}, -45}, {{0, 0}, {-1, 0}, 180},
        {{2, 3}, {2, 3}, 0},   {{0, 0}, {0, -2}, -90}, {{1, 1}, {1, 5}, 90},
        {{0, 0}, {-1, -1}, -135},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y);
        EXPECT_NEAR(Tools::AngleBetweenVector2(c.a, c.b), c.degrees, 1e-4f);
    }
}

TEST(ToolsNumbers, ConsecutiveNumbersExcludeTheEnd) {
    EXPECT_EQ(Tools::GenerateConsecutiveNumbers(0, 9), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The start is included and the end left out in both directions, so counting down from 5 to 2
    // stops at 3.
    EXPECT_EQ(Tools::GenerateConsecutiveNumbers(5, 2), (std::vector<int>{5, 4, 3}));
    EXPECT_EQ(Tools::GenerateConsecutiveNumbers(2, -1), (std::vector<int>{2, 1, 0}));
    EXPECT_TRUE(Tools::GenerateConsecutiveNumbers(3, 3).empty());
}

TEST(ToolsNumbers, ShuffleIsASeededPermutation) {
    engine::World world; // the generator is the world's
    std::vector<int> empty, one{7};
    Tools::ShuffleNumbers(empty);
    Tools::ShuffleNumbers(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{7});

    const std::vector<int> original = Tools::GenerateConsecutiveNumbers(0, 20);
    engine::Random::seed(1234);
    std::vector<int> first = original;
    Tools::ShuffleNumbers(first);
    // The same seed again replays the same draws, so an equal start list must end in the same
    // order.
    engine::Random::seed(1234);
    std::vector<int> second = original;
    Tools::ShuffleNumbers(second);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, original); // 20! orderings: staying put means the draws were ignored
    // Sorting must give back 0 to 19, which shows that no number was lost or doubled.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, original);
}

TEST(ToolsNumbers, PrintIntArrayLogsEachElement) {
    engine::LogCapture log;
    Tools::PrintIntArray({3, -1, 42});
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0].message, "3");
    EXPECT_EQ(log.entries()[1].message, "-1");
    EXPECT_EQ(log.entries()[2].message, "42");
    EXPECT_EQ(log.errors(), 0u);
}

TEST(ToolsLineIntersection, ClosedSegmentsByTheParametricTest) {
    struct Case {
        glm::vec2 p1, p2, p3, p4;
        bool hit;
        glm::vec2 at;
    };
    // A hit needs both parameters within 0 to 1, ends included. The lines of the sixth row meet at
    // (1.5, 1.5), which is 1.5 times the length of the first segment, so it is a miss.
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {}}, // parallel
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}}, // collinear overlap
        {{0, 0}, {1, 1}, {1, 1}, {2, 0}, true, {1, 1}}, // shared end point
        {{0, 0}, {2, 0}, {1, 0}, {1, 5}, true, {1, 0}}, // an end on the other segment
        {{0, 0}, {1, 1}, {3, 0}, {0, 3}, false, {}},    // the lines cross beyond the segments
        {{2, 2}, {0, 0}, {2, 0}, {0, 2}, true, {1, 1}}, // reversed directions
        {{0, 0}, {1, 0}, {5, -1}, {5, 1}, false, {}},   // boxes apart
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.p1.x << "," << c.p1.y << ")-(" << c.p2.x << "," << c.p2.y
                                        << ") x (" << c.p3.x << "," << c.p3.y << ")-(" << c.p4.x << "," << c.p4.y
                                        << ")");
        // No row expects -7, so any write to the output on a miss shows up.
        glm::vec2 out{-7.0f, -7.0f};
        EXPECT_EQ(Tools::lineIntersection(c.p1, c.p2, c.p3, c.p4, out), c.hit);
        const glm::vec2 expected = c.hit ? c.at : glm::vec2(-7.0f, -7.0f); // untouched on a miss
        EXPECT_FLOAT_EQ(out.x, expected.x);
        EXPECT_FLOAT_EQ(out.y, expected.y);
    }
}

TEST(ToolsPlatform, PackageQueryNeedsTheAndroidBridge) {
    // Caught by hand instead of with EXPECT_THROW, so that the message can be checked too.
    try {
        Tools::checkPackageAppIsPresent("com.example.app");
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Android bridge"), std::string::npos) << e.what();
    }
}

TEST(ToolsPrintException, LogsTheErrorThenAsksToQuit) {
    engine::LogCapture log;
    // The sink and the quit handler append to one list, which makes their relative order visible.
    std::vector<std::string> order;
    const int sink = engine::Log::addSink([&](engine::LogLevel, std::string_view m) { order.emplace_back(m); });
    Tools::setQuitHandler([&] { order.emplace_back("<quit>"); });
    Tools::PrintException("disk on fire");
    // Both callbacks hold a reference to the local list, and the calls below need a state without
    // a quit handler.
    Tools::setQuitHandler(nullptr);
    engine::Log::removeSink(sink);
    EXPECT_EQ(order, (std::vector<std::string>{"disk on fire", "<quit>"}));
    EXPECT_EQ(log.errors("disk on fire"), 1u);

    // With no application running it still logs, and says once that nothing will quit.
    Tools::PrintException("again");
    Tools::PrintException("and again");
    // The search matches part of a message, so "again" also counts "and again": two in all.
    EXPECT_EQ(log.errors("again"), 2u);
    // The bound allows zero; it only demands that two calls do not give the notice twice.
    EXPECT_LE(log.errors("no application is running"), 1u);
}

} // namespace
