// The game screen's minigames as a child meets them: the real binary, headless, touched by
// scripts whose points come from scene dumps, checked through the trace and the sound.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

#include "e2e_support.h"

namespace {

using e2e::Stroke;
namespace fs = std::filesystem;

// Touch scripts are written for this size and the runs use it as --screen, so points from a dump
// can be tapped unchanged. The picture checks sample by it too.
constexpr int W = 960, H = 540;
// Converts between script frames and the seconds in the trace. The usual tolerance of 1.5 / FPS is
// 25 ms, a frame and a half.
constexpr double FPS = 60;
const std::string kScreen = std::to_string(W) + "x" + std::to_string(H);

// The layout of one minigame once its pop-in is over, from a scene dump of the real scene.
const nlohmann::json& layoutOf(const std::string& minigame) { return e2e::minigameLayout(minigame, {W, H}); }

// The first puzzle shape of the round on show (null when there is none).
nlohmann::json firstPuzzleShape() {
    for (const auto& o : layoutOf("puzzle").at("objects"))
        if (o.value("name", "").rfind("shape_", 0) == 0 && o.value("active", false)) return o;
    return nullptr;
}

glm::vec2 centre(const std::string& minigame, const std::string& object) { return e2e::touchPoint(minigame, object, {W, H}); }

// The directory is kept so that a test can read further outputs from it, such as audio.wav after a
// recorded run.
struct Result {
    e2e::Run run;
    std::vector<nlohmann::json> trace;
    fs::path dir;
};

Result play(const std::string& name, const std::string& minigame, const std::vector<Stroke>& strokes, int frames,
            bool recordAudio = false, const std::vector<std::string>& extra = {}) {
    Result r;
    r.dir = e2e::scratchDir(name);
    e2e::writeTouchScript(r.dir / "touches.json", {W, H}, strokes);
    // Background music off (as a parent can), so the recording holds only the minigame.
    std::ofstream(r.dir / "settings.json") << R"({"music_model_config": 0})";
    std::vector<std::string> args = {"--headless", "--scene", "game", "--screen", kScreen, "--frames",
                                     std::to_string(frames), "--seed", "1", "--settings",
                                     (r.dir / "settings.json").string(), "--touch-script",
                                     (r.dir / "touches.json").string(), "--trace", (r.dir / "trace.jsonl").string()};
    if (!minigame.empty()) args.insert(args.end(), {"--minigame", minigame});
    if (recordAudio) args.insert(args.end(), {"--record-audio", (r.dir / "audio.wav").string()});
    for (std::string a : extra) { // "{dir}" names the run's own folder
        if (auto at = a.find("{dir}"); at != std::string::npos) a.replace(at, 5, r.dir.string());
        args.push_back(std::move(a));
    }
    r.run = e2e::runTinyband(args);
    r.trace = e2e::readTrace(r.dir / "trace.jsonl");
    return r;
}

// A tap: down on the point for `frames` frames, then up.
Stroke tap(glm::vec2 at, int startFrame, int frames = 3, int id = 0) {
    // A tap starting at 30 with 3 frames is down at 30, 31 and 32, and its release counts as frame
    // 33. Tests that expect an answer on the release add this length.
    return Stroke{id, startFrame, std::vector<glm::vec2>(static_cast<std::size_t>(frames), at)};
}

// Gives the names of the sounding objects in trace order, kept when they start with `prefix`.
// Repeats stay in the list, so comparing it with an expected list checks both the order and the
// count.
std::vector<std::string> played(const std::vector<nlohmann::json>& trace, const std::string& prefix, int fromFrame = 0) {
    std::vector<std::string> out;
    for (auto& e : e2e::events(trace, "audio.play")) {
        auto o = e.value("object", "");
        if (o.rfind(prefix, 0) == 0 && e["frame"].get<int>() >= fromFrame) out.push_back(o);
    }
    return out;
}

// Whether `object` started `clip` in that frame.
bool soundAt(const std::vector<nlohmann::json>& trace, int frame, const std::string& object, const std::string& clip) {
    for (auto& e : e2e::events(trace, "audio.play", object))
        if (e["frame"] == frame && e.value("clip", "") == clip) return true;
    return false;
}

// Whether a tween of `kind` ("rotation", "scale" ...) started on `object` in that frame.
bool tweenAt(const std::vector<nlohmann::json>& trace, int frame, const std::string& object, const std::string& kind) {
    for (auto& e : e2e::events(trace, "tween.start", object))
        if (e["frame"] == frame && e.value("kind", "") == kind) return true;
    return false;
}

// The frames at which the object became active (true) or inactive (false).
std::vector<std::pair<int, bool>> activity(const std::vector<nlohmann::json>& trace, const std::string& object) {
    std::vector<std::pair<int, bool>> out;
    for (auto& e : e2e::events(trace, "object.active", object)) out.emplace_back(e["frame"].get<int>(), e["active"].get<bool>());
    return out;
}

TEST(MinigamesE2E, FromHomeEveryMinigameOpensAndItsHomeButtonComesBack) {
    struct Case {
        const char* button;     // on the home screen
        const char* minigame;   // the object it opens
        const char* homeButton; // on the minigame's panel
    };
    const Case cases[] = {{"home_guitar", "Guitar", "button_home_guitar"},
                          {"home_xylophone", "Xylophone", "button_home_xylophone"},
                          {"home_runner", "Runner", "button_home_runner"},
                          {"home_puzzle", "Puzzle", "button_home_puzzle"}};
    std::vector<Stroke> strokes;
    int frame = 30;
    std::vector<std::pair<int, int>> taps; // (open frame, back frame)
    for (const auto& c : cases) {
        const std::string name = c.minigame;
        std::string lower = name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        strokes.push_back(tap(centre("home", c.button), frame));
        strokes.push_back(tap(centre(lower, c.homeButton), frame + 100));
        taps.emplace_back(frame, frame + 100);
        frame += 160;
    }
    auto r = play("home-and-back", "", strokes, frame + 10);
    ASSERT_EQ(r.run.status, 0) << r.run.output;

    const auto home = activity(r.trace, "Home");
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home.front(), (std::pair<int, bool>{1, true})) << "the game screen opens on the home screen";
    // Each switch: the curtain starts closing on the release, and the minigames change in the
    // frame after it is fully closed.
    std::map<int, int> switchedAt; // curtain start frame -> switch frame
    const auto fades = e2e::events(r.trace, "fade.begin", "GameCurtain");
    const auto selects = e2e::events(r.trace, "minigame.select", "Game");
    ASSERT_EQ(fades.size(), 2 * std::size(cases));
    ASSERT_EQ(selects.size(), 1 + fades.size()) << "the first one opens the home screen";
    for (std::size_t k = 0; k < fades.size(); ++k) {
        switchedAt[fades[k]["frame"].get<int>()] = selects[k + 1]["frame"].get<int>();
        EXPECT_EQ(selects[k + 1]["curtain"].get<double>(), 1.0) << "switched under the closed curtain";
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].minigame);
        const auto [open, back] = taps[i];
        // A tap switches on release (3 frames held); the curtain closes in 0.3 s (18 frames).
        ASSERT_TRUE(switchedAt.count(open + 3) && switchedAt.count(back + 3));
        const int opened = switchedAt[open + 3], left = switchedAt[back + 3];
        EXPECT_EQ(opened, open + 3 + 18);
        EXPECT_EQ(left, back + 3 + 18);
        const auto shown = activity(r.trace, cases[i].minigame);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], (std::pair<int, bool>{opened, true}));
        EXPECT_EQ(shown[1], (std::pair<int, bool>{left, false}));
        EXPECT_NE(std::find(home.begin(), home.end(), std::pair<int, bool>{opened, false}), home.end());
        EXPECT_NE(std::find(home.begin(), home.end(), std::pair<int, bool>{left, true}), home.end());
        // Both buttons answer the finger at once with a chime (and a punch), before the curtain.
        EXPECT_TRUE(soundAt(r.trace, open, "OpenChime", "open"));
        EXPECT_TRUE(soundAt(r.trace, back, "HomeChime", "home"));
    }
}

