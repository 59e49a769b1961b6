// The grown-ups' corner and its parental gate, driven like a grown-up (reading the words on
// the gate) and like a toddler (taps anywhere): the real binary, headless, every tap placed
// from the live layout of --dump-scene.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int W = 1280, H = 720;

std::vector<std::string> gameArgs(const fs::path& dir, int seed = 1) {
    return {"--headless", "--screen",   std::to_string(W) + "x" + std::to_string(H),
            "--seed",     std::to_string(seed), "--settings", (dir / "settings.json").string(),
            "--scene",    "game",       "--minigame", "guitar",   "--device-language", "en"};
}

struct Played {
    nlohmann::json dump;
    std::vector<nlohmann::json> trace;
};

/// Runs the game screen to `frames` with the taps; the scene is dumped at the end.
Played play(const fs::path& dir, const std::string& name, const std::vector<e2e::Stroke>& taps, int frames,
            std::vector<std::string> extra = {}, int seed = 1) {
    e2e::writeTouchScript(dir / (name + ".json"), {W, H}, taps);
    auto args = gameArgs(dir, seed);
    args.insert(args.end(), {"--frames", std::to_string(frames), "--touch-script", (dir / (name + ".json")).string(),
                             "--trace", (dir / (name + ".jsonl")).string(), "--dump-scene",
                             std::to_string(frames) + ":" + (dir / (name + ".dump.json")).string()});
    args.insert(args.end(), extra.begin(), extra.end());
    const e2e::Run run = e2e::runTinyband(args, 600);
    EXPECT_EQ(run.status, 0) << run.output;
    if (run.status != 0) return {};
    return {nlohmann::json::parse(std::ifstream(dir / (name + ".dump.json"))), e2e::readTrace(dir / (name + ".jsonl"))};
}

bool active(const nlohmann::json& dump, const std::string& name) {
    return e2e::findObject(dump, name).value("active", false);
}
std::string text(const nlohmann::json& dump, const std::string& name) {
    return e2e::findObject(dump, name).value("text", "");
}
e2e::Stroke tapOn(const nlohmann::json& dump, const std::string& name, int frame) {
    return {0, frame, {e2e::uiCentreOf(e2e::findObject(dump, name))}};
}

// The corner button and its hint slide in from beyond the left edge once the screen is up
// (a gentle AnimateUI entrance, the hint a moment after the button) and then rest where the
// layout puts them, also when the screen changes size during the slide; a tap during the
// slide lands on a moving button, so the corner helpers tap after it.
TEST(ParentalE2E, TheCornerButtonAndItsHintSlideInFromTheLeft) {
    const fs::path dir = e2e::scratchDir("parental-corner-entrance");
    const int frames[] = {1, 30, 36, 45, 60, 120, 200};
    auto args = gameArgs(dir);
    args.insert(args.end(), {"--frames", "200", "--trace", (dir / "trace.jsonl").string()});
    for (int f : frames) args.insert(args.end(), {"--dump-scene", std::to_string(f) + ":" + (dir / (std::to_string(f) + ".json")).string()});
    const e2e::Run run = e2e::runTinyband(args);
    ASSERT_EQ(run.status, 0) << run.output;
    auto x = [&](int frame, const char* name) {
        auto o = e2e::findObject(nlohmann::json::parse(std::ifstream(dir / (std::to_string(frame) + ".json"))), name);
        return o.at("uiRect")[0].get<float>();
    };
    for (const char* name : {"GrownUpsCorner", "GrownUpsHint"}) {
        SCOPED_TRACE(name);
        const float rest = x(200, name);
        EXPECT_GE(rest, 0.0f) << "at rest it is on the screen";
        EXPECT_FLOAT_EQ(x(120, name), rest) << "the entrance is over by 2 s";
        EXPECT_FLOAT_EQ(x(1, name), rest - W) << "it starts one screen width to the left";
        EXPECT_FLOAT_EQ(x(30, name), rest - W) << "and waits there for its delay";
    }
    // Under way: the button leaves first (at 0.5 s) and the hint follows (at 0.65 s); both
    // move steadily towards their places.
    EXPECT_GT(x(36, "GrownUpsCorner"), x(200, "GrownUpsCorner") - W);
    EXPECT_FLOAT_EQ(x(36, "GrownUpsHint"), x(200, "GrownUpsHint") - W);
    for (const char* name : {"GrownUpsCorner", "GrownUpsHint"}) {
        SCOPED_TRACE(name);
        EXPECT_LT(x(36, name), x(45, name) + 0.01f);
        EXPECT_LT(x(45, name), x(60, name));
        EXPECT_LT(x(60, name), x(200, name));
    }

    // The window grows half-way through the slide: both end where a start at that size puts them.
    auto restingAt = [&](const std::string& name, std::vector<std::string> screen) {
        std::vector<std::string> a = {"--headless", "--scene", "game", "--seed", "1", "--settings",
                                      (dir / (name + "-settings.json")).string(), "--frames", "200",
                                      "--dump-scene", "200:" + (dir / (name + ".json")).string()};
        a.insert(a.end(), screen.begin(), screen.end());
        const e2e::Run r = e2e::runTinyband(a);
        EXPECT_EQ(r.status, 0) << r.output;
        return nlohmann::json::parse(std::ifstream(dir / (name + ".json")));
    };
    const auto resized = restingAt("resized", {"--screen", "1280x720", "--resize", "45:1920x1080"});
    const auto large = restingAt("large", {"--screen", "1920x1080"});
    for (const char* name : {"GrownUpsCorner", "GrownUpsHint"})
        EXPECT_EQ(e2e::findObject(resized, name).at("uiRect"), e2e::findObject(large, name).at("uiRect")) << name;

    const auto trace = e2e::readTrace(dir / "trace.jsonl");
    std::vector<std::string> ids;
    for (auto& e : e2e::events(trace, "tween.start"))
        if (e.value("id", "").rfind("general_ui_GrownUps", 0) == 0) ids.push_back(e.value("id", ""));
    EXPECT_EQ(ids, (std::vector<std::string>{"general_ui_GrownUpsCorner", "general_ui_GrownUpsHintPlate",
                                             "general_ui_GrownUpsHint"}));
}

