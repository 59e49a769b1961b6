#include "engine/app/application.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <signal.h>
#include <stdlib.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include "engine/app/frame_schedule.h"
#include "engine/app/rest_rate.h"
#include "engine/app/scene_dump.h"
#include "engine/app/services.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/core/startup_clock.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/data/settings.h"
#include "engine/input/input_system.h"
#include "engine/net/http_request.h"
#include "engine/physics/physics_system.h"
#include "engine/render/headless_display.h"
#include "engine/render/render_system.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/texture.h"
#include "engine/render/window_display.h"
#include "engine/scenefile/scene_document.h"
#include "engine/scenefile/scene_file_loader.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

Application*& currentApp() {
    static Application* app = nullptr;
    return app;
}

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// Makes the folder that an output file goes into.
void makeParent(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
}

/// Whether a file can be created there (checked at start-up, so a run does not go on for
/// minutes to fail at its end).
bool canCreate(const std::filesystem::path& file) {
    makeParent(file);
    std::error_code ec;
    const bool existed = std::filesystem::exists(file, ec);
    {
        std::ofstream probe(file, std::ios::binary | std::ios::app);
        if (!probe) return false;
    }
    if (!existed) std::filesystem::remove(file, ec);
    return true;
}

// The signal that asked the run to stop (SIGTERM, SIGINT, SIGHUP), 0 while none did.
std::atomic<int> stopSignal{0};

extern "C" void onStopSignal(int signal) { stopSignal.store(signal); }

/// Folders of headless runs whose process is gone (a crash, a kill -9): the folder name
/// carries the owner's process id, "tinyband-headless-<pid>-XXXXXX".
void removeStaleHeadlessFolders() {
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    const std::string prefix = "tinyband-headless-";
    for (std::filesystem::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        long pid = 0;
        auto [p, err] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (err != std::errc() || p == rest.data() || *p != '-' || pid <= 0) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue; // still running
        std::error_code rm;
        std::filesystem::remove_all(it->path(), rm);
    }
}

} // namespace

Application* Application::current() { return currentApp(); }

Application::Application(AppOptions options) : options_(std::move(options)) {
    previous_ = currentApp();
    currentApp() = this;
    useOneHeap();
}

bool Application::useOneHeap() {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    return mallopt(M_ARENA_MAX, 1) == 1;
#else
    return false;
#endif
}

Application::~Application() {
    world_.reset();
    trace_.close();
    if (!temporarySettings_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temporarySettings_, ec);
    }
    currentApp() = previous_;
}

bool Application::stopRequested() { return stopSignal.load() != 0; }

int Application::run() {
#if defined(__EMSCRIPTEN__)
    // The browser owns the loop (runBrowser) and no signal reaches a page: nothing to watch.
    return runAndReport();
#else
    // SIGTERM, SIGINT and SIGHUP end the run after the current frame. A run that does not
    // get there (stuck in a load) is ended by the watchdog a moment later, its temporary
    // folder removed.
    stopSignal.store(0);
    struct sigaction stop {}, previous[3] {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    const int signals[3] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i) ::sigaction(signals[i], &stop, &previous[i]);
    // The watchdog sleeps on a condition that the end of the run wakes at once (an exit
    // never waits for it); while running it looks for a stop signal every 20 ms, since a
    // signal handler cannot wake a condition variable.
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    std::thread watchdog([&] {
        using namespace std::chrono_literals;
        std::unique_lock lock(doneMutex);
        while (!done && !stopRequested()) doneChanged.wait_for(lock, 20ms);
        if (done || doneChanged.wait_for(lock, 3000ms, [&] { return done; })) return;
        std::fprintf(stderr, "[error] stopped by signal %d while busy; ending at once\n", stopSignal.load());
        if (!temporarySettings_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(temporarySettings_, ec);
        }
        ::_exit(exitRunFailed);
    });
    int status = runAndReport();
    {
        std::lock_guard lock(doneMutex);
        done = true;
    }
    doneChanged.notify_one();
    watchdog.join();
    for (int i = 0; i < 3; ++i) ::sigaction(signals[i], &previous[i], nullptr);
    return status;
#endif
}

