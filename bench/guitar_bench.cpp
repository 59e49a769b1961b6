// The guitar screen's figures: frame cost while ten fingers slide across the strings,
// touch-to-sound latency, cold start and peak memory.
//
// Frame cost counts everything the engine and the toy do in a frame (input, touch
// dispatch, ray casts, the keys' presses, routines, tweens, sorting, audio mixing) except
// pixel rasterisation, which the headless software renderer does on the CPU and a phone's
// GPU does in parallel.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/app_options.h"
#include "engine/app/application.h"
#include "engine/app/register_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/raster_clock.h"
#include "src/game/game.h"
#include "src/input/touch_handler.h"
#include "src/register.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double frameBudget = 1.0 / 60.0;
constexpr int screenW = 1920, screenH = 1080;

// Printed before each figure: empty for the guitar, "xylophone " for the xylophone's.
const char* prefix = "";

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const double k = p * double(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(k)), hi = static_cast<std::size_t>(std::ceil(k));
    return v[lo] + (v[hi] - v[lo]) * (k - double(lo));
}

engine::AppOptions baseOptions(std::uint64_t frames, const fs::path& dir) {
    engine::AppOptions o;
    o.headless = true;
    o.screenWidth = screenW;
    o.screenHeight = screenH;
    o.frames = frames;
    o.seed = 1;
    o.scene = "game";
    // Background music off (as a parent can switch it): the latency figures look for the
    // first sound of a string in the output.
    o.settingsFile = dir / "settings.json";
    std::ofstream(o.settingsFile) << R"({"music_model_config": 0})";
    o.defaultAssetRoots = {TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR};
    return o;
}

void writeScript(const fs::path& file, const nlohmann::json& strokes) {
    nlohmann::json doc;
    doc["screen"] = {screenW, screenH};
    doc["strokes"] = strokes;
    std::ofstream(file) << doc.dump();
}

// Ten fingers sweeping up and down across all six strings, each at its own x and phase,
// moving in every frame.
nlohmann::json tenFingers(int startFrame, int frames) {
    if (Game::startMinigame == "xylophone") {
        // Across all eight bars instead: each finger sweeps left and right at its own height.
        nlohmann::json strokes = nlohmann::json::array();
        for (int f = 0; f < 10; ++f) {
            nlohmann::json points = nlohmann::json::array();
            const double y = 260 + 38 * f;
            for (int i = 0; i < frames; ++i) {
                const double phase = (i + 7 * f) * 2 * M_PI / 45.0;
                points.push_back({900 + 700 * std::sin(phase), y + 10 * std::sin(phase * 0.5)});
            }
            strokes.push_back({{"id", f}, {"startFrame", startFrame}, {"points", points}});
        }
        return strokes;
    }
    nlohmann::json strokes = nlohmann::json::array();
    for (int f = 0; f < 10; ++f) {
        nlohmann::json points = nlohmann::json::array();
        const double x = 500 + 110 * f;
        for (int i = 0; i < frames; ++i) {
            const double phase = (i + 7 * f) * 2 * M_PI / 45.0; // one sweep down and up in 0.75 s
            const double y = 420 + 200 * std::sin(phase);        // across the strings' band
            points.push_back({x + 20 * std::sin(phase * 0.5), y});
        }
        strokes.push_back({{"id", f}, {"startFrame", startFrame}, {"points", points}});
    }
    return strokes;
}

void frameCost(const fs::path& dir) {
    constexpr int warmup = 60, measured = 600;
    writeScript(dir / "fingers.json", tenFingers(2, warmup + measured));
    auto options = baseOptions(warmup + measured + 2, dir);
    options.touchScript = dir / "fingers.json";

    std::vector<double> outside;
    Clock::time_point began;
    options.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
        if (before) {
            began = Clock::now();
            return;
        }
        if (frame == 1) {
            // Every finger reaches every key, as in the worst case of a multi-touch screen.
            for (auto* handler : world.componentsOf<TouchHandler>()) handler->multitouch = true;
        }
        const double total = std::chrono::duration<double>(Clock::now() - began).count();
        if (frame > warmup + 1) outside.push_back(total - engine::RasterClock::seconds());
    };
    engine::Application app(std::move(options));
    if (app.run() != 0 || outside.empty()) {
        std::fprintf(stderr, "bench guitar: the frame-cost run failed\n");
        return;
    }
    std::printf("%sframe p50 fraction: %.4f\n", prefix, percentile(outside, 0.5) / frameBudget);
    std::printf("%sframe p99 fraction: %.4f\n", prefix, percentile(outside, 0.99) / frameBudget);
    std::fflush(stdout);
}

