// The eye constraint on a real skeleton's bone objects, and the small scene tools.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/app/services.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_utility.h"
#include "src/animation/eye_constraint.h"
#include "src/animation/scene_tools.h"
#include "support/touch_world.h"

namespace {

using Helpers::FixedSkeletonUtilityEyeConstraint;

// Positions are relative to the parent bone, so with the root object at (3, 1) the head lands at
// (3, 3) and the eyes at (2, 3) and (4, 3.2). The eyes differ in height on purpose of the tests
// below: the middle between them is then not the head's own origin. The numbers are repeated in
// the Face constructor and in offset(), and must change together.
constexpr const char* kFace = R"({"format": 1, "bones": [
    {"name": "root"}, {"name": "head", "parent": "root", "position": [0, 2]},
    {"name": "eye_l", "parent": "head", "position": [-1, 0]}, {"name": "eye_r", "parent": "head", "position": [1, 0.2]}]})";

/// A face: a skeleton with a head bone object carrying the constraint, and two eye bone
/// objects below it in override mode at the eye bones' rest places.
struct Face {
    // Must stay the first member: the initialisers of root and target below already create objects
    // in it.
    engine::World world;
    engine::GameObject* root = world.createObject("face");
    engine::GameObject* head = nullptr;
    engine::GameObject* eyes[2]{};
    engine::GameObject* target = world.createObject("target");
    FixedSkeletonUtilityEyeConstraint* constraint = nullptr;

    explicit Face(float speed = 10, bool withTarget = true) {
        std::string error;
        auto data = engine::SkeletonData::parse(kFace, "face.json", error);
        EXPECT_TRUE(data) << error;
        root->transform().setPosition({3, 1, 0});
        // The face stays inactive until every component is configured, so that they start with the
        // skeleton data, bone names, eyes and target in place.
        root->setActive(false);
        root->addComponent<engine::SkeletonAnimation>()->skeletonData = data;
        root->addComponent<engine::SkeletonUtility>();
        head = world.createObject("head", &root->transform());
        head->addComponent<engine::SkeletonUtilityBone>()->boneName = "head";
        const char* names[] = {"eye_l", "eye_r"};
        // The same local offsets as the eye bones have in kFace, so each eye object begins exactly
        // on its bone.
        const glm::vec3 at[] = {{-1, 0, 0}, {1, 0.2f, 0}};
        for (int i = 0; i < 2; ++i) {
            eyes[i] = world.createObject(names[i], &head->transform());
            eyes[i]->transform().setLocalPosition(at[i]);
            auto* b = eyes[i]->addComponent<engine::SkeletonUtilityBone>();
            b->boneName = names[i];
            // In this mode the object drives the bone instead of following it, which is how a
            // moved eye object reaches the skeleton.
            b->mode = engine::SkeletonUtilityBone::Mode::Override;
        }
        constraint = head->addComponent<FixedSkeletonUtilityEyeConstraint>();
        constraint->eyes = {eyes[0], eyes[1]};
        constraint->speed = speed;
        // The constraint refers to the same object that the tests move later, so moving it is
        // enough to change where the eyes look.
        if (withTarget) constraint->target = target;
        root->setActive(true);
        target->transform().setPosition({3, 3.1f, 0}); // at the eyes' centre: they stay at rest
        world.step(1.0 / 60.0); // the head is placed on its bone
    }
    /// The eye's world offset from its rest place (the head is at (3, 3)).
    glm::vec2 offset(int i) const {
        // The head's world position (3, 3) plus each eye's local offset. It holds only while the
        // face stays where the constructor put it.
        const glm::vec3 rest[] = {{2, 3, 0}, {4, 3.2f, 0}};
        return glm::vec2(eyes[i]->transform().position() - rest[i]);
    }
};

TEST(EyeConstraint, TheCentreIsTheMiddleOfTheEyesRestBox) {
    Face face;
    // The rest positions span -1 to 1 in x and 0 to 0.2 in y, so the middle is (0, 0.1) in the
    // head's own space.
    EXPECT_NEAR(face.constraint->centerPoint().x, 0, 1e-6);
    EXPECT_NEAR(face.constraint->centerPoint().y, 0.1, 1e-6);
    ASSERT_EQ(face.constraint->origins().size(), 2u);
}

