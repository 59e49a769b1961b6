// The window backend: its size on the desktop and its drawing path.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/app/services.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/window_display.h"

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

TEST(WindowDisplay, FramesGoStraightToTheWindowAndAnAskedFrameStaysReadable) {
    // Under the dummy video driver a window gets SDL's software renderer: enough to run the
    // window path (straight into the window, or the offscreen canvas copied to the window
    // and read back after presenting).
    // Never a real desktop window from a test, whatever the environment says.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::WindowDisplay::Options options;
    options.width = 320;
    options.height = 180;
    auto display = engine::WindowDisplay::create(options);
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

TEST(WindowDisplay, SoftwareRasterisersAreToldFromGraphicsCards) {
    for (const char* software : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer",
                                 "Google SwiftShader"})
        EXPECT_TRUE(engine::WindowDisplay::softwareRasteriser(software)) << software;
    for (const char* card : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060/PCIe/SSE2",
                             "AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", ""})
        EXPECT_FALSE(engine::WindowDisplay::softwareRasteriser(card)) << card;
}

} // namespace
