// The browser's frame loop: the page calls one frame per animation frame (the browser paces
// it to the display), and the page's scripts can ask for a scene dump at any moment.
#include <algorithm>
#include <chrono>
#include <string>

#include <emscripten.h>

#include "engine/app/application.h"
#include "engine/app/scene_dump.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

double nowSeconds() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void callFrame(void* app) { static_cast<Application*>(app)->browserFrame(); }

} // namespace

int Application::runBrowser() {
    browserLastSeconds_ = nowSeconds();
    // 0: the browser's own rate (requestAnimationFrame); 1: main() ends here for good, its
    // objects (this one too) stay as they are while the page runs.
    emscripten_set_main_loop_arg(callFrame, this, 0, 1);
    return exitOk;
}

void Application::browserFrame() {
    const std::uint64_t frame = ++browserFrames_;
    const double now = nowSeconds();
    // The first frame steps one period; later ones the time since the last, at most 0.1 s
    // (a tab in the background gets no frames, and its return is no jump).
    const double dt = frame == 1 ? 1.0 / options_.fps : std::clamp(now - browserLastSeconds_, 0.0, 0.1);
    browserLastSeconds_ = now;
    beforeFrame(frame);
    world_->step(dt);
    const SceneManager& scenes = world_->scenes();
    const SceneInfo* shown = scenes.activeScene();
    // The start scene failed: built with an error, or refused once its packs were in.
    if (!browserShown_ && (shown ? !scenes.lastError().empty() : !scenes.changePending())) {
        Log::error("the start scene failed; the toy stops");
        emscripten_cancel_main_loop();
        return;
    }
    afterFrame(frame);
    // The page keeps its loading picture until there is a scene to see (the start scene may
    // wait for its packs), and hears of every scene shown.
    if (shown && shown->name != browserScene_) {
        browserScene_ = shown->name;
        EM_ASM({ if (Module.tbScene) Module.tbScene(UTF8ToString($0)); }, browserScene_.c_str());
    }
    if (shown && !browserShown_) {
        browserShown_ = true;
        EM_ASM({ if (Module.tbFirstFrame) Module.tbFirstFrame(); });
    }
    if ((options_.frames && frame >= *options_.frames) || quitRequested_ ||
        world_->service<InputSystem>().quitRequested())
        emscripten_cancel_main_loop();
}

bool Application::browserSceneReady(const SceneInfo& scene) {
    return EM_ASM_INT({ return Module.tbSceneReady ? (Module.tbSceneReady(UTF8ToString($0)) ? 1 : 0) : 1; },
                      scene.name.c_str()) != 0;
}

} // namespace engine

/// For the page's scripts (tests, the page's own tools): writes the live scene, as
/// --dump-scene does, to `path` in the page's file system. 0 when written.
extern "C" EMSCRIPTEN_KEEPALIVE int tb_dump_scene(const char* path) {
    engine::Application* app = engine::Application::current();
    if (!app || !app->world()) return 1;
    std::string error;
    if (!engine::writeSceneDump(*app->world(), app->browserFrames(), path, error)) {
        engine::Log::error("{}", error);
        return 1;
    }
    return 0;
}

/// For the page's scripts: how many frames the page's loop has run.
extern "C" EMSCRIPTEN_KEEPALIVE double tb_frame() {
    engine::Application* app = engine::Application::current();
    return app ? static_cast<double>(app->browserFrames()) : 0.0;
}
