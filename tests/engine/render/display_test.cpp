// The window backend: its size on the desktop and its drawing path.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <SDL.h>

#include "engine/app/services.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/window_display.h"
#include "render_fixture.h"

namespace {

struct FitCase {
    int desktopW, desktopH, w, h;
};

TEST(WindowDisplay, FitsSixteenByNineInEightyPercentOfTheDesktop) {
    for (const FitCase& c : {FitCase{1920, 1080, 1536, 864}, FitCase{2560, 1440, 2048, 1152},
                             FitCase{3440, 1440, 2048, 1152}, FitCase{1080, 1920, 864, 486},
                             FitCase{1280, 1024, 1024, 576}, FitCase{10, 10, 16, 9}}) {
        int w = 0, h = 0;
        engine::WindowDisplay::fitToDesktop(c.desktopW, c.desktopH, w, h);
        EXPECT_EQ(w, c.w) << c.desktopW << "x" << c.desktopH;
        EXPECT_EQ(h, c.h) << c.desktopW << "x" << c.desktopH;
    }
}

// A 320x180 window. Under the dummy video driver a window gets SDL's software renderer:
// enough to run the window path (straight into the window, or the offscreen canvas copied
// to the window and read back after presenting). Never a real desktop window from a test,
// whatever the environment says.
std::unique_ptr<engine::WindowDisplay> smallWindow() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::WindowDisplay::Options options;
    options.width = 320;
    options.height = 180;
    return engine::WindowDisplay::create(options);
}

TEST(WindowDisplay, FramesGoStraightToTheWindowAndAnAskedFrameStaysReadable) {
    auto display = smallWindow();
    if (!display) GTEST_SKIP() << "no window can be opened here";
    EXPECT_FALSE(display->headless());

    engine::World world;
    engine::ServiceOptions services;
    services.display = std::move(display);
    auto* render = engine::addDefaultServices(world, std::move(services)).render;
    auto* cam = world.createObject("Camera")->addComponent<engine::Camera>();
    cam->backgroundColor = {0, 0, 1, 1};
    world.stepFrames(2);
    EXPECT_EQ(engine::Screen::width(), 320);
    EXPECT_EQ(engine::Screen::height(), 180);
    {
        engine::LogCapture log;
        EXPECT_TRUE(render->readPixels().empty()) << "drawn straight to the window: nothing kept";
        EXPECT_EQ(log.errors("drawn straight to the window"), 1u);
    }
    render->askToDraw();
    world.stepFrames(1);
    engine::Screenshot shot = render->readPixels();
    ASSERT_EQ(shot.width, 320);
    EXPECT_EQ(shot.pixel(160, 90), (engine::Rgba8{0, 0, 255, 255}));
    world.stepFrames(1);
    EXPECT_TRUE(render->readPixels().empty()) << "only the frame asked for";
}

// A window keeps the picture it showed last: a frame that would draw the same one is not
// drawn, one that moves, recolours or adds anything is, and so is one after the window lost
// its picture (uncovered) or one that is to be read back.
TEST(WindowDisplay, AFrameThatWouldShowThePictureOnTheScreenIsNotDrawn) {
    auto display = smallWindow();
    if (!display) GTEST_SKIP() << "no window can be opened here";
    SDL_Window* window = display->window();
    engine::World world;
    engine::ServiceOptions services;
    services.display = std::move(display);
    auto* render = engine::addDefaultServices(world, std::move(services)).render;
    auto* camera = world.createObject("Camera");
    camera->transform().setPosition({0, 0, -10});
    camera->addComponent<engine::Camera>()->orthographicSize = 0.9f; // 100 px a unit
    auto* sprite = world.createObject("Sprite")->addComponent<engine::SpriteRenderer>();
    sprite->setSprite(tbtest::solidSprite(255, 0, 0, 40));
    auto* other = world.createObject("Other")->addComponent<engine::SpriteRenderer>();
    other->setSprite(tbtest::solidSprite(0, 255, 0, 20));
    other->gameObject().setActive(false);

    world.stepFrames(1);
    ASSERT_EQ(render->framesRasterised(), 1u) << "the first frame is drawn";
    world.stepFrames(3);
    EXPECT_EQ(render->framesRasterised(), 1u);
    EXPECT_EQ(render->framesSkipped(), 3u) << "nothing changed";

    struct Step {
        const char* what;
        std::function<void()> change;
        bool measured;
        float pixels, levels;
    };
    const Step steps[] = {
        {"moved 3 px right", [&] { sprite->transform().setPosition({0.03f, 0, 0}); }, true, 3.0f, 0.0f},
        {"faded to half", [&] { sprite->setColor({1, 1, 1, 0.5f}); }, true, 0.0f, 127.0f},
        {"another sprite shown", [&] { other->gameObject().setActive(true); }, false, 0.0f, 0.0f},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const auto drawn = render->framesRasterised();
        step.change();
        world.stepFrames(1);
        EXPECT_EQ(render->framesRasterised(), drawn + 1);
        const engine::DrawList::Change& c = render->lastChange();
        EXPECT_TRUE(c.changed);
        EXPECT_EQ(c.measured, step.measured);
        if (step.measured) {
            EXPECT_NEAR(c.pixels, step.pixels, 0.01f);
            EXPECT_NEAR(c.levels, step.levels, 1.0f);
        }
        world.stepFrames(1);
        EXPECT_EQ(render->framesRasterised(), drawn + 1) << "and then kept";
    }

    // Uncovered: the picture on the screen may be gone, so the same picture is drawn again.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(window);
    SDL_PushEvent(&exposed);
    auto drawn = render->framesRasterised();
    world.stepFrames(1);
    EXPECT_EQ(render->framesRasterised(), drawn + 1) << "uncovered";
    EXPECT_FALSE(render->lastChange().changed);
    // A frame to be read back is drawn, and reads as the screen shows it.
    render->askToDraw();
    world.stepFrames(1);
    EXPECT_EQ(render->framesRasterised(), drawn + 2) << "read back";
    EXPECT_EQ(render->readPixels().pixel(160, 90), (engine::Rgba8{0, 255, 0, 255}));
}

TEST(WindowDisplay, SoftwareRasterisersAreToldFromGraphicsCards) {
    for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                                 "Google SwiftShader"})
        EXPECT_TRUE(engine::WindowDisplay::softwareRasteriser(software)) << software;
    for (const char* card : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060/PCIe/SSE2",
                             "AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", ""})
        EXPECT_FALSE(engine::WindowDisplay::softwareRasteriser(card)) << card;
}

} // namespace
