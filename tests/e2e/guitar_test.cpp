// The guitar screen as a child meets it: the real binary, headless, touched by scripts,
// checked through its trace, its recorded sound and its screenshots.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <unistd.h>

#include "e2e_support.h"
#include "tests/support/hf_energy.h"

namespace {

using e2e::Stroke;
namespace fs = std::filesystem;

constexpr int W = 960, H = 540;
constexpr double FPS = 60;

// Where things are on screen, read once from a scene dump of the real game scene.
struct Layout {
    nlohmann::json dump;
    glm::vec2 centre(const std::string& object, const char* what = "colliders") const {
        auto o = e2e::findObject(dump, object);
        if (o.is_null()) throw std::runtime_error("no object " + object + " in the scene dump");
        return e2e::centreOf(o, what);
    }
    std::array<float, 4> rect(const std::string& object, const char* what = "colliders") const {
        auto r = e2e::findObject(dump, object).at(what).at(0);
        return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    }
};

const Layout& layout() {
    static Layout l = [] {
        auto dir = e2e::scratchDir("layout-" + std::to_string(::getpid()));
        auto run = e2e::runTinyband({"--headless", "--scene", "game", "--minigame", "guitar", "--screen", std::to_string(W) + "x" + std::to_string(H), "--frames",
                                     "100", "--settings", (dir / "settings.json").string(), "--dump-scene",
                                     "99:" + (dir / "dump.json").string()});
        if (run.status != 0) throw std::runtime_error("layout run failed: " + run.output);
        Layout out;
        {
            std::ifstream in(dir / "dump.json");
            out.dump = nlohmann::json::parse(in);
        }
        fs::remove_all(dir);
        return out;
    }();
    return l;
}

struct Result {
    e2e::Run run;
    std::vector<nlohmann::json> trace;
    e2e::Wav audio;
    fs::path dir;
};

// Runs the game screen for `frames` frames with the strokes; screenshots at the frames given.
Result play(const std::string& name, const std::vector<Stroke>& strokes, int frames,
            const std::vector<int>& screenshotFrames = {}, const std::vector<std::string>& more = {}) {
    Result r;
    r.dir = e2e::scratchDir(name);
    e2e::writeTouchScript(r.dir / "touches.json", {W, H}, strokes);
    // The guitar alone: with the background music switched off (as a parent can) and a sound
    // table without words put before the toy's, every sound in the recording is a string, a
    // song or an instrument.
    std::ofstream(r.dir / "settings.json") << R"({"music_model_config": 0})";
    fs::create_directories(r.dir / "no-words/Game");
    std::ofstream(r.dir / "no-words/Game/multilanguage-sounds.json") << R"({"name": "no words", "groupSounds": []})";
    std::vector<std::string> args = {"--headless",     "--scene", "game", "--minigame", "guitar", "--screen", std::to_string(W) + "x" + std::to_string(H),
                                     "--frames",       std::to_string(frames),
                                     "--seed",         "1",
                                     "--settings",     (r.dir / "settings.json").string(),
                                     "--touch-script", (r.dir / "touches.json").string(),
                                     "--trace",        (r.dir / "trace.jsonl").string(),
                                     "--record-audio", (r.dir / "audio.wav").string(),
                                     "--assets",       (r.dir / "no-words").string()};
    args.insert(args.end(), more.begin(), more.end());
    for (int f : screenshotFrames) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(f) + ":" + (r.dir / ("frame" + std::to_string(f) + ".png")).string());
    }
    r.run = e2e::runTinyband(args);
    r.trace = e2e::readTrace(r.dir / "trace.jsonl");
    r.audio = e2e::readWav(r.dir / "audio.wav");
    return r;
}

std::vector<std::string> playedObjects(const std::vector<nlohmann::json>& trace, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : e2e::events(trace, "audio.play")) {
        auto o = e.value("object", "");
        if (o.rfind(prefix, 0) == 0) out.push_back(o);
    }
    return out;
}

std::string stringName(int i) { return "string_" + std::to_string(i); }

// A tap: down on the point for `frames` frames, then up.
Stroke tap(glm::vec2 at, int startFrame, int frames = 3, int id = 0) {
    return Stroke{id, startFrame, std::vector<glm::vec2>(static_cast<std::size_t>(frames), at)};
}

// Pop-ins end about 1.3 s in; touches start after them so that their sounds stay apart.
constexpr int quietFrame = 90;