TEST(EyeConstraint, EyesLookTowardsTheTargetByAtMostTheRadius) {
    // Each expected offset is half the vector from the centre to the target, cut to a length of
    // 0.5. For (0.3, 0.4) the length is 0.5, half of it is (0.15, 0.2) and nothing is cut; for (5,
    // 0) the half would be 2.5, so it ends at 0.5.
    struct Case {
        glm::vec2 fromCentre;
        glm::vec2 offset;
    } cases[] = {{{5, 0}, {0.5f, 0}}, {{0.4f, 0}, {0.2f, 0}}, {{0, -3}, {0, -0.5f}}, {{0.3f, 0.4f}, {0.15f, 0.2f}}};
    for (const Case& c : cases) {
        Face face;
        // (3, 3.1) is the world position of the centre: the head at (3, 3) plus (0, 0.1).
        face.target->transform().setPosition({3 + c.fromCentre.x, 3.1f + c.fromCentre.y, 0});
        // At speed 10 an eye moves up to 1/6 unit per frame, so even the full 0.5 takes about
        // three frames and 30 leave it settled.
        face.world.stepFrames(30);
        // Both eyes are expected at the same offset, because the direction is taken from their
        // common centre and not from each eye.
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(face.offset(i).x, c.offset.x, 1e-4) << c.fromCentre.x << "," << c.fromCentre.y;
            EXPECT_NEAR(face.offset(i).y, c.offset.y, 1e-4) << c.fromCentre.x << "," << c.fromCentre.y;
        }
        // The skeleton's eye bones are where the constraint put the eye objects.
        auto* skeleton = face.root->getComponent<engine::SkeletonAnimation>();
        EXPECT_NEAR(skeleton->boneWorldPosition("eye_r").x, face.eyes[1]->transform().position().x, 1e-4);
    }
}

TEST(EyeConstraint, EyesMoveAtMostSpeedTimesFrameTimeAndKeepTheLastTargetPosition) {
    Face face(1.0f); // 1/60 unit per frame
    // Far enough away that the eyes want their full 0.5 to the right, which makes the speed the
    // only limit at first.
    face.target->transform().setPosition({100, 3.1f, 0});
    face.world.step(1.0 / 60.0);
    EXPECT_NEAR(face.offset(0).x, 1.0 / 60.0, 1e-5);
    face.world.stepFrames(9);
    // Ten frames in all, the one above and these nine, give 10/60, still short of the 0.5 limit.
    EXPECT_NEAR(face.offset(0).x, 10.0 / 60.0, 1e-4);
    face.constraint->target.reset();
    // After 50 frames the speed alone would allow 0.83 units, so the eye has reached its limit,
    // and it got most of the way there without a target object.
    face.world.stepFrames(40);
    EXPECT_NEAR(face.offset(0).x, 0.5f, 1e-4); // still looking at the last targetPosition
    EXPECT_NEAR(face.constraint->targetPosition.x, 100, 1e-4);

    // Disabled, it leaves the eyes where they are.
    face.constraint->setEnabled(false);
    // On the opposite side, so a constraint that still ran would pull the eye back by 10/60 within
    // ten frames.
    face.constraint->targetPosition = {-100, 3.1f, 0};
    face.world.stepFrames(10);
    EXPECT_NEAR(face.offset(0).x, 0.5f, 1e-4);
}

TEST(SceneTools, SetSortingLayerConfiguresItsOwnRendererUnlessGivenOne) {
    engine::World world;
    auto* own = world.createObject("own");
    // Inactive while the fields are filled in, so the component starts with its final layer and
    // order.
    own->setActive(false);
    auto* ownRenderer = own->addComponent<engine::SpriteRenderer>();
    auto* set = own->addComponent<SetSortingLayer>();
    set->MySortingLayer = "Foreground";
    set->MySortingOrderInLayer = 4;
    auto* other = world.createObject("other")->addComponent<engine::SpriteRenderer>();
    auto* elsewhere = world.createObject("setter");
    elsewhere->setActive(false);
    auto* remote = elsewhere->addComponent<SetSortingLayer>();
    // This object has no renderer of its own; the explicit one decides what gets configured.
    remote->MyRenderer = other;
    remote->MySortingLayer = "UI";
    own->setActive(true);
    elsewhere->setActive(true);
    world.step(1.0 / 60.0);
    EXPECT_EQ(ownRenderer->sortingLayerName, "Foreground");
    EXPECT_EQ(ownRenderer->sortingOrder, 4);
    EXPECT_EQ(other->sortingLayerName, "UI");
    // No order was set on the remote component, so its default of 0 is what arrives.
    EXPECT_EQ(other->sortingOrder, 0);
}

