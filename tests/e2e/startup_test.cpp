// From launch to play, as a parent meets it: the real binary, headless, from the first
// scene of the list. The trace gives the order and the times of the changes; the recording
// shows the music running on unbroken across every change; screenshots show the curtain.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e_support.h"

namespace fs = std::filesystem;

namespace {

// The music source's volume in the scenes: 1, the music's level is in its file.
constexpr double kMusicVolume = 1.0;

constexpr int W = 640, H = 360;
constexpr double fps = 60.0;
constexpr int coldStartFrames = 900; // 15 s: the game is reached at about 13.2 s

struct ColdStart {
    e2e::Run run;
    std::vector<nlohmann::json> trace;
    e2e::Wav audio;
    fs::path dir;
    /// Game time ("t") of the first record of an event (with a field value, if given).
    double timeOf(const std::string& event, const std::string& key = {}, const std::string& value = {}) const {
        for (auto& r : trace)
            if (r["event"] == event && (key.empty() || r[key] == value)) return r["t"].get<double>();
        return -1;
    }
    long frameOf(const std::string& event, const std::string& key = {}, const std::string& value = {}) const {
        for (auto& r : trace)
            if (r["event"] == event && (key.empty() || r[key] == value)) return r["frame"].get<long>();
        return -1;
    }
};

/// A folder for a run that several tests share: named after the test that asks first, since
/// ctest runs every test in a process of its own, side by side.
fs::path sharedDir(const std::string& what) {
    return e2e::scratchDir(what + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

std::vector<std::string> baseArgs(const fs::path& dir, int frames) {
    return {"--headless", "--screen", std::to_string(W) + "x" + std::to_string(H), "--frames", std::to_string(frames),
            "--seed", "1", "--settings", (dir / "settings.json").string()};
}

/// The app as it starts: no --scene, so position 0 of the scene list.
const ColdStart& coldStart() {
    static ColdStart c = [] {
        ColdStart r;
        r.dir = sharedDir("cold-start");
        auto args = baseArgs(r.dir, coldStartFrames);
        args.insert(args.end(), {"--trace", (r.dir / "trace.jsonl").string(), "--record-audio",
                                 (r.dir / "audio.wav").string(), "--dump-scene",
                                 std::to_string(coldStartFrames) + ":" + (r.dir / "end.json").string()});
        r.run = e2e::runTinyband(args);
        r.trace = e2e::readTrace(r.dir / "trace.jsonl");
        r.audio = e2e::readWav(r.dir / "audio.wav");
        return r;
    }();
    return c;
}

e2e::Wav clip(const std::string& resource) { return e2e::readWav(fs::path(TB_ASSETS_BUILD_DIR) / (resource + ".wav")); }

/// RMS in dBFS of the recording over frames [from, to).
double levelDb(const e2e::Wav& w, std::size_t from, std::size_t to) {
    return 20.0 * std::log10(std::max(e2e::rms(w, from, to), 1e-9));
}

/// The first recorded sample of a frame: frame n (counting from 1) renders the samples
/// from (n - 1) / fps seconds on, so a sound started in it begins there.
std::size_t firstSampleOf(long frame, const e2e::Wav& w) {
    return static_cast<std::size_t>(std::lround(double(frame - 1) * w.rate / fps));
}

std::size_t firstSound(const e2e::Wav& w) {
    for (std::size_t i = 0; i < w.frames(); ++i)
        if (std::abs(w.at(i)) > 1e-4f) return i;
    return w.frames();
}

TEST(StartupE2E, AColdStartReachesTheGameThroughEveryScreenOnTime) {
    const ColdStart& c = coldStart();
    ASSERT_EQ(c.run.status, 0) << c.run.output;

    std::vector<std::string> order;
    for (auto& r : e2e::events(c.trace, "scene.loaded")) order.push_back(r["name"]);
    EXPECT_EQ(order, (std::vector<std::string>{"intro", "loading", "logo", "loader", "game"}));

    const double frame = 1.0 / fps;
    const double loading = c.timeOf("scene.loaded", "name", "loading");
    const double logo = c.timeOf("scene.loaded", "name", "logo");
    const double fadeBegin = c.timeOf("fade.begin");
    const double loader = c.timeOf("scene.loaded", "name", "loader");
    const double fadeEnd = c.timeOf("fade.end");
    const double game = c.timeOf("scene.loaded", "name", "game");
    // The intro's 5.9 s, the loading screen's 4 s wait, the logo's 0.5 s, then the curtain
    // closes in 1 / 0.8 s and opens again over the game loader in as long, and the game loader
    // asks for the game 1.5 s after it opened; each step shows from the next frame on.
    EXPECT_NEAR(loading, 5.9, 2 * frame);
    EXPECT_NEAR(logo - loading, 4.0, 2 * frame);
    EXPECT_NEAR(fadeBegin - logo, 0.5, 2 * frame);
    EXPECT_NEAR(loader - fadeBegin, 1.25, 3 * frame);
    EXPECT_NEAR(fadeEnd - loader, 1.25, 3 * frame);
    EXPECT_NEAR(game - loader, 1.5, 2 * frame);

    auto changes = e2e::events(c.trace, "scene.change");
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0]["to"], "loading");
    EXPECT_EQ(changes[1]["background"], true) << "the loading screen loads the logo screen in the background";
    EXPECT_EQ(changes[2]["from"], "logo");
    EXPECT_EQ(changes[2]["to"], "loader");
    EXPECT_EQ(changes[2]["fade"], true);
    EXPECT_EQ(changes[3]["from"], "loader");
    EXPECT_EQ(changes[3]["to"], "game");
    EXPECT_EQ(changes[3]["fade"], false);
    EXPECT_EQ(changes[3]["background"], true) << "the game loader loads the game in the background";
    EXPECT_TRUE(nlohmann::json(e2e::findObject(nlohmann::json::parse(std::ifstream(c.dir / "end.json")), "Guitar"))
                    .is_object());
}

TEST(StartupE2E, TheMusicRunsOnUnbrokenAcrossEveryChange) {
    const ColdStart& c = coldStart();
    ASSERT_EQ(c.run.status, 0) << c.run.output;
    EXPECT_EQ(e2e::events(c.trace, "music.play").size(), 1u) << "started once, by the intro";
    EXPECT_TRUE(e2e::events(c.trace, "music.stop").empty());

    // No silent stretch from the first note to the end: every 50 ms holds sound.
    const auto window = static_cast<std::size_t>(0.05 * c.audio.rate);
    const std::size_t start = firstSound(c.audio);
    ASSERT_LT(start, static_cast<std::size_t>(0.05 * c.audio.rate)) << "the music starts with the intro";
    double quietest = 0;
    for (std::size_t i = start; i + window <= c.audio.frames(); i += window / 2)
        quietest = std::min(quietest, levelDb(c.audio, i, i + window));
    EXPECT_GT(quietest, -60.0);

    // Until the logo screen's curtain the music is the only sound: the recording is the
    // looping track itself at the music's volume, sample for sample, through the intro's and
    // the loader's changes (no gap, no restart, no click).
    const e2e::Wav music = clip("sounds/music/lullaby");
    ASSERT_GT(music.frames(), 0u);
    const double volume = kMusicVolume;
    const auto sampleAt = [&](double t) { return static_cast<std::size_t>(t * c.audio.rate); };
    const std::size_t until = sampleAt(c.timeOf("fade.begin"));
    double worst = 0;
    for (double change : {c.timeOf("scene.loaded", "name", "loading"), c.timeOf("scene.loaded", "name", "logo")}) {
        const std::size_t at = sampleAt(change);
        ASSERT_LT(at + sampleAt(0.2), until);
        for (std::size_t i = at - sampleAt(0.2); i < at + sampleAt(0.2); ++i) {
            const double expected = volume * music.at((i - start) % music.frames());
            worst = std::max(worst, std::abs(c.audio.at(i) - expected));
        }
    }
    EXPECT_LT(worst, 1e-3) << "largest difference from the music itself around the changes";

    // Behind the curtain, at the change to the game loader, the scene-change sound joins it:
    // the recording is the music plus that sound from the frame it started, and nothing else,
    // through the game loader and on across the change to the game until the sound has ended.
    const e2e::Wav go = clip("sounds/ui/go");
    const auto plays = e2e::events(c.trace, "audio.play", "ChangeSound");
    ASSERT_EQ(plays.size(), 1u);
    const std::size_t soundAt = firstSampleOf(plays[0]["frame"].get<long>(), c.audio);
    const std::size_t gameAt = sampleAt(c.timeOf("scene.loaded", "name", "game"));
    ASSERT_LT(gameAt, soundAt + go.frames()) << "the sound still rings when the game arrives";
    double worstAtChanges = 0;
    for (std::size_t i = soundAt - sampleAt(0.2); i < soundAt + go.frames() + sampleAt(0.1); ++i) {
        double expected = volume * music.at((i - start) % music.frames());
        if (i >= soundAt && i - soundAt < go.frames()) expected += go.at(i - soundAt);
        worstAtChanges = std::max(worstAtChanges, std::abs(c.audio.at(i) - expected));
    }
    EXPECT_LT(worstAtChanges, 1e-3)
        << "largest difference from the music and the sound across the changes to the loader and the game";
}

// The music streams from its file. A start-up that runs past the track's end (40 s, the
// lullaby is 34.3 s long, so it loops once) records the same bytes as one in which every
// clip is decoded whole.
TEST(StartupE2E, TheRecordingIsTheSameWhetherTheMusicStreamsOrNot) {
    const fs::path dir = sharedDir("streaming");
    e2e::writeProjectWithoutStreaming(dir / "whole");
    const auto run = [&](const std::string& name, std::vector<std::string> more) {
        auto args = baseArgs(dir, 2400);
        args.insert(args.end(), {"--trace", (dir / (name + ".jsonl")).string(), "--record-audio",
                                 (dir / (name + ".wav")).string()});
        args.insert(args.end(), more.begin(), more.end());
        fs::remove(dir / "settings.json");
        return e2e::runTinyband(args);
    };
    const auto streamed = run("streamed", {});
    const auto whole = run("whole", {"--assets", (dir / "whole").string()});
    ASSERT_EQ(streamed.status, 0) << streamed.output;
    ASSERT_EQ(whole.status, 0) << whole.output;
    const auto music = [&](const std::string& name) {
        auto plays = e2e::events(e2e::readTrace(dir / (name + ".jsonl")), "audio.play");
        auto it = std::find_if(plays.begin(), plays.end(), [](auto& e) { return e.value("clip", "") == "lullaby"; });
        return it == plays.end() ? nlohmann::json() : *it;
    };
    EXPECT_TRUE(music("streamed").value("streamed", false));
    EXPECT_FALSE(music("whole").value("streamed", true));
    EXPECT_TRUE(e2e::sameBytes(dir / "streamed.wav", dir / "whole.wav"));
}

TEST(StartupE2E, TheCurtainCoversTheChangeAndIsGoneAfter) {
    const ColdStart& c = coldStart();
    ASSERT_EQ(c.run.status, 0) << c.run.output;
    const long change = c.frameOf("scene.change", "to", "loader");
    const long opened = c.frameOf("fade.end");
    ASSERT_GT(change, 0);
    ASSERT_GT(opened, change);
    // The same run again (headless runs repeat exactly), with pictures at those frames.
    const fs::path dir = e2e::scratchDir("cold-start-curtain");
    auto args = baseArgs(dir, static_cast<int>(opened + 10));
    const long half = change - 30; // half-way closed
    for (long f : {half, change, opened + 10}) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(f) + ":" + (dir / (std::to_string(f) + ".png")).string());
    }
    auto run = e2e::runTinyband(args);
    ASSERT_EQ(run.status, 0) << run.output;
    const e2e::Image covered = e2e::readPng(dir / (std::to_string(change) + ".png"));
    const e2e::Image during = e2e::readPng(dir / (std::to_string(half) + ".png"));
    const e2e::Image after = e2e::readPng(dir / (std::to_string(opened + 10) + ".png"));
    ASSERT_EQ(covered.width, W);

    // The curtain is an evening sky: dark, blue and violet over green. At the change every
    // part of the screen shows it; half-way the logo screen's white still shines through;
    // after the fade the game loader shows the game's light sky.
    // At the change the screen is the curtain picture itself, stretched over it.
    auto curtainLike = [](glm::u8vec4 p) { return p.b > p.g + 40 && p.r + p.g + p.b < 3 * 180; };
    const e2e::Image picture = e2e::readPng(fs::path(TB_ASSETS_BUILD_DIR) / "sprites/scenes/curtain.png");
    ASSERT_GT(picture.width, 0);
    auto same = [](glm::u8vec4 a, glm::u8vec4 b) {
        return std::abs(a.r - b.r) < 24 && std::abs(a.g - b.g) < 24 && std::abs(a.b - b.b) < 24;
    };
    int covering = 0, samples = 0, brightAfter = 0;
    for (int y = 10; y < H; y += 40)
        for (int x = 10; x < W; x += 40) {
            ++samples;
            covering += same(covered.at(x, y), picture.at(x * picture.width / W, y * picture.height / H));
            brightAfter += !curtainLike(after.at(x, y));
        }
    EXPECT_GE(covering, samples * 95 / 100) << "opaque at the change: " << covering << " of " << samples;
    // After: the game loader's own colours everywhere (the game's sky, meadow and the drum).
    EXPECT_GT(brightAfter, samples * 9 / 10) << "gone after";
    const glm::u8vec4 sky = after.at(20, H - 20);
    EXPECT_GT(sky.r + sky.g + sky.b, 3 * 200) << "the light sky shows in the top corner";
    const glm::u8vec4 corner = during.at(W - 20, 20), closed = covered.at(W - 20, 20);
    EXPECT_GT(corner.r, closed.r + 40) << "half-way, the white logo screen shows through";
}