TEST(GuitarE2E, AGlissandoAcrossAllSixStringsPlaysEachNoteOnceInOrder) {
    const auto& l = layout();
    const glm::vec2 top = l.centre(stringName(0)), bottom = l.centre(stringName(5));
    const float x = top.x - 120; // off the middle, where the strings are free
    auto r = play("glissando", {Stroke{0, quietFrame, e2e::line({x, top.y + 40}, {x, bottom.y - 40}, 60)}}, 200);
    ASSERT_EQ(r.run.status, 0) << r.run.output;

    EXPECT_EQ(playedObjects(r.trace, "string_"),
              (std::vector<std::string>{"string_0", "string_1", "string_2", "string_3", "string_4", "string_5"}));

    // In the sound: six note onsets after the touch began, one per string, each at the
    // frame its string was reached.
    const std::size_t from = static_cast<std::size_t>((quietFrame - 1) / FPS * r.audio.rate);
    std::vector<std::size_t> onsets;
    for (auto o : e2e::onsets(r.audio, 6.0f, 0.08))
        if (o >= from) onsets.push_back(o);
    std::vector<nlohmann::json> plays;
    for (auto& e : e2e::events(r.trace, "audio.play"))
        if (e.value("object", "").rfind("string_", 0) == 0) plays.push_back(e);
    std::string heard;
    for (auto o : onsets) heard += std::to_string(double(o) / r.audio.rate) + " ";
    ASSERT_EQ(onsets.size(), 6u) << "onsets at " << heard;
    for (std::size_t i = 0; i < 6; ++i) {
        const double playedAt = plays[i].at("t").get<double>() - 1 / FPS; // samples of frame n render during frame n
        EXPECT_NEAR(double(onsets[i]) / r.audio.rate, playedAt, 0.03) << stringName(int(i));
    }
}

TEST(GuitarE2E, OnTheDesktopTheMouseStrumsTheStringsToo) {
    const auto& l = layout();
    const glm::vec2 top = l.centre(stringName(1)), bottom = l.centre(stringName(3));
    Stroke mouse{0, quietFrame, e2e::line({top.x - 200, top.y + 20}, {top.x - 200, bottom.y}, 30)};
    mouse.mouse = true;
    auto r = play("mouse", {mouse}, quietFrame + 50);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    EXPECT_EQ(playedObjects(r.trace, "string_"), (std::vector<std::string>{"string_1", "string_2", "string_3"}));
}

TEST(GuitarE2E, AFingerThatMovesWithinAStringPlaysItOnce) {
    const auto& l = layout();
    const glm::vec2 c = l.centre(stringName(2));
    std::vector<glm::vec2> wiggle;
    for (int i = 0; i < 30; ++i) wiggle.push_back(c + glm::vec2(std::sin(i * 0.5f) * 60, std::cos(i * 0.7f) * 5));
    auto r = play("within", {Stroke{0, quietFrame, wiggle}}, 160);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    EXPECT_EQ(playedObjects(r.trace, "string_"), std::vector<std::string>{"string_2"});
}

TEST(GuitarE2E, TappingARingingStringRestartsItsNote) {
    const auto& l = layout();
    const glm::vec2 c = l.centre(stringName(1)) + glm::vec2(-100, 0);
    auto r = play("restart", {tap(c, quietFrame), tap(c, quietFrame + 30)}, 180);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    auto plays = e2e::events(r.trace, "audio.play", "string_1");
    ASSERT_EQ(plays.size(), 2u);
    // Stopped and started again while it rang (the note lasts well over half a second).
    auto stops = e2e::events(r.trace, "audio.stop", "string_1");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]["frame"], plays[1]["frame"]);

    // The level drops while the first note decays and jumps back up at the second.
    const auto at = [&](double t) { return static_cast<std::size_t>(t * r.audio.rate); };
    const double t2 = plays[1]["t"].get<double>() - 1 / FPS;
    EXPECT_GT(e2e::rms(r.audio, at(t2 + 0.005), at(t2 + 0.05)), 1.5 * e2e::rms(r.audio, at(t2 - 0.05), at(t2)));
}

