#include <functional>
#include <string>

#include "physics_fixture.h"

#include "engine/core/log.h"

using namespace engine;
using namespace tbtest;

namespace {

using PointQueryTest = PhysicsFixture;

TEST_F(PointQueryTest, HitsTheColliderAtThePointAndMissesElsewhere) {
    BoxCollider2D* key = box("key", {2, 1}, {2, 1});
    RaycastHit2D hit = Physics2D::raycast({2.9f, 1.4f}, {0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider.get(), key);
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
    EXPECT_EQ(hit.gameObject(), &key->gameObject());
    EXPECT_EQ(hit.transform(), &key->transform());
    EXPECT_EQ(hit.point, glm::vec2(2.9f, 1.4f));
    EXPECT_EQ(hit.centroid, glm::vec2(2.9f, 1.4f));
    EXPECT_EQ(hit.normal, glm::vec2(0, 0));
    EXPECT_EQ(hit.distance, 0.0f);

    for (glm::vec2 miss : {glm::vec2(3.1f, 1), glm::vec2(2, 1.6f), glm::vec2(0, 0)}) {
        RaycastHit2D none = Physics2D::raycast(miss, {0, 0});
        EXPECT_FALSE(none) << miss.x << ", " << miss.y;
        EXPECT_EQ(none.gameObject(), nullptr);
    }
}

TEST_F(PointQueryTest, DisabledCollidersAndInactiveObjectsAreNeverHit) {
    BoxCollider2D* a = box("a", {0, 0});
    BoxCollider2D* b = box("b", {5, 0});
    GameObject* parent = object("parent");
    BoxCollider2D* c = box("c", {10, 0}, {1, 1}, &parent->transform());

    a->setEnabled(false);
    b->gameObject().setActive(false);
    parent->setActive(false);
    EXPECT_EQ(at({0, 0}), "");
    EXPECT_EQ(at({5, 0}), "");
    EXPECT_EQ(at({10, 0}), "");

    a->setEnabled(true);
    b->gameObject().setActive(true);
    parent->setActive(true);
    EXPECT_EQ(at({0, 0}), "a");
    EXPECT_EQ(at({5, 0}), "b");
    EXPECT_EQ(at({10, 0}), "c");

    // A collider that starts out disabled, and one on an object created inactive.
    GameObject* late = object("late", {20, 0});
    late->setActive(false);
    late->addComponent<CircleCollider2D>();
    EXPECT_EQ(at({20, 0}), "");
    late->setActive(true);
    EXPECT_EQ(at({20, 0}), "late");

    world.destroy(&c->gameObject());
    EXPECT_EQ(at({10, 0}), ""); // gone at once, not only at the end of the frame
}

TEST_F(PointQueryTest, AColliderBelowARigidBodyReportsTheBodysObject) {
    GameObject* body = object("body", {3, 0});
    auto* rb = body->addComponent<Rigidbody2D>();
    rb->bodyType = RigidbodyType2D::Kinematic;
    GameObject* mid = object("mid", {1, 0}, &body->transform());
    BoxCollider2D* part = box("part", {1, 0}, {1, 1}, &mid->transform());

    RaycastHit2D hit = Physics2D::raycast({5, 0}, {0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider.get(), part);
    EXPECT_EQ(hit.collider->gameObject().name(), "part");
    EXPECT_EQ(hit.rigidbody.get(), rb);
    EXPECT_EQ(hit.gameObject(), body);
    EXPECT_EQ(part->attachedRigidbody(), rb);

    // The body is removed: the collider stays where it is, as a static collider of its own.
    world.destroy(rb);
    hit = Physics2D::raycast({5, 0}, {0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
    EXPECT_EQ(hit.gameObject()->name(), "part");

    // A body added later takes over the colliders below it.
    auto* again = mid->addComponent<Rigidbody2D>();
    hit = Physics2D::raycast({5, 0}, {0, 0});
    EXPECT_EQ(hit.rigidbody.get(), again);
    EXPECT_EQ(hit.gameObject(), mid);
}

TEST_F(PointQueryTest, OverlapsGoToTheColliderCreatedFirst) {
    // Created in this order; each covers the origin. Whatever the sizes or positions of the
    // rest, the earliest wins, and the next one takes over when it goes.
    BoxCollider2D* big = box("big", {0, 0}, {10, 10});
    CircleCollider2D* round = object("round", {0.2f, 0})->addComponent<CircleCollider2D>();
    BoxCollider2D* small = box("small", {0, 0}, {0.5f, 0.5f});
    (void)small;
    EXPECT_EQ(at({0, 0}), "big");
    big->setEnabled(false);
    EXPECT_EQ(at({0, 0}), "round");
    round->gameObject().setActive(false);
    EXPECT_EQ(at({0, 0}), "small");
    // Enabling again does not change the order: creation does.
    big->setEnabled(true);
    round->gameObject().setActive(true);
    EXPECT_EQ(at({0, 0}), "big");
    EXPECT_EQ(Physics2D::overlapPoint({0, 0}), big);
}

TEST_F(PointQueryTest, MovedTransformsAreSeenByTheNextQuery) {
    BoxCollider2D* a = box("a", {0, 0});
    GameObject* holder = object("holder");
    box("b", {0, 5}, {1, 1}, &holder->transform());

    // Moved between frames: the next query (without a frame) sees it.
    world.stepFrames(1);
    a->transform().setPosition({10, 0, 0});
    EXPECT_EQ(at({10, 0}), "a");
    EXPECT_EQ(at({0, 0}), "");

    // Moved through a parent, then a frame.
    holder->transform().setPosition({-4, 0, 0});
    world.stepFrames(1);
    EXPECT_EQ(at({-4, 5}), "b");
    EXPECT_EQ(at({0, 5}), "");

    // Moved again without a frame in between: an explicit sync makes it visible.
    a->transform().setPosition({20, 0, 0});
    Physics2D::syncTransforms();
    EXPECT_EQ(at({20, 0}), "a");

    // Resized from code.
    a->size = {4, 1};
    world.stepFrames(1);
    EXPECT_EQ(at({21.9f, 0}), "a");
}

// Colliders that did not move are not rebuilt at a sync: whatever changes anywhere up a
// collider's chain (its own or a parent's values, a new parent, a body coming or going) must
// still reach it at the next frame.
TEST_F(PointQueryTest, ChangesUpTheChainReachTheCollidersBelow) {
    GameObject* top = object("top");
    GameObject* mid = object("mid", {0, 0}, &top->transform());
    box("key", {0, 0}, {1, 1}, &mid->transform());
    GameObject* carrier = object("carrier", {50, 0});
    carrier->addComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
    world.stepFrames(2);

    struct Change {
        const char* what;
        std::function<void()> apply;
        glm::vec2 hit, miss;
        const char* owner; // the hit's object: the body's, or the key's own
    };
    const Change changes[] = {
        {"the top moved", [&] { top->transform().setLocalPosition({4, 0, 0}); }, {4, 0}, {0, 0}, "key"},
        {"the middle scaled", [&] { mid->transform().setLocalScale({4, 1, 1}); }, {5.9f, 0}, {6.1f, 0}, "key"},
        {"the top turned", [&] { top->transform().setLocalEulerAngles({0, 0, 90}); }, {4, 1.9f}, {5.9f, 0}, "key"},
        {"the middle put under the body", [&] { mid->transform().setParent(&carrier->transform(), false); },
         {51.9f, 0}, {4, 1.9f}, "carrier"},
        {"the body moved", [&] { carrier->transform().setLocalPosition({60, 0, 0}); }, {61.9f, 0}, {51.9f, 0}, "carrier"},
        {"a body on the middle", [&] { mid->addComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic; },
         {61.9f, 0}, {51.9f, 0}, "mid"},
        {"the middle's body gone", [&] { world.destroy(mid->getComponent<Rigidbody2D>()); }, {61.9f, 0}, {51.9f, 0},
         "carrier"},
        {"the middle back on top, keeping its place", [&] { mid->transform().setParent(&top->transform(), true); },
         {61.9f, 0}, {4, 1.9f}, "key"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        world.stepFrames(1);
        EXPECT_EQ(at(c.hit), c.owner);
        EXPECT_EQ(at(c.miss), "");
    }
}

TEST_F(PointQueryTest, LayersFilterQueries) {
    box("plain", {0, 0});
    BoxCollider2D* ignored = box("ignored", {3, 0});
    ignored->gameObject().setLayer(Physics2D::IgnoreRaycastLayer);
    BoxCollider2D* ui = box("ui", {6, 0});
    ui->gameObject().setLayer(5);

    EXPECT_EQ(at({3, 0}), "");
    EXPECT_TRUE(Physics2D::raycast({3, 0}, {0, 0}, 1, Physics2D::AllLayers));
    EXPECT_EQ(at({6, 0}), "ui");
    EXPECT_FALSE(Physics2D::raycast({6, 0}, {0, 0}, 1, 1 << 0));
    EXPECT_TRUE(Physics2D::raycast({6, 0}, {0, 0}, 1, 1 << 5));
}

// Every receiver of a touch shares one answer while the physics world's revision stands: the
// revision must move exactly when an answer could change, and stand when nothing did.
TEST_F(PointQueryTest, TheRevisionMovesWhenAnAnswerCouldChangeAndOnlyThen) {
    BoxCollider2D* a = box("a", {0, 0});
    box("b", {3, 0});
    world.stepFrames(1);
    Physics2D::syncTransforms();
    GameObject* ball = nullptr;
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool moves;
        std::string at; // what lies at (0, 0) after it
    };
    const Change changes[] = {
        {"nothing", [] {}, false, "a"},
        {"a sync with nothing moved", [] { Physics2D::syncTransforms(); }, false, "a"},
        {"a frame of static colliders", [&] { world.stepFrames(1); }, false, "a"},
        {"disabled", [&] { a->setEnabled(false); }, true, ""},
        {"enabled again", [&] { a->setEnabled(true); }, true, "a"},
        {"moved and synced", [&] { a->transform().setPosition({9, 0, 0}); Physics2D::syncTransforms(); }, true, ""},
        {"a new collider", [&] { box("c", {0, 0}); }, true, "c"},
        {"a falling body",
         [&] {
             ball = object("ball", {20, 0});
             ball->addComponent<Rigidbody2D>();
             ball->addComponent<CircleCollider2D>();
         },
         true, "c"},
        {"a frame with the body falling", [&] { world.stepFrames(1); }, true, "c"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = physics->revision();
        c.apply();
        EXPECT_EQ(at({0, 0}), c.at);
        EXPECT_EQ(physics->revision() != before, c.moves);
    }
}

TEST(PointQueryWithoutPhysicsTest, FindsNothingAndColliderWorksQuietly) {
    World world;
    LogCapture log;
    auto* c = world.createObject("key")->addComponent<BoxCollider2D>();
    world.stepFrames(2);
    EXPECT_FALSE(Physics2D::raycast({0, 0}, {0, 0}));
    EXPECT_EQ(log.errors(), 0u);
    EXPECT_EQ(glm::vec2(c->worldBounds().size()), glm::vec2(1, 1)); // bounds need no physics world
}

} // namespace
