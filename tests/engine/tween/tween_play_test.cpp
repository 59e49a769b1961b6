#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "tween_fixture.h"

using namespace engine;
using tween_test::TweenFixture;

namespace {

using PlayTest = TweenFixture;

struct LoopCase {
    LoopKind kind;
    float expected[13]; // value after each of 13 frames of 0.25 s; 3 cycles of 1 s, 0 → 10
};

TEST_F(PlayTest, LoopKindsAtEveryCycleBoundary) {
    const LoopCase cases[] = {
        {LoopKind::Restart, {2.5f, 5, 7.5f, 0, 2.5f, 5, 7.5f, 0, 2.5f, 5, 7.5f, 10, 10}},
        {LoopKind::Yoyo, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0, 2.5f, 5, 7.5f, 10, 10}},
        {LoopKind::Incremental, {2.5f, 5, 7.5f, 10, 12.5f, 15, 17.5f, 20, 22.5f, 25, 27.5f, 30, 30}},
    };
    for (const LoopCase& c : cases) {
        value = 0.0f;
        events.clear();
        frames(1); // made between frames: advances from the next frame on
        TweenHandle h = floatTween(10.0f, 1.0f).setLoops(3, c.kind).onStepComplete(note("step")).onComplete(note("done"));
        for (int f = 0; f < 13; ++f) {
            frames(1);
            EXPECT_NEAR(value, c.expected[f], 1e-4f) << "kind " << static_cast<int>(c.kind) << " frame " << f + 1;
            const int cycles = (f + 1) / 4 > 3 ? 3 : (f + 1) / 4;
            EXPECT_EQ(std::count(events.begin(), events.end(), "step"), cycles) << "frame " << f + 1;
        }
        EXPECT_EQ(events.back(), "done");
        EXPECT_EQ(std::count(events.begin(), events.end(), "done"), 1);
        EXPECT_FALSE(h.isActive()); // removed on completion
    }
}

TEST_F(PlayTest, SeveralCyclesInOneUpdateCallBackOncePerCycleThenComplete) {
    floatTween(10.0f, 0.25f).setLoops(3, LoopKind::Yoyo).onStepComplete(note("step")).onComplete(note("done"));
    frames(1, 1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"step", "step", "step", "done"}));
    EXPECT_FLOAT_EQ(value, 10.0f); // odd count of yoyo legs ends at the end value

    // Endless: never completes; 2.5 cycles in one update leave it half-way into the third.
    value = 0.0f;
    events.clear();
    TweenHandle endless = floatTween(10.0f, 1.0f).setLoops(-1).onStepComplete(note("step")).onComplete(note("done"));
    frames(1, 2.5);
    EXPECT_EQ(events, (std::vector<std::string>{"step", "step"}));
    EXPECT_NEAR(value, 5.0f, 1e-4f);
    EXPECT_EQ(endless.completedLoops(), 2);
    frames(40);
    EXPECT_TRUE(endless.isPlaying());
    EXPECT_EQ(std::count(events.begin(), events.end(), "done"), 0);
}

TEST_F(PlayTest, LoopCountsZeroAndBelowMinusOne) {
    TweenHandle once = floatTween(10.0f, 1.0f).setLoops(0);
    frames(5);
    EXPECT_FALSE(once.isActive());
    EXPECT_FLOAT_EQ(value, 10.0f);
    TweenHandle endless = floatTween(10.0f, 1.0f).setLoops(-7);
    frames(20);
    EXPECT_TRUE(endless.isPlaying());
}

TEST_F(PlayTest, LoweringTheCountBelowThePlayedCyclesEndsAtTheCurrentCycle) {
    TweenHandle h = floatTween(10.0f, 1.0f).setLoops(-1).onStepComplete(note("step")).onComplete(note("done"));
    frames(10); // 2.5 cycles
    h.setLoops(1);
    frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"step", "step", "step", "done"}));
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_FALSE(h.isActive());
}

