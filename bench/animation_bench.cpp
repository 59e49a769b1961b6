// Things that move by themselves, many at once: 100 skeletons of 20 bones posing (an
// animation on every bone, mixing now and then, each with bone objects and an eye
// constraint looking at the latest touch) and 500 animators running (tweens of
// AnimateGameObject, SenoidalAnimation sways, FollowPoints parades), in one headless scene
// run by the real app.
//
// Frame cost counts everything but pixel rasterisation (which a phone's GPU does in
// parallel), as a fraction of a 16.7 ms frame.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/app_options.h"
#include "engine/app/application.h"
#include "engine/app/register_engine.h"
#include "engine/core/world.h"
#include "engine/render/raster_clock.h"
#include "engine/skeleton/skeleton_animation.h"
#include "src/register.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using json = nlohmann::json;

namespace {

// In seconds, like the times main() collects, so a printed fraction of 0.25 means about 4.2 ms of
// work in a frame.
constexpr double frameBudget = 1.0 / 60.0;
// The bone count is only printed. creature() builds its 20 bones (1 root, 9 spine, 8 arm, 2 eyes)
// from its own loops, so change both together.
constexpr int skeletons = 100, bonesPerSkeleton = 20, animators = 500;

// Interpolates linearly between the two nearest ranks: for 1, 2, 3, 4 and p = 0.5, k is 1.5 and
// the result 2.5. The vector must not be empty, since size() - 1 would wrap around; main() checks
// that first. It is taken by value, so sorting leaves the caller's order alone.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const double k = p * double(v.size() - 1);
    const auto lo = static_cast<std::size_t>(std::floor(k)), hi = static_cast<std::size_t>(std::ceil(k));
    return v[lo] + (v[hi] - v[lo]) * (k - double(lo));
}

/// A 20-bone creature: a root, a spine of 9 bones, two arms of 4 and two eyes; a slot on every bone;
/// "idle" and "wave" key every bone's rotation and some translations and scales.
json creature() {
    json bones = json::array({{{"name", "root"}}});
    auto add = [&](const std::string& name, const std::string& parent, double x, double y) {
        bones.push_back({{"name", name}, {"parent", parent}, {"position", {x, y}}});
    };
    // spine0 hangs from the root and every later bone from the one before it, each 0.2 further up,
    // which puts spine8 at 1.8 above the root.
    for (int i = 0; i < 9; ++i) add("spine" + std::to_string(i), i ? "spine" + std::to_string(i - 1) : "root", 0, 0.2);
    // Both arms branch off spine5, and each bone lies 0.2 further out than its parent: l3 ends up
    // 0.8 to the left, r3 0.8 to the right.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < 4; ++i)
            add(std::string(side ? "r" : "l").append(std::to_string(i)),
                i ? std::string(side ? "r" : "l").append(std::to_string(i - 1)) : "spine5", side ? 0.2 : -0.2, 0);
    add("eye_l", "spine8", -0.08, 0.05);
    json slots = json::array();
    // Covers the 19 bones added so far. eye_r is added after this loop and gets its slot by hand,
    // so moving its add() above the loop would give it two.
    for (auto& b : bones) slots.push_back({{"bone", b["name"]}, {"sprite", "sprites/particles/dot"}});
    add("eye_r", "spine8", 0.08, 0.05);
    slots.push_back({{"bone", "eye_r"}, {"sprite", "sprites/particles/dot"}});
    json idle = json::object(), wave = json::object();
    for (auto& b : bones) {
        const std::string n = b["name"];
        // The last key repeats the first value, so a repeat of the 1.8 s cycle starts from the
        // pose it ended in.
        idle[n]["rotate"] = json::array({{{"time", 0}, {"value", 0}}, {{"time", 0.6}, {"value", 6}},
                                         {{"time", 1.2}, {"value", -6}}, {{"time", 1.8}, {"value", 0}}});
        // Unlike idle, this ends at -10 rather than at its starting value.
        wave[n]["rotate"] = json::array({{{"time", 0}, {"value", 0}}, {{"time", 0.3}, {"value", 20}},
                                         {{"time", 0.6}, {"value", 0}, {"curve", "stepped"}}, {{"time", 0.9}, {"value", -10}}});
        wave[n]["scale"] = json::array({{{"time", 0}, {"value", 1}}, {{"time", 0.45}, {"value", {1.1, 0.9}}}, {{"time", 0.9}, {"value", 1}}});
    }
    // The loop has already created idle["root"], so this adds a second track beside its rotation.
    idle["root"]["translate"] = json::array({{{"time", 0}, {"value", {0, 0}}}, {{"time", 0.9}, {"value", {0, 0.1}}},
                                             {{"time", 1.8}, {"value", {0, 0}}}});
    return {{"format", 1}, {"bones", bones}, {"slots", slots},
            {"animations", {{"idle", {{"bones", idle}}}, {"wave", {{"bones", wave}}}}}};
}

