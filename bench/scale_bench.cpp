// How the frame cost grows with the work: the guitar screen with 6, 60, 600 and 6000 keys
// under 1, 5 and 10 sliding fingers. Frame p99 outside rasterisation (the median of three runs),
// as a fraction of a 16.7 ms frame and in ms, printed as a table and as "name: value" lines.
//
// 60, 600 and 6000 keys: the six strings and copies of them in the guitar's template (the same
// key template, sprites and notes, each its own name, wired to the same press events) share the
// strings' band in a grid of rows and columns, so the fingers' paths cross about as many keys
// per frame whatever their number.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/register_engine.h"
#include "engine/core/log.h"
#include "src/game/game.h"
#include "src/register.h"

#include "guitar_fingers.h"

using namespace bench;

namespace {

// The strings' band in the guitar's own units: six strings 0.8 apart, 12 wide.
constexpr float bandLeft = 0.2f - 6.0f, bandTop = 0.8f + 0.4f, bandWidth = 12.0f, bandHeight = 4.8f;

/// Resources under which the guitar's template has `keys` keys in `rows` x `cols` cells of
/// the band (keys = rows * cols): the game screen made with them takes it in place of the
/// built one.
fs::path writeKeys(const fs::path& dir, int rows, int cols) {
    std::ifstream in(fs::path(TB_ASSETS_SOURCE_DIR) / "minigames" / "guitar" / "template.json");
    nlohmann::json part = nlohmann::json::parse(in);
    const float cellW = bandWidth / static_cast<float>(cols), cellH = bandHeight / static_cast<float>(rows);
    const float scaleX = 1.0f / static_cast<float>(cols), scaleY = 6.0f / static_cast<float>(rows);
    auto place = [&](nlohmann::json& o, int index) {
        const int row = index % rows, col = index / rows;
        o["position"] = {bandLeft + cellW * (static_cast<float>(col) + 0.5f), bandTop - cellH * (static_cast<float>(row) + 0.5f), 0};
        o["scale"] = {scaleX, scaleY, 1};
    };
    nlohmann::json copies = nlohmann::json::array();
    int strings = 0;
    for (auto& o : part["objects"]) {
        const std::string name = o.value("name", "");
        if (!name.starts_with("string_")) continue;
        ++strings;
        const int string = std::stoi(name.substr(7));
        place(o, string);
        for (int index = 6 + string; index < rows * cols; index += 6) {
            nlohmann::json copy = o;
            copy["id"] = 100000 + index;
            copy["name"] = "key_" + std::to_string(index);
            place(copy, index);
            copies.push_back(std::move(copy));
        }
    }
    if (strings != 6) {
        std::fprintf(stderr, "bench scale: the guitar's template has %d strings, not 6\n", strings);
        std::exit(1);
    }
    for (auto& c : copies) part["objects"].push_back(std::move(c));
    const fs::path root = dir / ("keys-" + std::to_string(rows * cols));
    fs::create_directories(root / "minigames" / "guitar");
    std::ofstream(root / "minigames" / "guitar" / "template.json") << part.dump();
    return root;
}

} // namespace

int main() {
    engine::Log::setEcho(false);
    engine::registerEngineTypes();
    registerSystemTypes();
    Game::startMinigame = "guitar";
    const fs::path dir = fs::temp_directory_path() / ("tinyband-bench-scale-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Size {
        int keys, rows, cols;
    };
    const Size sizes[] = {{6, 6, 1}, {60, 20, 3}, {600, 60, 10}, {6000, 200, 30}};
    constexpr int sizeCount = sizeof sizes / sizeof sizes[0];
    const int fingerCounts[] = {1, 5, 10};
    double table[sizeCount][3] = {};
    // TB_SCALE_KEYS=N measures only the size of N keys (for profiling one cell).
    const int only = std::getenv("TB_SCALE_KEYS") ? std::atoi(std::getenv("TB_SCALE_KEYS")) : 0;
    for (int s = 0; s < sizeCount; ++s) {
        if (only && sizes[s].keys != only) continue;
        const fs::path keys = writeKeys(dir, sizes[s].rows, sizes[s].cols);
        for (int f = 0; f < 3; ++f) {
            // The median of three rounds: one run's p99 is a handful of frames, which another
            // process on the machine can stretch.
            std::vector<double> p50s, p99s;
            for (int round = 0; round < 3; ++round) {
                const FrameFigures run = frameCost(dir, fingerCounts[f], keys);
                if (run.p99 < 0) continue;
                if (keysSeen < static_cast<std::size_t>(sizes[s].keys)) {
                    std::fprintf(stderr, "bench scale: the screen has %zu keys, not %d\n", keysSeen, sizes[s].keys);
                    return 1;
                }
                p50s.push_back(run.p50);
                p99s.push_back(run.p99);
            }
            if (p99s.empty()) {
                table[s][f] = -1;
                continue;
            }
            const FrameFigures figures{percentile(p50s, 0.5), percentile(p99s, 0.5)};
            table[s][f] = figures.p99;
            std::printf("scale %d keys %d fingers frame p50 fraction: %.4f\n", sizes[s].keys, fingerCounts[f], figures.p50);
            std::printf("scale %d keys %d fingers frame p99 fraction: %.4f\n", sizes[s].keys, fingerCounts[f], figures.p99);
            std::printf("scale %d keys %d fingers frame p99 ms: %.3f\n", sizes[s].keys, fingerCounts[f],
                        figures.p99 * frameBudget * 1000.0);
            std::fflush(stdout);
        }
    }
    std::printf("\nframe p99 outside rasterisation, ms (fraction of 16.7 ms)\n");
    std::printf("%10s", "keys");
    for (int f : fingerCounts) std::printf("  %9d finger%s", f, f == 1 ? " " : "s");
    std::printf("\n");
    for (int s = 0; s < sizeCount; ++s) {
        if (only && sizes[s].keys != only) continue;
        std::printf("%10d", sizes[s].keys);
        for (int f = 0; f < 3; ++f) std::printf("  %6.3f (%.4f)", table[s][f] * frameBudget * 1000.0, table[s][f]);
        std::printf("\n");
    }
    // How much dearer the largest screen's frame is than the guitar's own six strings.
    if (table[0][2] > 0 && table[sizeCount - 1][2] > 0)
        std::printf("scale p99 ratio (%d keys / %d keys, 10 fingers): %.1f\n", sizes[sizeCount - 1].keys, sizes[0].keys,
                    table[sizeCount - 1][2] / table[0][2]);
    if (!std::getenv("TB_BENCH_KEEP")) fs::remove_all(dir);
    return 0;
}