TEST(GuitarE2E, ThePushedPictureShowsWhileHeldAndTheNormalOneAfter) {
    const auto& l = layout();
    const auto rect = l.rect(stringName(3), "renderers");
    const glm::vec2 touch = {rect[0] + rect[2] * 0.25f, rect[1] + rect[3] / 2};
    const glm::ivec2 probe = {int(rect[0] + rect[2] * 0.75f), int(rect[1] + rect[3] / 2)};
    auto r = play("pushed", {tap(touch, quietFrame, 30)}, quietFrame + 50,
                  {quietFrame - 5, quietFrame + 20, quietFrame + 40});
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    auto before = e2e::readPng(r.dir / ("frame" + std::to_string(quietFrame - 5) + ".png"));
    auto held = e2e::readPng(r.dir / ("frame" + std::to_string(quietFrame + 20) + ".png"));
    auto after = e2e::readPng(r.dir / ("frame" + std::to_string(quietFrame + 40) + ".png"));
    ASSERT_EQ(before.width, W);
    ASSERT_EQ(held.width, W);
    const auto a = before.at(probe.x, probe.y), b = held.at(probe.x, probe.y), c = after.at(probe.x, probe.y);
    EXPECT_NE(a, b) << "the pushed image is tinted";
    EXPECT_EQ(a, c) << "the normal picture is back after release";
}

TEST(GuitarE2E, ASongButtonStartsItsSongAndBlinksAndASecondPressStopsIt) {
    const auto& l = layout();
    const glm::vec2 button = l.centre("button_song_0");
    const int press1 = quietFrame, press2 = quietFrame + 90;
    // Frames after the first press: 10 (lit), 40 (white), 70 (lit); after the second: 20.
    const std::vector<int> shots = {press1 - 5, press1 + 10, press1 + 40, press1 + 70, press2 + 20};
    auto r = play("song", {tap(button, press1), tap(button, press2)}, press2 + 30, shots);
    ASSERT_EQ(r.run.status, 0) << r.run.output;

    auto plays = e2e::events(r.trace, "audio.play");
    auto song = std::find_if(plays.begin(), plays.end(), [](auto& e) { return e.value("clip", "") == "song_0"; });
    ASSERT_NE(song, plays.end());
    EXPECT_EQ((*song)["frame"].get<int>(), press1);
    bool stopped = false;
    for (auto& e : e2e::events(r.trace, "audio.stop", (*song)["object"].get<std::string>()))
        stopped |= e["frame"].get<int>() == press2;
    EXPECT_TRUE(stopped);

    const auto brightness = [&](int frame) {
        auto img = e2e::readPng(r.dir / ("frame" + std::to_string(frame) + ".png"));
        auto p = img.at(int(button.x), int(button.y + 10));
        return (p.r + p.g + p.b) / 3.0;
    };
    const double white = brightness(press1 - 5);
    EXPECT_LT(brightness(press1 + 10), white * 0.85) << "lit";
    EXPECT_NEAR(brightness(press1 + 40), white, 2.0) << "white again half a second later";
    EXPECT_LT(brightness(press1 + 70), white * 0.85) << "lit again";
    EXPECT_NEAR(brightness(press2 + 20), white, 2.0) << "the second press leaves the button white";
}

// The songs stream from their files; the strings, the drum and the tremolo-bent notes are
// decoded whole (one of them by the press itself when the background has not got to it).
// Played with every clip decoded whole instead, the recording is the same to the byte.
TEST(GuitarE2E, TheRecordingIsTheSameWhetherTheSongsStreamOrNot) {
    const auto& l = layout();
    const glm::vec2 top = l.centre(stringName(0)), bottom = l.centre(stringName(5));
    const float x = top.x - 120;
    const int song = quietFrame, strum = quietFrame + 30, end = quietFrame + 330;
    const std::vector<Stroke> strokes = {
        tap(l.centre("button_song_1"), song, 3, 1),
        Stroke{2, strum, e2e::line({x, top.y + 40}, {x, bottom.y - 40}, 30)},
        tap(l.centre("button_instrument_0"), strum + 40, 3, 3),
        tap(l.centre("button_tremolo"), strum + 45, 3, 4),
        tap(l.centre("button_song_1"), strum + 120, 3, 5), // stops the song
        tap(l.centre("button_song_2"), strum + 150, 3, 6), // and another starts
    };
    const fs::path whole = e2e::scratchDir("streaming-whole-project");
    e2e::writeProjectWithoutStreaming(whole);
    auto streamed = play("streaming-streamed", strokes, end);
    auto decoded = play("streaming-whole", strokes, end, {}, {"--assets", whole.string()});
    ASSERT_EQ(streamed.run.status, 0) << streamed.run.output;
    ASSERT_EQ(decoded.run.status, 0) << decoded.run.output;

    const auto streamedPlays = [](const Result& r) {
        std::vector<std::string> out;
        for (auto& e : e2e::events(r.trace, "audio.play"))
            if (e.value("streamed", false)) out.push_back(e.value("clip", ""));
        return out;
    };
    EXPECT_EQ(streamedPlays(streamed), (std::vector<std::string>{"song_1", "song_2"}));
    EXPECT_TRUE(streamedPlays(decoded).empty());
    EXPECT_GT(e2e::events(streamed.trace, "audio.play").size(), 8u) << "strings, drum and songs played";
    EXPECT_TRUE(e2e::sameBytes(streamed.dir / "audio.wav", decoded.dir / "audio.wav"));
}

