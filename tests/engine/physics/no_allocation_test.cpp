// The press path of an instrument key runs a point query per key per touch event; it must
// not allocate. Every allocation of this test program goes through the counter below.

#include <atomic>
#include <cstdlib>
#include <new>

#include "physics_fixture.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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
    long before = allocations.load();
    int hits = 0;
    for (int i = 0; i < 100; ++i) {
        stored = Physics2D::raycast({0.5f, static_cast<float>(i % 8)}, {0, 0});
        hits += stored ? 1 : 0;
        hits += Physics2D::raycast({10, 0}, {0, 0}) ? 1 : 0;
        hits += Physics2D::raycast({-5, 0}, {1, 0}) ? 1 : 0;
    }
    world.stepFrames(1); // the per-frame sync after a move, and a step
    long after = allocations.load();
    EXPECT_EQ(after - before, 0);
    EXPECT_EQ(hits, 76 + 100 * 2); // strings 0..5 of every 8 points, the drum, the ray
}

} // namespace
