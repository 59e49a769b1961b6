// Sprites: pictures in the world.
//
// A sprite is a picture (a PNG under assets, loaded by its path without the extension);
// a SpriteRenderer on a scene object draws it where the object's transform puts it. This
// sample shows what decides how a sprite looks: its position, scale and turn, its tint,
// mirroring, and which sprite is drawn over which (sorting layers, then the order in a layer).
//
//   build/release/samples/sample_sprites                      # in a window
//   build/release/samples/sample_sprites --headless --frames 2 --screenshot 2:sprites.png

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "sample.h"

namespace {

// A scene object with a picture. Every sprite of this sample is made this way.
engine::SpriteRenderer& addSprite(engine::World& world, const char* name, const char* picture, glm::vec3 position) {
    engine::GameObject* object = world.createObject(name);
    object->transform().setPosition(position);
    auto* renderer = object->addComponent<engine::SpriteRenderer>();
    // Sprite::load reads only the picture's size now; its pixels are decoded before the
    // first frame that draws it. A missing picture is logged once and draws nothing.
    renderer->setSprite(engine::Sprite::load(picture));
    return *renderer;
}

void build(engine::World& world) {
    samples::addMainCamera(world);

    // The meadow goes behind everything: the "Background" layer is drawn first. Layers are
    // the project's sortingLayers, in drawing order.
    engine::SpriteRenderer& meadow = addSprite(world, "Meadow", "sprites/runner/meadow", {0, -3.9f, 0});
    meadow.sortingLayerName = "Background";

    // Eight xylophone bars in a row on the "Default" layer. Each picture has its own size in
    // world units (its pixels divided by its pixels per unit, 100 unless its .sprite.json
    // says otherwise); scaling the transform scales the drawing.
    for (int i = 0; i < 8; ++i) {
        const std::string picture = "sprites/xylophone/bar_" + std::to_string(i);
        engine::SpriteRenderer& bar =
            addSprite(world, ("Bar " + std::to_string(i)).c_str(), picture.c_str(), {-6.3f + 1.8f * i, 1.2f, 0});
        bar.transform().setLocalScale(glm::vec3(0.6f));
        bar.sortingOrder = i; // within a layer, a higher order is drawn later, on top
    }

    // Mirroring: flipX draws the picture mirrored about its pivot; the bounds stay the same,
    // so the two lambs face each other from the same-sized boxes.
    addSprite(world, "Lamb", "sprites/parade/lamb", {-3.0f, -2.6f, 0}).sortingLayerName = "Foreground";
    engine::SpriteRenderer& mirrored = addSprite(world, "Lamb Mirrored", "sprites/parade/lamb", {3.0f, -2.6f, 0});
    mirrored.sortingLayerName = "Foreground";
    mirrored.flipX = true;

    // The tint multiplies every pixel: a white picture takes the tint's colour, and alpha
    // below 1 lets what is behind show through.
    engine::SpriteRenderer& red = addSprite(world, "Red Square", "sprites/test/white", {-0.5f, 3.8f, 0});
    red.setColor({0.9f, 0.2f, 0.25f, 1});
    red.transform().setLocalScale({7.5f, 7.5f, 1}); // the white picture is 16 px: 1.2 units a side
    red.sortingOrder = 100;

    // The blue square overlaps the red one. It has the lower order, but its layer is drawn
    // after "Default", and the layer decides first: blue is on top where they overlap.
    engine::SpriteRenderer& blue = addSprite(world, "Blue Square", "sprites/test/white", {0.5f, 3.3f, 0});
    blue.setColor({0.2f, 0.35f, 0.95f, 1});
    blue.transform().setLocalScale({7.5f, 7.5f, 1});
    blue.sortingLayerName = "Foreground";
    blue.sortingOrder = -5;

    // A turned, half-transparent duck: rotations are degrees about z.
    engine::SpriteRenderer& duck = addSprite(world, "Duck", "sprites/runner/duck", {0, -1.2f, 0});
    duck.transform().setEulerAngles({0, 0, 20});
    duck.setColor({1, 1, 1, 0.6f});
    duck.sortingLayerName = "Foreground";
}

} // namespace

int main(int argc, char** argv) { return samples::runSample(argc, argv, "sprites", build); }