TEST(GuitarE2E, TheTremoloBendsASoundingStringToPointEightAndBack) {
    const auto& l = layout();
    const glm::vec2 string = l.centre(stringName(5)) + glm::vec2(-100, 0);
    const glm::vec2 tremolo = l.centre("button_tremolo");
    const int pluck = quietFrame, bend = quietFrame + 12;
    auto r = play("tremolo", {tap(string, pluck), tap(tremolo, bend, 3, 0)}, bend + 60);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    EXPECT_EQ(e2e::events(r.trace, "tween.start").size() >= 6, true);

    const double t0 = (bend - 1) / FPS; // the tween starts in the tremolo press's frame
    const auto f = [&](double from, double to) {
        return e2e::dominantFrequency(r.audio, std::size_t(from * r.audio.rate), std::size_t(to * r.audio.rate));
    };
    const double base = f(t0 - 0.1, t0 - 0.01);
    ASSERT_GT(base, 60.0);
    EXPECT_NEAR(f(t0 + 0.18, t0 + 0.22) / base, 0.8, 0.03) << "bent down at the turn";
    EXPECT_NEAR(f(t0 + 0.42, t0 + 0.5) / base, 1.0, 0.02) << "back within 0.4 s";
}

TEST(GuitarE2E, TheButtonsPopInOneByOneAfterFourTenths) {
    auto r = play("popin", {}, 100);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    std::vector<double> hidden, shown;
    for (auto& e : e2e::events(r.trace, "object.active")) {
        if (e.value("object", "").rfind("button_", 0) != 0) continue;
        (e["active"].get<bool>() ? shown : hidden).push_back(e["t"].get<double>());
    }
    ASSERT_GE(hidden.size(), 7u);
    ASSERT_EQ(shown.size(), hidden.size());
    EXPECT_NEAR(shown[0] - hidden[0], 0.4, 1.01 / FPS);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NEAR(shown[i] - shown[i - 1], 0.1, 1.01 / FPS) << i;
    // Each pop-in plays the pop sound.
    std::size_t pops = 0;
    for (auto& e : e2e::events(r.trace, "audio.play")) pops += e.value("clip", "") == "pop";
    EXPECT_EQ(pops, shown.size());
}

// A toddler's other hand rests on the screen (below the guitar) the whole time: the
// strings, the drum button and the tremolo arm all still answer the other fingers.
TEST(GuitarE2E, AHandRestingOnTheScreenSilencesNothing) {
    const auto& l = layout();
    const auto body = l.rect("Body", "renderers");
    const glm::vec2 palm = {body[0] + body[2] * 0.5f, body[1] - 12};
    const glm::vec2 top = l.centre(stringName(0)), bottom = l.centre(stringName(5));
    const float x = top.x - 120;
    const int strum = quietFrame, drum = quietFrame + 70, arm = quietFrame + 90, end = quietFrame + 130;
    std::vector<Stroke> strokes;
    for (int i = 0; i < 4; ++i) // four fingers of a palm, held still from the start
        strokes.push_back(tap(palm + glm::vec2(float(i) * 25, float(i % 2) * 6), 20, end - 20, 5 + i));
    strokes.push_back(Stroke{1, strum, e2e::line({x, top.y + 40}, {x, bottom.y - 40}, 40)});
    strokes.push_back(tap(l.centre("button_instrument_0"), drum, 3, 2));
    strokes.push_back(tap(l.centre("Tremolo"), arm, 3, 3));
    auto r = play("palm", strokes, end);
    ASSERT_EQ(r.run.status, 0) << r.run.output;

    EXPECT_EQ(playedObjects(r.trace, "string_"),
              (std::vector<std::string>{"string_0", "string_1", "string_2", "string_3", "string_4", "string_5"}));
    bool drummed = false;
    for (auto& e : e2e::events(r.trace, "audio.play"))
        drummed |= e.value("clip", "") == "instrument_0" && e["frame"].get<int>() == drum;
    EXPECT_TRUE(drummed) << "the drum button sounds";
    int armTweens = 0, pitchTweens = 0;
    for (auto& e : e2e::events(r.trace, "tween.start")) {
        if (e["frame"].get<int>() != arm) continue;
        armTweens += e.value("object", "") == "Tremolo" && e.value("kind", "") == "rotation";
        pitchTweens += e.value("object", "").rfind("string_", 0) == 0;
    }
    EXPECT_EQ(armTweens, 1) << "touching the arm tilts it";
    EXPECT_EQ(pitchTweens, 6) << "and bends every string";
}

