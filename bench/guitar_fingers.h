#pragma once
// What the guitar benchmarks share: the headless run on the game screen, the ten sliding
// fingers, and the frame cost outside rasterisation under them.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/app_options.h"
#include "engine/app/application.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/render/raster_clock.h"
#include "src/game/game.h"
#include "src/game/instrument_key.h"
#include "src/input/touch_handler.h"

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double frameBudget = 1.0 / 60.0;
constexpr int screenW = 1920, screenH = 1080;

inline double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const double k = p * double(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(k)), hi = static_cast<std::size_t>(std::ceil(k));
    return v[lo] + (v[hi] - v[lo]) * (k - double(lo));
}

inline engine::AppOptions baseOptions(std::uint64_t frames, const fs::path& dir) {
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

inline void writeScript(const fs::path& file, const nlohmann::json& strokes) {
    nlohmann::json doc;
    doc["screen"] = {screenW, screenH};
    doc["strokes"] = strokes;
    std::ofstream(file) << doc.dump();
}

// Ten fingers (or the first `fingers` of them) sweeping up and down across all six strings,
// each at its own x and phase, moving in every frame.
inline nlohmann::json tenFingers(int startFrame, int frames, int fingers = 10) {
    if (Game::startMinigame == "xylophone") {
        // Across all eight bars instead: each finger sweeps left and right at its own height.
        nlohmann::json strokes = nlohmann::json::array();
        for (int f = 0; f < fingers; ++f) {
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
    for (int f = 0; f < fingers; ++f) {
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

struct FrameFigures {
    double p50 = -1, p99 = -1; // fractions of a 16.7 ms frame; negative: the run failed
};

inline long plays = 0; // sounds started in a frame-cost run (TB_BENCH_COUNT_PLAYS: a check against the floor)
inline std::size_t keysSeen = 0; // the instrument keys of the screen in the last frame-cost run

/// The time per frame outside rasterisation while the fingers slide, after a warm-up, on the
/// game screen; with `assetRoot`, resources are looked for there first (a minigame's template
/// that the benchmark changed).
inline FrameFigures frameCost(const fs::path& dir, int fingers = 10, const fs::path& assetRoot = {}) {
    constexpr int warmup = 60, measured = 600;
    writeScript(dir / "fingers.json", tenFingers(2, warmup + measured, fingers));
    auto options = baseOptions(warmup + measured + 2, dir);
    if (!assetRoot.empty()) options.defaultAssetRoots.insert(options.defaultAssetRoots.begin(), assetRoot);
    options.touchScript = dir / "fingers.json";

    std::vector<double> outside;
    Clock::time_point began;
    plays = 0;
    options.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
        if (before) {
            began = Clock::now();
            return;
        }
        if (frame == 1) {
            // Every finger reaches every key, as in the worst case of a multi-touch screen.
            for (auto* handler : world.componentsOf<TouchHandler>()) handler->multitouch = true;
            keysSeen = world.componentsOf<InstrumentKey>().size();
            if (std::getenv("TB_BENCH_COUNT_PLAYS"))
                engine::Trace::setSink([](std::string_view event, std::initializer_list<engine::TraceField>) {
                    if (event == "audio.play") ++plays;
                });
        }
        const double total = std::chrono::duration<double>(Clock::now() - began).count();
        if (frame > warmup + 1) outside.push_back(total - engine::RasterClock::seconds());
    };
    engine::Application app(std::move(options));
    if (app.run() != 0 || outside.empty()) {
        std::fprintf(stderr, "bench: the frame-cost run failed\n");
        return {};
    }
    if (std::getenv("TB_BENCH_COUNT_PLAYS")) std::fprintf(stderr, "sounds started: %ld\n", plays);
    return {percentile(outside, 0.5) / frameBudget, percentile(outside, 0.99) / frameBudget};
}


} // namespace bench
