/*
 * Checks where 2D colliders really lie in the world once scale, rotation, offset and parents have
 * been applied. A test places objects through the fixture, edits transforms or collider fields,
 * and then has to run Physics2D::syncTransforms() or a world step before the change is expected to
 * show. Results are read in two ways: at() is asked which object covers a point just inside or
 * outside an edge, and worldBounds() is compared with the outline worked out by hand.
 */
#include <glm/gtc/epsilon.hpp>

#include "physics_fixture.h"

#include "engine/core/log.h"

using namespace engine;
using namespace tbtest;

namespace {

using ShapeTest = PhysicsFixture;

TEST_F(ShapeTest, BoxesFollowScaleAndRotationThroughTheHierarchy) {
    // A 1 x 1 box scaled to 4 x 1 and turned by 90 degrees stands 1 wide and 4 tall; under a
    // parent at scale 2 it doubles again, offset included.
    GameObject* parent = object("parent", {10, 0});
    parent->transform().setLocalScale({2, 2, 1});
    BoxCollider2D* b = box("b", {0, 0}, {1, 1}, &parent->transform());
    b->offset = {0.25f, 0};
    b->transform().setLocalScale({4, 1, 1});
    b->transform().setLocalEulerAngles({0, 0, 90});
    Physics2D::syncTransforms();
    // Offset (0.25, 0) in own space -> (1, 0) after scale -> (0, 1) after rotation -> (0, 2).
    struct Case {
        glm::vec2 p;
        bool inside;
    };
    // The centre is (10, 0) + (0, 2) = (10, 2) and the size 2 x 8, so the box spans x 9..11 and y
    // -2..6. The probes lie 0.1 to either side of those edges.
    const Case cases[] = {
        {{10, 2}, true},      {{10.9f, 2}, true},  {{11.1f, 2}, false}, {{10, 5.9f}, true},
        {{10, 6.1f}, false},  {{10, -1.9f}, true}, {{10, -2.1f}, false}, {{8.9f, 2}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.p) == "b", c.inside) << c.p.x << ", " << c.p.y;

    Bounds bounds = b->worldBounds();
    EXPECT_TRUE(glm::all(glm::epsilonEqual(glm::vec2(bounds.min()), glm::vec2(9, -2), 1e-4f)));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(glm::vec2(bounds.max()), glm::vec2(11, 6), 1e-4f)));
}

TEST_F(ShapeTest, RotatedBoxBoundsAndCorners) {
    BoxCollider2D* b = box("diamond", {0, 0}, {2, 2});
    b->transform().setLocalEulerAngles({0, 0, 45});
    Physics2D::syncTransforms();
    // Half the diagonal of a 2 x 2 square, about 1.414, is where the corners meet the axes.
    const float r = std::sqrt(2.0f);
    EXPECT_EQ(at({0, r - 0.05f}), "diamond");
    EXPECT_EQ(at({0.9f, 0.9f}), ""); // inside the unrotated square, outside the diamond
    Bounds bounds = b->worldBounds();
    EXPECT_NEAR(bounds.max().x, r, 1e-4f);
    EXPECT_NEAR(bounds.min().y, -r, 1e-4f);
}

TEST_F(ShapeTest, CirclesScaleWithTheLargerAxis) {
    auto* c = object("c", {0, 0})->addComponent<CircleCollider2D>();
    c->radius = 1;
    c->offset = {1, 0};
    // Radius 1 takes the larger scale, 3, on both axes, and the offset becomes (3, 0): the circle
    // spans x 0..6 and y -3..3.
    c->transform().setLocalScale({3, 1, 1});
    Physics2D::syncTransforms();
    EXPECT_EQ(at({3 + 2.9f, 0}), "c");
    EXPECT_EQ(at({3 + 3.1f, 0}), "");
    EXPECT_EQ(at({3, 2.9f}), "c");
    Bounds bounds = c->worldBounds();
    EXPECT_EQ(glm::vec2(bounds.min()), glm::vec2(0, -3));
    EXPECT_EQ(glm::vec2(bounds.max()), glm::vec2(6, 3));
}

TEST_F(ShapeTest, ConcavePolygonsAreHitOnlyInsideTheirOutline) {
    // An L with ten corners (more than one physics shape may have), clockwise.
    auto* p = object("L")->addComponent<PolygonCollider2D>();
    // With the offset the upright covers x 1..2, y 1..4 and the foot x 1..4, y 1..2.
    p->points = {{0, 0}, {0, 3}, {1, 3}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
    p->offset = {1, 1};
    Physics2D::syncTransforms();
    EXPECT_EQ(at({1.5f, 3.5f}), "L");
    EXPECT_EQ(at({3.5f, 1.5f}), "L");
    EXPECT_EQ(at({1.5f, 1.5f}), "L");
    EXPECT_EQ(at({2.5f, 2.5f}), ""); // the notch
    EXPECT_EQ(at({0.5f, 0.5f}), "");

    p->points = {{0, 0}, {1, 0}}; // too few points: no shape, logged
    // Opened before the sync, which is the step that logs the refusal.
    LogCapture log;
    Physics2D::syncTransforms();
    EXPECT_EQ(at({1.5f, 1.5f}), "");
    EXPECT_EQ(log.errors("at least 3 points"), 1u);
}

TEST_F(ShapeTest, DegenerateScalesHaveNoShapeAndRecover) {
    BoxCollider2D* b = box("pop", {0, 0});
    auto* c = object("dot", {5, 0})->addComponent<CircleCollider2D>();
    for (float s : {0.0f, 1e-4f}) {
        b->transform().setLocalScale({s, s, 1});
        c->transform().setLocalScale({s, 1, 1}); // the circle keeps its larger axis
        // No explicit sync: the step itself has to carry the new scale into the physics shape.
        world.stepFrames(1);
        EXPECT_EQ(at({0, 0}), "") << s;
        EXPECT_EQ(at({5, 0}), "dot") << s;
    }
    b->transform().setLocalScale({0, 1, 1});
    world.stepFrames(1);
    EXPECT_EQ(at({0, 0}), "");
    b->transform().setLocalScale({1, 1, 1});
    world.stepFrames(1);
    EXPECT_EQ(at({0.4f, 0.4f}), "pop");
}

} // namespace
