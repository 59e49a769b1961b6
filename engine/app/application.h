#pragma once
// The runner of the toy: reads the project settings, builds the world with its services
// (InputSystem, PhysicsSystem, TweenSystem, RenderSystem, UiSystem, AudioSystem, in that
// order),
// installs the scene file loader and runs the frame loop.
//
//  - Window runs: a desktop window and the sound device; frame time from the clock
//    (clamped to 0.1 s), paced by the display's vertical sync; until the window is
//    closed, quit() is called, or --frames frames have run.
//  - Headless runs: the in-memory display and the loopback audio output; a fixed frame
//    time of 1 / fps for --frames frames (600 when not given); a background scene load
//    switches at the first frame boundary after it was asked for, so runs repeat exactly.
//
// Exit status of run(): 0 normal end; 1 a device or an output file failed during the run,
// or SIGTERM, SIGINT or SIGHUP stopped it (after the current frame; a run stuck in a load
// is ended three seconds later); 2 bad options or bad files at start-up (project settings,
// start scene, touch script, an output file that cannot be created). Every fault is logged
// with one message. Headless runs keep their settings in a private temporary folder that
// is removed at the end; folders that crashed runs left behind are removed by the next.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/app/app_options.h"
#include "engine/app/touch_script.h"
#include "engine/app/trace_writer.h"
#include "engine/scenefile/project_settings.h"

namespace engine {

class RestRate;
class World;

class Application {
public:
    /// Also sets the process up for a long run (see useOneHeap()).
    explicit Application(AppOptions options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Runs to the end and returns the exit status. Register every component type first.
    int run();
    /// Ends the run after the current frame.
    void quit() { quitRequested_ = true; }

    /// The application that is running, or nullptr.
    static Application* current();
    /// The world while running (nullptr before and after).
    World* world() const { return world_.get(); }
    const ProjectSettings& project() const { return project_; }

    /// Exit statuses.
    static constexpr int exitOk = 0, exitRunFailed = 1, exitBadStart = 2;

    /// In the browser: one frame of the page's loop (called by the browser's animation
    /// frames), and how many have run.
    void browserFrame();
    std::uint64_t browserFrames() const { return browserFrames_; }

    /// Whether SIGTERM, SIGINT or SIGHUP asked the running application to stop.
    static bool stopRequested();

    /// Makes every thread allocate from one heap. The C library otherwise gives each
    /// thread that allocates a heap of its own (up to eight per core); pictures and sounds
    /// are decoded on worker threads and freed on the main thread, and what every one of
    /// those heaps keeps of the freed memory adds up over a long play: over a million touch
    /// events the resident set grew by a quarter to two thirds while the live heap stayed
    /// flat; with one heap it stays flat too. Only heaps made after the call count, so it runs
    /// before the first worker thread. Returns false where the C library has no such
    /// setting (or the allocator is replaced, as under the address sanitizer).
    static bool useOneHeap();

private:
    int runAndReport();
    int startUp();
    bool startScene();
    void beforeFrame(std::uint64_t frame);
    void afterFrame(std::uint64_t frame);
    /// At the end of a run: the output's peak and what the master limiter did, as the
    /// trace event "audio.mix" (and a log line when the limiter acted).
    void reportMix();
    void reportTimings();
    int runHeadless();
    int runWindow();
    /// A window starts or stops resting, or its rest rate changes: a log line and the trace
    /// event "loop.rest". `rate`: what sets a rest rate following the motion (nullptr: fixed).
    void reportRest(bool resting, double fps, const RestRate* rate);
    /// In the browser: one frame per animation frame of the page, from the browser's own
    /// loop; never returns (the page goes on running after main()). engine/app/browser_loop.cpp.
    int runBrowser();
    /// In the browser: whether the page has every pack a scene needs (the page brings most
    /// resources in after the start; see web/index.html).
    static bool browserSceneReady(const SceneInfo& scene);

    AppOptions options_;
    ProjectSettings project_;
    std::optional<TouchScript> touchScript_;
    TraceWriter trace_;
    std::unique_ptr<World> world_;
    std::filesystem::path temporarySettings_; // folder of a headless run's own settings
    int screenWidth_ = 0, screenHeight_ = 0;
    std::uint64_t browserFrames_ = 0;
    double browserLastSeconds_ = 0.0;
    std::string browserScene_; // the scene the page was last told about
    bool browserShown_ = false; // the first scene's first frame is drawn
    bool quitRequested_ = false;
    bool outputFailed_ = false;
    Application* previous_ = nullptr;
};

} // namespace engine