TEST(StartupE2E, TheGameLoaderPulsesItsDrumWhileTheGameLoads) {
    const ColdStart& c = coldStart();
    ASSERT_EQ(c.run.status, 0) << c.run.output;
    const long loader = c.frameOf("scene.loaded", "name", "loader"), game = c.frameOf("scene.loaded", "name", "game");
    ASSERT_GT(game, loader);
    // The same run again (headless runs repeat exactly), with dumps of the loader's frames.
    const fs::path dir = e2e::scratchDir("cold-start-loader");
    auto args = baseArgs(dir, static_cast<int>(game));
    std::vector<long> frames;
    for (long f = loader; f < game; f += 3) frames.push_back(f);
    for (long f : frames) {
        args.push_back("--dump-scene");
        args.push_back(std::to_string(f) + ":" + (dir / (std::to_string(f) + ".json")).string());
    }
    auto run = e2e::runTinyband(args);
    ASSERT_EQ(run.status, 0) << run.output;
    // The drum's opacity is the ping-pong of the game time over a length of 1: clear at whole
    // even seconds, opaque at whole odd ones (the updates of frame n see n / fps seconds).
    double lowest = 1, highest = 0;
    for (long f : frames) {
        const auto dump = nlohmann::json::parse(std::ifstream(dir / (std::to_string(f) + ".json")));
        const auto state = e2e::findObject(dump, "Loader")["state"]["SceneLoader"];
        ASSERT_TRUE(state.is_object()) << "frame " << f;
        EXPECT_TRUE(state["loading"].get<bool>());
        const double t = std::fmod(double(f) / fps, 2.0), expected = t <= 1.0 ? t : 2.0 - t;
        const double alpha = state["alpha"].get<double>();
        EXPECT_NEAR(alpha, expected, 1e-3) << "frame " << f;
        lowest = std::min(lowest, alpha);
        highest = std::max(highest, alpha);
        EXPECT_TRUE(e2e::findObject(dump, "Drum")["active"].get<bool>());
    }
    EXPECT_LT(lowest, 0.05) << "it fades out";
    EXPECT_GT(highest, 0.95) << "and in again while the game loads";
}

