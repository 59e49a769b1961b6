// Physics: things that fall, roll and bump into each other.
//
// Colliders give an object a shape (a box, a circle, a polygon) in 2D. On its own a
// collider is static: it stays where its transform is and others bump into it. Add a
// Rigidbody2D and the simulation moves the object: gravity pulls it, collisions push it,
// and after every physics step its position and turn are written back to its transform.
// Point queries and ray casts (Physics2D) find colliders, which is how touches find what
// they land on (see the touch sample).
//
// Here balls drop one after another onto a tilted plank, roll off it and come to rest on
// the meadow; each ball is a copy of one template ball (instantiate copies an object with
// every component and field).
//
//   build/release/samples/sample_physics                      # in a window
//   build/release/samples/sample_physics --headless --frames 300 --screenshot 300:physics.png

#include <string>

#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "sample.h"

namespace {

constexpr int kBalls = 5;

// Drops a copy of the template every 0.4 s, each a little further right.
class Dropper : public engine::Behaviour {
public:
    engine::GameObject* ballTemplate = nullptr;
    void start() override { startRoutine("drop", drop()); }

private:
    engine::Routine drop() {
        for (int i = 0; i < kBalls; ++i) {
            engine::GameObject* ball = engine::instantiate(*ballTemplate);
            ball->setName("Ball " + std::to_string(i));
            // Through the body: the transform and the body move together at once.
            ball->getComponent<engine::Rigidbody2D>()->setPosition({-5.5f + 0.6f * i, 4.5f});
            ball->setActive(true); // the template is inactive; the copy starts simulating now
            co_await engine::waitForSeconds(0.4);
        }
    }
};

void build(engine::World& world) {
    samples::addMainCamera(world);

    // The ground: the meadow's picture and a wide static box along its grass.
    engine::GameObject* ground = world.createObject("Ground");
    ground->transform().setPosition({0, -3.9f, 0});
    auto* meadow = ground->addComponent<engine::SpriteRenderer>();
    meadow->setSprite(engine::Sprite::load("sprites/runner/meadow"));
    meadow->sortingLayerName = "Background";
    auto* grass = ground->addComponent<engine::BoxCollider2D>();
    grass->size = {38.4f, 0.9f};
    grass->offset = {0, -0.5f}; // from the object's centre: the box's top is the grass line

    // Walls just beyond the screen's edges keep the balls in view; without a picture they
    // only collide.
    for (float x : {-9.8f, 9.8f}) {
        engine::GameObject* wall = world.createObject("Wall");
        wall->transform().setPosition({x, 0, 0});
        wall->addComponent<engine::BoxCollider2D>()->size = {0.4f, 20};
    }

    // A plank tilted 15 degrees: a static box drawn with a tinted white picture. The picture
    // is 16 px (0.16 units); the scale stretches both the picture and the box.
    engine::GameObject* plank = world.createObject("Plank");
    plank->transform().setPosition({-3, 1, 0});
    plank->transform().setEulerAngles({0, 0, -15});
    plank->transform().setLocalScale({50, 2, 1}); // 8 x 0.32 units
    auto* wood = plank->addComponent<engine::SpriteRenderer>();
    wood->setSprite(engine::Sprite::load("sprites/test/white"));
    wood->setColor({0.75f, 0.5f, 0.3f, 1});
    plank->addComponent<engine::BoxCollider2D>()->size = {0.16f, 0.16f}; // the picture's size

    // The template ball: a picture, a circle of the picture's size and a dynamic body. It
    // stays inactive (not simulated, not drawn); the dropper makes the copies.
    engine::GameObject* ball = world.createObject("Ball Template");
    ball->setActive(false);
    ball->transform().setLocalScale(glm::vec3(0.6f));
    ball->addComponent<engine::SpriteRenderer>()->setSprite(engine::Sprite::load("sprites/widgets/ball"));
    ball->addComponent<engine::CircleCollider2D>()->radius = 0.9f; // the 180 px picture's radius
    auto* body = ball->addComponent<engine::Rigidbody2D>();
    body->mass = 0.5f;
    body->angularDrag = 0.5f; // rolling slows down

    world.createObject("Dropper")->addComponent<Dropper>()->ballTemplate = ball;
}

} // namespace

int main(int argc, char** argv) { return samples::runSample(argc, argv, "physics", build); }