json scene() {
    json objects = json::array();
    // One counter numbers every object, which keeps ids unique; parents, eyes, targets and
    // way-points are all referred to by these ids.
    int id = 1;
    objects.push_back({{"id", id++}, {"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 0, -10}},
                       {"components", {{{"type", "Camera"}, {"fields", {{"orthographicSize", 5.4}}}}}}});
    const int target = id++;
    objects.push_back({{"id", target}, {"name", "look"}, {"components", {{{"type", "TouchFollower"}}}}});
    for (int s = 0; s < skeletons; ++s) {
        // All four ids are taken before any object is written, because the head's constraint names
        // the eyes, which are appended after it.
        const int root = id++, head = id++, eyeL = id++, eyeR = id++;
        // A grid of 10 columns 2 units apart and rows 1 unit apart. s / 10 is an integer division:
        // creature 37 is in column 7, row 3, at (5, -2).
        const double x = -9 + (s % 10) * 2, y = -5 + (s / 10) * 1.0;
        objects.push_back({{"id", root}, {"name", "creature" + std::to_string(s)}, {"position", {x, y, 0}},
                           {"components", {{{"type", "SkeletonAnimation"},
                                            {"fields", {{"skeletonData", "skeletons/creature"}, {"animationName", "idle"}}}},
                                           {{"type", "SkeletonUtility"}}}}});
        // The bone names here and on the eyes must match those in creature(), and the eye
        // positions repeat the offsets given there.
        objects.push_back({{"id", head}, {"name", "head"}, {"parent", root},
                           {"components", {{{"type", "SkeletonUtilityBone"}, {"fields", {{"boneName", "spine8"}}}},
                                           {{"type", "FixedSkeletonUtilityEyeConstraint"},
                                            {"fields", {{"eyes", {{{"object", eyeL}}, {{"object", eyeR}}}},
                                                        {"target", {{"object", target}}}, {"radius", 0.03}}}}}}});
        objects.push_back({{"id", eyeL}, {"name", "eye_l"}, {"parent", head}, {"position", {-0.08, 0.05}},
                           {"components", {{{"type", "SkeletonUtilityBone"}, {"fields", {{"boneName", "eye_l"}, {"mode", 1}}}}}}});
        objects.push_back({{"id", eyeR}, {"name", "eye_r"}, {"parent", head}, {"position", {0.08, 0.05}},
                           {"components", {{{"type", "SkeletonUtilityBone"}, {"fields", {{"boneName", "eye_r"}, {"mode", 1}}}}}}});
    }
    // Way-points for the parades.
    std::vector<int> points;
    for (int i = 0; i < 4; ++i) {
        // Stores the id before the next line uses it and moves the counter on.
        points.push_back(id);
        // i % 2 picks the side and i / 2 the height, giving (-6, -3), (6, -3), (-6, 3), (6, 3) in
        // that order.
        objects.push_back({{"id", id++}, {"name", "point"}, {"position", {i % 2 ? 6 : -6, i / 2 ? 3 : -3, 0}}});
    }
    json pointRefs = json::array();
    for (int p : points) pointRefs.push_back({{"object", p}});
    for (int a = 0; a < animators; ++a) {
        json component;
        // Each case gets 100 of the 500 animators: 300 AnimateGameObject in three settings, 100
        // sways and 100 followers sharing the same four points.
        switch (a % 5) {
        case 0: component = {{"type", "AnimateGameObject"}, {"fields", {{"typeAnimation", 2}, {"duration", 0.7}, {"repeat", true},
                                                                         {"infinite", true}, {"loopType", 1}, {"ease", 4}}}}; break;
        case 1: component = {{"type", "AnimateGameObject"}, {"fields", {{"typeAnimation", 1}, {"duration", 1.1}, {"rotationRange", 20},
                                                                         {"repeat", true}, {"infinite", true}, {"loopType", 1}}}}; break;
        case 2: component = {{"type", "AnimateGameObject"}, {"fields", {{"typeAnimation", 0}, {"duration", 0.9}, {"transitionRange", 1.5},
                                                                         {"repeat", true}, {"infinite", true}, {"loopType", 1}, {"ease", 7}}}}; break;
        case 3: component = {{"type", "SenoidalAnimation"}, {"fields", {{"sinInY", true}, {"sinInAngle", true}, {"rangeOfAngle", 10}}}}; break;
        default: component = {{"type", "FollowPoints"}, {"fields", {{"points", pointRefs}, {"speed", 3}}}}; break;
        }
        objects.push_back({{"id", id++}, {"name", "animated" + std::to_string(a)},
                           {"position", {-9 + (a % 25) * 0.75, -4 + (a / 25) * 0.4, 0}},
                           {"components", {{{"type", "SpriteRenderer"}, {"fields", {{"sprite", "sprites/particles/dot"}}}}, component}}});
    }
    return {{"format", 1}, {"objects", objects}};
}

} // namespace