// The window grows to 1.5 times its size while the gate slides in: the gate still comes to
// rest in the middle of the screen, and so it does when it is closed and opened again.
TEST(ParentalE2E, TheGateRestsInTheMiddleWhenTheWindowGrowsAsItOpens) {
    const fs::path dir = e2e::scratchDir("parental-gate-resized");
    const nlohmann::json start = play(dir, "layout", {}, 100).dump;
    const glm::vec2 corner = e2e::uiCentreOf(e2e::findObject(start, "GrownUpsCorner"));
    std::vector<e2e::Stroke> taps = {{0, 100, {corner}}, {0, 108, {corner}}};
    const std::vector<std::string> grow = {"--resize", "118:1920x1080"};
    auto centred = [](const nlohmann::json& dump) {
        const glm::vec2 c = e2e::uiCentreOf(e2e::findObject(dump, "ParentalGate"));
        const auto& view = dump.at("view");
        return glm::length(c - glm::vec2(view[2].get<float>() / 2, view[3].get<float>() / 2));
    };
    const Played opened = play(dir, "opened", taps, 180, grow);
    ASSERT_TRUE(active(opened.dump, "ParentalGate"));
    EXPECT_LT(centred(opened.dump), 1.0f);

    // Touch-script points keep the first screen's scale after the resize.
    const float scale = float(W) / 1920.0f;
    taps.push_back({0, 180, {e2e::uiCentreOf(e2e::findObject(opened.dump, "GateClose")) * scale}});
    const glm::vec2 cornerNow = e2e::uiCentreOf(e2e::findObject(opened.dump, "GrownUpsCorner")) * scale;
    taps.push_back({0, 240, {cornerNow}});
    taps.push_back({0, 248, {cornerNow}});
    const Played again = play(dir, "again", taps, 320, grow);
    EXPECT_EQ(e2e::events(again.trace, "gate.open").size(), 2u);
    ASSERT_TRUE(active(again.dump, "ParentalGate"));
    EXPECT_LT(centred(again.dump), 1.0f);
}