TEST(StartupE2E, TheSceneChangeSoundIsHeardToItsEndInTheGame) {
    const ColdStart& c = coldStart();
    ASSERT_EQ(c.run.status, 0) << c.run.output;
    auto plays = e2e::events(c.trace, "audio.play", "ChangeSound");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["clip"], "go");
    const double played = plays[0]["t"].get<double>();
    EXPECT_LE(std::abs(played - c.timeOf("scene.change", "to", "loader")), 1e-9) << "as the scene changes";
    EXPECT_TRUE(e2e::events(c.trace, "audio.stop", "ChangeSound").empty()) << "never cut";

    // It rings on through the game loader; under the music, its last part, from the game's
    // first frame to 0.15 s later, is there in the game screen at its own level.
    const e2e::Wav go = clip("sounds/ui/go");
    const e2e::Wav music = clip("sounds/music/lullaby");
    const std::size_t start = firstSound(c.audio);
    const auto rate = static_cast<double>(c.audio.rate);
    const std::size_t at = firstSampleOf(plays[0]["frame"].get<long>(), c.audio);
    const std::size_t from = firstSampleOf(c.frameOf("scene.loaded", "name", "game"), c.audio) - at;
    const std::size_t to = from + static_cast<std::size_t>(0.15 * rate);
    ASSERT_LT(to, go.frames()) << "the sound still rings in the game";
    double residual = 0, expected = 0;
    for (std::size_t i = from; i < to; ++i) {
        const double r = c.audio.at(at + i) - kMusicVolume * music.at((at + i - start) % music.frames());
        residual += r * r;
        expected += double(go.at(i)) * go.at(i);
    }
    const double ratioDb = 10.0 * std::log10(residual / expected);
    EXPECT_NEAR(ratioDb, 0.0, 1.5) << "the recording minus the music is the sound's own tail";
    EXPECT_TRUE(e2e::findObject(nlohmann::json::parse(std::ifstream(c.dir / "end.json")), "ChangeSound").is_null())
        << "removed once it has ended";
}