int Application::runAndReport() {
    if (options_.timings) {
        StartupClock::enable();
        StartupClock::mark("run begins");
    }
    int status = startUp();
    if (status != exitOk) {
        world_.reset();
        return status;
    }
#if defined(__EMSCRIPTEN__)
    if (!options_.headless) return runBrowser(); // the page's frames go on after this returns
#endif
    status = options_.headless ? runHeadless() : runWindow();
    if (stopRequested()) {
        Log::error("stopped by signal {}", stopSignal.load());
        if (status == exitOk) status = exitRunFailed;
    }
    if (auto* audio = world_->findService<AudioSystem>(); audio && audio->recordingFailed()) outputFailed_ = true;
    reportMix();
    world_.reset();
    StartupClock::mark("world torn down");
    if (options_.timings) reportTimings();
    trace_.close();
    if (trace_.failed()) {
        Log::error("--trace {}: cannot be written (is the disk full?); the trace is cut", options_.trace.string());
        outputFailed_ = true;
    }
    if (status == exitOk && outputFailed_) status = exitRunFailed;
    return status;
}

int Application::startUp() {
    auto refuse = [](const std::string& message) {
        Log::error("{}", message);
        return exitBadStart;
    };

    std::vector<std::filesystem::path> roots = options_.assetRoots;
    for (auto& root : options_.assetRoots) {
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec))
            return refuse("--assets " + root.string() + ": no such folder");
    }
    roots.insert(roots.end(), options_.defaultAssetRoots.begin(), options_.defaultAssetRoots.end());
    Resources::setRoots(roots);

    // Outputs first: their faults are the cheapest to report.
    if (!options_.trace.empty()) {
        std::string error;
        if (!trace_.open(options_.trace, error)) return refuse(error);
    }
    for (auto& [frame, file] : options_.screenshots)
        if (!canCreate(file)) return refuse("--screenshot " + file.string() + ": cannot be created");
    for (auto& [frame, file] : options_.sceneDumps)
        if (!canCreate(file)) return refuse("--dump-scene " + file.string() + ": cannot be created");
    if (!options_.recordAudio.empty() && !canCreate(options_.recordAudio))
        return refuse("--record-audio " + options_.recordAudio.string() + ": cannot be created");
    if (options_.headless) {
        const std::uint64_t frames = options_.frames.value_or(AppOptions::defaultHeadlessFrames);
        for (auto* list : {&options_.screenshots, &options_.sceneDumps})
            for (auto& [frame, file] : *list)
                if (frame > frames)
                    return refuse(fmt::format("{}: frame {} is after the last frame of the run ({})", file.string(),
                                              frame, frames));
        for (const AppOptions::ScreenChange& change : options_.screenChanges)
            if (change.frame > frames)
                return refuse(fmt::format("--resize {}:{}x{}: frame {} is after the last frame of the run ({})",
                                          change.frame, change.width, change.height, change.frame, frames));
    }

    // Stored settings: a headless run never touches the user's own store.
    std::filesystem::path settingsFile = options_.settingsFile;
    if (settingsFile.empty() && !options_.headless) {
        settingsFile = Settings::userFile();
    } else if (settingsFile.empty()) {
        // A private folder (mkdtemp: fresh name, owner-only), not a guessable name in /tmp. Its
        // name carries the process id, so that a later run can tell a crashed run's folder.
        removeStaleHeadlessFolders();
        std::string pattern = (std::filesystem::temp_directory_path() /
                               fmt::format("tinyband-headless-{}-XXXXXX", ::getpid())).string();
        if (::mkdtemp(pattern.data())) {
            temporarySettings_ = pattern;
            settingsFile = temporarySettings_ / "settings.json";
        } else {
            return refuse("no temporary folder for the settings of a headless run; give --settings FILE");
        }
    }

    std::string error;
    auto project = loadProjectSettings(options_.projectFile, error);
    if (!project) return refuse(error);
    project_ = std::move(*project);

    if (options_.policyHost) project_.policyHost = *options_.policyHost;
    if (options_.probeUrl) project_.probeUrl = *options_.probeUrl;
    if (options_.probeMarker) project_.probeMarker = *options_.probeMarker;

    screenWidth_ = options_.screenWidth ? options_.screenWidth : project_.designWidth;
    screenHeight_ = options_.screenHeight ? options_.screenHeight : project_.designHeight;

    if (!options_.touchScript.empty()) {
        touchScript_ = TouchScript::load(options_.touchScript, error);
        if (!touchScript_) return refuse(error);
    }

    std::uint32_t seed = options_.seed.value_or(0);
    if (!options_.seed && !options_.headless) seed = std::random_device{}();

    AudioSettings audio;
    if (project_.audioPeriodFrames > 0) audio.periodFrames = project_.audioPeriodFrames;
    AudioClip::setStreamLongerThan(project_.audioStreamLongerThan >= 0 ? project_.audioStreamLongerThan
                                                                        : AudioClip::kDefaultStreamLongerThan);

    StartupClock::mark("settings, project and outputs ready");
    std::unique_ptr<Display> display;
    if (options_.headless) {
        display = HeadlessDisplay::create(screenWidth_, screenHeight_);
    } else {
        WindowDisplay::Options w;
        w.width = options_.screenWidth;
        w.height = options_.screenHeight;
        w.fullscreen = options_.fullscreen;
        display = WindowDisplay::create(w);
    }
    if (!display) {
        Log::error("no display could be opened; see the message above");
        return exitRunFailed;
    }

    StartupClock::mark("display open");
    world_ = std::make_unique<World>();
    world_->service<RandomGenerator>().seed(seed);
    ServiceOptions services;
    services.display = std::move(display);
    services.audio = options_.headless ? AudioOutput::Loopback : AudioOutput::Device;
    services.audioSettings = audio;
    services.sortingLayers = project_.sortingLayers;
    services.settingsFile = settingsFile;
    // Headless frames go as fast as they can: a result is waited for, not raced against them.
    services.http.timeoutSeconds = project_.httpTimeoutSeconds;
    services.http.bodyCap = project_.httpBodyCapBytes;
    services.http.finishBeforeAnswering = options_.headless;
    Services made = addDefaultServices(*world_, std::move(services));
    world_->addService<ProjectSettings>(project_);
    auto* input = made.input;
    auto* audioSystem = made.audio;
    StartupClock::mark("services ready (audio output open)");
    trace_.attach(*world_);
    // Headless frames that nobody reads are not rasterised (beforeFrame asks for the ones
    // that are), unless --draw-every-frame.
    if (options_.headless && !options_.drawEveryFrame)
        world_->service<RenderSystem>().setDrawOnlyWhenAsked(true);
    if (options_.decodeAllPictures) world_->service<RenderSystem>().setDecodeEveryPicture(true);
    if (touchScript_) touchScript_->attach(*input);
    if (options_.deviceLanguage) input->setDeviceLanguageOverride(options_.deviceLanguage);
    if (!options_.recordAudio.empty() && !audioSystem->startRecording(options_.recordAudio))
        return refuse("--record-audio " + options_.recordAudio.string() + ": cannot record (see the message above)");

    world_->scenes().setSceneList(project_.scenes);
    world_->scenes().setLoader(std::make_shared<SceneFileLoader>(sceneRulesOf(project_)));
    world_->scenes().setWaitForBackgroundLoads(options_.headless);
