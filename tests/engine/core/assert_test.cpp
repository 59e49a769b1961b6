// The programmer-error channel: a failed TB_ASSERT names the condition, the message and the
// place; debug and sanitizer builds stop there, release builds log and carry on.
#include <gtest/gtest.h>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Steps its own world from inside the frame: the frame order forbids it.
class Restepper : public Behaviour {
public:
    void update() override { gameObject().world().step(0.01); }
};

TEST(AssertTest, AHoldingAssertionSaysNothing) {
    LogCapture log;
    int evaluated = 0;
    TB_ASSERT(++evaluated == 1, "evaluated once");
    EXPECT_EQ(evaluated, 1);
    EXPECT_TRUE(log.entries().empty());
}

TEST(AssertTest, AFailureLogsTheConditionMessageAndPlaceAndCarriesOnWhenNotFatal) {
    LogCapture log;
    detail::assertFailed("count > 0", "a list is never empty here", "/somewhere/engine/core/world.cpp", 42, false);
    ASSERT_EQ(log.errors(), 1u);
    EXPECT_EQ(log.entries()[0].message,
              "assertion failed: count > 0: a list is never empty here (engine/core/world.cpp:42)");
}

TEST(AssertTest, DebugAndSanitizerBuildsStopAtAFailure) {
    if (!detail::assertionsFatal) GTEST_SKIP() << "release build: assertions log and carry on";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(TB_ASSERT(1 + 1 == 3, "arithmetic is broken"),
                 "assertion failed: 1 \\+ 1 == 3: arithmetic is broken \\(.*assert_test.cpp:[0-9]+\\)");
}

// Wrong calls into the world are bugs of ours, caught where they are made.
TEST(AssertTest, WrongCallsIntoTheWorldStopDebugBuilds) {
    if (!detail::assertionsFatal) GTEST_SKIP() << "release build: assertions log and carry on";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            World world;
            world.endBatch();
        },
        "endBatch without beginBatch");
    EXPECT_DEATH(
        {
            World world;
            world.createObject("o")->addComponent(std::unique_ptr<Component>());
        },
        "no component to add");
    EXPECT_DEATH(
        {
            World world;
            Handle<GameObject> gone(world.createObject("o"));
            world.destroy(gone.get());
            world.step(0.01);
            (void)gone->name();
        },
        "an empty Handle is read through");
    EXPECT_DEATH(
        {
            World world;
            world.createObject("o")->addComponent<Restepper>();
            world.step(0.01);
        },
        "World::step is called from inside a frame");
}

} // namespace