nlohmann::json readDump(const fs::path& file) { return nlohmann::json::parse(std::ifstream(file)); }

/// The game screen's grown-ups' corner, opened through its gate (the words on the gate read
/// from a dump): the taps that open it, and where the panel's buttons are once it rests.
struct MusicCorner {
    std::vector<e2e::Stroke> taps; // two taps on the corner button, then the gate's three keys
    int openFrame = 0;             // the last key: the panel appears
    int restingFrame = 0;          // the panel has arrived
    fs::path dir;
    glm::vec2 musicSwitch{0}, close{0};

    static const MusicCorner& get() {
        static MusicCorner m = [] {
            MusicCorner r;
            r.dir = sharedDir("music-corner");
            auto game = baseArgs(r.dir, 1);
            game.erase(game.begin() + 3, game.begin() + 5); // no --frames
            game.insert(game.end(), {"--scene", "game"});
            const auto corner = e2e::openGrownUpsCorner(r.dir, game, {W, H}, 0);
            if (!corner.error.empty()) throw std::runtime_error(corner.error);
            r.taps = corner.taps;
            r.openFrame = corner.taps.back().startFrame;
            r.restingFrame = corner.panelFrame;
            e2e::writeTouchScript(r.dir / "open.json", {W, H}, r.taps);
            auto open = baseArgs(r.dir, r.restingFrame);
            open.insert(open.end(), {"--scene", "game", "--touch-script", (r.dir / "open.json").string(), "--dump-scene",
                                     std::to_string(r.restingFrame) + ":" + (r.dir / "open.json.dump").string()});
            auto run = e2e::runTinyband(open);
            if (run.status != 0) throw std::runtime_error(run.output);
            const auto dump = readDump(r.dir / "open.json.dump");
            r.musicSwitch = e2e::uiCentreOf(e2e::findObject(dump, "MusicSwitch"));
            r.close = e2e::uiCentreOf(e2e::findObject(dump, "Close"));
            return r;
        }();
        return m;
    }
};