// Every button answers a tap with a visible pop: its picture swells and settles back.
TEST(GuitarE2E, EveryButtonPopsWhenPressed) {
    const auto& l = layout();
    const char* buttons[] = {"button_song_0",       "button_song_1",       "button_song_2",      "button_tremolo",
                             "button_instrument_0", "button_instrument_1", "button_instrument_2"};
    std::vector<Stroke> strokes;
    int id = 0;
    for (const char* b : buttons) strokes.push_back(tap(l.centre(b), quietFrame, 3, id++));
    const fs::path dir = e2e::scratchDir("punch");
    e2e::writeTouchScript(dir / "touches.json", {W, H}, strokes);
    auto run = e2e::runTinyband({"--headless", "--scene", "game", "--minigame", "guitar", "--screen", std::to_string(W) + "x" + std::to_string(H), "--frames",
                                 std::to_string(quietFrame + 45), "--settings", (dir / "settings.json").string(),
                                 "--touch-script", (dir / "touches.json").string(), "--dump-scene",
                                 std::to_string(quietFrame + 15) + ":" + (dir / "during.json").string(),
                                 "--dump-scene", std::to_string(quietFrame + 40) + ":" + (dir / "after.json").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto width = [&](const char* file, const char* object) {
        std::ifstream in(dir / file);
        return e2e::findObject(nlohmann::json::parse(in), object).at("renderers").at(0)[2].get<float>();
    };
    for (const char* b : buttons) {
        SCOPED_TRACE(b);
        const float rest = l.rect(b, "renderers")[2];
        EXPECT_GT(width("during.json", b), rest * 1.1f) << "swollen at the turn of the punch";
        EXPECT_NEAR(width("after.json", b), rest, rest * 0.01f) << "back at rest";
    }
}

// The loudest play: a song, the drum and a whole hand strumming all six strings down and up
// again and again, restarting notes that still ring. It stays under -1 dBFS without the
// limiter having much to do, and nothing clicks: no note start, restart or stop.
TEST(GuitarE2E, AWholeHandOverASongStaysUnderFullScaleAndNeverClicks) {
    const auto& l = layout();
    const glm::vec2 top = l.centre(stringName(0)), bottom = l.centre(stringName(5));
    const auto strings = l.rect(stringName(0));
    const int song = quietFrame, strum = quietFrame + 20, end = strum + 150;
    std::vector<Stroke> strokes = {tap(l.centre("button_song_1"), song, 3, 20)};
    for (int f = 0; f < 10; ++f) {
        std::vector<glm::vec2> points;
        const float x = strings[0] + strings[2] * (0.1f + 0.08f * float(f));
        for (int i = 0; i < 120; ++i) {
            const float s = std::sin(float(i + 2 * f) * 2.0f * 3.14159f / 20.0f); // down and up in 1/3 s
            points.push_back({x, (top.y + bottom.y) / 2 + (top.y - bottom.y) * 0.6f * s});
        }
        strokes.push_back(Stroke{f, strum, points});
    }
    for (int i = 0; i < 4; ++i) strokes.push_back(tap(l.centre("button_instrument_0"), strum + 10 + 30 * i, 3, 11));
    auto r = play("loudest", strokes, end);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    EXPECT_GE(playedObjects(r.trace, "string_").size(), 60u) << "the strings are played hard";

    const auto mix = e2e::events(r.trace, "audio.mix");
    ASSERT_EQ(mix.size(), 1u);
    EXPECT_LE(mix[0]["peakDbfs"].get<double>(), -1.0);
    EXPECT_LE(mix[0]["limiterMaxReductionDb"].get<double>(), 0.5) << "the levels leave the limiter little to do";
    float peak = 0;
    std::vector<float> left;
    for (std::size_t i = 0; i < r.audio.frames(); ++i) {
        left.push_back(r.audio.samples[i * 2]);
        peak = std::max(peak, std::abs(r.audio.samples[i * 2]));
    }
    EXPECT_LE(20 * std::log10(peak), -1.0 + 1e-3);
    std::vector<long> clicks;
    EXPECT_EQ(hf::countClicks(left, r.audio.rate, 16.0, &clicks), 0)
        << "first at " << (clicks.empty() ? 0.0 : double(clicks[0]) / r.audio.rate) << " s";
}

} // namespace

