// Posing skeletons, with bone objects and a constraint, allocates nothing per frame.

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_utility.h"
#include "skeleton_fixture.h"
#include "tests/support/allocation_counter.h"

using namespace engine;

namespace {

class Nudge : public SkeletonUtilityConstraint {
public:
    void doUpdate() override { transform().setLocalPosition(transform().localPosition() * 0.5f); }
};

using tbtest::SkeletonFiles;

TEST_F(SkeletonFiles, PosingMixingAndConstraintsAllocateNothing) {
    World world;
    auto data = SkeletonData::load("skeletons/arm");
    ASSERT_TRUE(data);
    std::vector<SkeletonAnimation*> arms;
    for (int i = 0; i < 4; ++i) {
        GameObject* o = world.createObject("arm");
        auto* s = o->addComponent<SkeletonAnimation>();
        s->skeletonData = data;
        // The component was added to an active object before its data was set; switching the
        // object off and on enables it again with the data in place.
        o->setActive(false);
        o->setActive(true);
        o->addComponent<SkeletonUtility>();
        GameObject* hand = world.createObject("hand", &o->transform());
        hand->setActive(false);
        auto* b = hand->addComponent<SkeletonUtilityBone>();
        b->boneName = "hand";
        // Arms 0 and 2 follow their bone, 1 and 3 drive it, so both directions are measured.
        b->mode = i % 2 ? SkeletonUtilityBone::Mode::Override : SkeletonUtilityBone::Mode::Follow;
        hand->addComponent<Nudge>();
        hand->setActive(true);
        arms.push_back(s);
    }
    // Built before counting starts, so the loop makes no string from a literal.
    const std::string names[] = {"wave", "reach", "steps"};
    // Lets first-use allocations happen before the count begins.
    world.stepFrames(3);
    allocation_counter::start();
    for (int round = 0; round < 6; ++round) {
        // An arm's name changes every round, so each round starts a new mix: arm 2 plays "steps"
        // in round 0 and "wave" in round 1.
        for (std::size_t i = 0; i < arms.size(); ++i) arms[i]->setAnimationName(names[(round + i) % 3]);
        world.stepFrames(20);
    }
    EXPECT_EQ(allocation_counter::stop(), 0);
}

} // namespace