TEST(StartupE2E, TheMusicPanelSlidesInFromTheRightAndOutWithFlashIn) {
    const MusicCorner& m = MusicCorner::get();
    const fs::path dir = e2e::scratchDir("music-panel");
    const int closeFrame = m.restingFrame + 20;
    auto taps = m.taps;
    taps.push_back({0, closeFrame, {m.close}});
    e2e::writeTouchScript(dir / "taps.json", {W, H}, taps);
    auto args = baseArgs(dir, closeFrame + 40);
    args.insert(args.end(), {"--scene", "game", "--touch-script", (dir / "taps.json").string(), "--trace",
                             (dir / "trace.jsonl").string()});
    for (int f = m.openFrame; f <= closeFrame + 40; ++f) {
        args.push_back("--dump-scene");
        args.push_back(std::to_string(f) + ":" + (dir / std::string("f").append(std::to_string(f)).append(".json")).string());
    }
    auto run = e2e::runTinyband(args);
    ASSERT_EQ(run.status, 0) << run.output;

    // Per frame: whether the panel shows, and its x (its pivot, in screen pixels).
    std::map<int, std::pair<bool, float>> panel;
    for (int f = m.openFrame; f <= closeFrame + 40; ++f) {
        auto o = e2e::findObject(readDump(dir / std::string("f").append(std::to_string(f)).append(".json")), "GrownUpsPanel");
        panel[f] = {o["active"].get<bool>(), o["position"][0].get<float>()};
    }
    const float rest = panel[closeFrame].second;
    EXPECT_NEAR(rest, W / 2.0f, 1.0f) << "rests in the middle of the screen";

    // In: the first frame it shows, it is nearly a whole screen width to the right.
    int shown = -1;
    for (auto& [f, p] : panel)
        if (p.first && shown < 0) shown = f;
    ASSERT_GT(shown, 0) << "the corner button opens the panel";
    EXPECT_GT(panel[shown].second, rest + 0.85f * W);
    EXPECT_NEAR(panel[shown + 35].second, rest, 1.0f) << "arrived after its 0.5 s";

    // Out: towards the right with curve 33 (flash in: the share of the way is the square of
    // the share of the time), so the square root of the share grows by one frame's share of
    // the 0.4 s exit in every frame.
    std::vector<double> roots;
    for (int f = closeFrame; f <= closeFrame + 40; ++f) {
        const double share = (panel[f].second - rest) / W;
        if (panel[f].first && share > 1e-3) roots.push_back(std::sqrt(share));
    }
    ASSERT_GE(roots.size(), 20u) << "about 24 frames of movement";
    for (std::size_t i = 1; i < roots.size(); ++i)
        EXPECT_NEAR(roots[i] - roots[i - 1], (1.0 / fps) / 0.4, 0.004) << "frame " << i;
    const auto& last = panel[closeFrame + 40];
    EXPECT_FALSE(last.first) << "hidden once out";
    EXPECT_NEAR(last.second, rest, 1.0f) << "and back at its resting place";

    auto trace = e2e::readTrace(dir / "trace.jsonl");
    std::vector<std::string> clips;
    for (auto& e : e2e::events(trace, "audio.play"))
        if (e["object"] == "GrownUpsPanel" || e["object"] == "GrownUpsCorner") clips.push_back(e["clip"]);
    EXPECT_EQ(clips, (std::vector<std::string>{"pop", "pop", "panel_in", "panel_out"}));
    for (auto& e : e2e::events(trace, "audio.play"))
        EXPECT_NE(e["object"].get<std::string>().rfind("string_", 0), 0u)
            << "a tap on the panel plays no string under it, frame " << e["frame"];
}