void touchToSound(const fs::path& dir) {
    constexpr int touchFrame = 100; // after the pop-ins
    // One finger comes down in the middle of string_2 (screen y of the third string), or of
    // the xylophone's bar_3.
    const bool xylophone = Game::startMinigame == "xylophone";
    const double tapX = xylophone ? 810 : 700, tapY = xylophone ? 430 : 500;
    const char* key = xylophone ? "bar_3" : "string_2";
    writeScript(dir / "tap.json",
                nlohmann::json::array({{{"id", 0}, {"startFrame", touchFrame}, {"points", {{tapX, tapY}, {tapX, tapY}}}}}));
    constexpr int frames = touchFrame + 20;
    auto options = baseOptions(frames, dir);
    options.touchScript = dir / "tap.json";

    long long startedInFrame = -1, startSample = -1;
    engine::AudioSource* source = nullptr;
    engine::AudioSystem* audio = nullptr;
    std::vector<float> samples; // copied at the last frame: the world ends with the run
    std::uint64_t keptFrom = 0;
    int period = 0;
    options.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
        if (before) return;
        if (frame == 1) {
            audio = world.system<engine::AudioSystem>();
            if (audio) audio->setKeepSamples(true);
        }
        if (!source)
            if (auto* o = engine::GameObject::find(key)) source = o->getComponent<engine::AudioSource>();
        if (source && startedInFrame < 0 && source->startFrame() >= 0) {
            startedInFrame = static_cast<long long>(frame);
            startSample = source->startFrame();
        }
        if (frame == frames && audio) {
            samples = audio->renderedSamples();
            keptFrom = audio->keptFromFrame();
            period = audio->periodSamples();
        }
    };
    engine::Application app(std::move(options));
    if (app.run() != 0 || samples.empty() || startSample < 0) {
        std::fprintf(stderr, "bench guitar: the touch-to-sound run failed\n");
        return;
    }
    // The first output sample at or after the source's start that is not silent.
    long long firstSound = -1;
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const long long frame = static_cast<long long>(keptFrom + i);
        if (frame < startSample) continue;
        if (std::abs(samples[2 * i]) > 1e-4f || std::abs(samples[2 * i + 1]) > 1e-4f) {
            firstSound = frame;
            break;
        }
    }
    std::printf("%stouch-to-sound frames: %lld\n", prefix, startedInFrame - touchFrame);
    std::printf("%stouch-to-sound samples: %lld\n", prefix, firstSound < 0 ? -1 : firstSound - startSample);
    std::printf("%saudio period samples: %d\n", prefix, period);
}

void coldStart(const fs::path& dir) {
    // From exec to the exit of `tinyband --headless --scene game --frames 1` (every clip loaded,
    // the music included, the game screen drawn once): an upper bound of the time to the
    // first drawn frame.
    const std::string exe = TINYBAND_EXE;
    std::vector<double> ms;
    long peakKb = 0;
    for (int run = 0; run < 7; ++run) {
        const auto start = Clock::now();
        pid_t pid = ::fork();
        if (pid == 0) {
            const std::string settings = (dir / "cold-settings.json").string();
            int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 2);
            ::execl(exe.c_str(), exe.c_str(), "--headless", "--scene", "game", "--minigame", "guitar", "--frames", "1", "--settings",
                    settings.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "bench guitar: tinyband --headless --frames 1 failed\n");
            return;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    std::printf("cold start ms: %.1f\n", percentile(ms, 0.5));
    std::printf("peak memory MB: %.1f\n", double(peakKb) / 1024.0);
}

} // namespace

int main() {
    engine::Log::setEcho(false);
    engine::registerEngineTypes();
    registerSystemTypes();
    const fs::path dir = fs::temp_directory_path() / ("tinyband-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The guitar's figures, then the same under ten fingers and for one tap on the xylophone
    // (its lines prefixed "xylophone ").
    Game::startMinigame = "guitar";
    frameCost(dir);
    touchToSound(dir);
    coldStart(dir);
    Game::startMinigame = "xylophone";
    prefix = "xylophone ";
    frameCost(dir);
    touchToSound(dir);
    fs::remove_all(dir);
    return 0;
}