int main() {
    engine::registerEngineTypes();
    registerSystemTypes();
    // The process id keeps the folders of runs at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("tb_bench_animation_" + std::to_string(::getpid()));
    fs::create_directories(dir / "skeletons");
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the app runs. Its path matches the scene's "skeletons/creature" under dir, which is
    // listed as an asset root.
    std::ofstream(dir / "skeletons/creature.json") << creature().dump();
    std::ofstream(dir / "scene.json") << scene().dump();
    // A finger wandering across the screen keeps the eyes busy.
    json strokes = json::array();
    json pts = json::array();
    // x stays within 260 to 1660 and y within 140 to 940, inside the screen. 700 points from frame
    // 2 outlast the 660 frames of the run, so the finger does not lift.
    for (int i = 0; i < 700; ++i) pts.push_back({960 + 700 * std::sin(i * 0.03), 540 + 400 * std::cos(i * 0.05)});
    strokes.push_back({{"id", 0}, {"startFrame", 2}, {"points", pts}});
    std::ofstream(dir / "touch.json") << json({{"screen", {1920, 1080}}, {"strokes", strokes}}).dump();

    constexpr int warmup = 60, measured = 600;
    engine::AppOptions o;
    o.headless = true;
    o.screenWidth = 1920;
    o.screenHeight = 1080;
    o.frames = warmup + measured;
    o.seed = 1;
    o.scene = (dir / "scene.json").string();
    o.touchScript = dir / "touch.json";
    o.settingsFile = dir / "settings.json";
    o.defaultAssetRoots = {dir, TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR};

    std::vector<double> outside;
    std::size_t posed = 0;
    Clock::time_point began;
    // Called on both sides of a frame, with began carrying the start time from one call to the
    // other. It captures locals by reference, so they are declared before app and outlive it.
    o.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
        if (before) {
            // Taken before the switch below, so the cost of changing animations counts towards the
            // frame.
            began = Clock::now();
            // Now and then every creature switches animation, so the mixes are measured too.
            if (frame % 90 == 0)
                for (auto* s : world.componentsOf<engine::SkeletonAnimation>())
                    s->setAnimationName(s->animationName() == "idle" ? "wave" : "idle");
            return;
        }
        const double total = std::chrono::duration<double>(Clock::now() - began).count();
        // Frames up to 60 are left out as warm-up. The subtraction relies on seconds() covering
        // this frame's rasterisation alone.
        if (frame > warmup) outside.push_back(total - engine::RasterClock::seconds());
        if (frame == 1) posed = world.componentsOf<engine::SkeletonAnimation>().size();
    };
    engine::Application app(std::move(o));
    const int status = app.run();
    // Comes before the check, so a run that reports failure cleans up too.
    fs::remove_all(dir);
    // A scene with too few skeletons would give flattering figures, so it counts as a failure. The
    // empty check also protects percentile().
    if (status != 0 || outside.empty() || posed != static_cast<std::size_t>(skeletons)) {
        std::fprintf(stderr, "bench animation: the run failed (status %d, %zu skeletons)\n", status, posed);
        return 1;
    }
    std::printf("skeletons: %d of %d bones, animators: %d\n", skeletons, bonesPerSkeleton, animators);
    std::printf("frame p50 fraction: %.4f\n", percentile(outside, 0.5) / frameBudget);
    // With 600 samples k is 593.01, so only the six slowest frames lie above this figure.
    std::printf("frame p99 fraction: %.4f\n", percentile(outside, 0.99) / frameBudget);
    return 0;
}
