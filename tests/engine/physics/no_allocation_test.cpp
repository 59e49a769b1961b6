// The press path of an instrument key runs a point query per key per touch event; it must
// not allocate. Every allocation of this test program goes through the shared counter.

#include "physics_fixture.h"
#include "tests/support/allocation_counter.h"

using namespace engine;
using namespace tbtest;

namespace {

using NoAllocationTest = PhysicsFixture;

TEST_F(NoAllocationTest, QueriesAllocateNothing) {
    GameObject* guitar = object("guitar");
    for (int i = 0; i < 6; ++i) box("string", {0, static_cast<float>(i)}, {4, 0.5f}, &guitar->transform());
    GameObject* drum = object("drum", {10, 0});
    drum->addComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    drum->addComponent<CircleCollider2D>();
    world.stepFrames(2);
    guitar->transform().setPosition({0.5f, 0, 0}); // a move to sync: reshaping in place is free too
    world.stepFrames(1);

    RaycastHit2D stored;
    allocation_counter::start();
    int hits = 0;
    for (int i = 0; i < 100; ++i) {
        stored = Physics2D::raycast({0.5f, static_cast<float>(i % 8)}, {0, 0});
        hits += stored ? 1 : 0;
        hits += Physics2D::raycast({10, 0}, {0, 0}) ? 1 : 0;
        hits += Physics2D::raycast({-5, 0}, {1, 0}) ? 1 : 0;
    }
    world.stepFrames(1); // the per-frame sync after a move, and a step
    EXPECT_EQ(allocation_counter::stop(), 0);
    EXPECT_EQ(hits, 76 + 100 * 2); // strings 0..5 of every 8 points, the drum, the ray
}

} // namespace