TEST(SceneTools, TakeOutRightPlacesASpriteOneWidthBeyondTheRightEdge) {
    engine::World world;
    engine::ServiceOptions services;
    // Half the view height is 5 and the aspect ratio 890 / 500, so half the width is 5 * 1.78 =
    // 8.9.
    services.screenWidth = 890; // orthographic size 5: the right edge at x = 8.9
    services.screenHeight = 500;
    engine::addDefaultServices(world, std::move(services));
    auto* cam = world.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 0, -10});
    cam->addComponent<engine::Camera>()->orthographicSize = 5;
    auto* cloud = world.createObject("cloud");
    cloud->transform().setPosition({1, 2, 3});
    cloud->addComponent<engine::SpriteRenderer>()->setSprite(
        engine::Sprite::create(engine::Texture::solid(200, 50, 255, 255, 255, 255)));
    TakeOutGameObject::Right(cloud);
    // The 200-pixel sprite is 2 units wide here, so its centre goes to 8.9 + 2 = 10.9 and its left
    // side is a whole unit clear of the edge.
    EXPECT_NEAR(cloud->transform().position().x, 10.9f, 1e-4);
    EXPECT_FLOAT_EQ(cloud->transform().position().y, 2);
    EXPECT_FLOAT_EQ(cloud->transform().position().z, 3);

    engine::LogCapture log;
    auto* bare = world.createObject("bare");
    // Without a sprite there is no width to go by: the object stays where it is and one error is
    // logged.
    TakeOutGameObject::Right(bare);
    EXPECT_EQ(bare->transform().position(), glm::vec3(0));
    EXPECT_EQ(log.errors("TakeOutGameObject.Right"), 1u);
}

TEST(SceneTools, TouchFollowerStaysUnderTheLatestFinger) {
    testing_support::TouchWorld rig;
    auto* follower = rig.world.createObject("look_target");
    // The depth of 5 must survive every touch below, since a touch supplies only x and y.
    follower->transform().setPosition({0, 0, 5});
    follower->addComponent<TouchFollower>();
    using engine::TouchPhase;
    auto expectAt = [&](glm::vec3 p) {
        const glm::vec3 at = follower->transform().position();
        EXPECT_NEAR(at.x, p.x, 1e-3);
        EXPECT_NEAR(at.y, p.y, 1e-3);
        EXPECT_EQ(at.z, p.z);
    };
    rig.frame({testing_support::touchAt(0, {30, 40}, TouchPhase::Began)});
    expectAt({30, 40, 5});
    // The first finger is still down, but the one that has just landed takes over.
    rig.frame({testing_support::touchAt(0, {30, 40}, TouchPhase::Stationary),
               testing_support::touchAt(1, {150, 20}, TouchPhase::Began)});
    expectAt({150, 20, 5});
    // With no finger down the follower keeps its last place instead of returning to its start.
    rig.frame({});
    expectAt({150, 20, 5});
    // A stray point far off the screen is taken at the screen's edge; one that is not a
    // number is never taken: the follower (and the eyes looking at it) stay real numbers.
    rig.frame({testing_support::touchAt(2, {1e36f, 40}, TouchPhase::Began)});
    expectAt({200, 40, 5});
    // The same finger moves to minus infinity, which still has an order and so can be limited to
    // the left edge, x = 0.
    rig.frame({testing_support::touchAt(2, {-std::numeric_limits<float>::infinity(), 40}, TouchPhase::Moved)});
    expectAt({0, 40, 5});
    // A NaN compares false with everything, so no limiting to the screen's range can be relied on
    // to repair it. The whole touch is skipped and the follower stays at the previous point.
    rig.frame({testing_support::touchAt(3, {std::nanf(""), 40}, TouchPhase::Began)});
    expectAt({0, 40, 5});
}

} // namespace
