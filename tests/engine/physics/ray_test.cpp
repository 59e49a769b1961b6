/*
 * Casts rays of real length, unlike the zero-direction point queries, and checks which collider is
 * reported and where. Boxes are centred on their position, so expected distances follow from half
 * their width.
 */
#include "physics_fixture.h"

using namespace engine;
using namespace tbtest;

namespace {

using RayTest = PhysicsFixture;

TEST_F(RayTest, ClosestHitAlongTheRay) {
    box("near", {5, 0}, {2, 2});
    box("far", {10, 0}, {2, 2});
    // The direction's length does not matter: the near box begins at 5 - 1 = 4, and the distance
    // is 4, not 2. The fraction is 4 of 20.
    RaycastHit2D hit = Physics2D::raycast({0, 0}, {2, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.gameObject()->name(), "near");
    EXPECT_NEAR(hit.point.x, 4, 1e-4);
    EXPECT_NEAR(hit.distance, 4, 1e-4);
    EXPECT_NEAR(hit.fraction, 0.2, 1e-5);
    EXPECT_EQ(hit.normal, glm::vec2(-1, 0));
    EXPECT_EQ(hit.centroid, hit.point);

    // From the other side, unlimited distance, the far box comes first.
    hit = Physics2D::raycast({100, 0.5f}, {-1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.gameObject()->name(), "far");
    // The far box ends at x = 11, and 100 - 11 = 89.
    EXPECT_NEAR(hit.distance, 89, 1e-3);

    EXPECT_FALSE(Physics2D::raycast({0, 0}, {1, 0}, 3.9f)); // too short
    EXPECT_FALSE(Physics2D::raycast({0, 0}, {0, 1}));       // wrong way
}

TEST_F(RayTest, ARayStartingInsideHitsWhereItStarts) {
    box("wall", {0, 0}, {4, 4});
    box("beyond", {5, 0});
    RaycastHit2D hit = Physics2D::raycast({1, 0}, {1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.gameObject()->name(), "wall");
    EXPECT_EQ(hit.distance, 0.0f);
    // No surface is crossed, so the normal is the reversed ray direction.
    EXPECT_EQ(hit.normal, glm::vec2(-1, 0));
}

TEST_F(RayTest, EquallyCloseHitsGoToTheColliderCreatedFirst) {
    box("first", {5, 0}, {2, 2});
    box("second", {5, 0}, {2, 2});
    EXPECT_EQ(Physics2D::raycast({0, 0}, {1, 0}).gameObject()->name(), "first");
    // Cast from the other side, the tie is settled the same way.
    EXPECT_EQ(Physics2D::raycast({10, 0}, {-1, 0}).gameObject()->name(), "first");
}

TEST_F(RayTest, LayersAndTriggers) {
    BoxCollider2D* skipped = box("skipped", {3, 0});
    skipped->gameObject().setLayer(Physics2D::IgnoreRaycastLayer);
    BoxCollider2D* trigger = box("trigger", {6, 0});
    trigger->isTrigger = true;
    // The trigger flag was set after box() had synced, so it needs another sync.
    Physics2D::syncTransforms();
    EXPECT_EQ(Physics2D::raycast({0, 0}, {1, 0}).gameObject()->name(), "trigger");
    EXPECT_EQ(Physics2D::raycast({0, 0}, {1, 0}, 100, Physics2D::AllLayers).gameObject()->name(), "skipped");
}

} // namespace