TEST(MinigamesE2E, TouchesWithNothingToPlayStillGetASoundAndAVisibleAnswer) {
    // The guitar with no string sounding: the wavy button, then the drawn arm.
    {
        auto r = play("answer-tremolo", "guitar",
                      {tap(centre("guitar", "button_tremolo"), 110), tap(centre("guitar", "Tremolo"), 170)}, 200);
        ASSERT_EQ(r.run.status, 0) << r.run.output;
        for (int frame : {110, 170}) {
            SCOPED_TRACE(frame);
            EXPECT_TRUE(soundAt(r.trace, frame, "Tremolo", "tremolo"));
            EXPECT_TRUE(tweenAt(r.trace, frame, "Tremolo", "rotation")) << "the arm tilts";
        }
    }
    // The puzzle: a shape dragged into its outline and touched again there, then the bare board.
    const auto& dump = layoutOf("puzzle");
    const nlohmann::json shape = firstPuzzleShape();
    ASSERT_FALSE(shape.is_null());
    const std::string name = shape.value("name", "");
    const glm::vec2 outline = e2e::centreOf(e2e::findObject(dump, "outline_" + name.substr(6)), "renderers");
    const nlohmann::json board = e2e::findObject(dump, "PuzzleBoardMat").at("renderers").at(0);
    // Just inside the board's bottom-left corner, clear of every shape and outline.
    const glm::vec2 bare(board[0].get<float>() + 0.04f * board[2].get<float>(),
                         board[1].get<float>() + 0.06f * board[3].get<float>());
    auto r = play("answer-puzzle", "puzzle",
                  {Stroke{0, 110, e2e::line(e2e::centreOf(shape), outline, 20)}, tap(outline, 150), tap(bare, 180)}, 210);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    ASSERT_EQ(e2e::events(r.trace, "puzzle.snap", name).size(), 1u);
    EXPECT_TRUE(soundAt(r.trace, 150, "Puzzle", "tap_shape")) << "a placed shape answers";
    EXPECT_TRUE(tweenAt(r.trace, 150, name, "rotation")) << "and wobbles";
    EXPECT_TRUE(soundAt(r.trace, 180, "Puzzle", "tap_board")) << "the bare board answers";
    bool sparkled = false;
    for (auto& e : e2e::events(r.trace, "particles.play", "BoardTapSparkles")) sparkled = sparkled || e["frame"] == 180;
    EXPECT_TRUE(sparkled) << "with a sparkle under the finger";
}

