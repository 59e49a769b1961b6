// The render demo: the scene of render_demo.cpp in a window, or headless into a PNG.
//
//   render_demo [--headless] [--size WxH] [--frames N] [--screenshot file.png] [--fullscreen]
//
// In a window it runs until closed (or for N frames); headless it draws N frames (default
// 60) at 1/60 s each. With --screenshot the last frame is saved.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/input/input_system.h"
#include "engine/render/headless_display.h"
#include "engine/render/render_system.h"
#include "engine/render/window_display.h"
#include "render_demo.h"

namespace {
// Zero sizes and -1 frames mean "not given"; main picks the defaults.
struct Args {
    bool headless = false, fullscreen = false;
    int width = 0, height = 0;
    long frames = -1;
    std::string screenshot;
};

// Fails on an unknown option or a missing or malformed value, and main then prints the usage text.
// Fields parsed before the failure stay changed.
bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Steps i past the value, so that the loop does not read it as an option; nullptr when the
        // arguments have run out.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--headless") {
            a.headless = true;
        } else if (arg == "--fullscreen") {
            a.fullscreen = true;
        } else if (arg == "--size") {
            const char* v = next();
            // "800x600" fills both numbers. Refusing zero and below keeps 0 free to mean that no
            // size was given.
            if (!v || std::sscanf(v, "%dx%d", &a.width, &a.height) != 2 || a.width <= 0 || a.height <= 0) return false;
        } else if (arg == "--frames") {
            const char* v = next();
            if (!v) return false;
            char* end = nullptr;
            a.frames = std::strtol(v, &end, 10);
            // A character left after the number, as in "10a", is an error, and so is a negative
            // count, which inside the program means no limit.
            if (*end || a.frames < 0) return false;
        } else if (arg == "--screenshot") {
            const char* v = next();
            if (!v) return false;
            a.screenshot = v;
        } else {
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    Args args;
    if (!parse(argc, argv, args)) {
        std::fprintf(stderr,
                     "usage: render_demo [--headless] [--size WxH] [--frames N] [--screenshot file.png] "
                     "[--fullscreen]\n");
        // Exit code 2 stands for bad arguments, 1 for a display or screenshot that failed.
        return 2;
    }
    engine::Resources::setRoots({TB_DEMO_ASSETS_BUILD_DIR, TB_DEMO_ASSETS_SOURCE_DIR});

    engine::World world;
    std::unique_ptr<engine::Display> display;
    if (args.headless) {
        display = engine::HeadlessDisplay::create(args.width ? args.width : 1280, args.height ? args.height : 720);
    } else {
        engine::WindowDisplay::Options options;
        options.title = "Tinyband render demo";
        options.width = args.width;
        options.height = args.height;
        options.fullscreen = args.fullscreen;
        display = engine::WindowDisplay::create(options);
    }
    if (!display) return 1;
    // The resize handler needs the display after ownership has moved to the render system, so the
    // plain pointer is taken before that move.
    engine::Display* shown = display.get();
    // Null when headless; the loop reaches input->quitRequested() only in window mode, because the
    // headless branch continues first.
    auto* input = args.headless ? nullptr : world.addSystem<engine::InputSystem>();
    if (input) input->setResizeHandler([shown](int w, int h) { shown->handleResize(w, h); });
    auto* render = world.addSystem<engine::RenderSystem>(std::move(display));

    demo::useRenderDemoLayers();
    demo::buildRenderDemo(world);

    // A given count wins, even 0, which draws nothing; -1 makes the loop below run until quit is
    // requested.
    const long frames = args.frames >= 0 ? args.frames : (args.headless ? 60 : -1);
    auto last = std::chrono::steady_clock::now();
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        if (args.headless) {
            // A fixed step makes simulated time independent of drawing speed: 60 frames are one
            // second.
            world.step(1.0 / 60.0);
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // After a two-second stall the world advances by only 0.1 s instead of one huge step.
        world.step(std::min(dt, 0.1));
        if (input->quitRequested()) break;
    }
    if (!args.screenshot.empty() && !render->saveScreenshot(args.screenshot)) return 1;
    return 0;
}