#if defined(__EMSCRIPTEN__)
    if (!options_.headless) world_->scenes().setAvailability(browserSceneReady);
#endif
    // The scene manager logs a refused load itself.
    if (!startScene()) return exitBadStart;
    StartupClock::mark("start scene asked for");
    return exitOk;
}

bool Application::startScene() {
    SceneManager& scenes = world_->scenes();
    const std::string& which = options_.scene;
    bool ok = false;
    if (options_.buildScene) {
        SceneInfo info;
        info.name = which;
        info.build = options_.buildScene;
        ok = scenes.loadScene(info);
    } else if (which.empty()) {
        ok = scenes.loadScene(0);
    } else if (allDigits(which)) {
        int index = -1;
        auto [ptr, ec] = std::from_chars(which.data(), which.data() + which.size(), index);
        if (ec != std::errc() || index >= scenes.sceneCount()) {
            Log::error("--scene {}: the scene list has {} scenes (positions 0..{})", which, scenes.sceneCount(),
                       scenes.sceneCount() - 1);
            return false;
        }
        ok = scenes.loadScene(index);
    } else if (which.ends_with(".json")) {
        SceneInfo info;
        std::filesystem::path file(which);
        info.name = file.stem().string();
        std::error_code ec;
        // A file on disk (as given, from the working folder) or else a resource path. Anything
        // on disk counts, so a FIFO or a folder is refused as such rather than looked up.
        if (std::filesystem::exists(file, ec))
            info.path = std::filesystem::absolute(file, ec).lexically_normal().string();
        else
            info.path = which;
        ok = scenes.loadScene(info);
    } else {
        if (scenes.indexOf(which) < 0) {
            std::string names;
            for (auto& s : scenes.sceneList()) names += (names.empty() ? "" : ", ") + s.name;
            Log::error("--scene {}: no scene of that name in the scene list ({})", which, names);
            return false;
        }
        ok = scenes.loadScene(which);
    }
    return ok;
}

