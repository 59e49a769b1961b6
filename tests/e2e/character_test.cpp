// Hoot the owl and the first-visit funnel through the real binary: the pupils look at the
// latest finger and stop at the constraint's radius, a skeleton button's action holds every
// world button still, and a fresh install reports each funnel step once, in order, across
// two launches.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <unistd.h>

#include "e2e_support.h"

namespace {

using e2e::Stroke;
namespace fs = std::filesystem;

constexpr int W = 960, H = 540;

nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

struct Played {
    e2e::Run run;
    fs::path dir;
    std::vector<nlohmann::json> trace;
    std::map<int, nlohmann::json> dumps;
};

/// Runs tinyband headless on a scene with the strokes, dumping the scene at the frames given.
Played play(const fs::path& dir, const std::string& scene, const std::vector<Stroke>& strokes, int frames,
         const std::vector<int>& dumpFrames = {}) {
    Played r;
    r.dir = dir;
    e2e::writeTouchScript(dir / "touches.json", {W, H}, strokes);
    std::vector<std::string> args = {"--headless", "--screen", std::to_string(W) + "x" + std::to_string(H),
                                     "--frames", std::to_string(frames),
                                     "--settings", (dir / "settings.json").string(),
                                     "--touch-script", (dir / "touches.json").string(),
                                     "--trace", (dir / "trace.jsonl").string()};
    if (!scene.empty()) args.insert(args.end(), {"--scene", scene}); // empty: where the app starts
    args.insert(args.end(), {"--minigame", "guitar"}); // the game screen opens on the guitar, beside the owl
    for (int f : dumpFrames) {
        args.push_back("--dump-scene");
        args.push_back(std::to_string(f) + ":" + (dir / ("dump" + std::to_string(f) + ".json")).string());
    }
    r.run = e2e::runTinyband(args);
    EXPECT_EQ(r.run.status, 0) << r.run.output;
    r.trace = e2e::readTrace(dir / "trace.jsonl");
    for (int f : dumpFrames) r.dumps[f] = readJson(dir / ("dump" + std::to_string(f) + ".json"));
    return r;
}

glm::vec2 worldPosition(const nlohmann::json& dump, const std::string& name) {
    auto o = e2e::findObject(dump, name);
    if (o.is_null()) throw std::runtime_error("no object " + name + " in the scene dump");
    return {o["position"][0].get<float>(), o["position"][1].get<float>()};
}

Stroke hold(glm::vec2 at, int startFrame, int frames, int id = 0) {
    return Stroke{id, startFrame, std::vector<glm::vec2>(static_cast<std::size_t>(frames), at)};
}

Stroke tap(glm::vec2 at, int frame, int id = 0) { return hold(at, frame, 2, id); }

/// The eye constraint's radius as the game scene sets it.
float sceneEyeRadius() {
    auto scene = readJson(fs::path(TB_SOURCE_DIR) / "assets/scenes/game.json");
    for (auto& o : scene["objects"])
        for (auto& c : o.value("components", nlohmann::json::array()))
            if (c["type"] == "FixedSkeletonUtilityEyeConstraint") return c["fields"]["radius"].get<float>();
    throw std::runtime_error("no eye constraint in the game scene");
}

TEST(Owl, PupilsLookAtTheLatestFingerAndStopAtTheRadius) {
    const float radius = sceneEyeRadius();
    // The layout: where the maracas (above the owl) and the drum (up and to its left) are.
    auto layoutDir = e2e::scratchDir("owl-eyes-layout");
    Played layout = play(layoutDir, "game", {}, 100, {99});
    const nlohmann::json& dump = layout.dumps[99];
    const glm::vec2 maracas = e2e::centreOf(e2e::findObject(dump, "button_instrument_2"));
    const glm::vec2 tremolo = e2e::centreOf(e2e::findObject(dump, "Tremolo"));
    const glm::vec2 maracasWorld = worldPosition(dump, "button_instrument_2");
    const glm::vec2 tremoloWorld = worldPosition(dump, "Tremolo");

    // One finger rests on the maracas from frame 100, then one on the tremolo arm from 300.
    // The idle animation loops every 144 frames, so frames 144, 288 and 432 share one head pose.
    auto dir = e2e::scratchDir("owl-eyes");
    Played r = play(dir, "game", {hold(maracas, 100, 200), hold(tremolo, 310, 200)}, 440, {144, 288, 432});
    auto pupils = [&](int frame) {
        return std::pair{worldPosition(r.dumps[frame], "owl_pupil_l"), worldPosition(r.dumps[frame], "owl_pupil_r")};
    };
    auto [l144, r144] = pupils(144);
    auto [l288, r288] = pupils(288);
    auto [l432, r432] = pupils(432);
    // Settled: with the finger still on the maracas nothing moves between two equal poses.
    EXPECT_NEAR(glm::distance(l144, l288), 0.0f, 2e-3f);
    EXPECT_NEAR(glm::distance(r144, r288), 0.0f, 2e-3f);

    // From looking at the maracas to looking at the tremolo arm, each pupil moves by
    // radius × (new direction − old direction): it sits exactly `radius` towards its finger.
    const glm::vec2 centre = (l288 + r288) * 0.5f;
    const glm::vec2 up = glm::normalize(maracasWorld - centre);
    const glm::vec2 down = glm::normalize(tremoloWorld - centre);
    const glm::vec2 expected = radius * (down - up);
    for (auto [before, after] : {std::pair{l288, l432}, std::pair{r288, r432}}) {
        const glm::vec2 moved = after - before;
        EXPECT_NEAR(moved.x, expected.x, 0.01f);
        EXPECT_NEAR(moved.y, expected.y, 0.01f);
        EXPECT_GT(glm::dot(moved, down), 0.0f) << "towards the finger";
    }
    // The pupils keep their distance: both move alike.
    EXPECT_NEAR(glm::distance(l432 - r432, l288 - r288), 0.0f, 2e-3f);
    if (!HasFailure()) {
        fs::remove_all(dir);
        fs::remove_all(layoutDir);
    }
}

TEST(Owl, WhileItPlaysItsActionEveryWorldButtonIgnoresPresses) {
    const std::string scene = (fs::path(TB_SOURCE_DIR) / "tests/e2e/fixtures/world_buttons.json").string();
    auto dir = e2e::scratchDir("owl-lock");
    Played layout = play(dir, scene, {}, 12, {10});
    const glm::vec2 owl = e2e::centreOf(e2e::findObject(layout.dumps[10], "Owl"));
    const glm::vec2 drum = e2e::centreOf(e2e::findObject(layout.dumps[10], "drum"));
    const glm::vec2 bell = e2e::centreOf(e2e::findObject(layout.dumps[10], "bell"));

    // The owl's action takes its 1.2 s wait and 0.2 s of "idle": presses from frame 40 to
    // about 124 are ignored.
    Played r = play(dir, scene,
                 {tap(drum, 20), tap(owl, 40), tap(drum, 60), tap(bell, 70), tap(owl, 80), tap(drum, 100),
                  tap(drum, 140), tap(bell, 150), tap(owl, 160)},
                 200);
    auto framesOf = [&](const std::string& event, const std::string& object) {
        std::vector<int> out;
        for (auto& e : e2e::events(r.trace, event, object)) out.push_back(e["frame"].get<int>());
        return out;
    };
    EXPECT_EQ(framesOf("audio.play", "drum"), (std::vector<int>{20, 140}));
    EXPECT_EQ(framesOf("audio.play", "bell"), (std::vector<int>{150}));
    EXPECT_EQ(framesOf("audio.play", "Owl"), (std::vector<int>{40, 160}));
    std::vector<std::string> animations;
    for (auto& e : e2e::events(r.trace, "skeleton.animation", "Owl")) animations.push_back(e["animation"]);
    EXPECT_EQ(animations, (std::vector<std::string>{"idle", "button", "idle", "button"}));
    if (!HasFailure()) fs::remove_all(dir);
}

TEST(FirstVisit, AFreshInstallReportsEachStepOnceAndInOrderAcrossTwoLaunches) {
    auto dir = e2e::scratchDir("funnel");
    Played layout = play(dir, "game", {}, 100, {99});
    const glm::vec2 string = e2e::centreOf(e2e::findObject(layout.dumps[99], "string_2"));
    const glm::vec2 song = e2e::centreOf(e2e::findObject(layout.dumps[99], "button_song_1"));
    fs::remove(dir / "settings.json");
    fs::remove(dir / "analytics.jsonl");

    auto steps = [](const Played& run) {
        std::vector<std::string> out;
        for (auto& e : e2e::events(run.trace, "analytics.event")) {
            EXPECT_EQ(e["name"], "first_visit");
            EXPECT_TRUE(e["stored"].get<bool>());
            out.push_back(nlohmann::json::parse(e["parameters"].get<std::string>())["first_visit_step"]);
        }
        return out;
    };
    // Each launch starts as the app does (intro, loading, logo, the game loader), and the
    // touches come once the game screen is up (it loads at about frame 795).
    constexpr int touches = 875, frames = 975;
    auto gameLoadedBeforeTheTouches = [&](const Played& run) {
        for (auto& e : e2e::events(run.trace, "scene.loaded"))
            if (e["name"] == "game") return e["frame"].get<int>() < touches;
        return false;
    };
    // First launch: the intro, then a song button pressed before any note (out of order: not
    // reported), then two strings played.
    Played first = play(dir, "", {tap(song, touches), tap(string, touches + 30), tap(string, touches + 60)}, frames);
    EXPECT_TRUE(gameLoadedBeforeTheTouches(first));
    EXPECT_EQ(steps(first), (std::vector<std::string>{"intro_seen", "first_note"}));
    // Second launch: the intro and the first note are not reported again; the song is.
    Played second = play(dir, "", {tap(string, touches), tap(song, touches + 30), tap(song, touches + 60)}, frames);
    EXPECT_TRUE(gameLoadedBeforeTheTouches(second));
    EXPECT_EQ(steps(second), (std::vector<std::string>{"first_song"}));

    // The local file holds the three steps, in order, and nothing else.
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line);
        EXPECT_EQ(j.size(), 3u) << line;
        lines.push_back(j["parameters"]["first_visit_step"]);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"intro_seen", "first_note", "first_song"}));
    EXPECT_EQ(readJson(dir / "settings.json")["first_visit_step"], 2);
    if (!HasFailure()) fs::remove_all(dir);
}

} // namespace
