// The mix heard as a sound engineer hears it: every touch placed from the live layout
// (--dump-scene), the sound read from --record-audio and the trace.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"
#include "tests/support/loudest_plays.h"

namespace fs = std::filesystem;

namespace {

constexpr int W = 1920, H = 1080;

std::vector<std::string> gameArgs(const fs::path& dir, const std::string& minigame, int frames) {
    return {"--headless", "--screen", std::to_string(W) + "x" + std::to_string(H), "--seed", "1",
            "--settings", (dir / "settings.json").string(), "--scene", "game", "--minigame", minigame,
            "--frames", std::to_string(frames)};
}

nlohmann::json readJson(const fs::path& file) { return nlohmann::json::parse(std::ifstream(file)); }

/// The recording's right channel against its left over frames [from, to), in dB.
double balanceDb(const e2e::Wav& wav, std::size_t from, std::size_t to) {
    double l = 0, r = 0;
    for (std::size_t f = from; f < std::min(to, wav.frames()); ++f) {
        l += double(wav.samples[2 * f]) * wav.samples[2 * f];
        r += double(wav.samples[2 * f + 1]) * wav.samples[2 * f + 1];
    }
    return 10.0 * std::log10((r + 1e-12) / (l + 1e-12));
}

// A finger sliding across the xylophone from its lowest bar to its highest: each bar sounds
// further right than the one before, from the left of the middle to the right of it.
TEST(MixE2E, AXylophoneSweepMovesFromLeftToRight) {
    const fs::path dir = e2e::scratchDir("mix-xylophone-sweep");
    const int start = 150, perBar = 12;
    auto layoutRun = gameArgs(dir, "xylophone", start);
    layoutRun.insert(layoutRun.end(), {"--dump-scene", std::to_string(start) + ":" + (dir / "layout.json").string()});
    const auto layout = e2e::runTinyband(layoutRun);
    ASSERT_EQ(layout.status, 0) << layout.output;
    auto bars = loudest::colliders(readJson(dir / "layout.json"), "bar_");
    ASSERT_EQ(bars.size(), 8u);
    std::sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.second.x < b.second.x; });
    const float y = bars.front().second.cy();
    e2e::writeTouchScript(dir / "sweep.json", {W, H},
                          {{0, start, e2e::line({bars.front().second.cx(), y}, {bars.back().second.cx(), y},
                                                perBar * 7 + 1)}});

    // The music off (as a parent can switch it) and a sound table without words put before
    // the toy's (the xylophone would say its name in the middle): only the bars sound.
    std::ofstream(dir / "settings.json") << R"({"music_model_config": 0})";
    fs::create_directories(dir / "no-words/Game");
    std::ofstream(dir / "no-words/Game/multilanguage-sounds.json") << R"({"name": "no words", "groupSounds": []})";
    auto args = gameArgs(dir, "xylophone", start + perBar * 8 + 30);
    args.insert(args.end(), {"--touch-script", (dir / "sweep.json").string(), "--trace", (dir / "trace.jsonl").string(),
                             "--record-audio", (dir / "sweep.wav").string(), "--assets", (dir / "no-words").string()});
    const auto run = e2e::runTinyband(args);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto trace = e2e::readTrace(dir / "trace.jsonl");
    const e2e::Wav audio = e2e::readWav(dir / "sweep.wav");

    std::vector<double> pans, balances;
    for (const auto& [name, box] : bars) {
        SCOPED_TRACE(name);
        const auto plays = e2e::events(trace, "audio.play", name);
        ASSERT_EQ(plays.size(), 1u);
        pans.push_back(plays[0]["pan"].get<double>());
        const auto at = static_cast<std::size_t>(plays[0]["t"].get<double>() * audio.rate);
        balances.push_back(balanceDb(audio, at, at + audio.rate / 10));
    }
    for (std::size_t i = 1; i < bars.size(); ++i) {
        EXPECT_GT(pans[i], pans[i - 1]) << bars[i].first << " is placed right of " << bars[i - 1].first;
        EXPECT_GT(balances[i], balances[i - 1]) << bars[i].first << " is heard right of " << bars[i - 1].first;
    }
    EXPECT_LT(balances.front(), -2.0) << "the lowest bar is heard on the left";
    EXPECT_GT(balances.back(), 2.0) << "the highest on the right";
    // Gentle: no bar goes further than a screen place allows.
    for (double pan : pans) EXPECT_LE(std::abs(pan), 0.5 + 1e-6);
}

