#pragma once
// A world for camera tests: a main camera at (0, 0, -10) on a screen of a chosen size,
// the toy's types registered (copies need them), tweens, and an optional render system.

#include <gtest/gtest.h>

#include <memory>

#include "engine/app/services.h"
#include "engine/app/register_engine.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/headless_display.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/tween/tween_system.h"
#include "src/register.h"

namespace camtest {

inline void registerAll() {
    static bool done = false;
    if (done) return;
    engine::registerEngineTypes();
    registerSystemTypes();
    done = true;
}

struct CameraWorld {
    explicit CameraWorld(int w = 1920, int h = 1080) {
        registerAll();
        engine::ServiceOptions services;
        services.input = services.physics = services.ui = false;
        services.screenWidth = w;
        services.screenHeight = h;
        engine::addDefaultServices(world, std::move(services));
        engine::GameObject* o = world.createObject("Main Camera");
        o->setTag("MainCamera");
        o->transform().setPosition({0.0f, 0.0f, -10.0f});
        camera = o->addComponent<engine::Camera>();
    }
    ~CameraWorld() { engine::Screen::setSize(1920, 1080); }

    void frames(int n, double dt = 1.0 / 60.0) { world.stepFrames(n, dt); }

    /// A sprite of w x h world units (100 pixels per unit) at `at`.
    engine::SpriteRenderer* sprite(const char* name, float w, float h, glm::vec3 at = {0, 0, 0}) {
        engine::GameObject* o = world.createObject(name);
        o->transform().setPosition(at);
        auto* s = o->addComponent<engine::SpriteRenderer>();
        s->setSprite(engine::Sprite::create(
            engine::Texture::solid(static_cast<int>(w * 100), static_cast<int>(h * 100), 40, 200, 60, 255)));
        return s;
    }

    engine::World world;
    engine::Camera* camera = nullptr;
};

inline void expectRect(const engine::Rect& r, float x, float y, float w, float h, float tolerance = 1e-4f) {
    EXPECT_NEAR(r.x, x, tolerance);
    EXPECT_NEAR(r.y, y, tolerance);
    EXPECT_NEAR(r.width, w, tolerance);
    EXPECT_NEAR(r.height, h, tolerance);
}

} // namespace camtest
