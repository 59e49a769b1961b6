// The drum kit as a child meets it: the real binary, headless, from the home screen, touched
// where the live layout (a scene dump) puts the buttons and pads, checked through the trace
// and the recorded sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <unistd.h>

#include "e2e_support.h"

namespace {

using e2e::Stroke;
namespace fs = std::filesystem;

constexpr int W = 1920, H = 1080;
const std::string kScreen = std::to_string(W) + "x" + std::to_string(H);

// The live layout of the game screen opened on `minigame`, once its pop-in is over.
const nlohmann::json& layoutOf(const std::string& minigame) {
    static std::map<std::string, nlohmann::json> cache;
    if (auto found = cache.find(minigame); found != cache.end()) return found->second;
    auto dir = e2e::scratchDir("drums-layout-" + minigame + "-" + std::to_string(::getpid()));
    auto run = e2e::runTinyband({"--headless", "--scene", "game", "--minigame", minigame, "--screen", kScreen, "--frames",
                                 "100", "--seed", "1", "--settings", (dir / "settings.json").string(), "--dump-scene",
                                 "99:" + (dir / "dump.json").string()});
    if (run.status != 0) throw std::runtime_error("layout run failed: " + run.output);
    nlohmann::json dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    fs::remove_all(dir);
    return cache[minigame] = std::move(dump);
}

glm::vec2 centre(const std::string& minigame, const std::string& object) {
    auto o = e2e::findObject(layoutOf(minigame), object);
    if (o.is_null() || o.at("colliders").empty()) throw std::runtime_error("no touchable " + object + " on " + minigame);
    return e2e::centreOf(o);
}

Stroke hold(glm::vec2 at, int startFrame, int frames, int id) {
    return Stroke{id, startFrame, std::vector<glm::vec2>(static_cast<std::size_t>(frames), at)};
}

// The frame of each audio.play of `object` from `fromFrame` on, with its pan.
std::vector<std::pair<int, double>> plays(const std::vector<nlohmann::json>& trace, const std::string& object,
                                          int fromFrame = 0) {
    std::vector<std::pair<int, double>> out;
    for (auto& e : e2e::events(trace, "audio.play", object))
        if (e["frame"].get<int>() >= fromFrame) out.emplace_back(e["frame"].get<int>(), e["pan"].get<double>());
    return out;
}

std::vector<int> framesOf(const std::vector<nlohmann::json>& trace, const std::string& event, const std::string& object) {
    std::vector<int> out;
    for (auto& e : e2e::events(trace, event, object)) out.push_back(e["frame"].get<int>());
    return out;
}

TEST(DrumsE2E, FromHomeTheKitOpensEveryFingerPlaysAndItsHouseButtonGoesBack) {
    const auto dir = e2e::scratchDir("drums-from-home");
    // A tap on the kit's button opens it on release behind the curtain (3 frames held, 18
    // to close): it shows at frame 51, and its last pad is touchable 1.1 s later (117).
    const int open = 30, roll = 140, slide = 170, back = 220;
    const glm::vec2 kick = centre("drums", "kick"), crash = centre("drums", "crash");
    const glm::vec2 tomHigh = centre("drums", "tom_high"), tomMid = centre("drums", "tom_mid");
    std::vector<Stroke> strokes = {
        hold(centre("home", "home_drums"), open, 3, 0),
        // A two-finger roll: the bass drum, and the crash two frames later, both held.
        hold(kick, roll, 6, 0),
        hold(crash, roll + 2, 4, 1),
        // One finger slides from the small tom onto the middle tom.
        Stroke{0, slide, e2e::line(tomHigh, tomMid, 12)},
        hold(centre("drums", "button_home_drums"), back, 3, 0),
    };
    e2e::writeTouchScript(dir / "touches.json", {W, H}, strokes);
    std::ofstream(dir / "settings.json") << R"({"music_model_config": 0})";
    auto run = e2e::runTinyband({"--headless", "--scene", "game", "--screen", kScreen, "--frames", "260", "--seed", "1",
                                 "--settings", (dir / "settings.json").string(), "--touch-script",
                                 (dir / "touches.json").string(), "--trace", (dir / "trace.jsonl").string(),
                                 "--record-audio", (dir / "audio.wav").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto trace = e2e::readTrace(dir / "trace.jsonl");

    std::vector<std::pair<int, std::string>> shown;
    for (auto& e : e2e::events(trace, "minigame.select", "Game"))
        shown.emplace_back(e["frame"].get<int>(), e.value("minigame", ""));
    const std::vector<std::pair<int, std::string>> expected = {{1, "Home"}, {open + 21, "Drums"}, {back + 21, "Home"}};
    EXPECT_EQ(shown, expected);

    // Both fingers of the roll sound, each pad at its own place between the speakers.
    const auto kicks = plays(trace, "kick", roll), crashes = plays(trace, "crash", roll);
    ASSERT_EQ(kicks.size(), 1u);
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(kicks[0].first, roll);
    EXPECT_EQ(crashes[0].first, roll + 2);
    EXPECT_GT(crashes[0].second, kicks[0].second + 0.1) << "the crash stands right of the bass drum";
    // Each burst at its own pad; the struck cymbal swings.
    EXPECT_EQ(framesOf(trace, "particles.play", "kick_sparkles"), std::vector<int>{roll});
    EXPECT_EQ(framesOf(trace, "particles.play", "crash_sparkles"), std::vector<int>{roll + 2});
    bool swung = false;
    for (auto& e : e2e::events(trace, "tween.start", "crash"))
        swung = swung || (e["frame"] == roll + 2 && e.value("kind", "") == "localRotation");
    EXPECT_TRUE(swung);

    // The sliding finger plays the small tom as it lands and the middle one as it arrives.
    const auto high = plays(trace, "tom_high", slide), mid = plays(trace, "tom_mid", slide);
    ASSERT_EQ(high.size(), 1u);
    ASSERT_EQ(mid.size(), 1u);
    EXPECT_EQ(high[0].first, slide);
    EXPECT_GT(mid[0].first, slide);
    EXPECT_LT(high[0].second, mid[0].second);

    // Everything together stays clear of the top: headroom kept, nothing clipped.
    const auto wav = e2e::readWav(dir / "audio.wav");
    float peak = 0.0f;
    for (float s : wav.samples) peak = std::max(peak, std::abs(s));
    EXPECT_LT(peak, 0.71f) << "above -3 dBFS";
    fs::remove_all(dir);
}

} // namespace
