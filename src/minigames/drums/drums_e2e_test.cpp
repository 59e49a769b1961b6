// The drum kit as a child meets it: the real binary, headless, from the home screen, touched
// where the live layout (a scene dump) puts the buttons and pads, checked through the trace
// and the recorded sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "e2e_support.h"

namespace {

using e2e::Stroke;
namespace fs = std::filesystem;

constexpr int W = 1920, H = 1080;
const std::string kScreen = std::to_string(W) + "x" + std::to_string(H);

// Where a touchable object of `minigame` stands once its pop-in is over, in the live layout.
glm::vec2 centre(const std::string& minigame, const std::string& object) { return e2e::touchPoint(minigame, object, {W, H}); }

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

// The kit says its name at the first pad played after it opens, in the current language,
// and a second pad finds the name spent.
TEST(DrumsE2E, TheFirstPadPlayedSaysDrumsInTheCurrentLanguage) {
    const auto dir = e2e::scratchDir("drums-spoken-name");
    const int first = 100, second = 200;
    e2e::writeTouchScript(dir / "touches.json", {W, H},
                          {hold(centre("drums", "snare"), first, 3, 0), hold(centre("drums", "kick"), second, 3, 0)});
    const std::pair<const char*, int> languages[] = {{"en", 0}, {"es", 1}, {"pt", 2}};
    for (const auto& [code, language] : languages) {
        SCOPED_TRACE(code);
        const fs::path settings = dir / (std::string(code) + "-settings.json");
        // A device never gives Portuguese on a first start; a grown-up's stored choice does.
        if (language == 2) std::ofstream(settings) << "{\"LENGUAGE\": 2}\n";
        const fs::path tracePath = dir / (std::string(code) + "-trace.jsonl");
        auto run = e2e::runTinyband({"--headless", "--scene", "game", "--minigame", "drums", "--screen", kScreen,
                                     "--frames", std::to_string(second + 20), "--seed", "1", "--settings",
                                     settings.string(), "--device-language", code, "--touch-script",
                                     (dir / "touches.json").string(), "--trace", tracePath.string()});
        ASSERT_EQ(run.status, 0) << run.output;
        const auto trace = e2e::readTrace(tracePath);
        const auto said = e2e::events(trace, "speech.say");
        ASSERT_EQ(said.size(), 1u) << "the second pad finds the name already spent";
        EXPECT_EQ(said[0].value("frame", -1), first);
        EXPECT_EQ(said[0].value("group", ""), "drums");
        EXPECT_EQ(said[0].value("index", -1), 0);
        EXPECT_EQ(said[0].value("language", -1), language);
        EXPECT_TRUE(said[0].value("spoken", false));
        const auto voice = e2e::events(trace, "audio.play", "Voice");
        ASSERT_EQ(voice.size(), 1u);
        EXPECT_EQ(voice[0].value("clip", ""), "drum_kit");
        EXPECT_EQ(plays(trace, "snare").size(), 1u);
        EXPECT_EQ(plays(trace, "kick").size(), 1u);
    }
    fs::remove_all(dir);
}

} // namespace
