// Tweens: values that move by themselves over time.
//
// A tween takes one property (a position, a scale, a turn, a colour, any value through a
// getter and a setter) from where it is to where you say, over seconds of game time,
// along an easing curve. One call makes it and it plays at once; the handle it returns
// sets the rest (ease, loops, delay, an id, what to do when it ends). A tween stops by
// itself when its target is destroyed, so nothing has to be cleaned up.
//
// Here a ball bounces for ever, a star pops in after a delay and then spins, a heart's
// colour pulses, and a lamb walks to the right and, when it arrives, turns and walks back.
//
//   build/release/samples/sample_tweens                      # in a window
//   build/release/samples/sample_tweens --headless --frames 240 --trace tweens.jsonl

#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/tween/tweens.h"
#include "engine/tween_bindings/sprite_tweens.h" // tweens of a sprite's colour
#include "sample.h"

namespace {

using engine::tween::Ease;
using engine::tween::LoopKind;

engine::SpriteRenderer& addSprite(engine::World& world, const char* name, const char* picture, glm::vec3 at) {
    engine::GameObject* object = world.createObject(name);
    object->transform().setPosition(at);
    auto* renderer = object->addComponent<engine::SpriteRenderer>();
    renderer->setSprite(engine::Sprite::load(picture));
    return *renderer;
}

// Walks its object between two points: each walk is a tween whose end starts the next.
// The callback is bound to this component (Callback(this, &Walker::turn)), so it is not
// called once the walker is destroyed.
class Walker : public engine::Behaviour {
public:
    float leftX = -6, rightX = 6, seconds = 2.5f;
    void start() override { turn(); }

private:
    void turn() {
        goingRight_ = !goingRight_;
        // flipX mirrors the picture: the lamb faces the way it walks.
        if (auto* sprite = getComponent<engine::SpriteRenderer>()) sprite->flipX = !goingRight_;
        engine::tween::moveX(transform(), goingRight_ ? rightX : leftX, seconds)
            .setEase(Ease::InOutSine)
            .setId("walk")
            .onComplete(engine::Callback<>(this, &Walker::turn));
    }
    bool goingRight_ = false;
};

void build(engine::World& world) {
    samples::addMainCamera(world);
    addSprite(world, "Meadow", "sprites/runner/meadow", {0, -3.9f, 0}).sortingLayerName = "Background";

    // The ball goes up 2.5 units in 0.45 s, slowing at the top (out-quad); a yoyo loop runs
    // every other cycle backwards, so it falls the same way; -1 loops for ever.
    engine::SpriteRenderer& ball = addSprite(world, "Ball", "sprites/widgets/ball", {-5, -1.5f, 0});
    engine::tween::moveY(ball.transform(), 1.0f, 0.45f).setEase(Ease::OutQuad).setLoops(-1, LoopKind::Yoyo);

    // The star starts at no size, waits half a second, then grows to full size with a little
    // overshoot (out-back). When it has grown it spins: a full turn every two seconds.
    engine::SpriteRenderer& star = addSprite(world, "Star", "sprites/particles/sparkle", {0, 2.5f, 0});
    star.transform().setLocalScale(glm::vec3(0.0f));
    engine::Transform* starTransform = &star.transform();
    engine::tween::scaleTo(star.transform(), 3.0f, 0.6f)
        .setDelay(0.5f)
        .setEase(Ease::OutBack)
        .setId("star grows")
        // A lambda owned by the star's transform: skipped if the star is gone by then.
        .onComplete(engine::Callback<>::owned(starTransform, [starTransform] {
            engine::tween::rotateTo(*starTransform, {0, 0, 360}, 2.0f, engine::tween::RotateMode::Full)
                .setEase(Ease::Linear)
                .setLoops(-1)
                .setId("star spins");
        }));

    // Colours tween like any value: the heart goes from pink to red and back, once a second.
    engine::SpriteRenderer& heart = addSprite(world, "Heart", "sprites/widgets/card_heart", {5, 1.5f, 0});
    heart.setColor({1, 0.75f, 0.85f, 1});
    engine::tween::colorTo(heart, {0.9f, 0.1f, 0.2f, 1}, 0.5f).setEase(Ease::InOutSine).setLoops(-1, LoopKind::Yoyo);

    engine::SpriteRenderer& lamb = addSprite(world, "Lamb", "sprites/parade/lamb", {-6, -2.6f, 0});
    lamb.sortingLayerName = "Foreground";
    lamb.gameObject().addComponent<Walker>();
}

} // namespace

int main(int argc, char** argv) { return samples::runSample(argc, argv, "tweens", build); }
