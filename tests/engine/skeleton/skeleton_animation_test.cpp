// Playing skeletons: posing from animations, mixing between two, the bone objects that
// mirror or drive bones, and the constraints the runtime calls after posing.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_pose.h"
#include "engine/skeleton/skeleton_utility.h"
#include "skeleton_fixture.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void expectNear(glm::vec2 a, glm::vec2 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

class SkeletonPlay : public tbtest::SkeletonFiles {
protected:
    void SetUp() override {
        SkeletonFiles::SetUp();
        data = SkeletonData::load("skeletons/arm");
        ASSERT_TRUE(data);
    }
    SkeletonAnimation* addSkeleton(const std::string& animation, glm::vec3 at = {0, 0, 0}) {
        GameObject* o = world.createObject("arm");
        o->transform().setPosition(at);
        o->setActive(false);
        auto* s = o->addComponent<SkeletonAnimation>();
        s->skeletonData = data;
        s->setAnimationName(animation);
        o->setActive(true);
        return s;
    }
    World world;
    std::shared_ptr<SkeletonData> data;
};

TEST_F(SkeletonPlay, PosesFollowTheKeysLoopingOrHolding) {
    SkeletonPose pose(data);
    const int hand = data->findBone("hand");
    expectNear(pose.worldPosition(hand), {2, 0});
    struct Case {
        const char* animation;
        float time;
        glm::vec2 hand;
    } cases[] = {
        {"wave", 0.5f, {1 + std::cos(glm::radians(45.0f)), std::sin(glm::radians(45.0f))}},
        {"wave", 1.0f, {1, 1}},
        {"wave", 2.5f, {1 + std::cos(glm::radians(45.0f)), std::sin(glm::radians(45.0f))}}, // wrapped
        {"reach", 0.5f, {2, 1}},
        {"reach", 5.0f, {2, 2}}, // held at its end
        {"steps", 0.9f, {2, 0}}, // stepped: holds the first key
        {"steps", 1.0f, {1 + std::cos(glm::radians(45.0f)), std::sin(glm::radians(45.0f))}},
    };
    for (const Case& c : cases) {
        pose.setToAnimation(*data->findAnimation(c.animation), c.time);
        pose.updateWorld();
        SCOPED_TRACE(std::string(c.animation) + " at " + std::to_string(c.time));
        expectNear(pose.worldPosition(hand), c.hand);
    }
    EXPECT_NEAR(pose.worldRotation(hand), 45.0f, 1e-3);
}

TEST_F(SkeletonPlay, ThePlayingComponentPosesInWorldSpaceAndMixesToANewAnimation) {
    SkeletonAnimation* arm = addSkeleton("reach", {5, 0, 0});
    arm->mixDuration = 0.5f;
    for (int i = 0; i < 30; ++i) world.step(kFrame);
    EXPECT_NEAR(arm->animationTime(), 0.5f, 1e-4);
    expectNear(glm::vec2(arm->boneWorldPosition("hand")), {7, 1});
    EXPECT_FALSE(arm->isComplete());

    // Half-way through the mix: half of reach (root 1 up, at 0.75 s: 1.5 up) and half of
    // wave at 0.25 s (upper arm at 22.5 degrees, root at rest).
    arm->setAnimationName("wave");
    EXPECT_EQ(arm->animationName(), "wave");
    for (int i = 0; i < 15; ++i) world.step(kFrame);
    const float a = glm::radians(22.5f * 0.5f);
    expectNear(glm::vec2(arm->boneWorldPosition("hand")), {5 + 1 + std::cos(a), 0.75f + std::sin(a)}, 2e-3f);
    // After the mix: wave alone.
    for (int i = 0; i < 45; ++i) world.step(kFrame);
    expectNear(glm::vec2(arm->boneWorldPosition("hand")), {6, 1}, 2e-3f); // wave at 1 s: upper at 90

    // The same name again does not restart; an unknown one is logged and changes nothing.
    arm->setAnimationName("wave");
    EXPECT_NEAR(arm->animationTime(), 1.0f, 1e-3);
    LogCapture log;
    arm->setAnimationName("jump");
    EXPECT_EQ(arm->animationName(), "wave");
    EXPECT_EQ(log.errors("no animation \"jump\" in skeletons/arm"), 1u);
}

TEST_F(SkeletonPlay, ANonLoopingAnimationCompletesAndHolds) {
    SkeletonAnimation* arm = addSkeleton("reach");
    for (int i = 0; i < 90; ++i) world.step(kFrame);
    EXPECT_TRUE(arm->isComplete());
    expectNear(glm::vec2(arm->boneWorldPosition("hand")), {2, 2});
}

/// Records when it runs and where the hand's follow object is at that moment.
class Probe : public SkeletonUtilityConstraint {
public:
    void doUpdate() override {
        ++calls;
        if (follow) seen = glm::vec2(follow->transform().position());
        if (override_) override_->transform().setPosition({0, 3, 0});
    }
    int calls = 0;
    glm::vec2 seen{0.0f};
    GameObject* follow = nullptr;
    GameObject* override_ = nullptr;
};

TEST_F(SkeletonPlay, BoneObjectsFollowOrOverrideAroundTheConstraints) {
    SkeletonAnimation* arm = addSkeleton("wave", {5, 0, 0});
    GameObject& root = arm->gameObject();
    auto* utility = root.addComponent<SkeletonUtility>();
    GameObject* handObject = world.createObject("hand", &root.transform());
    handObject->transform().setLocalPosition({0, 0, -1});
    handObject->setActive(false); // bone objects register on enable, once named
    auto* handBone = handObject->addComponent<SkeletonUtilityBone>();
    handBone->boneName = "hand";
    handObject->setActive(true);
    EXPECT_EQ(handBone->boneIndex(), 2);
    EXPECT_EQ(utility->boneCount(), 1u);

    auto* probe = root.addComponent<Probe>();
    probe->follow = handObject;
    EXPECT_EQ(utility->constraintCount(), 1u);
    for (int i = 0; i < 60; ++i) world.step(kFrame);
    // Wave at 1 s: the upper arm points up, so the hand is at (1, 1) from the root.
    EXPECT_EQ(probe->calls, 60);
    expectNear(glm::vec2(handObject->transform().position()), {6, 1}, 2e-3f);
    expectNear(probe->seen, {6, 1}, 2e-3f);
    EXPECT_NEAR(handObject->transform().position().z, -1.0f, 1e-5); // its own z is kept
    EXPECT_NEAR(handObject->transform().eulerAngles().z, 90.0f, 0.2f);

    // An override object drives its bone: the constraint puts the upper arm's object 3 up
    // from the root, so the hand (a child bone) follows it there.
    GameObject* upperObject = world.createObject("upper", &root.transform());
    upperObject->setActive(false);
    auto* upperBone = upperObject->addComponent<SkeletonUtilityBone>();
    upperBone->boneName = "upper";
    upperBone->mode = SkeletonUtilityBone::Mode::Override;
    upperObject->setActive(true);
    probe->override_ = upperObject;
    world.step(kFrame);
    const int upper = arm->skeletonData->findBone("upper");
    expectNear(arm->pose().worldPosition(upper), {-5, 3});
    expectNear(glm::vec2(arm->boneWorldPosition("upper")), {0, 3});

    // Disabled constraints are unregistered and no longer called.
    probe->setEnabled(false);
    EXPECT_EQ(utility->constraintCount(), 0u);
    const int calls = probe->calls;
    world.step(kFrame);
    EXPECT_EQ(probe->calls, calls);
    handObject->setActive(false);
    EXPECT_EQ(utility->boneCount(), 1u);
}

} // namespace
