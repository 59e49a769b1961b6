// Cameras: what part of the world is shown, and where on the screen.
//
// An orthographic camera shows a box of the world: orthographicSize is half its height in
// world units; its width follows from the screen's shape. The camera of the object tagged
// "MainCamera" is Camera::main(): touches and screen points are read through it. Further
// cameras draw over it in order of depth, each in its own viewport (a part of the screen),
// and a culling mask says which object layers each draws.
//
// Here the main camera pans along a parade of animals, a second camera in the top-right
// corner shows the whole parade from further away, and a star is kept at one place of the
// screen by converting a screen point to a world point every frame.
//
//   build/release/samples/sample_cameras                      # in a window
//   build/release/samples/sample_cameras --headless --frames 120 --screenshot 120:cameras.png

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "sample.h"

namespace {

constexpr int kMainOnlyLayer = 5; // objects on this layer are left out of the corner view

// Moves its object along x at a steady speed: the main camera pans.
class Pan : public engine::Behaviour {
public:
    float unitsPerSecond = 1.5f;
    void update() override {
        glm::vec3 p = transform().position();
        p.x += unitsPerSecond * engine::Time::deltaTime();
        transform().setPosition(p);
    }
};

// Keeps its object under one screen pixel, whatever the main camera does. It runs in
// lateUpdate, after every update (the pan included) has moved things this frame.
class StickToScreen : public engine::Behaviour {
public:
    glm::vec2 pixel{160, 920}; // from the bottom-left corner of the screen
    void lateUpdate() override {
        engine::Camera* camera = engine::Camera::main();
        if (!camera) return;
        // z: how far in front of the camera; the camera stands at z = -10, the scene at 0.
        glm::vec3 world = camera->screenToWorldPoint({pixel.x, pixel.y, 10});
        transform().setPosition({world.x, world.y, 0});
    }
};

engine::GameObject& addSprite(engine::World& world, const char* name, const char* picture, glm::vec3 at) {
    engine::GameObject* object = world.createObject(name);
    object->transform().setPosition(at);
    object->addComponent<engine::SpriteRenderer>()->setSprite(engine::Sprite::load(picture));
    return *object;
}

void build(engine::World& world) {
    // The main camera: 10.8 units high on any screen, so 100 pixels per unit at 1080 px.
    engine::Camera& main = samples::addMainCamera(world);
    main.gameObject().addComponent<Pan>();

    // The corner camera: a quarter of the screen's width in the top-right corner, further
    // out, drawn after the main camera (higher depth) over a darker sky of its own.
    engine::GameObject* cornerObject = world.createObject("Corner Camera");
    cornerObject->transform().setPosition({6, -1, -10});
    auto* corner = cornerObject->addComponent<engine::Camera>();
    corner->orthographicSize = 6;
    corner->depth = 1;
    corner->setRect({0.73f, 0.70f, 0.25f, 0.27f}); // x, y, width, height as parts of the screen
    corner->backgroundColor = {0.3f, 0.5f, 0.8f, 1};
    corner->cullingMask = ~(1 << kMainOnlyLayer);

    // The parade: a long meadow and animals spread along it, 4 units apart.
    addSprite(world, "Meadow", "sprites/runner/meadow", {12, -3.9f, 0})
        .getComponent<engine::SpriteRenderer>()->sortingLayerName = "Background";
    const char* animals[] = {"sprites/parade/lamb", "sprites/parade/chick", "sprites/parade/frog",
                             "sprites/runner/duck", "sprites/runner/bear",  "sprites/runner/lamb"};
    const char* names[] = {"Lamb", "Chick", "Frog", "Duck", "Bear", "Big Lamb"};
    for (int i = 0; i < 6; ++i) addSprite(world, names[i], animals[i], {-4.0f + 4.0f * i, -1.6f, 0});

    // The star stays at the top-left of the screen in the main view. It is on the layer the
    // corner camera leaves out, so the corner view does not show it flying along.
    engine::GameObject& star = addSprite(world, "Star", "sprites/particles/sparkle", {0, 0, 0});
    star.setLayer(kMainOnlyLayer);
    star.getComponent<engine::SpriteRenderer>()->sortingLayerName = "Foreground";
    star.addComponent<StickToScreen>();
}

} // namespace

int main(int argc, char** argv) { return samples::runSample(argc, argv, "cameras", build); }