// Every drum pad and every animal at once, three times, over the music and a song started on
// the guitar (the song plays on when the parade opens): the master limiter hardly acts and
// nothing passes -1 dBFS.
TEST(MixE2E, TheParadesLoudestPlayOverASongKeepsTheLimiterUnderOneDb) {
    const fs::path dir = e2e::scratchDir("mix-parade-loudest");
    std::vector<e2e::Stroke> taps;
    // Each step: run to `frame` with the taps so far and read where things are then.
    const auto layoutAt = [&](const std::string& name, int frame) {
        e2e::writeTouchScript(dir / (name + ".json"), {W, H}, taps);
        auto args = gameArgs(dir, "guitar", frame);
        args.insert(args.end(), {"--touch-script", (dir / (name + ".json")).string(), "--dump-scene",
                                 std::to_string(frame) + ":" + (dir / (name + "-layout.json")).string()});
        fs::remove(dir / "settings.json");
        const auto run = e2e::runTinyband(args);
        EXPECT_EQ(run.status, 0) << run.output;
        return run.status == 0 ? readJson(dir / (name + "-layout.json")) : nlohmann::json::object();
    };
    const auto tap = [&](const nlohmann::json& layout, const std::string& name, int frame) {
        const auto object = e2e::findObject(layout, name);
        ASSERT_FALSE(object.is_null()) << name;
        taps.push_back({0, frame, std::vector<glm::vec2>(3, e2e::centreOf(object))});
    };
    const auto guitar = layoutAt("guitar", 100);
    tap(guitar, "button_song_1", 100);
    tap(guitar, "button_home_guitar", 130);
    const auto home = layoutAt("home", 250);
    tap(home, "home_runner", 250);
    // The parade: the first moment every animal is on the screen.
    int frame = 0;
    nlohmann::json parade;
    for (int f = 450; f <= 900 && !frame; f += 30) {
        parade = layoutAt("parade", f);
        if (loudest::animalsInView(parade, W)) frame = f;
    }
    ASSERT_GT(frame, 0) << "the animals never all stood on the screen";
    const nlohmann::json play = loudest::strokes("runner", parade, frame);
    ASSERT_FALSE(play.empty());
    for (const auto& s : play) {
        e2e::Stroke stroke{1 + s["id"].get<int>(), s["startFrame"].get<int>(), {}}; // 10 is the mouse
        for (const auto& p : s["points"]) stroke.points.push_back({p[0].get<float>(), p[1].get<float>()});
        taps.push_back(stroke);
    }
    e2e::writeTouchScript(dir / "loudest.json", {W, H}, taps);
    auto args = gameArgs(dir, "guitar", frame + loudest::kPlayFrames + 120);
    args.insert(args.end(), {"--touch-script", (dir / "loudest.json").string(), "--trace", (dir / "trace.jsonl").string()});
    fs::remove(dir / "settings.json");
    const auto run = e2e::runTinyband(args);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto trace = e2e::readTrace(dir / "trace.jsonl");

    // It was the loudest play: the song on, every pad and animal sounding three times.
    const auto songs = e2e::events(trace, "audio.play", "MusicSource");
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]["clip"], "song_1");
    EXPECT_TRUE(e2e::events(trace, "audio.stop", "MusicSource").empty()) << "the song plays on in the parade";
    for (const char* name : {"pad_0", "pad_1", "pad_2", "pad_3", "lamb", "duck", "bear"}) {
        int during = 0;
        for (const auto& e : e2e::events(trace, "audio.play", name)) during += e["frame"].get<int>() >= frame;
        EXPECT_EQ(during, 3) << name;
    }
    const auto mix = e2e::events(trace, "audio.mix");
    ASSERT_EQ(mix.size(), 1u);
    EXPECT_LT(mix[0]["limiterMaxReductionDb"].get<double>(), 1.0);
    EXPECT_LE(mix[0]["peakDbfs"].get<double>(), -1.0 + 1e-6);
}

} // namespace
