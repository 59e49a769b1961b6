/*
 * Checks how tweens move, turn and scale transforms, read back through the engine's own getters.
 * Tests make objects in the fixture's world, start tweens and then step frames; nothing moves
 * between steps. The default frame is 0.25 s, so a linear tween of 1 s can be read at exact
 * quarters, while tests with the default curve step at 60 Hz. Where a parent is involved, world
 * and local values are both worked out from its position, scale or rotation.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "tween_fixture.h"

using namespace engine;
using tween_test::TweenFixture;

namespace {

class TransformTweenTest : public TweenFixture {
protected:
    // The world owns the object, so the returned reference is good only as long as that object
    // lives.
    Transform& make(const char* name, Transform* parent = nullptr) {
        return world.createObject(name, parent)->transform();
    }
};

void expectVec(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// Same orientation (q and −q are the same rotation).
void expectRotation(const glm::quat& actual, const glm::quat& expected) {
    // The dot product is the cosine of half the angle between the two, so 1e-5 lets through a
    // difference of about half a degree. The message clamps to 1 because rounding can push the dot
    // above it, where acos gives NaN.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f)
        << "angle between: " << glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(actual, expected)))));
}

glm::quat euler(float x, float y, float z) { return Transform::fromEulerDegrees({x, y, z}); }

TEST_F(TransformTweenTest, WorldAndLocalMovesUnderAParent) {
    Transform& parent = make("parent");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalScale({2, 2, 2});
    Transform& child = make("child", &parent);
    // The child starts at world (10, 0, 0), so half-way is (15, 3, 0). The end in local terms is
    // ((20 - 10) / 2, 6 / 2) = (5, 3), which is where the next tween starts.
    tween::moveTo(child, {20, 6, 0}, 1.0f).setEase(Ease::Linear);
    frames(2);
    expectVec(child.position(), {15, 3, 0});
    frames(2);
    expectVec(child.position(), {20, 6, 0});
    expectVec(child.localPosition(), {5, 3, 0});

    tween::localMoveTo(child, {0, 0, 0}, 1.0f).setEase(Ease::Linear);
    frames(2);
    expectVec(child.localPosition(), {2.5f, 1.5f, 0});
    expectVec(child.position(), {15, 3, 0});
}

TEST_F(TransformTweenTest, SingleCoordinateMovesLeaveTheOtherCoordinatesLive) {
    Transform& parent = make("parent");
    parent.setLocalPosition({0, 100, 0});
    Transform& t = make("t", &parent);
    // Two tweens run on one transform, one in world and one in local space. If either wrote back a
    // whole stored position, it would undo the other's coordinate. Local y of -4 under a parent at
    // 100 gives world y 96.
    tween::moveX(t, 8.0f, 1.0f).setEase(Ease::Linear);
    tween::localMoveY(t, -4.0f, 1.0f).setEase(Ease::Linear);
    frames(4);
    expectVec(t.position(), {8, 96, 0});

    tween::moveY(t, 0.0f, 1.0f).setEase(Ease::Linear);
    tween::localMoveX(t, 0.0f, 1.0f).setEase(Ease::Linear);
    frames(2);
    expectVec(t.position(), {4, 48, 0});
}

TEST_F(TransformTweenTest, SnappingRoundsOnlyWhenAskedFor) {
    Transform& a = make("a");
    Transform& b = make("b");
    // One frame gives 2.5 for both; the snapped one must show 3, so this half rounds up, not to
    // the even 2.
    tween::moveTo(a, {10, 0, 0}, 1.0f).setEase(Ease::Linear);
    tween::moveTo(b, {10, 0, 0}, 1.0f, true).setEase(Ease::Linear);
    frames(1);
    EXPECT_FLOAT_EQ(a.position().x, 2.5f);
    EXPECT_FLOAT_EQ(b.position().x, 3.0f);
}

TEST_F(TransformTweenTest, UniformAndPerAxisScale) {
    Transform& t = make("t");
    tween::scaleTo(t, 3.0f, 1.0f).setEase(Ease::Linear);
    frames(2);
    expectVec(t.localScale(), {2, 2, 2});
    frames(2);
    // Starts from the (3, 3, 3) left by the first tween, and one frame is half of 0.5 s, so each
    // axis goes half-way to its own target.
    tween::scaleTo(t, glm::vec3{2, 4, 0}, 0.5f).setEase(Ease::Linear);
    frames(1);
    expectVec(t.localScale(), {2.5f, 3.5f, 1.5f});
}

// One row of the rotation table: the orientation after one frame of 0.25 s and after all four.
struct RotationCase {
    const char* what;
    glm::vec3 start, target;
    RotateMode mode;
    glm::quat expectedAtQuarter, expectedAtEnd; // linear, 1 s
};

TEST_F(TransformTweenTest, RotationModes) {
    // The quarter value tells the modes apart where the ends agree. Shortest from 350 to 10 is
    // +20, so 355 at a quarter; Full from 90 to -270 is -360, so 0 at a quarter. Adding 400 to 30
    // passes 130 and ends at 430, which is 70. World turns multiply on the left of the start
    // rotation, local turns on the right.
    const RotationCase cases[] = {
        {"shortest across 360", {0, 0, 350}, {0, 0, 10}, RotateMode::Shortest, euler(0, 0, 355), euler(0, 0, 10)},
        {"shortest to a negative angle", {0, 0, 0}, {0, 0, -18}, RotateMode::Shortest, euler(0, 0, -4.5f),
         euler(0, 0, -18)},
        {"shortest: 720 is no turn", {0, 0, 30}, {0, 0, 720}, RotateMode::Shortest, euler(0, 0, 22.5f),
         euler(0, 0, 0)},
        {"full way: 720 is two turns", {0, 0, 0}, {0, 0, 720}, RotateMode::Full, euler(0, 0, 180), euler(0, 0, 0)},
        {"full way down", {0, 0, 90}, {0, 0, -270}, RotateMode::Full, euler(0, 0, 0), euler(0, 0, 90)},
        {"add about world axes", {0, 0, 90}, {90, 0, 0}, RotateMode::AddWorld, euler(22.5f, 0, 0) * euler(0, 0, 90),
         euler(90, 0, 0) * euler(0, 0, 90)},
        {"add about local axes", {0, 0, 90}, {90, 0, 0}, RotateMode::AddLocal, euler(0, 0, 90) * euler(22.5f, 0, 0),
         euler(0, 0, 90) * euler(90, 0, 0)},
        {"add about z alone, world", {0, 0, 30}, {0, 0, 400}, RotateMode::AddWorld, euler(0, 0, 130),
         euler(0, 0, 70)},
        {"add about z alone, local", {0, 0, 30}, {0, 0, 400}, RotateMode::AddLocal, euler(0, 0, 130),
         euler(0, 0, 70)},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.what);
        Transform& t = make(c.what);
        t.setEulerAngles(c.start);
        tween::rotateTo(t, c.target, 1.0f, c.mode).setEase(Ease::Linear);
        frames(1);
        expectRotation(t.rotation(), c.expectedAtQuarter);
        frames(3);
        expectRotation(t.rotation(), c.expectedAtEnd);
    }
    // The two full turns really pass through every angle on the way.
    Transform& t = make("turns");
    // Two full turns end where they began, so only samples on the way can show that the object
    // turned.
    tween::rotateTo(t, {0, 0, 720}, 1.0f, RotateMode::Full).setEase(Ease::Linear);
    frames(1, 0.125);
    expectRotation(t.rotation(), euler(0, 0, 90));
    frames(2, 0.125);
    expectRotation(t.rotation(), euler(0, 0, 270));
}

TEST_F(TransformTweenTest, LocalRotationUnderARotatedParent) {
    Transform& parent = make("parent");
    parent.setEulerAngles({0, 0, 45});
    Transform& t = make("t", &parent);
    tween::localRotateTo(t, {0, 0, 90}, 1.0f).setEase(Ease::Linear);
    frames(4);
    expectRotation(t.localRotation(), euler(0, 0, 90));
    expectRotation(t.rotation(), euler(0, 0, 135));
}

TEST_F(TransformTweenTest, TremoloArmTiltsAndComesBack) {
    Transform& arm = make("tremolo");
    tween::rotateTo(arm, {0, 0, -18}, 0.2f, RotateMode::Shortest).setLoops(2, LoopKind::Yoyo);
    frames(12, 1.0 / 60.0);
    expectRotation(arm.rotation(), euler(0, 0, -18));
    frames(12, 1.0 / 60.0);
    expectRotation(arm.rotation(), euler(0, 0, 0));
    EXPECT_EQ(tweens->activeCount(), 0u);
}

// The guitar's staged pop-in: after 0.4 s, the button's scale goes to (1.2, 1.2, 0) in
// 0.1 s and, on completion, to (1, 1, 0) in 0.1 s, both with the default curve.
struct PopIn : Behaviour {
    // A list rather than one number, so that a tween made twice would show up too.
    std::vector<std::uint64_t> madeAt;
    Routine run() {
        co_await waitForSeconds(0.4);
        madeAt.push_back(Time::frameCount());
        // The second tween is made only once the first has completed, so it starts from scale 1.2
        // and advances from the next frame.
        tween::scaleTo(transform(), glm::vec3{1.2f, 1.2f, 0.0f}, 0.1f).onComplete(Callback<>([this] {
            tween::scaleTo(transform(), glm::vec3{1.0f, 1.0f, 0.0f}, 0.1f);
        }));
    }
};

TEST_F(TransformTweenTest, StagedPopInReachesItsScalesOnTime) {
    auto* button = world.createObject("button")->addComponent<PopIn>();
    button->startRoutine("popIn", button->run());
    const Transform& t = button->transform();
    world.stepFrames(24, 1.0 / 60.0); // game time 0.4: the tween is made and its start applied
    ASSERT_EQ(button->madeAt, std::vector<std::uint64_t>{24});
    expectVec(t.localScale(), {1, 1, 1});
    world.stepFrames(3, 1.0 / 60.0); // half-way, out-quad: 0.75 of the change
    expectVec(t.localScale(), {1.15f, 1.15f, 0.25f});
    world.stepFrames(3, 1.0 / 60.0); // 0.5 s
    expectVec(t.localScale(), {1.2f, 1.2f, 0.0f});
    // Half-way through the second tween: 1.2 - 0.2 × 0.75 = 1.05.
    world.stepFrames(3, 1.0 / 60.0);
    expectVec(t.localScale(), {1.05f, 1.05f, 0.0f});
    world.stepFrames(3, 1.0 / 60.0); // 0.6 s
    expectVec(t.localScale(), {1.0f, 1.0f, 0.0f});
    EXPECT_EQ(tweens->activeCount(), 0u);
}

TEST_F(TransformTweenTest, DestroyedObjectStopsItsTransformTweens) {
    GameObject* o = world.createObject("o");
    TweenHandle h = tween::moveTo(o->transform(), {10, 0, 0}, 1.0f).onComplete(note("done"));
    frames(1);
    world.destroy(o);
    // Ten frames are 2.5 s, well past the tween's end, so a tween still alive would have recorded
    // "done".
    frames(10); // the transform's memory goes at the end of the frame: nothing may touch it
    EXPECT_FALSE(h.isActive());
    EXPECT_TRUE(events.empty());
}

TEST_F(TransformTweenTest, KillTweensOfTheTransformNotOfItsObject) {
    GameObject* o = world.createObject("o");
    tween::scaleTo(o->transform(), 2.0f, 1.0f);
    // The tween's target is the transform, so a kill by the object finds nothing and leaves it for
    // the next line to count.
    EXPECT_EQ(tween::killTweensOf(*o), 0);
    EXPECT_EQ(tween::killTweensOf(o->transform()), 1);
}

TEST_F(TransformTweenTest, TraceNamesTheObjectTheKindAndTheIdWhenATweenStarts) {
    std::vector<std::string> seen;
    Trace::setSink([&](std::string_view event, std::initializer_list<TraceField> fields) {
        std::string line(event);
        // Only fields holding text are kept, which leaves numbers out of the compared line.
        for (const TraceField& f : fields)
            if (auto* s = std::get_if<std::string_view>(&f.value)) line.append(" ").append(f.key).append("=").append(*s);
        seen.push_back(line);
    });
    Transform& t = make("Panel");
    tween::scaleTo(t, 2.0f, 1.0f).setDelay(0.5f).setId("general_ui_Panel");
    tween::moveTo(t, {1, 1, 1}, 1.0f);
    // The undelayed move is traced first although it was made second; the scale follows when its
    // 0.5 s delay ends in the second frame.
    frames(1);
    EXPECT_EQ(seen, std::vector<std::string>{"tween.start object=Panel kind=position id="});
    frames(1);
    // The sink refers to the local `seen`, so it has to be taken out before the test returns.
    Trace::setSink({});
    EXPECT_EQ(seen.back(), "tween.start object=Panel kind=scale id=general_ui_Panel");
}

} // namespace