TEST(StartupE2E, ARestartAfterSwitchingTheMusicOffStartsSilent) {
    const MusicCorner& m = MusicCorner::get();
    const fs::path dir = e2e::scratchDir("music-off");
    const int switchFrame = m.restingFrame + 1;
    auto taps = m.taps;
    taps.push_back({0, switchFrame, {m.musicSwitch}});
    e2e::writeTouchScript(dir / "taps.json", {W, H}, taps);
    auto tap = baseArgs(dir, switchFrame + 10);
    tap.insert(tap.end(), {"--scene", "game", "--touch-script", (dir / "taps.json").string(), "--trace",
                           (dir / "tap.jsonl").string()});
    auto run = e2e::runTinyband(tap);
    ASSERT_EQ(run.status, 0) << run.output;
    auto trace = e2e::readTrace(dir / "tap.jsonl");
    auto switched = e2e::events(trace, "music.enabled");
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0]["enabled"], false);
    EXPECT_EQ(e2e::events(trace, "music.stop").size(), 1u);

    // The next launch, from the intro: no music at all.
    auto again = baseArgs(dir, 300);
    again.insert(again.end(), {"--trace", (dir / "again.jsonl").string(), "--record-audio",
                               (dir / "again.wav").string()});
    run = e2e::runTinyband(again);
    ASSERT_EQ(run.status, 0) << run.output;
    auto again_trace = e2e::readTrace(dir / "again.jsonl");
    EXPECT_EQ(e2e::events(again_trace, "scene.loaded").at(0)["name"], "intro");
    EXPECT_TRUE(e2e::events(again_trace, "music.play").empty());
    const e2e::Wav silent = e2e::readWav(dir / "again.wav");
    EXPECT_LT(levelDb(silent, 0, silent.frames()), -90.0);
}