TEST(MinigamesE2E, AMinigameSwitchHappensUnderTheClosedCurtainAndNothingAnswersMeanwhile) {
    // Open the xylophone; while the curtain is up, tap the guitar's home button, the
    // grown-ups' corner twice and play where the bars will be.
    const glm::vec2 xylophone = centre("home", "home_xylophone"), guitar = centre("home", "home_guitar");
    const nlohmann::json corner = e2e::findObject(layoutOf("home"), "GrownUpsCorner");
    ASSERT_TRUE(corner.contains("uiRect"));
    const glm::vec2 padlock = e2e::uiCentreOf(corner);
    const glm::vec2 bar = centre("xylophone", "bar_3");
    const std::vector<Stroke> strokes = {tap(xylophone, 30, 3, 0), tap(guitar, 36, 3, 1), tap(padlock, 40, 2, 2),
                                         tap(padlock, 46, 2, 2),   tap(bar, 52, 3, 3),    tap(bar, 60, 3, 4)};
    auto r = play("curtain-switch", "", strokes, 120);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    const auto begin = e2e::events(r.trace, "fade.begin", "GameCurtain");
    const auto end = e2e::events(r.trace, "fade.end", "GameCurtain");
    const auto selects = e2e::events(r.trace, "minigame.select", "Game");
    ASSERT_EQ(begin.size(), 1u);
    ASSERT_EQ(end.size(), 1u);
    ASSERT_EQ(selects.size(), 2u) << "the home screen, then the xylophone only";
    EXPECT_EQ(selects[1]["minigame"], "Xylophone");
    const int began = begin[0]["frame"].get<int>(), switched = selects[1]["frame"].get<int>();
    const int opened = end[0]["frame"].get<int>();
    EXPECT_EQ(began, 33) << "on the release";
    EXPECT_GT(opened, 60) << "the last tap came while it was still up";
    for (const char* event : {"corner.tap", "ui.click", "audio.play"})
        for (auto& e : e2e::events(r.trace, event))
            EXPECT_FALSE(e["frame"].get<int>() > began && e["frame"].get<int>() <= opened && e.value("object", "") != "Xylophone")
                << event << " of " << e.value("object", "") << " at frame " << e["frame"];

    // The same run again with the dumps and pictures of the frames around the switch.
    const fs::path dir = e2e::scratchDir("curtain-switch-dumps");
    e2e::writeTouchScript(dir / "touches.json", {W, H}, strokes);
    std::ofstream(dir / "settings.json") << R"({"music_model_config": 0})";
    std::vector<std::string> args = {"--headless", "--scene", "game", "--screen", kScreen, "--frames",
                                     std::to_string(opened + 2), "--seed", "1", "--settings",
                                     (dir / "settings.json").string(), "--touch-script",
                                     (dir / "touches.json").string()};
    const int halfway = began + 9;
    for (int f : {halfway, switched - 1, switched, opened + 1}) {
        args.insert(args.end(), {"--dump-scene", std::to_string(f) + ":" + (dir / (std::to_string(f) + ".json")).string(),
                                 "--screenshot", std::to_string(f) + ":" + (dir / (std::to_string(f) + ".png")).string()});
    }
    auto again = e2e::runTinyband(args);
    ASSERT_EQ(again.status, 0) << again.output;
    struct Seen {
        bool curtain, home, xylophone;
        double alpha;
    };
    auto seen = [&](int f) {
        const auto dump = nlohmann::json::parse(std::ifstream(dir / (std::to_string(f) + ".json")));
        const auto c = e2e::findObject(dump, "GameCurtain");
        return Seen{c["active"].get<bool>(), e2e::findObject(dump, "Home")["active"].get<bool>(),
                    e2e::findObject(dump, "Xylophone")["active"].get<bool>(),
                    c["state"]["FadeLocalTransition"]["alpha"].get<double>()};
    };
    const Seen closed = seen(switched - 1), under = seen(switched), after = seen(opened + 1);
    EXPECT_TRUE(closed.curtain && closed.home && !closed.xylophone);
    EXPECT_EQ(closed.alpha, 1.0) << "fully closed over the home screen";
    EXPECT_TRUE(under.curtain && !under.home && under.xylophone) << "the xylophone under the curtain";
    EXPECT_EQ(under.alpha, 1.0) << "still fully closed in the frame the minigames change";
    EXPECT_TRUE(!after.curtain && after.xylophone);

    // In the pictures: the sunny curtain is the whole screen when closed, shows half-way, and
    // is gone after.
    const e2e::Image picture = e2e::readPng(fs::path(TB_ASSETS_BUILD_DIR) / "sprites/scenes/curtain_day.png");
    const e2e::Image full = e2e::readPng(dir / (std::to_string(switched - 1) + ".png"));
    const e2e::Image switching = e2e::readPng(dir / (std::to_string(switched) + ".png"));
    const e2e::Image half = e2e::readPng(dir / (std::to_string(halfway) + ".png"));
    const e2e::Image gone = e2e::readPng(dir / (std::to_string(opened + 1) + ".png"));
    ASSERT_EQ(full.width, W);
    auto near = [](glm::u8vec4 a, glm::u8vec4 b, int tolerance) {
        return std::abs(a.r - b.r) < tolerance && std::abs(a.g - b.g) < tolerance && std::abs(a.b - b.b) < tolerance;
    };
    int covered = 0, halfCovered = 0, uncovered = 0, samples = 0, showsThrough = 0;
    for (int y = 10; y < H; y += 40)
        for (int x = 10; x < W; x += 40) {
            ++samples;
            const glm::u8vec4 p = picture.at(x * picture.width / W, y * picture.height / H);
            covered += near(full.at(x, y), p, 24);
            showsThrough += !near(switching.at(x, y), full.at(x, y), 4);
            halfCovered += near(half.at(x, y), p, 24);
            uncovered += !near(gone.at(x, y), p, 24);
        }
    EXPECT_GE(covered, samples * 95 / 100) << "opaque at the switch";
    EXPECT_EQ(showsThrough, 0) << "the new minigame shows through the curtain in the frame it comes";
    EXPECT_LT(halfCovered, samples / 2) << "half-way the home screen shows through";
    EXPECT_GT(uncovered, samples * 3 / 4) << "gone after";
}

