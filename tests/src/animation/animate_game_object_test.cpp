// AnimateGameObject: the tween each kind makes, its configuration and the replay operations.

#include <gtest/gtest.h>

#include "engine/app/services.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "src/animation/animate_game_object.h"

namespace {

// These tests run the component in a small world, step it by whole frames and compare the object's
// transform with values worked out by hand. Each test configures the component through the rig,
// which activates the object only once the fields are set. The expected frame counts rest on 60
// frames a second plus one frame in which a tween only reads its start, so half a second of
// movement is over after 31 frames. Besides the transform, the tests look at the component's main
// tween, which tells whether it was made, has completed or was removed.
constexpr double kFrame = 1.0 / 60.0;

// The order of the members matters: the services are added to the world built just before them,
// and the object is created last. Input, physics and UI are switched off, as only transforms and
// tweens are tested.
struct Rig {
    engine::World world;
    engine::TweenSystem* tweens = engine::addDefaultServices(world, [] {
                                      engine::ServiceOptions o;
                                      o.input = o.physics = o.ui = false;
                                      return o;
                                  }()).tweens;
    engine::GameObject* object = world.createObject("cloud");
    // The object is inactive while the component is added and configured, so the component first
    // becomes active with its final values and not with its defaults.
    AnimateGameObject* add(auto&& configure) {
        object->setActive(false);
        auto* a = object->addComponent<AnimateGameObject>();
        configure(*a);
        object->setActive(true);
        return a;
    }
    float x() const { return object->transform().position().x; }
};

TEST(AnimateGameObject, ATransitionGoesHalfWayFirstThenSwingsTheFullRange) {
    Rig rig;
    rig.object->transform().setPosition({10, 0, 0});
    auto* a = rig.add([](AnimateGameObject& a) {
        a.transitionRange = 100;
        a.duration = 1;
        a.ease = engine::Ease::Linear;
        a.repeat = true;
        a.infinite = true;
        a.loopType = engine::LoopKind::Yoyo;
    });
    // A tween reads its start in its first frame and moves from the next.
    rig.world.stepFrames(16);
    // The first leg covers half the range, 50, in half the duration, 30 frames. One frame reads
    // the start and 15 move: 10 + 50 * 15 / 30 = 35.
    EXPECT_NEAR(rig.x(), 35, 0.01);
    EXPECT_FALSE(a->tweener()); // the first leg is not the main tween
    rig.world.stepFrames(15);
    EXPECT_NEAR(rig.x(), 60, 0.01);
    // The main tween exists only from the end of the first leg; its id is "general_" followed by
    // the object's name.
    ASSERT_TRUE(a->tweener());
    EXPECT_EQ(a->tweener().id(), "general_cloud");
    rig.world.stepFrames(60); // the main leg, made in the first leg's last frame and moving from it: to 60 - 100
    EXPECT_NEAR(rig.x(), -40, 0.01);
    rig.world.stepFrames(60); // yoyo: back
    EXPECT_NEAR(rig.x(), 60, 0.01);
}

TEST(AnimateGameObject, PausedUntilPlayAndReplayableAfterCompleting) {
    Rig rig;
    auto* a = rig.add([](AnimateGameObject& a) {
        a.typeAnimation = AnimateGameObject::TypeAnimation::Scale;
        a.scale = 2;
        a.duration = 0.5f;
        a.delay = 0.25f;
        a.playInit = false;
        a.ease = engine::Ease::Linear;
    });
    // Far longer than delay and duration together, so an unchanged scale shows that the tween is
    // waiting and not merely late.
    rig.world.stepFrames(60);
    EXPECT_EQ(rig.object->transform().localScale(), glm::vec3(1));
    a->Play(); // from the start, its delay included
    // 0.25 s of delay is 15 frames, in which the scale must not move; the next 15 are half of the
    // 0.5 s and bring it from 1 to 1.5.
    rig.world.stepFrames(15);
    EXPECT_EQ(rig.object->transform().localScale(), glm::vec3(1));
    rig.world.stepFrames(15);
    EXPECT_NEAR(rig.object->transform().localScale().x, 1.5f, 0.02f);
    rig.world.stepFrames(30);
    EXPECT_FLOAT_EQ(rig.object->transform().localScale().x, 2);
    EXPECT_TRUE(a->tweener().isComplete()); // kept: Play switched removal off
    // Set back by hand so that the 1.5 below can come only from a new run and not from the
    // finished 2.
    rig.object->transform().setLocalScale(glm::vec3(1));
    a->Play();
    // Again 15 frames of delay and 15 of movement: a replay waits out the delay as the first run
    // did.
    rig.world.stepFrames(30);
    EXPECT_NEAR(rig.object->transform().localScale().x, 1.5f, 0.02f);
    a->Pause();
    rig.world.stepFrames(30);
    EXPECT_NEAR(rig.object->transform().localScale().x, 1.5f, 0.02f);
}

TEST(AnimateGameObject, RotationInvertedAndTheConfigurationOfLoopsAndDelay) {
    Rig rig;
    auto* a = rig.add([](AnimateGameObject& a) {
        a.typeAnimation = AnimateGameObject::TypeAnimation::Rotation;
        a.rotationRange = 30;
        a.invertedInit = true;
        a.duration = 0.5f;
        a.infinite = true; // without repeat: plays once
        a.delay = -1;      // not above 0: no delay
    });
    rig.world.stepFrames(31);
    // Inverted, the turn goes to -30 degrees, which reads as 360 - 30 = 330. Reaching it after 31
    // frames also shows that the negative delay added no waiting.
    EXPECT_NEAR(rig.object->transform().eulerAngles().z, 330, 0.01);
    EXPECT_FALSE(a->tweener()); // played once and removed
}

TEST(AnimateGameObject, LoopKindsAndTheFlashInCurve) {
    // Scale 1 -> 2 in 0.5 s, two cycles: restart ends at 2, yoyo back at 1, incremental at 3.
    struct Case {
        engine::LoopKind kind;
        float end;
    } cases[] = {{engine::LoopKind::Restart, 2}, {engine::LoopKind::Yoyo, 1}, {engine::LoopKind::Incremental, 3}};
    for (const Case& c : cases) {
        // A new rig for each kind, so that every case starts from scale 1.
        Rig rig;
        rig.add([&](AnimateGameObject& a) {
            a.typeAnimation = AnimateGameObject::TypeAnimation::Scale;
            a.scale = 2;
            a.duration = 0.5f;
            a.ease = engine::Ease::Linear;
            a.repeat = true;
            a.loops = 2;
            a.loopType = c.kind;
        });
        // Two cycles of 30 frames and the start frame make 61, so all kinds are at rest by frame
        // 70.
        rig.world.stepFrames(70);
        EXPECT_NEAR(rig.object->transform().localScale().x, c.end, 1e-4) << static_cast<int>(c.kind);
    }
    // Curve 33, flash in, with its defaults: the square of the progress.
    Rig rig;
    rig.add([](AnimateGameObject& a) {
        a.typeAnimation = AnimateGameObject::TypeAnimation::Scale;
        a.scale = 2;
        a.duration = 1;
        // The curve is chosen by its number. Half-way the square is 0.5 * 0.5 = 0.25, so the scale
        // is 1.25 where a linear curve would give 1.5.
        a.ease = static_cast<engine::Ease>(33);
    });
    rig.world.stepFrames(31); // the first frame reads the start: half-way after 30 more
    EXPECT_NEAR(rig.object->transform().localScale().x, 1.25f, 1e-3);
}

TEST(AnimateGameObject, ValuesOutsideTheirSetsMakeNoTween) {
    struct Case {
        int type, orientation, ease, loop, rotate;
    } cases[] = {{3, 0, 0, 0, 0}, {-1, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {2, 0, 36, 0, 0}, {2, 0, 0, 3, 0}, {1, 0, 0, 0, 4}};
    for (const Case& c : cases) {
        Rig rig;
        auto* a = rig.add([&](AnimateGameObject& a) {
            a.typeAnimation = static_cast<AnimateGameObject::TypeAnimation>(c.type);
            a.transitionOrientation = static_cast<AnimateGameObject::OrientationType>(c.orientation);
            a.ease = static_cast<engine::Ease>(c.ease);
            a.loopType = static_cast<engine::LoopKind>(c.loop);
            a.rotateMode = static_cast<engine::RotateMode>(c.rotate);
            // Ranges other than 0 make a wrongly created move or turn visible, and 0.2 s is 12
            // frames, well within the 30 stepped.
            a.transitionRange = 4;
            a.rotationRange = 30;
            a.duration = 0.2f;
        });
        rig.world.stepFrames(30);
        EXPECT_FALSE(a->tweener()) << c.type << " " << c.orientation;
        EXPECT_EQ(rig.object->transform().position(), glm::vec3(0));
        EXPECT_EQ(rig.object->transform().localScale(), glm::vec3(1));
        EXPECT_NEAR(rig.object->transform().eulerAngles().z, 0, 1e-4);
    }
}

} // namespace