void Application::beforeFrame(std::uint64_t frame) {
    trace_.setFrame(frame);
    for (const AppOptions::ScreenChange& change : options_.screenChanges) {
        if (change.frame != frame) continue;
        world_->service<RenderSystem>().display()->handleResize(change.width, change.height);
        // Script points map to the new screen from now on.
        if (touchScript_) touchScript_->attach(world_->service<InputSystem>());
    }
    if (touchScript_) touchScript_->feedMouse(world_->service<InputSystem>(), frame);
    for (auto& [f, file] : options_.screenshots)
        if (f == frame) world_->service<RenderSystem>().askToDraw();
    if (options_.frameHook) options_.frameHook(*world_, frame, true);
}

void Application::afterFrame(std::uint64_t frame) {
    for (auto& [f, file] : options_.screenshots) {
        if (f != frame) continue;
        if (!world_->service<RenderSystem>().saveScreenshot(file)) outputFailed_ = true;
    }
    for (auto& [f, file] : options_.sceneDumps) {
        if (f != frame) continue;
        std::string error;
        if (!writeSceneDump(*world_, frame, file, error)) {
            Log::error("{}", error);
            outputFailed_ = true;
        }
    }
    if (options_.frameHook) options_.frameHook(*world_, frame, false);
}

void Application::reportTimings() {
    for (const std::string& line : StartupClock::report()) Log::info("timing: {}", line);
    const Texture::Costs c = Texture::costs();
    Log::info("timing: pictures decoded: {} in {:.2f} ms (summed over threads); uploads: {} in {:.2f} ms", c.decoded,
              c.decodeMs, c.uploaded, c.uploadMs);
}

void Application::reportMix() {
    auto* audio = world_ ? world_->findService<AudioSystem>() : nullptr;
    if (!audio || !audio->hasOutput()) return;
    const MasterLimiter& limiter = audio->limiter();
    const float peak = limiter.outputPeak();
    const double peakDbfs = peak > 0.0f ? 20.0 * std::log10(static_cast<double>(peak)) : -200.0;
    Trace::emit("audio.mix", {{"peakDbfs", peakDbfs},
                              {"limiterMaxReductionDb", limiter.maxReductionDb()},
                              {"limitedFrames", static_cast<long long>(limiter.limitedFrames())}});
    if (limiter.maxReductionDb() > 0.0f)
        Log::info("audio: the limiter held the output at {} dBFS for {} frames (at most {:.1f} dB of reduction)",
                  MasterLimiter::kCeilingDb, limiter.limitedFrames(), limiter.maxReductionDb());
}

