/*
 * Checks in which frames a component's coroutines resume, and what ends them. The routines of one
 * small component append the frame count to a shared vector, and each test steps a world by fixed
 * 1/60 s frames and compares that vector, or its length, with what was worked out by hand. Other
 * cases end routines through a handle, by name, by deactivation, by destruction or by an
 * exception, then step on to see that no further entry comes.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

struct Stepper : Behaviour {
    std::vector<std::uint64_t> frames;
    Routine staged() {
        co_await waitForSeconds(0.4);
        for (int i = 0; i < 5; ++i) {
            frames.push_back(Time::frameCount());
            co_await waitForSeconds(0.1);
        }
    }
    Routine everyFrame() {
        // Records before it waits, so the start itself leaves an entry: started in frame 0 and
        // stepped twice, it has written three.
        for (;;) {
            frames.push_back(Time::frameCount());
            co_await nextFrame();
        }
    }
    bool flag = false;
    Routine untilFlag() {
        co_await waitUntil([this] { return flag; });
        frames.push_back(Time::frameCount());
    }
    Routine faulty() {
        // Starting a routine runs it at once up to its first wait, so this wait moves the throw
        // out of startRoutine and into a later step.
        co_await nextFrame();
        throw std::runtime_error("bad step");
    }
};

TEST(RoutineTest, WaitsResumeInTheFramesThatGameTimeGives) {
    World world;
    auto* s = world.createObject("s")->addComponent<Stepper>();
    s->startRoutine("staged", s->staged()); // before the first frame, at game time 0
    // The routine lasts 0.4 + 5 * 0.1 = 0.9 s, which is 54 frames; 70 leave room for a surplus
    // entry to show up.
    world.stepFrames(70, 1.0 / 60);
    // 0.4 s is frame 24 at 60 fps; then every 0.1 s, six frames apart.
    EXPECT_EQ(s->frames, (std::vector<std::uint64_t>{24, 30, 36, 42, 48}));
}

TEST(RoutineTest, NextFrameNeverResumesInTheFrameItBegan) {
    World world;
    auto* s = world.createObject("s")->addComponent<Stepper>();
    world.step(1.0 / 60);
    s->startRoutine("tick", s->everyFrame()); // runs at once, at frame 1
    world.stepFrames(3, 1.0 / 60);
    EXPECT_EQ(s->frames, (std::vector<std::uint64_t>{1, 2, 3, 4}));
}

TEST(RoutineTest, TimeScaleStretchesWaits) {
    World world;
    auto* s = world.createObject("s")->addComponent<Stepper>();
    Time::setTimeScale(0.5f);
    s->startRoutine("staged", s->staged());
    // At half speed a frame adds 1/120 s of game time, so the first wait of 0.4 s takes 48 frames
    // instead of 24.
    world.stepFrames(50, 1.0 / 60);
    ASSERT_FALSE(s->frames.empty());
    EXPECT_EQ(s->frames.front(), 48u);
}

// A routine's handle stops that routine alone, and reads as ended whatever ended it: its
// own end, a stop by name, its component's destruction. A handle kept past its routine
// stops nothing, even once a new routine has taken the slot.
TEST(RoutineTest, AHandleStopsItsOwnRoutineAndReadsEndedWhateverEndedIt) {
    World world;
    auto* s = world.createObject("s")->addComponent<Stepper>();
    RoutineHandle first = s->startRoutine("tick", s->everyFrame());
    RoutineHandle second = s->startRoutine("tick", s->everyFrame());
    ASSERT_TRUE(first.running() && second.running());
    EXPECT_EQ(first.owner(), s);
    EXPECT_FALSE(first == second);

    first.stop();
    EXPECT_FALSE(first.running());
    EXPECT_EQ(first.owner(), nullptr);
    EXPECT_TRUE(second.running()) << "the other routine of the same name goes on";
    // Drops the entries both routines wrote on starting. Two frames then give 2 entries for one
    // routine and would give 4 for two.
    s->frames.clear();
    world.stepFrames(2, 1.0 / 60);
    EXPECT_EQ(s->frames.size(), 2u) << "one routine still ticks";

    RoutineHandle third = s->startRoutine("other", s->everyFrame());
    first.stop(); // stale: must not stop the newcomer in its old slot
    EXPECT_TRUE(third.running());

    s->stopRoutine("tick");
    EXPECT_FALSE(second.running()) << "a stop by name ends the handles too";

    RoutineHandle staged = s->startRoutine("staged", s->staged());
    world.stepFrames(60, 1.0 / 60);
    EXPECT_FALSE(staged.running()) << "a routine that returned has ended";

    // The handle is read with no step in between, so destruction has to end it at once. `s`
    // dangles from here on.
    world.destroy(s);
    EXPECT_FALSE(third.running()) << "its component is destroyed";
    EXPECT_EQ(third.owner(), nullptr);

    GameObject* off = world.createObject("off");
    auto* idle = off->addComponent<Stepper>();
    off->setActive(false);
    LogCapture log;
    EXPECT_FALSE(idle->startRoutine("tick", idle->everyFrame()).running()) << "an inactive object starts none";
}

TEST(RoutineTest, StopByNameAndEndOnDeactivationButNotOnDisable) {
    World world;
    GameObject* o = world.createObject("s");
    auto* s = o->addComponent<Stepper>();
    s->startRoutine("tick", s->everyFrame());
    EXPECT_TRUE(s->isRoutineRunning("tick"));
    s->setEnabled(false);
    world.stepFrames(2, 1.0 / 60);
    EXPECT_EQ(s->frames.size(), 3u) << "disabling the component does not stop its routines";

    s->stopRoutine("other"); // another name: no effect
    world.step(1.0 / 60);
    EXPECT_EQ(s->frames.size(), 4u);
    s->stopRoutine("tick");
    world.step(1.0 / 60);
    EXPECT_EQ(s->frames.size(), 4u);
    EXPECT_FALSE(s->isRoutineRunning("tick"));

    s->startRoutine("tick", s->everyFrame());
    o->setActive(false);
    o->setActive(true);
    // Taken after the restart, which wrote an entry of its own before the deactivation ended it.
    const auto n = s->frames.size();
    world.stepFrames(3, 1.0 / 60);
    EXPECT_EQ(s->frames.size(), n) << "deactivation ended the routine for good";

    LogCapture log;
    o->setActive(false);
    s->startRoutine("tick", s->everyFrame());
    EXPECT_EQ(log.errors("inactive"), 1u) << "an inactive object starts no routine";
}

TEST(RoutineTest, DestroyingTheObjectEndsItsRoutinesAndConditionsAndErrorsAreHandled) {
    World world;
    GameObject* o = world.createObject("s");
    auto* s = o->addComponent<Stepper>();
    s->startRoutine("until", s->untilFlag());
    world.stepFrames(3, 1.0 / 60);
    // Set between frames 3 and 4, so the condition first holds in frame 4, which is the one entry
    // expected.
    s->flag = true;
    world.step(1.0 / 60);
    EXPECT_EQ(s->frames, (std::vector<std::uint64_t>{4}));

    LogCapture log;
    s->startRoutine("faulty", s->faulty());
    // The throw comes in the first of these frames; the second shows that the routine is over and
    // its error is not logged again.
    world.stepFrames(2, 1.0 / 60);
    EXPECT_EQ(log.errors("bad step"), 1u);

    s->startRoutine("tick", s->everyFrame());
    world.destroy(o);
    world.stepFrames(3, 1.0 / 60); // must not touch the freed component
    SUCCEED();
}

} // namespace
