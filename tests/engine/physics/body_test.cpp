/*
 * Checks rigid bodies against motion worked out by hand, then the registration of the physics
 * types. Objects come from the fixture's object(), get colliders and a Rigidbody2D, and are
 * stepped in frames. Physics runs in fixed steps of 0.02 s whatever the frame length, so tests
 * that want one step per frame pass 0.02 or 1/50. Edits to a body or a transform are picked up by
 * the next step, which writes the new pose back to the transform.
 */
#include <cmath>
#include <limits>

#include "physics_fixture.h"

#include "engine/core/log.h"

#include "engine/core/type_registry.h"
#include "engine/physics/register.h"

using namespace engine;
using namespace tbtest;

namespace {

using BodyTest = PhysicsFixture;

TEST_F(BodyTest, FixedStepsFollowGameTime) {
    // 60 frames of 1/60 s make one second, which holds 50 steps of 0.02 s.
    world.stepFrames(60, 1.0 / 60.0);
    EXPECT_EQ(physics->stepCount(), 50u);
    world.stepFrames(1, 0.5); // a long frame is capped
    EXPECT_EQ(physics->stepCount(), 50u + PhysicsSystem::maxStepsPerFrame);
    world.timeState().timeScale = 0;
    // A time scale of 0 adds no steps, and the steps cut off by the cap are not caught up in these
    // frames either.
    world.stepFrames(10, 1.0 / 60.0);
    EXPECT_EQ(physics->stepCount(), 50u + PhysicsSystem::maxStepsPerFrame);
}

TEST_F(BodyTest, DynamicBodiesFallAndWriteBackTheirPose) {
    GameObject* ball = object("ball", {0, 10});
    // The fixture's object() places things at z = 0, so the depth is set separately. Physics works
    // in x and y only and has to leave it alone.
    ball->transform().setPosition({0, 10, 3});
    ball->addComponent<CircleCollider2D>();
    auto* rb = ball->addComponent<Rigidbody2D>();
    GameObject* child = object("child", {2, 0}, &ball->transform());
    world.stepFrames(50, 1.0 / 50.0); // one second
    glm::vec3 p = ball->transform().position();
    // The formula gives a fall of 4.905. Fifty separate steps, each raising the speed before
    // moving, fall about 5.00, so the tolerance has to allow for roughly 0.1.
    EXPECT_NEAR(p.y, 10 - 0.5 * 9.81, 0.15);
    EXPECT_EQ(p.z, 3.0f); // depth is kept
    EXPECT_NEAR(rb->velocity().y, -9.81, 0.05);
    EXPECT_NEAR(child->transform().position().y, p.y, 1e-4); // children ride along
    EXPECT_EQ(at({p.x, p.y}), "ball");                       // and queries see where it is
    EXPECT_EQ(at({0, 10}), "");

    rb->gravityScale = 0; // an edit from code applies at the next step
    // Switching gravity off does not stop the ball, which is already falling at about 9.81 u/s, so
    // its velocity has to be cleared too.
    rb->setVelocity({0, 0});
    world.stepFrames(10, 1.0 / 50.0);
    EXPECT_NEAR(ball->transform().position().y, p.y, 1e-4);
}

TEST_F(BodyTest, SpinningBodyAndFrozenRotation) {
    GameObject* a = object("a");
    a->addComponent<BoxCollider2D>();
    auto* rb = a->addComponent<Rigidbody2D>();
    // With neither gravity nor drag, 90 degrees per second for one second must end at 90. Angles
    // here are in degrees.
    rb->gravityScale = 0;
    rb->angularDrag = 0;
    rb->setAngularVelocity(90);
    world.stepFrames(50, 1.0 / 50.0);
    EXPECT_NEAR(rb->rotation(), 90, 0.5);
    EXPECT_NEAR(a->transform().eulerAngles().z, 90, 0.5);

    rb->setConstraints(RigidbodyConstraints2D::FreezeRotation);
    EXPECT_TRUE(rb->freezeRotation);
    rb->setAngularVelocity(90);
    // Setting the angle directly still works on a frozen body. Without the freeze, the angular
    // velocity would turn it by 45 degrees in the 25 steps that follow.
    rb->setRotation(0);
    world.stepFrames(25, 1.0 / 50.0);
    EXPECT_NEAR(rb->rotation(), 0, 1e-3);
    rb->setConstraints(RigidbodyConstraints2D::None);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints2D::None);
}

TEST_F(BodyTest, MovePositionArrivesInTheNextStep) {
    GameObject* o = object("dragged");
    o->addComponent<BoxCollider2D>();
    auto* rb = o->addComponent<Rigidbody2D>();
    rb->bodyType = RigidbodyType2D::Kinematic;
    // Uses up exactly one step, so no time is left over. The next two frames of 0.01 s are then
    // half a step each, and only the second completes one.
    world.stepFrames(1, 0.02); // one step
    rb->movePosition({4, 2});
    world.stepFrames(1, 0.01); // a frame without a step: still waiting
    EXPECT_EQ(glm::vec2(o->transform().position()), glm::vec2(0, 0));
    world.stepFrames(1, 0.01);
    EXPECT_EQ(glm::vec2(o->transform().position()), glm::vec2(4, 2));
    EXPECT_EQ(at({4, 2}), "dragged");

    rb->setVelocity({1, 0}); // kinematic bodies move by their velocity, without gravity
    world.stepFrames(50, 0.02);
    EXPECT_NEAR(o->transform().position().x, 5, 1e-3);
    EXPECT_NEAR(o->transform().position().y, 2, 1e-5);
}