TEST_F(PlayTest, EvenYoyoEndsAtTheStartAndDurationZeroJumpsToTheEnd) {
    value = 3.0f;
    floatTween(10.0f, 0.0f).setLoops(2, LoopKind::Yoyo).onStepComplete(note("step")).onComplete(note("done"));
    frames(1);
    EXPECT_FLOAT_EQ(value, 3.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"step", "step", "done"}));

    events.clear();
    floatTween(10.0f, 0.0f).onComplete(note("done"));
    frames(1);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(events, std::vector<std::string>{"done"});

    floatTween(20.0f, 0.0f).setLoops(3, LoopKind::Incremental);
    frames(1);
    EXPECT_FLOAT_EQ(value, 40.0f); // 10 + 3 × 10
}

TEST_F(PlayTest, DelayRunsOnceAndItsExcessCarriesIntoTheSameUpdate) {
    value = 0.0f;
    floatTween(10.0f, 1.0f).setDelay(0.5f).setLoops(2);
    frames(1, 0.3);
    EXPECT_FLOAT_EQ(value, 0.0f);
    value = 4.0f; // the start value is read when the delay ends, not when the tween is made
    frames(1, 0.3);
    EXPECT_NEAR(value, 4.0f + 6.0f * 0.1f, 1e-4f);
    frames(3, 0.3); // 1.0 s into the cycles: the second cycle begins, with no delay between
    EXPECT_NEAR(value, 4.0f, 1e-4f);
}

TEST_F(PlayTest, DelayAndCycleEndsAreNotPushedToTheNextFrameByRounding) {
    floatTween(1.0f, 0.4f).setDelay(0.2f).onComplete(note("done"));
    frames(12 + 23, 1.0 / 60.0); // 0.2 s + 0.4 s is frame 36 at 60 Hz
    EXPECT_TRUE(events.empty());
    frames(1, 1.0 / 60.0);
    EXPECT_EQ(events, std::vector<std::string>{"done"});
}

// A component that makes a tween in its update of a given frame, then changes the value
// the tween will start from, and records what it sees in update and lateUpdate.
struct Maker : Behaviour {
    float* value = nullptr;
    std::uint64_t frame = 3;
    TweenHandle handle;
    float seenInUpdate = -1, seenInLateUpdate = -1;
    void update() override {
        if (Time::frameCount() != frame) return;
        handle = tween::floatTo([v = value] { return *v; }, [v = value](float x) { *v = x; }, 15.0f, 1.0f, this)
                     .setEase(Ease::Linear);
        *value = 7.0f;
        seenInUpdate = *value;
    }
    void lateUpdate() override {
        if (Time::frameCount() == frame) seenInLateUpdate = *value;
    }
};

TEST_F(PlayTest, MadeDuringUpdateStartsInThatFramesAfterUpdatePhase) {
    auto* maker = world.createObject("maker")->addComponent<Maker>();
    maker->value = &value;
    frames(3);
    // Start value read after update (7, not 0); applied at once, advancing from the next frame.
    EXPECT_FLOAT_EQ(maker->seenInUpdate, 7.0f);
    EXPECT_FLOAT_EQ(maker->seenInLateUpdate, 7.0f);
    frames(1);
    EXPECT_NEAR(value, 7.0f + 8.0f * 0.25f, 1e-4f);
    frames(3);
    EXPECT_FLOAT_EQ(value, 15.0f); // 1 s after it was made
    EXPECT_FALSE(maker->handle.isActive());
}

TEST_F(PlayTest, CallbacksRunAfterTheValueIsAppliedAndMayChainTweens) {
    float seen = -1.0f;
    TweenHandle second;
    floatTween(10.0f, 0.5f)
        .onStepComplete(Callback<>([&] { seen = value; }))
        .onComplete(Callback<>([&] { second = floatTween(0.0f, 0.5f); }));
    frames(2);
    EXPECT_FLOAT_EQ(seen, 10.0f);
    EXPECT_TRUE(second.isPlaying());
    EXPECT_FLOAT_EQ(value, 10.0f); // the chained tween starts in the next frame
    frames(1);
    EXPECT_FLOAT_EQ(value, 5.0f);
}