int Application::runHeadless() {
    const std::uint64_t frames = options_.frames.value_or(AppOptions::defaultHeadlessFrames);
    const double dt = 1.0 / options_.fps;
    for (std::uint64_t frame = 1; frame <= frames && !quitRequested_ && !stopRequested(); ++frame) {
        beforeFrame(frame);
        world_->step(dt);
        // The start scene is built in the first frame; a fault there is a bad file at start-up.
        if (frame == 1 && !world_->scenes().lastError().empty()) return exitBadStart;
        afterFrame(frame);
    }
    return exitOk;
}

int Application::runWindow() {
    using Clock = std::chrono::steady_clock;
    // Vertical sync paces the loop where the present waits for it. Where it does not (no
    // vsync, or a driver that reports it and returns at once) the loop sleeps to the frame
    // rate: a frame that comes back more than a margin before it is due sleeps until then,
    // so the loop never spins, and a vsync-paced frame (about one period) never sleeps into
    // the next vertical blank.
    // At rest (no finger or button down, no input for a few seconds: only the screen's
    // ambient motion runs, a breathing owl, swaying buttons) frames are due one rest period
    // apart, and the wait ends at the first input event: the frame that sees a touch runs at
    // once and at the full rate from then on, so the touch still sounds in its own frame. The
    // rest period follows the motion on the screen (RestRate, fed by what every frame's
    // picture changed), unless --rest-fps fixes it; a frame whose picture would not change is
    // not drawn at all (RenderSystem).
    auto periodOf = [](int fps) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    };
    const auto period = periodOf(options_.fps);
    const bool followMotion = options_.restFps == AppOptions::restFpsFollowsMotion;
    const bool canRest = followMotion || (options_.restFps > 0 && options_.restFps < options_.fps);
    const auto fixedRestPeriod = canRest && !followMotion ? periodOf(options_.restFps) : period;
    RestRate restRate(RestRate::Limits{.fullFps = options_.fps});
    const auto restAfter = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(AppOptions::restAfterSeconds));
    const auto margin = std::min<Clock::duration>(std::chrono::milliseconds(2), period / 4);
    const auto began = Clock::now();
    auto last = began, lastActive = began;
    double lastShownTime = 0.0; // game time of the frame last shown
    FrameSchedule schedule(began);
    Clock::duration slept{}, rested{};
    std::uint64_t pacedFrames = 0, frames = 0, restFrames = 0;
    double dt = 1.0 / options_.fps;
    bool wasResting = false;
    auto* input = world_->findService<InputSystem>();
    auto* render = world_->findService<RenderSystem>();
    unsigned long long shownBefore = render ? render->framesRasterised() : 0;
    const std::uint64_t audioAtStart = world_->findService<AudioSystem>() ? world_->service<AudioSystem>().mixedFrames() : 0;
    for (std::uint64_t frame = 1; !quitRequested_ && !stopRequested(); ++frame) {
        if (options_.frames && frame > *options_.frames) break;
        beforeFrame(frame);
        world_->step(dt);
        if (frame == 1 && !world_->scenes().lastError().empty()) return exitBadStart;
        afterFrame(frame);
        frames = frame;
        if (input->quitRequested()) break;
        auto now = Clock::now();
        if (input->activeThisFrame() || touchScript_) lastActive = now;
        // What the frame's picture changed since the one shown before, for the rest rate.
        const double wallTime = std::chrono::duration<double>(now - began).count();
        const double gameTime = world_->timeState().unscaledTime;
        bool rateChanged = false;
        if (render && render->framesRasterised() != shownBefore) {
            shownBefore = render->framesRasterised();
            rateChanged = restRate.frame(wallTime, render->lastChange(), gameTime - lastShownTime);
            lastShownTime = gameTime;
        } else {
            rateChanged = restRate.frame(wallTime, DrawList::Change{}, 0.0);
        }
        const bool resting = canRest && now - lastActive >= restAfter;
        const auto restPeriod = followMotion ? period * restRate.periods() : fixedRestPeriod;
        if (resting != wasResting || (resting && followMotion && rateChanged))
            reportRest(resting, !resting ? options_.fps : followMotion ? restRate.fps() : options_.restFps,
                       followMotion ? &restRate : nullptr);
        wasResting = resting;
        const auto framePeriod = resting ? restPeriod : period;
        if (resting) ++restFrames;
        const auto due = schedule.next(now, framePeriod);
        if (now < due - margin) {
            if (resting) {
                input->waitForEvent(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due - now).count()));
            } else {
                std::this_thread::sleep_until(due);
            }
            const auto after = Clock::now();
            schedule.wokeAt(after);
            slept += after - now;
            if (resting) rested += after - now;
            now = after;
            ++pacedFrames;
        }
        dt = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, 0.1);
        last = now;
    }
    // How the loop was paced: frames that slept to the frame rate, and for how long in all;
    // frames at rest; frames drawn and frames not drawn since their picture was on the
    // screen already; and the sound mixed meanwhile (the device's own thread mixes on while
    // the loop sleeps).
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    const auto* audio = world_->findService<AudioSystem>();
    if (Trace::enabled())
        Trace::emit("loop.pacing", {{"frames", static_cast<long long>(frames)},
                                    {"seconds", seconds},
                                    {"fps", options_.fps},
                                    {"sleptFrames", static_cast<long long>(pacedFrames)},
                                    {"sleptSeconds", std::chrono::duration<double>(slept).count()},
                                    {"restFrames", static_cast<long long>(restFrames)},
                                    {"restSeconds", std::chrono::duration<double>(rested).count()},
                                    {"drawnFrames", static_cast<long long>(render ? render->framesRasterised() : 0)},
                                    {"skippedFrames", static_cast<long long>(render ? render->framesSkipped() : 0)},
                                    {"audioFrames", static_cast<long long>(audio ? audio->mixedFrames() - audioAtStart : 0)}});
    return exitOk;
}