TEST_F(BodyTest, StaticBodiesStayAndMovedTransformsMoveBodies) {
    GameObject* floor = object("floor", {0, -1});
    // The floor's top is at -1 + 0.5 = -0.5, so a box one unit high rests with its centre at 0.
    // Two seconds leave time to fall from 2 and settle.
    floor->addComponent<BoxCollider2D>()->size = {20, 1};
    auto* ground = floor->addComponent<Rigidbody2D>();
    ground->setBodyType(RigidbodyType2D::Static);
    GameObject* box = object("box", {0, 2});
    box->addComponent<BoxCollider2D>();
    box->addComponent<Rigidbody2D>();
    world.stepFrames(100, 0.02);
    EXPECT_EQ(floor->transform().position().y, -1.0f);
    EXPECT_NEAR(box->transform().position().y, 0.0, 0.05); // resting on the floor

    box->transform().setPosition({7, 5, 0}); // moved from code: the body follows
    world.stepFrames(1, 0.02);
    EXPECT_NEAR(box->transform().position().x, 7, 1e-4);
    // One step of falling from 5 costs only about 0.004, so a value below 4.9 would mean that the
    // body had kept its old place or speed.
    EXPECT_GT(box->transform().position().y, 4.9);
}

TEST_F(BodyTest, OddShapesAndValuesNeverStopTheSimulation) {
    // A tiny collider far from its body's origin (a pop-in from scale 0 on a moving body),
    // negative drag from a scene file, NaN from code: logged or absorbed, never fatal.
    GameObject* body = object("body");
    auto* rb = body->addComponent<Rigidbody2D>();
    rb->linearDrag = -1;
    rb->angularDrag = -3;
    GameObject* far = object("far", {60, 0}, &body->transform());
    far->transform().setLocalScale({0.006f, 0.006f, 1});
    far->addComponent<BoxCollider2D>();
    world.stepFrames(5, 0.02);
    // Starts with a box that has no area and grows it, so the shape is rebuilt at each size while
    // the body keeps falling.
    for (float s : {0.0f, 0.01f, 0.1f, 1.0f}) {
        far->transform().setLocalScale({s, s, 1});
        world.stepFrames(2, 0.02);
    }
    LogCapture log;
    rb->setVelocity({std::nanf(""), 0});
    rb->movePosition({0, std::numeric_limits<float>::infinity()});
    world.stepFrames(2, 0.02);
    // One message for each of the two setters. A refused value changes nothing, so the body keeps
    // the velocity it had, as the checks below show.
    EXPECT_EQ(log.errors("refused"), 2u);
    EXPECT_TRUE(std::isfinite(body->transform().position().y));
    EXPECT_LT(body->transform().position().y, 0.0f); // still falling
    // A ray whose origin or direction is not finite hits nothing.
    EXPECT_FALSE(Physics2D::raycast({std::nanf(""), 0}, {1, 0}));
    EXPECT_FALSE(Physics2D::raycast({0, 0}, {std::nanf(""), 0}));
}

TEST(PhysicsRegistryTest, TypesAndFieldsAreRegistered) {
    registerPhysicsTypes();
    auto& reg = TypeRegistry::instance();
    const TypeInfo* box = reg.find("BoxCollider2D");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->is("Collider2D"));
    for (const char* f : {"size", "offset", "isTrigger"}) EXPECT_NE(box->field(f), nullptr) << f;
    EXPECT_NE(reg.find("CircleCollider2D")->field("radius"), nullptr);
    EXPECT_EQ(reg.find("PolygonCollider2D")->field("points")->elementKind, FieldKind::Vec2);
    // The base type is registered without a factory, so create has to be tested before it is
    // called on a type found by name.
    EXPECT_EQ(reg.find("Collider2D")->create, nullptr);

    const TypeInfo* rbType = reg.find("Rigidbody2D");
    ASSERT_NE(rbType, nullptr);
    for (const char* f : {"bodyType", "gravityScale", "freezeRotation", "mass", "linearDrag", "angularDrag"})
        EXPECT_NE(rbType->field(f), nullptr) << f;
    auto made = rbType->create();
    std::string error;
    ASSERT_TRUE(rbType->field("bodyType")->set(*made, Value(1), error)) << error;
    EXPECT_EQ(dynamic_cast<Rigidbody2D&>(*made).bodyType, RigidbodyType2D::Kinematic);
    // Field values arrive as plain numbers, with 1 for Kinematic and 2 for Static, so reordering
    // the enum would change what existing numbers mean.
    EXPECT_EQ(static_cast<int>(RigidbodyType2D::Static), 2);
}

} // namespace