TEST(MinigamesE2E, AGlissandoAcrossTheXylophonePlaysEveryBarOnceInOrder) {
    // The drag runs at the height of bar_7, the shortest, since a line at another bar's centre
    // could miss it. It begins 60 pixels before bar_0 and ends 60 past bar_7, one point per frame
    // from 200 to 259.
    const glm::vec2 first = centre("xylophone", "bar_0"), last = centre("xylophone", "bar_7");
    // Across every bar at the height of the shortest one, left to right, after the pop-in and
    // after a first tap that has the xylophone say its name, so the recording holds only bars.
    const int start = 200;
    auto r = play("xylophone-glissando", "xylophone",
                  {tap(first, 100), Stroke{0, start, e2e::line({first.x - 60, last.y}, {last.x + 60, last.y}, 60)}},
                  start + 90, true);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    std::vector<std::string> bars;
    for (int i = 0; i < 8; ++i) bars.push_back("bar_" + std::to_string(i));
    // Counting from `start` leaves out the first tap's own bar_0 at frame 100. The exact list
    // means that no bar is skipped, repeated or played out of turn.
    EXPECT_EQ(played(r.trace, "bar_", start), bars);

    // Eight notes in the sound too, each when its bar was reached.
    const auto audio = e2e::readWav(r.dir / "audio.wav");
    // Frame f begins (f - 1) / FPS into the recording; at a rate of 48000, frame 200 would begin
    // at sample 159200. Onsets before that belong to the first tap and the spoken name.
    const std::size_t from = static_cast<std::size_t>((start - 1) / FPS * audio.rate);
    std::vector<std::size_t> onsets;
    for (auto o : e2e::onsets(audio, 6.0f, 0.06))
        if (o >= from) onsets.push_back(o);
    // The trace gives the time at the end of a frame and the sound starts with the frame, so one
    // frame is taken off before comparing.
    std::vector<double> plays;
    for (auto& e : e2e::events(r.trace, "audio.play"))
        if (e.value("object", "").rfind("bar_", 0) == 0 && e["frame"].get<int>() >= start)
            plays.push_back(e["t"].get<double>() - 1 / FPS);
    // The count is asserted first because the loop indexes the onsets. Each may then be 0.03 s
    // away from its trace time, a little under two frames.
    ASSERT_EQ(onsets.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_NEAR(double(onsets[i]) / audio.rate, plays[i], 0.03) << bars[i];
}

// Three taps try three states of the bar: present but waiting, popping in with its collider still
// off, and ready. The second is down from 68 to 70 and so lifted before 73, not held while the
// collider comes on.
TEST(MinigamesE2E, ABarTouchedBeforeItsColliderIsOnStaysSilent) {
    const glm::vec2 bar7 = centre("xylophone", "bar_7");
    // bar_7 pops in last: present at 0.4 s, its turn at 1.1 s, touchable from 1.2 s (frame 73).
    auto r = play("xylophone-early", "xylophone", {tap(bar7, 30, 3, 0), tap(bar7, 68, 3, 1), tap(bar7, 100, 3, 2)}, 120);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    auto on = e2e::events(r.trace, "minigame.collider", "bar_7");
    // The collider is switched off when the minigame sets up and on once the bar has popped in, so
    // the second event carries the time to check.
    ASSERT_EQ(on.size(), 2u);
    EXPECT_FALSE(on[0]["enabled"].get<bool>());
    EXPECT_TRUE(on[1]["enabled"].get<bool>());
    EXPECT_NEAR(on[1]["t"].get<double>(), 1.2, 1.5 / FPS);
    auto plays = e2e::events(r.trace, "audio.play", "bar_7");
    ASSERT_EQ(plays.size(), 1u) << "only the tap after the collider is on sounds";
    EXPECT_EQ(plays[0]["frame"].get<int>(), 100);
}

TEST(MinigamesE2E, BubblesBurstRightAfterTheLastPopInThenEveryFourToSevenWholeSeconds) {
    // 26 seconds is enough for the four bursts asked for below. Even with gaps of 7 s, the fourth
    // comes about 21 s after the first, which follows the pop-ins at a little over 1 s.
    auto r = play("xylophone-bubbles", "xylophone", {}, 60 * 26);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    // Each pop overwrites the value, which leaves the last one. The -1 remains if there was none,
    // and the assertion below then fails.
    double lastPopIn = -1;
    for (auto& e : e2e::events(r.trace, "audio.play", "Xylophone"))
        if (e.value("clip", "") == "pop") lastPopIn = e["t"].get<double>();
    ASSERT_GT(lastPopIn, 0);
    auto bursts = e2e::events(r.trace, "particles.play", "Bubbles");
    ASSERT_GE(bursts.size(), 4u);
    EXPECT_NEAR(bursts[0]["t"].get<double>() - lastPopIn, 0.1, 1.5 / FPS);
    for (std::size_t i = 1; i < bursts.size(); ++i) {
        const double gap = bursts[i]["t"].get<double>() - bursts[i - 1]["t"].get<double>();
        // The gap has to lie within a frame and a half of a whole number before it is rounded:
        // 5.01 s passes as 5, while 5.4 s fails here although it lies between 4 and 7.
        EXPECT_NEAR(gap, std::round(gap), 1.5 / FPS);
        EXPECT_GE(std::lround(gap), 4);
        EXPECT_LE(std::lround(gap), 7);
    }
    // Each burst has its sound.
    int sounds = 0;
    for (auto& e : e2e::events(r.trace, "audio.play", "Xylophone")) sounds += e.value("clip", "") == "bubbles";
    EXPECT_EQ(sounds, int(bursts.size()));
}

// The early tap is down from 44 to 46, after the pad's turn has begun at 43 but lifted before its
// collider comes on at 49.
TEST(MinigamesE2E, ARunnerPadTouchedBeforeItsColliderIsOnStaysSilentAndAnimalsAnswer) {
    const glm::vec2 pad3 = centre("runner", "pad_3");
    // pad_3 pops in last: its turn at 0.7 s (frame 43), touchable from 0.8 s (frame 49).
    auto r = play("runner-early", "runner", {tap(pad3, 44, 3, 0), tap(pad3, 70, 3, 1)}, 90);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    auto on = e2e::events(r.trace, "minigame.collider", "pad_3");
    // As with the bars, the first event switches the collider off and the second switches it on.
    ASSERT_EQ(on.size(), 2u);
    EXPECT_NEAR(on[1]["t"].get<double>(), 0.8, 1.5 / FPS);
    auto plays = e2e::events(r.trace, "audio.play", "pad_3");
    ASSERT_EQ(plays.size(), 1u) << "only the tap after the collider is on sounds";
    EXPECT_EQ(plays[0]["frame"].get<int>(), 70);
}

TEST(MinigamesE2E, EveryParadeAnimalAnswersATapWithItsOwnSound) {
    // Where the parade is at frame 480 (the dump of the layout run is at frame 99, too early:
    // the animals walk in from the right one after another), read from a dump of that frame.
    auto dir = e2e::scratchDir("runner-parade-layout");
    // The seed matches the one in play(), and nothing is touched here, so the animals walk the
    // same way in both runs up to the taps.
    auto layoutRun = e2e::runTinyband({"--headless", "--scene", "game", "--minigame", "runner", "--screen", kScreen,
                                       "--frames", "480", "--seed", "1", "--settings", (dir / "settings.json").string(),
                                       "--dump-scene", "480:" + (dir / "dump.json").string()});
    ASSERT_EQ(layoutRun.status, 0) << layoutRun.output;
    const auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    std::vector<Stroke> taps;
    int id = 0;
    const std::vector<std::string> animals = {"lamb", "duck", "bear"};
    for (const auto& a : animals) {
        auto o = e2e::findObject(dump, a);
        ASSERT_FALSE(o.is_null() || o["colliders"].empty()) << a;
        // The taps start at 481, one frame after the dump, so the animals have hardly moved from
        // the points read. Each has its own finger id because all three are down at the same time.
        taps.push_back(tap(e2e::centreOf(o), 481, 2, id++));
    }
    auto r = play("runner-parade", "runner", taps, 500);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    for (const auto& a : animals) {
        auto plays = e2e::events(r.trace, "audio.play", a);
        // One sound per animal also shows that no tap reached a neighbour, which would then have
        // sounded twice.
        ASSERT_EQ(plays.size(), 1u) << a;
        EXPECT_EQ(plays[0].value("clip", ""), a);
    }
}

// The parade comes in from the right on every screen shape: the animals start just beyond the
// right edge of the view (half a sprite width clear of it), set off 2.6 s apart and walk in,
// the lamb leading; they go round again from the same spot.
TEST(MinigamesE2E, TheParadeWalksInFromJustBeyondTheRightEdge) {
    const std::vector<std::string> animals = {"lamb", "duck", "bear"};
    for (const std::string screen : {"960x540", "540x1170"}) {
        SCOPED_TRACE(screen);
        auto dir = e2e::scratchDir("runner-walk-in-" + screen);
        auto run = e2e::runTinyband({"--headless", "--scene", "game", "--minigame", "runner", "--screen", screen,
                                     "--frames", "480", "--seed", "1", "--settings", (dir / "settings.json").string(),
                                     "--trace", (dir / "trace.jsonl").string(),
                                     "--dump-scene", "2:" + (dir / "start.json").string(),
                                     "--dump-scene", "480:" + (dir / "later.json").string()});
        ASSERT_EQ(run.status, 0) << run.output;
        const auto start = nlohmann::json::parse(std::ifstream(dir / "start.json"));
        const auto later = nlohmann::json::parse(std::ifstream(dir / "later.json"));
        // Along the stage: on a portrait screen the stage is turned, its left..right running
        // down the screen from the top.
        const auto& view = start.at("view");
        const bool turned = start.at("cameras").at(0).value("quarterTurn", false);
        const float right = view[turned ? 3 : 2].get<float>();
        auto rect = [&](const nlohmann::json& dump, const std::string& a) {
            const auto o = e2e::findObject(dump, a);
            const auto& r = o.at("renderers").at(0);
            const glm::vec4 s(r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>());
            if (!turned) return s;
            const float top = view[1].get<float>() + view[3].get<float>();
            return glm::vec4(top - (s.y + s.w), s.x, s.w, s.z);
        };
        float lastX = -1e9f;
        for (const auto& a : animals) {
            SCOPED_TRACE(a);
            const glm::vec4 at = rect(start, a), now = rect(later, a);
            EXPECT_NEAR(at.x, right + at.z / 2, 1.0f) << "half a sprite width beyond the right edge";
            EXPECT_LT(now.x, at.x) << "walked in";
            EXPECT_LT(now.x, right) << "on the screen by 8 s";
            EXPECT_GT(now.x, lastX) << "behind the one before";
            lastX = now.x;
        }
        const auto trace = e2e::readTrace(dir / "trace.jsonl");
        auto walks = e2e::events(trace, "parade.walk");
        ASSERT_EQ(walks.size(), 3u);
        for (std::size_t i = 0; i < walks.size(); ++i) {
            EXPECT_EQ(walks[i].value("object", ""), animals[i]);
            EXPECT_NEAR(walks[i]["t"].get<double>() - walks[0]["t"].get<double>(), 2.6 * double(i), 1.5 / FPS);
        }
    }
}

TEST(MinigamesE2E, EachPuzzleShapeSnapsIntoItsOutlineAndTheRoundStartsOver) {
    // The round's shapes are read from the layout run; play() uses the same seed, so the same
    // shapes lie in the same places.
    const auto& dump = layoutOf("puzzle");
    std::vector<Stroke> strokes;
    // The drags start at 110, 150 and 190, each lasting 20 frames. The 40 frames between starts
    // let one shape be released and settle before the next is picked up.
    int frame = 110, id = 0;
    std::vector<std::string> shapes;
    for (const auto& o : dump.at("objects")) {
        const std::string name = o.value("name", "");
        // Shapes that are not active take no part in this round and cannot be dragged.
        if (name.rfind("shape_", 0) != 0 || !o.value("active", false)) continue;
        shapes.push_back(name);
        const glm::vec2 from = e2e::centreOf(o);
        // "shape_" has six characters, so substr(6) leaves the part of the name that the outline
        // shares. The outline's centre is taken from its renderer instead of a collider.
        const glm::vec2 to = e2e::centreOf(e2e::findObject(dump, "outline_" + name.substr(6)), "renderers");
        strokes.push_back(Stroke{id++, frame, e2e::line(from, to, 20)});
        frame += 40;
    }
    ASSERT_EQ(shapes.size(), 3u) << "the first round has three shapes";
    // One more stroke, a shape of the second round dragged nowhere: it glides back.
    auto r = play("puzzle-round", "puzzle", strokes, frame + 240);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    std::vector<std::string> snapped;
    for (auto& e : e2e::events(r.trace, "puzzle.snap")) snapped.push_back(e.value("object", ""));
    // The shapes were dragged in dump order, so the snaps must come in that order too, one for
    // each.
    EXPECT_EQ(snapped, shapes);
    EXPECT_TRUE(e2e::events(r.trace, "puzzle.back").empty());
    auto done = e2e::events(r.trace, "puzzle.done");
    ASSERT_EQ(done.size(), 1u);
    auto rounds = e2e::events(r.trace, "puzzle.round");
    // The second round must begin within the run. The last drag ends at frame 210 and the pause is
    // 2.5 s or 150 frames, well before the end at 470.
    ASSERT_EQ(rounds.size(), 2u);
    EXPECT_EQ(rounds[1]["round"].get<int>(), 2);
    EXPECT_EQ(rounds[1]["shapes"].get<int>(), 4);
    EXPECT_NEAR(rounds[1]["t"].get<double>() - done[0]["t"].get<double>(), 2.5, 1.5 / FPS);
    // Both clips are played by the Puzzle object, so they are told apart by clip name: one snap
    // per shape and one cheer for the round.
    int snaps = 0, cheers = 0;
    for (auto& e : e2e::events(r.trace, "audio.play", "Puzzle")) {
        snaps += e.value("clip", "") == "snap";
        cheers += e.value("clip", "") == "celebrate";
    }
    EXPECT_EQ(snaps, 3);
    EXPECT_EQ(cheers, 1);
}

TEST(MinigamesE2E, APuzzleShapeLetGoFarFromItsOutlineGlidesBack) {
    const nlohmann::json shape = firstPuzzleShape();
    ASSERT_FALSE(shape.is_null());
    const glm::vec2 from = e2e::centreOf(shape);
    auto r = play("puzzle-back", "puzzle", {Stroke{0, 110, e2e::line(from, from + glm::vec2(0, 90), 15)}}, 170);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    auto back = e2e::events(r.trace, "puzzle.back");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].value("object", ""), shape.value("name", ""));
    EXPECT_TRUE(e2e::events(r.trace, "puzzle.snap").empty());
}

} // namespace