TEST_F(PlayTest, KillWithAndWithoutCompleting) {
    TweenHandle a = floatTween(10.0f, 1.0f).onComplete(note("a"));
    frames(1);
    a.kill();
    frames(10);
    EXPECT_FLOAT_EQ(value, 2.5f); // stopped where it was, silently
    EXPECT_TRUE(events.empty());

    TweenHandle b = floatTween(10.0f, 1.0f).setLoops(3, LoopKind::Incremental).onStepComplete(note("step")).onComplete(note("b"));
    frames(1);
    b.kill(true);
    EXPECT_FLOAT_EQ(value, 2.5f + 3 * 7.5f); // the final value of the last cycle
    EXPECT_EQ(events, std::vector<std::string>{"b"});
    EXPECT_FALSE(b.isActive());

    // Completing a tween that has not started yet reads its start value first.
    events.clear();
    value = 1.0f;
    TweenHandle c = floatTween(5.0f, 1.0f).setDelay(3.0f).onComplete(note("c"));
    c.kill(true);
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_EQ(events, std::vector<std::string>{"c"});

    // An endless tween has no final value: completing it only removes it.
    events.clear();
    TweenHandle d = floatTween(100.0f, 1.0f).setLoops(-1).onComplete(note("d"));
    frames(1);
    const float where = value;
    d.kill(true);
    EXPECT_FLOAT_EQ(value, where);
    EXPECT_TRUE(events.empty());
}

TEST_F(PlayTest, KillTweensOfATargetOnlyTouchesThatTarget) {
    GameObject* a = world.createObject("a");
    GameObject* b = world.createObject("b");
    float other = 0.0f;
    floatTween(10.0f, 1.0f, a).onComplete(note("a1"));
    floatTween(10.0f, 1.0f, a).onComplete(note("a2"));
    tween::floatTo([&] { return other; }, [&](float v) { other = v; }, 8.0f, 1.0f, b).setEase(Ease::Linear);
    frames(1);
    const float where = value; // the second tween of `a` started where the first had put it
    EXPECT_EQ(tween::killTweensOf(*a), 2);
    EXPECT_EQ(tweens->activeCount(), 1u);
    frames(4);
    EXPECT_FLOAT_EQ(value, where);
    EXPECT_FLOAT_EQ(other, 8.0f);
    EXPECT_TRUE(events.empty());

    // With completion, and a completion callback that starts a new tween on the same target:
    // the new one survives the kill that made it.
    TweenHandle next;
    floatTween(20.0f, 1.0f, a).onComplete(Callback<>([&] { next = floatTween(0.0f, 1.0f, a); }));
    EXPECT_EQ(tween::killTweensOf(*a, true), 1);
    EXPECT_FLOAT_EQ(value, 20.0f);
    EXPECT_TRUE(next.isPlaying());
}

TEST_F(PlayTest, KillById) {
    floatTween(10.0f, 1.0f).setId("general_ui_panel");
    floatTween(10.0f, 1.0f).setId("general_ui_panel_long_enough_to_leave_the_small_buffer");
    TweenHandle keep = floatTween(10.0f, 1.0f).setId("other");
    EXPECT_EQ(keep.id(), "other");
    EXPECT_EQ(tweens->kill("general_ui_panel"), 1);
    EXPECT_EQ(tweens->activeCount(), 2u);
}

TEST_F(PlayTest, PausePlayRestartAndRemovalOnCompletionSwitchedOff) {
    value = 2.0f;
    TweenHandle h = floatTween(10.0f, 1.0f).setDelay(0.5f).setAutoKill(false).onComplete(note("done"));
    frames(1); // 0.25 s of delay
    h.pause();
    frames(8);
    EXPECT_FALSE(h.isPlaying());
    EXPECT_FLOAT_EQ(value, 2.0f);
    h.play(); // the rest of the delay, then the cycle
    frames(1);
    EXPECT_FLOAT_EQ(value, 2.0f);
    frames(4);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_TRUE(h.isActive());
    EXPECT_TRUE(h.isComplete());
    EXPECT_EQ(events, std::vector<std::string>{"done"});
    h.play(); // nothing on a completed tween
    EXPECT_FALSE(h.isPlaying());

    h.restart(); // the start value at once, then the delay again, then the cycle
    EXPECT_FLOAT_EQ(value, 2.0f);
    EXPECT_TRUE(h.isPlaying());
    frames(2);
    EXPECT_FLOAT_EQ(value, 2.0f);
    frames(2);
    EXPECT_NEAR(value, 6.0f, 1e-4f);
    frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"done", "done"}));
}