TEST(ParentalE2E, TheWordsOnTheGateTypedOnItsKeypadOpenTheCorner) {
    const fs::path dir = e2e::scratchDir("parental-unlock");
    const auto open = e2e::openGrownUpsCorner(dir, gameArgs(dir), {W, H}, 0);
    ASSERT_TRUE(open.error.empty()) << open.error;
    // The gate as the grown-up saw it: three different words, commas after the first two.
    EXPECT_TRUE(active(open.gateDump, "ParentalGate"));
    EXPECT_FALSE(active(open.gateDump, "GrownUpsPanel"));
    EXPECT_EQ(std::set<int>(open.digits.begin(), open.digits.end()).size(), 3u);
    EXPECT_EQ(text(open.gateDump, "GateWord_0").back(), ',');
    EXPECT_EQ(text(open.gateDump, "GateWord_1").back(), ',');
    EXPECT_NE(text(open.gateDump, "GateWord_2").back(), ',');
    EXPECT_EQ(text(open.gateDump, "GateQuestion"), "Tap the numbers:");

    const Played p = play(dir, "unlock", open.taps, open.panelFrame,
                          {"--screenshot", std::to_string(open.panelFrame) + ":" + (dir / "corner.png").string()});
    EXPECT_TRUE(active(p.dump, "GrownUpsPanel")) << "the corner is open";
    EXPECT_FALSE(active(p.dump, "ParentalGate"));
    EXPECT_EQ(e2e::events(p.trace, "gate.open").size(), 1u);
    const auto keys = e2e::events(p.trace, "gate.key");
    ASSERT_EQ(keys.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(keys[i]["key"], open.digits[i]);
        EXPECT_EQ(keys[i]["correct"], true);
        EXPECT_EQ(keys[i]["attemptsLeft"], 3);
    }
    EXPECT_EQ(e2e::events(p.trace, "gate.unlock").size(), 1u);
    EXPECT_EQ(e2e::events(p.trace, "corner.open").size(), 1u);
    EXPECT_TRUE(e2e::events(p.trace, "gate.close").empty());
    for (auto& e : e2e::events(p.trace, "audio.play"))
        EXPECT_NE(e["object"].get<std::string>().rfind("string_", 0), 0u)
            << "no string sounds under the gate, frame " << e["frame"];
}

TEST(ParentalE2E, ThreeWrongKeysCloseTheGateAndTheStringsPlayAgain) {
    const fs::path dir = e2e::scratchDir("parental-wrong");
    const auto open = e2e::openGrownUpsCorner(dir, gameArgs(dir), {W, H}, 0);
    ASSERT_TRUE(open.error.empty()) << open.error;
    // Wrong (9 is never asked), the first digit right, then wrong twice.
    std::vector<e2e::Stroke> taps(open.taps.begin(), open.taps.end() - 3);
    int f = open.gateFrame + 2;
    for (int key : {9, open.digits[0], 9, 9}) {
        taps.push_back(tapOn(open.gateDump, "GateKey_" + std::to_string(key), f));
        f += 6;
    }
    const nlohmann::json layout = nlohmann::json::parse(std::ifstream(dir / "corner-layout.json"));
    taps.push_back({1, f + 30, {e2e::centreOf(e2e::findObject(layout, "string_2"))}});
    const Played p = play(dir, "wrong", taps, f + 60);
    EXPECT_FALSE(active(p.dump, "ParentalGate"));
    EXPECT_FALSE(active(p.dump, "GrownUpsPanel"));
    std::vector<int> left;
    for (auto& k : e2e::events(p.trace, "gate.key")) left.push_back(k["attemptsLeft"]);
    EXPECT_EQ(left, (std::vector<int>{2, 2, 1, 0}));
    const auto closed = e2e::events(p.trace, "gate.close");
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0]["cause"], "attempts");
    EXPECT_TRUE(e2e::events(p.trace, "gate.unlock").empty());
    EXPECT_TRUE(e2e::events(p.trace, "corner.open").empty());
    EXPECT_EQ(e2e::events(p.trace, "audio.play", "string_2").size(), 1u) << "the strings play again";
}

