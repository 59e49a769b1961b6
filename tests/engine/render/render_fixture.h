/*
 * Sets up a world that draws to a small headless display, so that a test can place cameras and
 * sprites, step a frame and read a pixel back. SetUp adds the render services and fills in
 * `render`, which is null before that, so a derived fixture must call it before using the display.
 * The helpers add objects to the shared world and hand back plain pointers to their components for
 * further changes.
 */
#pragma once
// A headless world with a render system, and helpers to build small scenes in code.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/app/services.h"
#include "engine/render/camera.h"
#include "engine/render/headless_display.h"
#include "engine/render/render_system.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace tbtest {

// A square of `size` pixels a side, made without a file. Alpha comes after the size, so a
// translucent sprite has to state both.
inline std::shared_ptr<engine::Sprite> solidSprite(std::uint8_t r, std::uint8_t g, std::uint8_t b, int size = 100,
                                                   std::uint8_t a = 255) {
    return engine::Sprite::create(engine::Texture::solid(size, size, r, g, b, a));
}

class RenderFixture : public ::testing::Test {
protected:
    // With the default orthographic size of 5, the 100 px of height show 10 units: 10 px per unit,
    // and 20 units across.
    static constexpr int W = 200, H = 100;

    void SetUp() override {
        engine::ServiceOptions services;
        services.input = services.physics = services.tweens = services.ui = false;
        services.display = engine::HeadlessDisplay::create(W, H);
        render = engine::addDefaultServices(world, std::move(services)).render;
        ASSERT_NE(render->display(), nullptr);
    }
    // The sorting layers are static and outlive the world, so a test's layers would otherwise
    // reach the next test.
    void TearDown() override { engine::SortingLayers::set({}); }

    /// A camera at (x, y, -10) of the given orthographic size.
    engine::Camera* addCamera(float orthographicSize = 5, glm::vec2 at = {0, 0}, bool main = true,
                              std::string name = "Camera") {
        auto* o = world.createObject(std::move(name));
        o->transform().setPosition({at.x, at.y, -10});
        if (main) o->setTag("MainCamera");
        auto* c = o->addComponent<engine::Camera>();
        c->orthographicSize = orthographicSize;
        return c;
    }
    engine::SpriteRenderer* addSprite(std::shared_ptr<engine::Sprite> sprite, glm::vec3 at = {0, 0, 0},
                                      std::string layer = "Default", int order = 0) {
        auto* o = world.createObject("Sprite");
        o->transform().setPosition(at);
        auto* s = o->addComponent<engine::SpriteRenderer>();
        s->setSprite(std::move(sprite));
        s->sortingLayerName = std::move(layer);
        s->sortingOrder = order;
        return s;
    }
    // Each call moves the world on by one frame, so two calls in a row draw twice.
    engine::Rgba8 pixelAfterFrame(int x, int y) {
        world.stepFrames(1);
        return render->readPixels().pixel(x, y);
    }

    engine::World world;
    // Borrowed from the services added to the world; the fixture does not delete it.
    engine::RenderSystem* render = nullptr;
};

inline engine::Rgba8 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }

} // namespace tbtest

namespace engine {
// The casts to int print numbers where a byte would print as a character. It stands in the
// namespace of Rgba8 so that GoogleTest finds it by argument lookup when a comparison fails.
inline std::ostream& operator<<(std::ostream& os, const Rgba8& p) {
    return os << "rgba(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}
} // namespace engine
