/*
 * Builds the demo scene from code alone: textures are computed pixel by pixel, wrapped in sprites
 * and placed on named sorting layers under two cameras. The layer names have to be set before the
 * scene is built, because the sprites and the world title refer to them by name. After that the
 * scene runs by itself: one behaviour turns and fades the red block from the world's clock,
 * another redraws the bottom bar at each GUI pass. The caption's place is worked out once, from
 * the screen height at build time.
 */
#include "render_scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gui.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/text/label.h"

namespace demo {
namespace {

using engine::Color;

// A disc or a rounded square of one colour, with soft edges, made in code so the demo needs
// no art files.
std::shared_ptr<engine::Texture> shape(int size, Color c, float cornerRadius) {
    // Four bytes per pixel. The cast comes first so the product is worked out in size_t rather
    // than int.
    std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
    // cornerRadius is a fraction of the half-size: 0 gives a square, 1 a disc. At size 200, 0.3
    // rounds the corners by 30 pixels.
    const float half = size * 0.5f, r = cornerRadius * half;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance outside a rounded rectangle of half-size `half`, corner radius r.
            float qx = std::abs(x + 0.5f - half) - (half - r), qy = std::abs(y + 0.5f - half) - (half - r);
            // Signed distance to the edge in pixels, negative inside. For a disc of size 200 the
            // corner pixel has qx = qy = 99.5, so it lies 140.7 - 100 = 40.7 outside.
            float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
            // Fades over one pixel: half opaque on the edge, full from 0.5 inside, clear from 0.5
            // outside. A square's border pixels lie exactly 0.5 inside, so its sides stay solid.
            float a = std::clamp(0.5f - outside, 0.0f, 1.0f);
            std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
            // The colour is the same in every pixel, clear ones included; only alpha carries the
            // shape.
            p[0] = static_cast<std::uint8_t>(c.r * 255);
            p[1] = static_cast<std::uint8_t>(c.g * 255);
            p[2] = static_cast<std::uint8_t>(c.b * 255);
            p[3] = static_cast<std::uint8_t>(a * c.a * 255);
        }
    return engine::Texture::fromPixels(size, size, px.data(), "demo/shape");
}

// Returns the renderer so the caller can tint it or reach its object to add more.
engine::SpriteRenderer* addSprite(engine::World& world, const char* name, std::shared_ptr<engine::Sprite> sprite,
                                  glm::vec3 at, const char* layer, int order) {
    auto* o = world.createObject(name);
    o->transform().setPosition(at);
    auto* r = o->addComponent<engine::SpriteRenderer>();
    r->setSprite(std::move(sprite));
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return r;
}

/// Turns its object and breathes its colour, so a window run shows motion.
class Spinner : public engine::Behaviour {
public:
    float degreesPerSecond = 30;
    void update() override {
        // Worked out from the total time, not added up per frame, so the frame rate has no effect
        // on the angle: 30 degrees a second is a full turn in 12 s.
        transform().setEulerAngles({0, 0, static_cast<float>(engine::Time::time()) * degreesPerSecond});
        if (auto* r = getComponent<engine::SpriteRenderer>()) {
            Color c = r->color();
            // Alpha swings between 0.5 and 1, once every 3.14 s or so. The colour is read back
            // first, so red, green and blue stay as they were set.
            c.a = 0.75f + 0.25f * std::sin(static_cast<float>(engine::Time::time()) * 2.0f);
            r->setColor(c);
        }
    }
};

/// A translucent bar along the bottom of the screen on the GUI pass.
class GuiBar : public engine::Behaviour {
public:
    // One white pixel, stretched and tinted by both draws below.
    std::shared_ptr<engine::Texture> white = engine::Texture::solid(1, 1, 255, 255, 255);
    void onGUI() override {
        // Read again at each call, so the bar follows a resized window. All sizes are fractions of
        // the screen: at 720 pixels high the strip is 43.2 tall.
        const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
        engine::Gui::drawTexture({0, 0, w, h * 0.06f}, white, {0.1f, 0.1f, 0.2f, 0.6f}, 10);
        engine::Gui::drawTexture({w * 0.02f, h * 0.015f, w * 0.3f, h * 0.03f}, white, {1.0f, 0.85f, 0.23f, 1}, 0);
    }
};

} // namespace

