/*
 * Checks the transform hierarchy: how local position, rotation and scale combine into world
 * values, and what a change of parent keeps or refuses. Expected values are worked out by hand or,
 * for the kept world matrix, by multiplying the local matrices up the chain again. The last tests
 * cover the structure itself, with child order, lookup by path, cycles and the depth limit, where
 * a refused parent leaves the transform at the root.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps))) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                                         << ", " << b.y << ", " << b.z << ")";
}

TEST(TransformTest, WorldValuesComposeDownTheChain) {
    World world;
    Transform& parent = world.createObject("p")->transform();
    Transform& child = world.createObject("c", &parent)->transform();
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 0, 90});
    parent.setLocalScale({2, 2, 1});
    child.setLocalPosition({1, 0, 0});
    child.setLocalScale({0.5f, 3, 1});

    // Scale, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), turns 90 degrees to
    // (0, 2, 0) and moves by 10 to (10, 2, 0). The scales multiply per axis: 0.5 * 2 = 1 and 3 * 2
    // = 6.
    expectNear(child.position(), {10, 2, 0});
    expectNear(child.eulerAngles(), {0, 0, 90});
    expectNear(child.lossyScale(), {1, 6, 1});

    // Setting a world position runs the chain backwards: (-10, 0, 0) from the parent, turned back
    // to (0, 10, 0), halved to (0, 5, 0).
    child.setPosition({0, 0, 0});
    expectNear(child.position(), {0, 0, 0});
    expectNear(child.localPosition(), {0, 5, 0});
}

TEST(TransformTest, ReparentingKeepsWorldPositionRotationAndScale) {
    World world;
    Transform& a = world.createObject("a")->transform();
    Transform& b = world.createObject("b")->transform();
    Transform& t = world.createObject("t", &a)->transform();
    a.setLocalPosition({3, 4, 0});
    a.setLocalScale({2, 2, 2});
    b.setLocalPosition({-1, 1, 0});
    b.setLocalEulerAngles({0, 0, 30});
    b.setLocalScale({0.5f, 0.5f, 0.5f});
    t.setLocalPosition({1, 1, 0});
    t.setLocalEulerAngles({0, 0, 10});

    const glm::vec3 pos = t.position(), scale = t.lossyScale();
    const float angle = t.eulerAngles().z;
    // Keeping the world values means rewriting the local ones: the angle becomes 10 - 30 = -20
    // degrees and the scale 2 / 0.5 = 4.
    t.setParent(&b);
    expectNear(t.position(), pos);
    expectNear(t.lossyScale(), scale);
    EXPECT_NEAR(t.eulerAngles().z, angle, 1e-3);
    EXPECT_EQ(t.parent(), &b);
    EXPECT_TRUE(a.children().empty());

    // With false the local values stay and the world ones change; without a parent the two are the
    // same.
    t.setParent(nullptr, false);
    expectNear(t.position(), t.localPosition());
}

// The world matrix is kept between reads: after any change up the chain the next read
// must give what a fresh walk gives, and only a change of parents moves the hierarchy stamp.
TEST(TransformTest, TheKeptWorldMatrixFollowsEveryChangeUpTheChain) {
    World world;
    Transform& g = world.createObject("g")->transform();
    Transform& h = world.createObject("h")->transform();
    Transform& p = world.createObject("p", &g)->transform();
    Transform& c = world.createObject("c", &p)->transform();
    h.setLocalPosition({-4, 2, 0});
    // Recomputes the matrix from `c` up to the root, each parent multiplied on the left, without
    // using anything kept.
    auto fresh = [&] {
        glm::mat4 m = c.localMatrix();
        for (const Transform* t = c.parent(); t; t = t->parent()) m = t->localMatrix() * m;
        return m;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool reparents;
    };
    // The steps build on each other: `h` can only affect `c` once `p` has moved under it. Both
    // reparenting steps move `p`, not `c`, so the stamp of `c` has to notice a change further up.
    const Step steps[] = {
        {"grandparent moves", [&] { g.setLocalPosition({5, 1, 0}); }, false},
        {"parent turns", [&] { p.setLocalEulerAngles({0, 0, 45}); }, false},
        {"itself scales", [&] { c.setLocalScale({2, 3, 1}); }, false},
        {"parent moves under another", [&] { p.setParent(&h); }, true},
        {"the new grandparent moves", [&] { h.setLocalPosition({7, -3, 0}); }, false},
        {"parent leaves the chain", [&] { p.setParent(nullptr, false); }, true},
        {"nothing", [] {}, false},
    };
    (void)c.localToWorldMatrix();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::uint64_t before = c.chainHierarchyStamp();
        step.change();
        EXPECT_EQ(c.localToWorldMatrix(), fresh());
        EXPECT_EQ(c.localToWorldMatrix(), fresh()); // and again from what was kept
        EXPECT_EQ(c.chainHierarchyStamp() != before, step.reparents);
    }
}

TEST(TransformTest, EulerDegreesRoundTripThroughTheQuaternion) {
    const glm::vec3 cases[] = {{0, 0, 0}, {0, 0, 90}, {0, 0, 342}, {30, 0, 0}, {0, 45, 0}, {10, 20, 30}, {350, 5, 270}};
    // Angles are compared without wrapping, so 0 coming back as 360 would fail.
    for (const auto& e : cases) expectNear(Transform::toEulerDegrees(Transform::fromEulerDegrees(e)), e, 2e-3f);
    // Angles are reported within 0..360.
    expectNear(Transform::toEulerDegrees(Transform::fromEulerDegrees({0, 0, -18})), {0, 0, 342}, 2e-3f);
}

TEST(TransformTest, ChildrenKeepTheirOrderAndCyclesAreRefused) {
    World world;
    Transform& root = world.createObject("root")->transform();
    Transform& x = world.createObject("x", &root)->transform();
    Transform& y = world.createObject("y", &root)->transform();
    Transform& z = world.createObject("z", &y)->transform();
    ASSERT_EQ(root.childCount(), 2);
    EXPECT_EQ(root.getChild(0), &x);
    EXPECT_EQ(root.getChild(1), &y);
    EXPECT_EQ(y.siblingIndex(), 1);
    EXPECT_EQ(root.find("y/z"), &z);
    EXPECT_EQ(&z.root(), &root);
    // `z` is a grandchild of `root`, so the check has to look beyond direct children.
    root.setParent(&z); // would make a cycle
    EXPECT_EQ(root.parent(), nullptr);
}

TEST(TransformTest, AChainAsDeepAsTheLimitComposesAndDeeperIsRefused) {
    World world;
    Transform* t = &world.createObject("root")->transform();
    // The root is at depth 0, so this many children bring the last one exactly to the limit.
    for (int i = 0; i < Transform::maxDepth; ++i) {
        Transform* child = &world.createObject("level", t)->transform();
        child->setLocalPosition({1, 0, 0});
        child->setLocalEulerAngles({0, 0, 1});
        t = child;
    }
    ASSERT_EQ(t->depth(), Transform::maxDepth);
    EXPECT_EQ(t->root().height(), Transform::maxDepth);
    // Each level turns one more degree: the world angle is the sum, the matrix is finite.
    expectNear(t->eulerAngles(), {0, 0, static_cast<float>(Transform::maxDepth % 360)}, 1e-2f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(t->position()[i]));

    LogCapture log;
    // The object is still created, only without the parent it asked for.
    Transform& deeper = world.createObject("too deep", t)->transform();
    EXPECT_EQ(deeper.parent(), nullptr) << "refused";
    EXPECT_EQ(log.errors("deeper than 256 levels"), 1u);
    // Moving a subtree under a chain counts the subtree's own levels.
    Transform& top = world.createObject("top")->transform();
    world.createObject("below", &top);
    // `t->parent()` is at depth 255, so `top` would fit at 256 but its child would land at 257.
    // One level higher, as tried next, the child ends exactly at 256 and the move is accepted.
    top.setParent(t->parent());
    EXPECT_EQ(top.parent(), nullptr);
    top.setParent(t->parent()->parent());
    EXPECT_EQ(top.parent(), t->parent()->parent());
}

} // namespace