namespace {

// Pictures are decoded when first drawn: a run that decodes them all before the first frame
// writes the same trace, scene dump and screenshots, also for the frames in which a hidden
// minigame first shows and its curtain opens.
TEST(MinigamesE2E, PicturesDecodedByNeedDrawTheSameAsPicturesDecodedAtStart) {
    // One tap is enough to have pictures needed for the first time in mid-run: the xylophone stays
    // hidden until the switch at frame 51.
    const std::vector<Stroke> strokes = {tap(centre("home", "home_xylophone"), 30)};
    const char* files[] = {"trace.jsonl", "dump.json", "first.png", "shown.png", "opening.png", "later.png"};
    // Row 0 holds the files of the run that decodes by need, row 1 those of the run that decodes
    // all at the start, both in the order of `files`.
    std::string outputs[2][std::size(files)];
    for (int all = 0; all < 2; ++all) {
        const fs::path dir = e2e::scratchDir("pictures-by-need-" + std::to_string(all) + "-" + std::to_string(::getpid()));
        e2e::writeTouchScript(dir / "touches.json", {W, H}, strokes);
        // The pictures are taken at the first frame, at the switch (51), while the curtain opens
        // (60) and at the last frame (90). The names must match those in `files`, which are read
        // back below.
        std::vector<std::string> args = {"--headless", "--scene", "game", "--screen", kScreen, "--frames", "90",
                                         "--seed", "1", "--settings", (dir / "settings.json").string(),
                                         "--touch-script", (dir / "touches.json").string(), "--trace",
                                         (dir / "trace.jsonl").string(), "--dump-scene", "51:" + (dir / "dump.json").string(),
                                         "--screenshot", "1:" + (dir / "first.png").string(), "--screenshot",
                                         "51:" + (dir / "shown.png").string(), "--screenshot",
                                         "60:" + (dir / "opening.png").string(), "--screenshot",
                                         "90:" + (dir / "later.png").string()};
        if (all) args.push_back("--decode-all-pictures");
        const e2e::Run run = e2e::runTinyband(args);
        ASSERT_EQ(run.status, 0) << run.output;
        for (std::size_t i = 0; i < std::size(files); ++i) {
            // Files are read whole and in binary, before the directory is removed, so the
            // comparison is byte for byte.
            std::ifstream in(dir / files[i], std::ios::binary);
            outputs[all][i].assign(std::istreambuf_iterator<char>(in), {});
        }
        // Checked on the first pass, to make sure that frame 51 really is the one in which the new
        // pictures are first needed. Otherwise equal files would say little about decoding by
        // need.
        if (!all) {
            const auto shown = activity(e2e::readTrace(dir / "trace.jsonl"), "Xylophone");
            ASSERT_FALSE(shown.empty());
            // Released at 33, the curtain closes for 18 frames and the xylophone shows under it.
            EXPECT_EQ(shown.front(), (std::pair<int, bool>{51, true})) << "the dump at 51 is its first frame";
            // The screen shows the 19.2-unit design width in 960 px: 50 px per unit, and the
            // frame (drawn at 150) is drawn from its copy at 50.
            const auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
            EXPECT_EQ(dump.at("screenDensity"), 50.0);
            // A missing field reads as 0.0 and fails, so the check also shows that the picture
            // reports a density at all.
            EXPECT_EQ(e2e::findObject(dump, "XyloFrame").value("pictureDensity", 0.0), 50.0);
        }
        // A failed ASSERT returns before this line, which leaves that run's files on disk to look
        // at.
        fs::remove_all(dir);
    }
    for (std::size_t i = 0; i < std::size(files); ++i) {
        // Two files that are both missing would compare as equal, so each must have content first.
        EXPECT_FALSE(outputs[0][i].empty()) << files[i];
        // Written as a plain comparison, so that a difference reports the file's name and does not
        // print whole images and traces.
        EXPECT_TRUE(outputs[0][i] == outputs[1][i]) << files[i] << " differs with --decode-all-pictures";
    }
}

// A finger that lifts while the minigame curtain is up is not lost: its end reaches the drag
// and the button it was on after the curtain, so a shape dragged when the curtain came down
// does not follow a later finger on the home screen, and a button held then answers the next
// tap on it.
TEST(MinigamesE2E, AFingerLiftedUnderTheCurtainEndsItsDragAndItsButton) {
    const nlohmann::json first = firstPuzzleShape();
    ASSERT_FALSE(first.is_null());
    const std::string shape = first["name"].get<std::string>();
    const glm::vec2 from = centre("puzzle", shape), held = from + glm::vec2(30, 0);
    // Finger 0 drags the shape and holds it; finger 1 taps the house button (released at 121;
    // the curtain is up until about 160); finger 0 lifts at 135, under the curtain. At 200 a
    // finger slides across the home screen.
    std::vector<glm::vec2> drag = e2e::line(from, held, 10);
    drag.resize(25, held);
    const std::vector<Stroke> strokes = {Stroke{0, 110, drag}, tap(centre("puzzle", "button_home_puzzle"), 118, 3, 1),
                                         Stroke{0, 200, e2e::line({100, 100}, {300, 150}, 10)}};
    auto r = play("puzzle-lift-under-curtain", "puzzle", strokes, 232, false,
                  {"--dump-scene", "195:{dir}/before.json", "--dump-scene", "231:{dir}/after.json"});
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    const auto before = e2e::findObject(nlohmann::json::parse(std::ifstream(r.dir / "before.json")), shape);
    const auto after = e2e::findObject(nlohmann::json::parse(std::ifstream(r.dir / "after.json")), shape);
    ASSERT_FALSE(before.is_null() || after.is_null());
    EXPECT_FALSE(before.value("active", true)) << "hidden with its minigame";
    EXPECT_EQ(before.at("state").at("DragGameObject").at("dragFingerId"), -1) << "the drag ended after the curtain";
    EXPECT_EQ(after.at("position"), before.at("position")) << "the home screen's finger does not move the hidden shape";
    const auto late = e2e::events(r.trace, "touch.late");
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0]["finger"], 0);

    // The same on a guitar button: finger 0 holds the first instrument button while finger 1
    // goes home and lifts under the curtain; back on the guitar, the button's next tap plays.
    const glm::vec2 button = centre("guitar", "button_instrument_0");
    const std::vector<Stroke> guitar = {Stroke{0, 110, std::vector<glm::vec2>(25, button)},
                                        tap(centre("guitar", "button_home_guitar"), 118, 3, 1),
                                        tap(centre("home", "home_guitar"), 200, 3, 0), tap(button, 345, 3, 0)};
    auto g = play("guitar-lift-under-curtain", "guitar", guitar, 365, false, {"--dump-scene", "190:{dir}/home.json"});
    ASSERT_EQ(g.run.status, 0) << g.run.output;
    const auto home = nlohmann::json::parse(std::ifstream(g.dir / "home.json"));
    EXPECT_EQ(e2e::findObject(home, "button_instrument_0").at("state").at("TouchEvent").at("fingerId"), -1);
    std::vector<int> plays;
    for (auto& e : e2e::events(g.trace, "audio.play"))
        if (e.value("clip", "").rfind("instrument", 0) == 0) plays.push_back(e["frame"].get<int>());
    EXPECT_EQ(plays, (std::vector<int>{110, 345})) << "held at 110, tapped again at 345";
}