TEST(ParentalE2E, ALanguageChosenInTheCornerRelabelsTheGateAndEveryLabel) {
    const fs::path dir = e2e::scratchDir("parental-language");
    const auto first = e2e::openGrownUpsCorner(dir, gameArgs(dir), {W, H}, 0);
    ASSERT_TRUE(first.error.empty()) << first.error;
    const Played corner = play(dir, "corner", first.taps, first.panelFrame, {"--screenshot", std::to_string(first.panelFrame) + ":" + (dir / "corner.png").string()});
    for (auto [name, caption] : {std::pair{"LanguageCaption_0", "English"}, std::pair{"LanguageCaption_1", "Español"},
                                 std::pair{"LanguageCaption_2", "Português"}})
        EXPECT_EQ(text(corner.dump, name), caption);
    // The current language's button is marked (the gate's yellow), and the mark follows a
    // change at once.
    const auto marked = [&](const nlohmann::json& dump, const fs::path& shot) {
        const e2e::Image picture = e2e::readPng(shot);
        std::vector<bool> out;
        for (int i = 0; i < 3; ++i) {
            const nlohmann::json r = e2e::findObject(dump, "Language_" + std::to_string(i)).at("uiRect");
            // In the pill's straight part, left of its caption.
            const glm::u8vec4 p = picture.at(int(r[0].get<float>() + 0.15f * r[2].get<float>()),
                                             int(r[1].get<float>() + 0.5f * r[3].get<float>()));
            EXPECT_TRUE(p.b < 120 || p.b > 200) << "neither marked nor plain: " << int(p.r) << "," << int(p.g) << "," << int(p.b);
            out.push_back(p.r > 200 && p.g > 160 && p.b < 120);
        }
        return out;
    };
    EXPECT_EQ(marked(corner.dump, dir / "corner.png"), (std::vector<bool>{true, false, false})) << "English";
    {
        std::vector<e2e::Stroke> taps = first.taps;
        taps.push_back(tapOn(corner.dump, "Language_1", first.panelFrame + 2));
        const int frame = first.panelFrame + 8;
        const Played changed = play(dir, "marked", taps, frame, {"--screenshot", std::to_string(frame) + ":" + (dir / "marked.png").string()});
        EXPECT_EQ(marked(changed.dump, dir / "marked.png"), (std::vector<bool>{false, true, false})) << "Español";
        bool popped = false;
        for (auto& e : e2e::events(changed.trace, "ui.click", "Language_1"))
            for (auto& a : e2e::events(changed.trace, "audio.play", "GrownUpsCorner")) popped = popped || a["frame"] == e["frame"];
        EXPECT_TRUE(popped) << "the language button pops as it is clicked";
    }

    // Español, close the corner, and through the gate again: now asked in Spanish.
    std::vector<e2e::Stroke> taps = first.taps;
    taps.push_back(tapOn(corner.dump, "Language_1", first.panelFrame + 2));
    taps.push_back(tapOn(corner.dump, "Close", first.panelFrame + 10));
    const auto second =
        e2e::openGrownUpsCorner(dir, gameArgs(dir), {W, H}, 1, first.panelFrame + 50, taps);
    ASSERT_TRUE(second.error.empty()) << second.error;
    const nlohmann::json& gate = second.gateDump;
    EXPECT_EQ(text(gate, "GateTitle"), "Solo para adultos");
    EXPECT_EQ(text(gate, "GateQuestion"), "Toca los números:");
    EXPECT_EQ(text(gate, "GrownUpsHint"), "Toca dos veces");
    EXPECT_EQ(text(gate, "CornerTitle"), "Para adultos");
    EXPECT_EQ(text(gate, "MusicCaption"), "Música");
    EXPECT_EQ(text(gate, "PolicyButtonCaption"), "Política de privacidad");
    EXPECT_EQ(text(gate, "LanguageCaption_0"), "English") << "each language keeps its own name";

    const Played p = play(dir, "spanish", second.taps, second.panelFrame);
    EXPECT_TRUE(active(p.dump, "GrownUpsPanel")) << "the Spanish words open it";
    const auto changed = e2e::events(p.trace, "language.changed");
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[1]["cause"], "change");
    EXPECT_EQ(changed[1]["language"], 1);

    // Remembered: the next start speaks Spanish.
    const Played again = play(dir, "again", {}, 5);
    EXPECT_EQ(text(again.dump, "GrownUpsHint"), "Toca dos veces");
}

/// How closely the recording follows `word` from about `near` on (the best of the starts
/// within 50 ms): 1 for the word alone, about 0 for anything else.
double likeness(const e2e::Wav& recording, const e2e::Wav& word, std::size_t near) {
    double best = 0;
    const std::size_t n = word.frames();
    for (std::size_t start = near > 2400 ? near - 2400 : 0; start < near + 2400; start += 8) {
        if (start + n > recording.frames()) break;
        double both = 0, heard = 0, own = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double r = recording.at(start + i), w = word.at(i);
            both += r * w;
            heard += r * r;
            own += w * w;
        }
        if (heard > 0 && own > 0) best = std::max(best, both / std::sqrt(heard * own));
    }
    return best;
}

