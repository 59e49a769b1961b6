// Touch: every finger on the screen, frame by frame.
//
// Input::touches() lists this frame's fingers in the order they came down, each with a
// small id that stays the same while the finger is on the screen, its position in screen
// pixels (origin at the bottom-left) and its phase: Began in the frame it comes down,
// Moved or Stationary while it stays, Ended or Canceled in its last frame. On the desktop
// the mouse with its button held counts as a touch too. A finger is turned into a world
// point through the main camera, and a point query finds the collider under it.
//
// Here every finger carries a bubble while it is down, and a finger that comes down on
// the drum or the bell plays it: sliding onto an instrument, or holding it, plays nothing
// more (a toddler's resting hand does not drum).
//
//   build/release/samples/sample_touch                      # in a window: click or touch
//   build/release/samples/sample_touch --headless --frames 120 --touch-script fingers.json

#include <map>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "sample.h"

namespace {

class Fingers : public engine::Behaviour {
public:
    void update() override {
        engine::Camera* camera = engine::Camera::main();
        if (!camera) return;
        for (const engine::Touch& touch : engine::Input::touches()) {
            // The world point under the finger, on the scene's plane (10 units in front of
            // the camera, which stands at z = -10).
            const glm::vec3 at = camera->screenToWorldPoint({touch.position.x, touch.position.y, 10});
            switch (touch.phase) {
            case engine::TouchPhase::Began:
                play(at);
                bubbles_[touch.fingerId] = addBubble(touch.fingerId);
                [[fallthrough]];
            case engine::TouchPhase::Moved:
            case engine::TouchPhase::Stationary:
                if (auto it = bubbles_.find(touch.fingerId); it != bubbles_.end())
                    it->second->transform().setPosition({at.x, at.y, 0});
                break;
            case engine::TouchPhase::Ended:
            case engine::TouchPhase::Canceled:
                // destroy() takes effect at the end of the frame; the pointer is dropped now.
                if (auto it = bubbles_.find(touch.fingerId); it != bubbles_.end()) {
                    engine::destroy(it->second);
                    bubbles_.erase(it);
                }
                break;
            }
        }
    }

private:
    // What lies under the point, if it is something that sounds.
    static void play(glm::vec3 at) {
        engine::Collider2D* hit = engine::Physics2D::overlapPoint({at.x, at.y});
        if (!hit) return;
        if (auto* sound = hit->getComponent<engine::AudioSource>()) sound->play();
    }

    engine::GameObject* addBubble(int fingerId) {
        engine::GameObject* bubble = gameObject().world().createObject("Finger " + std::to_string(fingerId));
        auto* sprite = bubble->addComponent<engine::SpriteRenderer>();
        sprite->setSprite(engine::Sprite::load("sprites/particles/bubble"));
        sprite->sortingLayerName = "Foreground";
        bubble->transform().setLocalScale(glm::vec3(1.5f));
        return bubble;
    }

    std::map<int, engine::GameObject*> bubbles_;
};

// An instrument: a picture, a circle to touch and the sound it plays.
void addInstrument(engine::World& world, const char* name, const char* picture, const char* sound, glm::vec3 at) {
    engine::GameObject* object = world.createObject(name);
    object->transform().setPosition(at);
    object->transform().setLocalScale(glm::vec3(1.6f));
    object->addComponent<engine::SpriteRenderer>()->setSprite(engine::Sprite::load(picture));
    object->addComponent<engine::CircleCollider2D>()->radius = 1.1f; // object units: scaled with it
    auto* source = object->addComponent<engine::AudioSource>();
    source->clip = engine::AudioClip::load(sound);
    source->playOnAwake = false;
    // A new touch restarts the note at once, even while it still rings.
}

void build(engine::World& world) {
    samples::addMainCamera(world, {0.98f, 0.9f, 0.75f, 1});
    addInstrument(world, "Drum", "sprites/widgets/drum", "sounds/guitar/instrument_0", {-3, 0, 0});
    addInstrument(world, "Bell", "sprites/widgets/bell_up", "sounds/guitar/instrument_1", {3, 0, 0});
    world.createObject("Fingers")->addComponent<Fingers>();
}

} // namespace

int main(int argc, char** argv) { return samples::runSample(argc, argv, "touch", build); }
