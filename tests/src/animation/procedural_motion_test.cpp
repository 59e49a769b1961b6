// Sine sway and way-point following, frame by frame at 60 frames per second.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "src/animation/procedural_motion.h"

namespace {

// Passed to each step explicitly, so the expected values below depend on no real clock.
constexpr double kFrame = 1.0 / 60.0;

struct Rig {
    engine::World world;
    engine::GameObject* point(glm::vec3 at, const char* name = "point") {
        auto* o = world.createObject(name);
        o->transform().setPosition(at);
        return o;
    }
    // Adds a component to a deactivated object, configures it and only then activates the object,
    // so the component starts with its final settings. The object keeps the component; the
    // returned pointer is for looking at it.
    template <class C>
    C* add(engine::GameObject* o, auto&& configure) {
        o->setActive(false);
        C* c = o->addComponent<C>();
        configure(*c);
        o->setActive(true);
        return c;
    }
};

TEST(SenoidalAnimation, DefaultsSwayInXAroundTheRestPosition) {
    Rig rig;
    auto* o = rig.point({2, 3, 1});
    auto* s = rig.add<SenoidalAnimation>(o, [](SenoidalAnimation&) {});
    // Seeds outside the range the motion can reach, so the first frame replaces both.
    float lo = 10, hi = -10;
    for (int i = 1; i <= 400; ++i) { // a little over one 2π-second period
        rig.world.step(kFrame);
        const glm::vec3 p = o->transform().position();
        // Progress is read after the step, so it is the very phase that placed the object. With an
        // amplitude of 1 around x = 2 the extremes are 1 and 3, as checked after the loop.
        EXPECT_NEAR(p.x, 2 + std::sin(s->progress), 1e-4);
        EXPECT_FLOAT_EQ(p.y, 3);
        EXPECT_FLOAT_EQ(p.z, 1);
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    EXPECT_NEAR(lo, 1, 1e-3);
    EXPECT_NEAR(hi, 3, 1e-3);
    // The angle has a switch of its own, which is off by default.
    EXPECT_NEAR(o->transform().eulerAngles().z, 0, 1e-3);
}

TEST(SenoidalAnimation, RocksItsAngleAroundTheStartAngle) {
    Rig rig;
    auto* o = rig.point({0, 0, 0});
    o->transform().setEulerAngles({0, 0, 10});
    rig.add<SenoidalAnimation>(o, [](SenoidalAnimation& s) {
        // Sway in x is on by default and has to be switched off, or the position check in the loop
        // would fail.
        s.sinInX = false;
        s.sinInAngle = true;
    });
    float lo = 1000, hi = -1000;
    for (int i = 0; i < 400; ++i) {
        rig.world.step(kFrame);
        float z = o->transform().eulerAngles().z;
        // Angles can come back as 0 to 360, where -12.5 reads as 347.5. Folding the upper half to
        // negative values keeps the minimum and maximum meaningful.
        if (z > 180) z -= 360;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
        EXPECT_EQ(o->transform().position(), glm::vec3(0));
    }
    // The swing is 22.5 degrees to each side of the start angle of 10: 10 - 22.5 = -12.5 and 10 +
    // 22.5 = 32.5.
    EXPECT_NEAR(lo, -12.5f, 0.01f);
    EXPECT_NEAR(hi, 32.5f, 0.01f);
}

TEST(SenoidalAnimation, MovesOnlyWhileTheTargetIsNearAndRestartsItsPhaseOnEachApproach) {
    Rig rig;
    auto* target = rig.point({6, 0, 0}, "target");
    auto* o = rig.point({0, 0, 0});
    auto* s = rig.add<SenoidalAnimation>(o, [&](SenoidalAnimation& s) {
        s.activeWithDistance = true;
        s.startValueWithDistance = true;
        s.startValue = 1.5f;
        s.target = target;
    });
    for (int i = 0; i < 10; ++i) rig.world.step(kFrame);
    // Still 0 and not 1.5: the start value is applied on an approach, not when the component
    // starts.
    EXPECT_EQ(s->progress, 0.0f);
    EXPECT_EQ(o->transform().position(), glm::vec3(0));

    target->transform().setPosition({3, 3.9f, 0}); // 4.9 units away in x and y
    rig.world.step(kFrame);
    // The approach sets the phase to 1.5 and the same step already advances it by one frame.
    EXPECT_NEAR(s->progress, 1.5 + kFrame, 1e-5);
    EXPECT_NEAR(o->transform().position().x, std::sin(1.5 + kFrame), 1e-4);
    // Lets the phase run on to about 2.02, so that a later restart at 1.5 can be told from simply
    // carrying on.
    for (int i = 0; i < 30; ++i) rig.world.step(kFrame);
    target->transform().setPosition({0, 20, 0});
    rig.world.step(kFrame);
    // Taken one frame after the target left, so the comparison covers a frame that was spent
    // wholly out of range.
    const float away = s->progress;
    rig.world.step(kFrame);
    EXPECT_EQ(s->progress, away); // stays put, phase kept
    target->transform().setPosition({1, 0, 0});
    rig.world.step(kFrame);
    EXPECT_NEAR(s->progress, 1.5 + kFrame, 1e-5); // phase restarted on the new approach
}

struct Route {
    Rig rig;
    engine::GameObject* walker = nullptr;
    FollowPoints* follow = nullptr;
    int laps = 0;

    // Count may be 0 to 3, the number of positions listed below.
    Route(int count, FollowPoints::TypeTravel travel, bool angle = false) {
        std::vector<engine::Handle<engine::GameObject>> pts;
        // The first point has a z of 4 while the walker starts at z = 2, which shows whether a
        // point's z is wrongly taken over.
        const glm::vec3 at[] = {{0, 0, 4}, {1, 0, 0}, {1, 1, 0}};
        for (int i = 0; i < count; ++i) pts.push_back(rig.point(at[i]));
        walker = rig.point({-5, -5, 2}, "walker");
        follow = rig.add<FollowPoints>(walker, [&](FollowPoints& f) {
            f.points = pts;
            f.typeTravel = travel;
            f.followWithAngle = angle;
            f.speed = 6; // 0.1 unit per frame
        });
        // The callback holds this object's address, so a Route has to stay where it was
        // constructed.
        follow->setOnCompleteCallback(engine::Callback<>([this] { ++laps; }));
    }
    glm::vec3 at() const { return walker->transform().position(); }
};

TEST(FollowPoints, FewerThanTwoPointsNeverMove) {
    for (int count : {0, 1}) {
        Route r(count, FollowPoints::TypeTravel::Circle);
        r.rig.world.stepFrames(20);
        EXPECT_FALSE(r.follow->isPlaying()) << count;
        // A single point is not even used as a starting place: the walker stays at (-5, -5).
        EXPECT_EQ(r.at(), glm::vec3(-5, -5, 2)) << count;
    }
}

TEST(FollowPoints, ACircuitRunsBackToTheFirstPointAndARestartJumpsThere) {
    {
        Route r(3, FollowPoints::TypeTravel::Circle);
        // Placed on the first point before the first frame, which it reaches at once in that
        // frame's step (keeping its original z); then (1, 0) at frame 11 and (1, 1) at frame 21.
        r.rig.world.step(kFrame);
        EXPECT_EQ(r.at(), glm::vec3(0, 0, 2));
        EXPECT_EQ(r.follow->currentWayPoint, 1);
        EXPECT_EQ(r.follow->angle(), 0.0f); // sitting on its target: heading 0
        r.rig.world.step(kFrame);
        EXPECT_NEAR(r.at().x, 0.1f, 1e-4);
        r.rig.world.stepFrames(19);
        EXPECT_NEAR(r.at().x, 1, 1e-4);
        EXPECT_NEAR(r.at().y, 1, 1e-4);
        // A lap counts on arrival at the last point, before the way back. By then the next target
        // has already wrapped round to index 0.
        EXPECT_EQ(r.laps, 1);
        EXPECT_EQ(r.follow->currentWayPoint, 0);
        r.rig.world.step(kFrame); // heading back to point 1 along the diagonal
        // The 0.1 unit of this frame is shared equally by both axes on the diagonal from (1, 1) to
        // (0, 0), about 0.071 each.
        EXPECT_NEAR(r.at().x, 1 - 0.1f / std::sqrt(2.0f), 1e-4);
        EXPECT_NEAR(r.at().y, 1 - 0.1f / std::sqrt(2.0f), 1e-4);
    }
    {
        Route r(3, FollowPoints::TypeTravel::Restart);
        // The same 21 frames as for the circuit, but on reaching (1, 1) the walker is put on the
        // first point within that very frame.
        r.rig.world.stepFrames(21);
        EXPECT_EQ(r.laps, 1);
        EXPECT_NEAR(r.at().x, 0, 1e-5);
        EXPECT_NEAR(r.at().y, 0, 1e-5);
        EXPECT_FLOAT_EQ(r.at().z, 2);
        // Reset: back to the initial (x, y) and z, still heading for its target.
        r.follow->Reset();
        // This is the place from before the walker was put on the first point, not the first point
        // itself.
        EXPECT_EQ(r.at(), glm::vec3(-5, -5, 2));
        r.rig.world.step(kFrame);
        // Reset does not stop the travel: the next frame moves on towards a target that lies to
        // the right.
        EXPECT_GT(r.at().x, -5);
        r.follow->Stop();
        const glm::vec3 stopped = r.at();
        r.rig.world.stepFrames(5);
        EXPECT_EQ(r.at(), stopped);
    }
}

TEST(FollowPoints, TheHeadingCloses16Over60OfTheTurnEachFrame) {
    Route r(3, FollowPoints::TypeTravel::Circle, true);
    // First leg heads along +x (0 degrees); wait for the second leg, heading 90 degrees.
    r.rig.world.stepFrames(11);
    // Frame 11 ends on the corner at (1, 0), so this is the last angle of the first leg.
    float before = r.walker->transform().eulerAngles().z;
    r.rig.world.step(kFrame);
    float after = r.walker->transform().eulerAngles().z;
    EXPECT_NEAR(r.follow->angle(), 90, 1e-3);
    // The heading jumps to 90 at once while the object turns gradually: from 0 degrees the first
    // frame covers 90 * 16 / 60 = 24 degrees.
    EXPECT_NEAR(after - before, (90 - before) * 16.0f / 60.0f, 0.05f);
}

} // namespace