TEST_F(PlayTest, RestartFromInsideTheCompletionCallbackReplays) {
    TweenHandle h;
    int completions = 0;
    h = floatTween(10.0f, 0.5f).onComplete(Callback<>([&] {
        if (++completions < 3) h.setAutoKill(false).restart();
    }));
    frames(10);
    EXPECT_EQ(completions, 3);
    EXPECT_TRUE(h.isComplete()); // kept: removal on completion was switched off
    EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(PlayTest, ADestroyedTargetStopsTheTweenWithoutCallingBack) {
    GameObject* owner = world.createObject("owner");
    TweenHandle h = floatTween(10.0f, 1.0f, owner).onComplete(note("done")).onStepComplete(note("step"));
    frames(1);
    world.destroy(owner);
    EXPECT_FALSE(h.isActive()); // at once, not only after the next frame
    h.kill(true);               // completing a tween of a destroyed target does nothing
    frames(10);
    EXPECT_FLOAT_EQ(value, 2.5f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(PlayTest, StaleHandlesAreHarmlessWhenTheirSlotIsReused) {
    TweenHandle old = floatTween(10.0f, 0.25f);
    frames(2);
    EXPECT_FALSE(old.isActive());
    TweenHandle fresh = floatTween(0.0f, 1.0f);
    old.kill();
    old.pause();
    EXPECT_TRUE(fresh.isPlaying());
    EXPECT_FALSE(TweenHandle().isActive());
    TweenHandle().kill(true); // an empty handle does nothing
}

TEST_F(PlayTest, FailuresInUserCodeAreLoggedAndTheFrameGoesOn) {
    LogCapture log;
    floatTween(10.0f, 0.25f).setId("cb").onComplete(Callback<>([] { throw std::runtime_error("boom"); }));
    TweenHandle bad = tween::floatTo([] { return 0.0f; }, [](float) { throw std::runtime_error("no"); }, 1.0f, 1.0f);
    frames(2);
    EXPECT_EQ(log.errors("boom"), 1u);
    EXPECT_EQ(log.errors("setter failed"), 1u);
    EXPECT_FALSE(bad.isActive());
    EXPECT_FLOAT_EQ(value, 10.0f);
}

TEST_F(PlayTest, ScaledGameTimeDrivesTweens) {
    Time::setTimeScale(0.5f);
    floatTween(10.0f, 1.0f);
    frames(1); // made between frames: 0.125 s of game time
    EXPECT_NEAR(value, 1.25f, 1e-4f);
    Time::setTimeScale(0.0f);
    frames(4);
    EXPECT_NEAR(value, 1.25f, 1e-4f);
}

// Services are assembled in one place: a tween never adds a service to its world.
TEST(TweenSystemLookup, AWorldWithoutATweenSystemMakesNoTweenAndSaysHowToGetOne) {
    World world;
    LogCapture log;
    float v = 0.0f;
    TweenHandle h = tween::floatTo([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f);
    tween::floatTo([&] { return v; }, [&](float x) { v = x; }, 2.0f, 0.5f);
    EXPECT_EQ(world.findService<TweenSystem>(), nullptr);
    EXPECT_FALSE(h.isActive());
    world.stepFrames(60);
    EXPECT_FLOAT_EQ(v, 0.0f);
    EXPECT_EQ(log.errors("this world has no engine::TweenSystem: assemble it with engine::addDefaultServices"), 1u)
        << "told once per world";
}

TEST(TweenSystemLookup, NoWorldGivesAnEmptyHandle) {
    LogCapture log;
    float v = 0.0f;
    TweenHandle h = tween::floatTo([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(log.errors("no engine world"), 1u);
}

} // namespace