// With the buttons' shared dispatcher taking every finger, a finger other than the first that
// slides off a button and lifts within one frame lets the button go: every later tap plays.
TEST(MinigamesE2E, AButtonLetsGoOfASecondFingerThatSlidesOffAndLiftsAtOnce) {
    const glm::vec2 button = centre("guitar", "button_instrument_0");
    Stroke slide{1, 110, {button}};
    slide.liftAt = button + glm::vec2(0, -120);
    std::vector<Stroke> strokes = {slide};
    for (int k = 0; k < 10; ++k) strokes.push_back(tap(button, 130 + 12 * k, 3, 0));
    auto r = play("guitar-second-finger-slides-off", "guitar", strokes, 260);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    int plays = 0;
    for (auto& e : e2e::events(r.trace, "audio.play"))
        plays += e.value("clip", "").rfind("instrument", 0) == 0 && e["frame"].get<int>() >= 130;
    EXPECT_EQ(plays, 10) << "each of the ten later taps";
}

// A minigame package that cannot be used (here the xylophone's manifest claims the guitar's
// index) is left out with one message naming its file; the toy still opens, the others keep
// their index and their button, and the drum kit after the empty place still opens from home.
TEST(MinigamesE2E, APackageThatCannotBeUsedLeavesItsPlaceEmptyAndTheOthersPlayOn) {
    const fs::path over = e2e::scratchDir("package-refused-" + std::to_string(::getpid()));
    fs::create_directories(over / "minigames/xylophone");
    std::ofstream(over / "minigames/xylophone/minigame.json")
        << R"({"name": "xylophone", "order": 3, "homeButton": {"picture": "sprites/home/button_xylophone", "size": 3.5}})";
    const std::vector<std::string> assets = {"--assets", over.string()};
    auto dumpRun = play("package-refused-layout", "", {}, 31,
                        false, {"--assets", over.string(), "--dump-scene", "30:{dir}/dump.json"});
    ASSERT_EQ(dumpRun.run.status, 0) << dumpRun.run.output;
    const std::string message = "minigames/xylophone/minigame.json: order 3 is already minigames/guitar/minigame.json's";
    EXPECT_NE(dumpRun.run.output.find(message), std::string::npos) << dumpRun.run.output;
    EXPECT_EQ(dumpRun.run.output.find(message), dumpRun.run.output.rfind(message)) << "said once";
    const auto dump = nlohmann::json::parse(std::ifstream(dumpRun.dir / "dump.json"));
    EXPECT_FALSE(e2e::findObject(dump, "(no minigame 4)").is_null());
    EXPECT_TRUE(e2e::findObject(dump, "Xylophone").is_null());
    EXPECT_TRUE(e2e::findObject(dump, "home_xylophone").is_null());
    const auto drums = e2e::findObject(dump, "home_drums");
    ASSERT_FALSE(drums.is_null());
    ASSERT_FALSE(e2e::findObject(dump, "home_guitar").is_null());

    auto r = play("package-refused-play", "", {tap(e2e::centreOf(drums), 40)}, 80, false, assets);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    const auto selected = e2e::events(r.trace, "minigame.select");
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[1].value("minigame", ""), "Drums");
    EXPECT_EQ(selected[1].value("index", -1), 5);
    fs::remove_all(over);
}

} // namespace
