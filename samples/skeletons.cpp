// Skeletons: a character made of parts that move together.
//
// A skeleton file (docs/skeleton-format.md) has bones (each placed on its parent), slots
// (a picture hung on a bone) and named animations (keys of each bone's turn, place and
// size over time). A SkeletonAnimation plays one animation at a time on its object and
// draws the slots; setting another animation mixes into it over mixDuration seconds.
// Scene objects can follow a bone (SkeletonUtilityBone in Follow mode), which is how
// something is held in a hand or worn on a head; in Override mode it moves the bone instead.
//
// Here Hoot the owl breathes and tilts its head ("idle", a loop), hops and flaps ("button")
// every three seconds and goes back to idle when the hop is over, and wears a sparkle on its
// head that follows every tilt and hop.
//
//   build/release/samples/sample_skeletons                      # in a window
//   build/release/samples/sample_skeletons --headless --frames 300 --trace skeletons.jsonl

#include "engine/core/routine.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/skeleton/skeleton_utility.h"
#include "sample.h"

namespace {

// Idles, hops every three seconds, idles again once the hop is complete.
class Hopper : public engine::Behaviour {
public:
    void start() override { startRoutine("hop", hop()); }

private:
    engine::Routine hop() {
        auto* owl = getComponent<engine::SkeletonAnimation>();
        for (;;) {
            owl->setAnimationName("idle");
            co_await engine::waitForSeconds(3.0);
            owl->setAnimationName("button"); // not a loop: it completes
            while (!owl->isComplete()) co_await engine::nextFrame();
        }
    }
};

void build(engine::World& world) {
    samples::addMainCamera(world);
    engine::GameObject* meadow = world.createObject("Meadow");
    meadow->transform().setPosition({0, -3.9f, 0});
    auto* grass = meadow->addComponent<engine::SpriteRenderer>();
    grass->setSprite(engine::Sprite::load("sprites/runner/meadow"));
    grass->sortingLayerName = "Background";

    // The owl: its skeleton is read once and shared by every object that uses it.
    engine::GameObject* owl = world.createObject("Owl");
    owl->transform().setPosition({0, -3.7f, 0}); // the root bone is at its feet
    owl->transform().setLocalScale(glm::vec3(1.5f));
    auto* animation = owl->addComponent<engine::SkeletonAnimation>();
    animation->skeletonData = engine::SkeletonData::load("skeletons/owl");
    animation->mixDuration = 0.15f;
    owl->addComponent<Hopper>();

    // Bone objects need a SkeletonUtility on the skeleton's object; each one below it names
    // its bone. This one is placed on the head bone every frame, after the bones are posed.
    owl->addComponent<engine::SkeletonUtility>();
    engine::GameObject* headBone = world.createObject("Head Bone", &owl->transform());
    auto* follow = headBone->addComponent<engine::SkeletonUtilityBone>();
    follow->boneName = "head";
    follow->mode = engine::SkeletonUtilityBone::Mode::Follow;

    // What the head wears: a child of the bone object, a little above the head's origin.
    engine::GameObject* sparkle = world.createObject("Head Sparkle", &headBone->transform());
    sparkle->transform().setLocalPosition({0, 2.0f, 0});
    auto* picture = sparkle->addComponent<engine::SpriteRenderer>();
    picture->setSprite(engine::Sprite::load("sprites/particles/sparkle"));
    picture->sortingLayerName = "Foreground";
}

} // namespace

int main(int argc, char** argv) { return samples::runSample(argc, argv, "skeletons", build); }