// Português chosen in the corner: the next name the toy says is the Portuguese word, heard in
// the recording (the guitar says its name at the first string touched).
TEST(ParentalE2E, PortugueseChosenInTheCornerIsSpoken) {
    const fs::path dir = e2e::scratchDir("parental-portuguese");
    const auto open = e2e::openGrownUpsCorner(dir, gameArgs(dir), {W, H}, 0);
    ASSERT_TRUE(open.error.empty()) << open.error;
    const Played corner = play(dir, "corner", open.taps, open.panelFrame);
    std::vector<e2e::Stroke> taps = open.taps;
    taps.push_back(tapOn(corner.dump, "Language_2", open.panelFrame + 2));
    taps.push_back(tapOn(corner.dump, "Close", open.panelFrame + 10));
    const nlohmann::json layout = nlohmann::json::parse(std::ifstream(dir / "corner-layout.json"));
    const int touch = open.panelFrame + 60;
    taps.push_back({1, touch, {e2e::centreOf(e2e::findObject(layout, "string_2"))}});
    const Played p = play(dir, "portuguese", taps, touch + 90, {"--record-audio", (dir / "portuguese.wav").string()});

    const auto changed = e2e::events(p.trace, "language.changed");
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[1]["language"], 2);
    const auto said = e2e::events(p.trace, "speech.say");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0]["frame"], touch);
    EXPECT_EQ(said[0]["language"], 2);
    EXPECT_TRUE(said[0].value("spoken", false));
    const auto voice = e2e::events(p.trace, "audio.play", "Voice");
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_EQ(voice[0]["clip"], "guitar");

    // Heard: the recording follows the Portuguese word ("violão"), not the English one.
    const e2e::Wav recording = e2e::readWav(dir / "portuguese.wav");
    const auto word = [](const char* language) {
        return e2e::readWav(fs::path(TB_ASSETS_BUILD_DIR) / "Game/MultilangSounds" / language / "instruments/guitar.wav");
    };
    const auto at = static_cast<std::size_t>(voice[0]["t"].get<double>() * recording.rate);
    EXPECT_GT(likeness(recording, word("POR"), at), 0.5);
    EXPECT_LT(likeness(recording, word("ENG"), at), 0.2);
}

int envOr(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// A toddler: taps anywhere on the game screen, a few frames apart. TB_MONKEY_SEEDS and
// TB_MONKEY_TAPS make the run longer; TB_MONKEY_HAMMER=1 taps every spot one to four times
// running, as a hammering hand does. The figures are printed.
TEST(ParentalE2E, RandomTapsAnywhereNeverOpenTheCorner) {
    const int seeds = envOr("TB_MONKEY_SEEDS", 2), tapsPerSeed = envOr("TB_MONKEY_TAPS", 500);
    const bool hammer = envOr("TB_MONKEY_HAMMER", 0) != 0;
    long totalTaps = 0, cornerTaps = 0, gates = 0, keys = 0, unlocks = 0, opened = 0;
    for (int seed = 1; seed <= seeds; ++seed) {
        const fs::path dir = e2e::scratchDir("parental-monkey-" + std::to_string(seed));
        std::mt19937 rng(static_cast<unsigned>(seed));
        std::uniform_real_distribution<float> x(0, W), y(0, H);
        std::uniform_int_distribution<int> gap(2, 5), repeats(1, hammer ? 4 : 1);
        std::vector<e2e::Stroke> taps;
        int frame = 10;
        while (static_cast<int>(taps.size()) < tapsPerSeed) {
            const glm::vec2 at{x(rng), y(rng)};
            for (int r = hammer ? repeats(rng) : 1; r > 0 && static_cast<int>(taps.size()) < tapsPerSeed; --r) {
                taps.push_back({static_cast<int>(taps.size()) % 4, frame, {at}});
                frame += gap(rng);
            }
        }
        const Played p = play(dir, "monkey", taps, frame + 30, {}, seed);
        totalTaps += tapsPerSeed;
        cornerTaps += static_cast<long>(e2e::events(p.trace, "corner.tap").size());
        gates += static_cast<long>(e2e::events(p.trace, "gate.open").size());
        keys += static_cast<long>(e2e::events(p.trace, "gate.key").size());
        unlocks += static_cast<long>(e2e::events(p.trace, "gate.unlock").size());
        opened += static_cast<long>(e2e::events(p.trace, "corner.open").size());
        EXPECT_FALSE(active(p.dump, "GrownUpsPanel")) << "seed " << seed;
    }
    std::printf("monkey%s: %d seeds, %ld taps: %ld on the corner button, gate reached %ld times, %ld keypad keys, "
                "%ld passed, corner opened %ld times\n",
                hammer ? " (hammering)" : "", seeds, totalTaps, cornerTaps, gates, keys, unlocks, opened);
    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(opened, 0);
}

} // namespace