void Application::reportRest(bool resting, double fps, const RestRate* rate) {
    using SetBy = RestRate::SetBy;
    const SetBy by = rate ? rate->setBy() : SetBy::Nothing;
    const float speed = rate && by == SetBy::Motion ? rate->pixelsPerSecond() : 0.0f;
    if (!resting) {
        Log::info("window: played again; {} frames a second", options_.fps);
    } else if (!rate) {
        Log::info("window: resting at {:.0f} frames a second", fps);
    } else {
        const std::string why = by == SetBy::Motion && speed <= 0.0f ? std::string("a slow motion on the screen, a pixel at a time")
                                : by == SetBy::Motion       ? fmt::format("the fastest motion on the screen: {:.0f} px/s", speed)
                                : by == SetBy::Fade       ? std::string("a colour fading")
                                : by == SetBy::Appearance ? std::string("something appearing or changing its picture")
                                                          : std::string("nothing on the screen moves");
        Log::info("window: resting at {:.3g} frames a second ({})", fps, why);
    }
    if (Trace::enabled()) {
        const char* byName = !resting                ? "input"
                             : !rate                   ? "fixed"
                             : by == SetBy::Motion     ? "motion"
                             : by == SetBy::Fade       ? "fade"
                             : by == SetBy::Appearance ? "appearance"
                                                       : "nothing";
        Trace::emit("loop.rest", {{"resting", resting}, {"fps", fps}, {"by", byName}, {"pixelsPerSecond", speed}});
    }
}

} // namespace engine