TEST(StartupE2E, ATappedStringStandsWellAboveTheMusic) {
    const fs::path dir = e2e::scratchDir("music-level");
    auto layout = baseArgs(dir, 5);
    layout.insert(layout.end(), {"--scene", "game", "--minigame", "guitar", "--dump-scene", "5:" + (dir / "layout.json").string()});
    auto run = e2e::runTinyband(layout);
    ASSERT_EQ(run.status, 0) << run.output;
    const glm::vec2 string = e2e::centreOf(e2e::findObject(readDump(dir / "layout.json"), "string_2"));

    // After the buttons' pop-in sounds, one tap on a string over the music.
    constexpr int tapFrame = 150;
    e2e::writeTouchScript(dir / "tap.json", {W, H}, {{0, tapFrame, {string, string}}});
    auto args = baseArgs(dir, tapFrame + 40);
    args.insert(args.end(), {"--scene", "game", "--minigame", "guitar", "--touch-script", (dir / "tap.json").string(), "--record-audio",
                             (dir / "audio.wav").string(), "--trace", (dir / "trace.jsonl").string()});
    run = e2e::runTinyband(args);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto plays = e2e::events(e2e::readTrace(dir / "trace.jsonl"), "audio.play", "string_2");
    ASSERT_EQ(plays.size(), 1u);
    const e2e::Wav audio = e2e::readWav(dir / "audio.wav");
    const auto rate = static_cast<double>(audio.rate);
    const std::size_t at = firstSampleOf(plays[0]["frame"].get<long>(), audio);
    const double music = levelDb(audio, at - static_cast<std::size_t>(0.5 * rate), at);
    const double note = levelDb(audio, at, at + static_cast<std::size_t>(0.3 * rate));
    EXPECT_GT(music, -45.0) << "the music is there";
    EXPECT_GT(note - music, 15.0) << "music " << music << " dBFS, the tapped note " << note << " dBFS";
    std::printf("music %.1f dBFS, tapped note %.1f dBFS\n", music, note);
}

} // namespace