// Listed from back to front.
void useRenderDemoLayers() { engine::SortingLayers::set({"Background", "Default", "Foreground"}); }

void buildRenderDemo(engine::World& world) {
    auto* camObject = world.createObject("Main Camera");
    camObject->setTag("MainCamera");
    camObject->transform().setPosition({0, 0, -10});
    auto* cam = camObject->addComponent<engine::Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = {0.55f, 0.78f, 0.95f, 1};

    // A second camera, zoomed out, in the top-right corner; it leaves out layer 5.
    auto* miniObject = world.createObject("Corner Camera");
    miniObject->transform().setPosition({0, 0, -10});
    auto* mini = miniObject->addComponent<engine::Camera>();
    mini->orthographicSize = 8;
    mini->depth = 1;
    // Fractions of the screen: the view ends at 0.98 across and 0.96 up, which leaves a small
    // margin at the corner.
    mini->setRect({0.74f, 0.70f, 0.24f, 0.26f});
    mini->backgroundColor = {0.15f, 0.15f, 0.25f, 1};
    // One bit per layer: all are set but bit 5, the layer the Tinted Disc is put on below.
    mini->cullingMask = ~(1 << 5);

    // Used by the round and rounded shapes. The ground instead sets 256 / 24 pixels per unit,
    // which spreads its 256 pixels over 24 world units.
    const auto ppu = engine::Sprite::defaultPixelsPerUnit;
    // Background layer: ground and sun. Pivot at the bottom for the ground.
    addSprite(world, "Ground",
              engine::Sprite::create(shape(256, {0.35f, 0.7f, 0.3f, 1}, 0.0f), {}, {0.5f, 1.0f}, 256 / 24.0f),
              {0, -1.5f, 0}, "Background", 0);
    addSprite(world, "Sun", engine::Sprite::create(shape(200, {1, 0.85f, 0.25f, 1}, 1.0f), {}, {0.5f, 0.5f}, ppu),
              {-5.5f, 3, 0}, "Background", 1);

    // Foreground, drawn over the default layer even with lower orders.
    auto* big = addSprite(world, "Red Block",
                          engine::Sprite::create(shape(240, {0.9f, 0.25f, 0.3f, 1}, 0.3f), {}, {0.5f, 0.5f}, ppu),
                          {-1, 0, 0}, "Default", 10);
    big->gameObject().addComponent<Spinner>();
    addSprite(world, "Blue Block",
              engine::Sprite::create(shape(200, {0.25f, 0.4f, 0.95f, 1}, 0.3f), {}, {0.5f, 0.5f}, ppu), {0.5f, -0.5f, 0},
              "Foreground", -3);
    auto* tinted = addSprite(world, "Tinted Disc",
                             engine::Sprite::create(shape(160, Color::white(), 1.0f), {}, {0.5f, 0.5f}, ppu),
                             {2.2f, 0.8f, 0}, "Foreground", 0);
    // The texture is plain white, so the colour seen comes from this tint.
    tinted->setColor({0.7f, 0.3f, 0.9f, 0.8f});
    tinted->transform().setLocalScale({1.6f, 0.9f, 1});
    tinted->gameObject().setLayer(5); // not in the corner camera

    auto* titleObject = world.createObject("World Title");
    titleObject->transform().setPosition({0, 2.6f, 0});
    auto* title = titleObject->addComponent<engine::WorldLabel>();
    title->text = "Tinyband";
    title->fontSize = 96;
    title->setColor({1, 1, 1, 1});
    title->sortingLayerName = "Foreground";
    title->sortingOrder = 5;

    auto* labelObject = world.createObject("Caption");
    auto* label = labelObject->addComponent<engine::Label>();
    label->text = "<b>Sprites</b> in two layers, <color=#FFD83A>two cameras</color>\nand text: niño, canção";
    label->fontSize = 28;
    label->alignment = engine::TextAlignment::Left;
    label->verticalAlignment = engine::VerticalAlignment::Top;
    // Starts 110 pixels below the top and is 90 high, which leaves 20 pixels above it.
    label->setRect({20, static_cast<float>(engine::Screen::height()) - 110, 700, 90});
    label->setColor({0.1f, 0.1f, 0.2f, 1});

    world.createObject("GUI Bar")->addComponent<GuiBar>();
}

} // namespace demo
