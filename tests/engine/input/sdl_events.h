/*
 * Fills in SDL events and puts them on SDL's own queue, and supplies the fixture whose world reads
 * that queue. A test calls the helpers first and frame() afterwards, as the events are handled
 * only when the world steps. The queue belongs to the process, not to the fixture, so SetUp
 * empties it.
 */
#pragma once
// Pushes real SDL events, the way the platform delivers them, for InputSystem tests.

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/app/services.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"

namespace tbtest {

// ASSERT_EQ returns from the function it stands in, so the helper has to return void, and a
// failure here does not stop the calling test.
inline void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// x and y are fractions of the window from 0 to 1, with y growing downwards. The device lets a
// test pose as SDL_MOUSE_TOUCHID.
inline void finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
}
inline void down(SDL_FingerID id, float x, float y) { finger(SDL_FINGERDOWN, id, x, y); }
inline void move(SDL_FingerID id, float x, float y) { finger(SDL_FINGERMOTION, id, x, y); }
inline void up(SDL_FingerID id, float x, float y) { finger(SDL_FINGERUP, id, x, y); }

// Unlike fingers, the mouse uses window pixels, counted from the top left.
inline void mouseButton(bool pressed, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = button;
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

inline void mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    push(e);
}

/// A world with an input system under the dummy video driver, screen 800 x 600.
class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        engine::ServiceOptions services;
        services.physics = services.tweens = false;
        services.screenWidth = 800;
        services.screenHeight = 600;
        input = engine::addDefaultServices(world, std::move(services)).input;
        // Creating the services may queue window events; dropped here, they cannot reach a test's
        // first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
    void frame() { world.step(1.0 / 60.0); }

    engine::World world;
    // Borrowed, not deleted here; set in SetUp, so it is null until then.
    engine::InputSystem* input = nullptr;
};

} // namespace tbtest
