/*
 * Checks the engine's static services for time, random numbers and logging. Time and Random are
 * called without naming a world but act on the current one, so those tests create a World first,
 * and a nested one takes over until it is destroyed. The log tests compare two outputs of one
 * message: the escaped text on stderr and the raw text a capture keeps.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

using namespace engine;

TEST(TimeTest, GameTimeIsScaledFrameTimeIsNot) {
    World world;
    EXPECT_EQ(Time::time(), 0.0);
    EXPECT_EQ(Time::frameCount(), 0u);
    world.stepFrames(30, 1.0 / 60);
    EXPECT_NEAR(Time::time(), 0.5, 1e-9);
    // Affects later steps only: game time goes from 0.5 to 0.5 + 0.1 * 2 = 0.7, while unscaled
    // time goes to 0.6.
    Time::setTimeScale(2.0f);
    world.step(0.1);
    EXPECT_NEAR(Time::time(), 0.7, 1e-9);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::unscaledTime(), 0.6, 1e-9);
    EXPECT_EQ(Time::frameCount(), 31u);
}

TEST(RandomTest, RangesAndSeeding) {
    World world;
    Random::seed(123);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(Random::range(0, 1000));
    Random::seed(123);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::range(0, 1000), first[static_cast<std::size_t>(i)]);

    std::set<int> seen;
    // With 2000 draws over the four values 3 to 6, missing one is practically impossible, so the
    // count of 4 below is dependable.
    for (int i = 0; i < 2000; ++i) {
        int v = Random::range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7) << "the upper bound is exclusive";
        seen.insert(v);
        float f = Random::value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(glm::length(Random::insideUnitSphere()), 1.0f);
    }
    EXPECT_EQ(seen.size(), 4u);
    // An empty range gives its lower bound.
    EXPECT_EQ(Random::range(5, 5), 5);
}

// The generator is the world's: a new world starts from the same sequence whatever the one
// before it drew or was seeded with, and a world made meanwhile does not move another's.
TEST(RandomTest, EveryWorldDrawsItsOwnSequence) {
    auto draw = [] {
        std::vector<int> v;
        for (int i = 0; i < 8; ++i) v.push_back(Random::range(0, 1000000));
        return v;
    };
    std::vector<int> first;
    {
        World a;
        first = draw();
        // Neither this seed nor the eight numbers drawn may carry over into `b`.
        Random::seed(99);
    }
    World b;
    EXPECT_EQ(draw(), first);
    {
        // While it lives, the static calls go to this world; at the end of the block they go back
        // to `b`.
        World inner;
        Random::seed(5);
        draw();
    }
    RandomGenerator reference;
    // Skips the eight numbers `b` has drawn, so the ninth of each is compared. If the inner seed
    // or draws had reached `b`, they would differ.
    for (int i = 0; i < 8; ++i) reference.range(0, 1000000);
    EXPECT_EQ(Random::range(0, 1000000), reference.range(0, 1000000)) << "b goes on where it was";
}

TEST(RandomTest, WithoutAWorldThereIsNoGenerator) { EXPECT_THROW(Random::value(), std::logic_error); }

TEST(LogTest, CaptureSeesLevelsAndText) {
    LogCapture log(true);
    ::testing::internal::CaptureStderr();
    Log::info("hello {}", 1);
    Log::warning("no {} here", "speakers");
    Log::error("bad {}", "thing");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[info] hello 1\n[warning] no speakers here\n[error] bad thing\n");
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries()[0].message, "hello 1");
    EXPECT_EQ(log.count(LogLevel::Info), 1u);
    EXPECT_EQ(log.count(LogLevel::Warning, "speakers"), 1u);
    EXPECT_EQ(log.errors(), 1u);
    EXPECT_EQ(log.errors("bad thing"), 1u);
}

TEST(LogTest, ControlCharactersAreEscapedOnTheTerminalAndKeptForSinks) {
    // Pairs of raw text and its escaped form. The literal after \x9b is split because the hex
    // escape would otherwise swallow the digits "31", and the last case passes its length because
    // a plain C string would end at the NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"two\nlines", "two\\nlines"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"cr\rtab\tdel\x7f", "cr\\rtab\\tdel\\x7f"},
        {"c1 \xc2\x9b" "31m", "c1 \\u009b31m"},
        {"caf\xc3\xa9 \xe2\x99\xaa", "caf\xc3\xa9 \xe2\x99\xaa"}, // printable UTF-8 stays
        {std::string("nul\0x", 5), "nul\\x00x"},
    };
    for (const auto& [raw, shown] : cases) EXPECT_EQ(escapeControls(raw), shown);

    // What reaches stderr is the escaped form; a sink sees the message as logged.
    LogCapture log(true);
    ::testing::internal::CaptureStderr();
    Log::error("object \"a\nb\x1b[31m\"");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The final newline stays real: the message is escaped, not the line end the logger adds.
    EXPECT_EQ(err, "[error] object \"a\\nb\\x1b[31m\"\n");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].message, "object \"a\nb\x1b[31m\"");
}
