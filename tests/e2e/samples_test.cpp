// Every topic sample (samples/<topic>.cpp) run headless as a newcomer would run it, and
// checked for what it shows, so that none rots: each case runs its sample with a trace, a
// scene dump or a screenshot and reads them. Touches come from the sample's own live
// layout (a first run's scene dump), never from typed coordinates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr glm::ivec2 kScreen{1920, 1080};

struct Sample {
    std::string topic;
    fs::path dir;

    // Runs the sample headless at kScreen for `frames` frames with a trace; more arguments after.
    e2e::Run run(int frames, std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames), "--screen", "1920x1080",
                                         "--trace", (dir / "trace.jsonl").string()};
        args.insert(args.end(), more.begin(), more.end());
        return e2e::runProgram(std::string(TB_SAMPLES_BIN) + "/sample_" + topic, args);
    }
    std::vector<json> trace() const { return e2e::readTrace(dir / "trace.jsonl"); }
    std::string dumpArg(int frame, const std::string& name) const {
        return std::to_string(frame) + ":" + (dir / (name + ".json")).string();
    }
    json dump(const std::string& name) const { return json::parse(std::ifstream(dir / (name + ".json"))); }
    std::string shotArg(int frame, const std::string& name) const {
        return std::to_string(frame) + ":" + (dir / (name + ".png")).string();
    }
    e2e::Image shot(const std::string& name) const { return e2e::readPng(dir / (name + ".png")); }
};

// The object of a dump by name; fails the test when it is missing.
json object(const json& dump, const std::string& name) {
    json o = e2e::findObject(dump, name);
    EXPECT_FALSE(o.is_null()) << "no object \"" << name << "\" in the dump";
    return o;
}

glm::vec4 rect(const json& object, const char* what = "renderers") {
    const json& r = object.at(what).at(0);
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

bool near(glm::u8vec4 a, glm::u8vec4 b, int tolerance = 24) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    return true;
}

void expectRanCleanly(const e2e::Run& run) {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
}

// Sprites: the layer decides before the order (blue over red where they overlap), and a
// mirrored sprite is the other's mirror image.
void checkSprites(const Sample& s) {
    expectRanCleanly(s.run(2, {"--dump-scene", s.dumpArg(2, "scene"), "--screenshot", s.shotArg(2, "shot")}));
    const json dump = s.dump("scene");
    const e2e::Image shot = s.shot("shot");
    const glm::vec4 red = rect(object(dump, "Red Square")), blue = rect(object(dump, "Blue Square"));
    const glm::vec2 overlap{(std::max(red.x, blue.x) + std::min(red.x + red.z, blue.x + blue.z)) / 2,
                            (std::max(red.y, blue.y) + std::min(red.y + red.w, blue.y + blue.w)) / 2};
    const glm::u8vec4 top = shot.at(int(overlap.x), int(overlap.y));
    EXPECT_GT(top.b, 200) << "the overlap is not blue";
    EXPECT_LT(top.r, 100) << "the overlap is not blue";

    const glm::vec4 lamb = rect(object(dump, "Lamb")), mirrored = rect(object(dump, "Lamb Mirrored"));
    ASSERT_EQ(glm::vec2(lamb.z, lamb.w), glm::vec2(mirrored.z, mirrored.w));
    int differing = 0;
    for (int dy = 10; dy < int(lamb.w); dy += 20)
        for (int dx = 5; dx < int(lamb.z); dx += 10) {
            const glm::u8vec4 a = shot.at(int(lamb.x) + dx, int(lamb.y) + dy);
            const glm::u8vec4 b = shot.at(int(mirrored.x + mirrored.z) - 1 - dx, int(mirrored.y) + dy);
            if (!near(a, b)) ++differing;
        }
    EXPECT_LE(differing, 3) << "the mirrored lamb is not the lamb's mirror image";
}

// Cameras: the main camera pans (the parade moves left on the screen by its speed), the
// star converted from a screen point stays put, and the corner camera draws its viewport.
void checkCameras(const Sample& s) {
    expectRanCleanly(s.run(120, {"--dump-scene", s.dumpArg(30, "early"), "--dump-scene", s.dumpArg(120, "late"),
                                 "--screenshot", s.shotArg(120, "shot")}));
    const json early = s.dump("early"), late = s.dump("late");
    const float moved = rect(object(late, "Lamb")).x - rect(object(early, "Lamb")).x;
    EXPECT_NEAR(moved, -90.0f / 60.0f * 1.5f * 100.0f, 2.0f) << "the main camera did not pan at 1.5 units/s";
    const glm::vec4 starEarly = rect(object(early, "Star")), starLate = rect(object(late, "Star"));
    EXPECT_NEAR(starEarly.x, starLate.x, 1.0f);
    EXPECT_NEAR(starEarly.y, starLate.y, 1.0f);

    ASSERT_EQ(late.at("cameras").size(), 2u);
    const json& corner = late.at("cameras").at(1);
    EXPECT_EQ(corner.at("name"), "Corner Camera");
    const json& vp = corner.at("viewport");
    EXPECT_NEAR(vp[0].get<float>(), 0.73f * 1920, 1.0f);
    EXPECT_NEAR(vp[1].get<float>(), 0.70f * 1080, 1.0f);
    const glm::u8vec4 sky = s.shot("shot").at(int(vp[0].get<float>()) + 10, int(vp[1].get<float>() + vp[3].get<float>()) - 10);
    EXPECT_TRUE(near(sky, {77, 128, 204, 255}, 6)) << "the corner viewport is not the corner camera's sky";
}

// Tweens: the delayed star grows, then spins from its completion; the lamb's walk ends where
// it was sent and its completion starts the walk back.
void checkTweens(const Sample& s) {
    expectRanCleanly(s.run(200, {"--dump-scene", s.dumpArg(150, "walked")}));
    const std::vector<json> trace = s.trace();
    const auto star = e2e::events(trace, "tween.start", "Star");
    ASSERT_EQ(star.size(), 2u);
    EXPECT_EQ(star[0].at("id"), "star grows");
    EXPECT_NEAR(star[0].at("t").get<double>(), 0.5, 0.02);
    EXPECT_EQ(star[1].at("id"), "star spins");
    EXPECT_NEAR(star[1].at("t").get<double>() - star[0].at("t").get<double>(), 0.6, 0.04);
    const auto walks = e2e::events(trace, "tween.start", "Lamb");
    ASSERT_EQ(walks.size(), 2u);
    EXPECT_NEAR(walks[1].at("t").get<double>() - walks[0].at("t").get<double>(), 2.5, 0.04);
    EXPECT_NEAR(object(s.dump("walked"), "Lamb").at("position")[0].get<float>(), 6.0f, 0.05f);
}

// UI: a tap on the button (found in the live layout) counts on the label and pops; a tap on
// the panel beside it does nothing.
void checkUi(const Sample& s) {
    expectRanCleanly(s.run(2, {"--dump-scene", s.dumpArg(2, "layout")}));
    const json layout = s.dump("layout");
    const glm::vec2 button = e2e::uiCentreOf(object(layout, "Pop Button"));
    const json panelRect = object(layout, "Panel").at("uiRect");
    const glm::vec2 panel{panelRect[0].get<float>(), panelRect[1].get<float>()}; // its bottom-left corner
    e2e::writeTouchScript(s.dir / "taps.json", kScreen,
                          {{0, 20, {button, button, button}}, {1, 40, {panel + glm::vec2(40), panel + glm::vec2(40)}}});
    expectRanCleanly(s.run(60, {"--touch-script", (s.dir / "taps.json").string(), "--dump-scene", s.dumpArg(60, "after")}));
    EXPECT_EQ(e2e::events(s.trace(), "ui.click").size(), 1u);
    EXPECT_EQ(e2e::events(s.trace(), "audio.play", "Pop Button").size(), 1u);
    EXPECT_EQ(object(s.dump("after"), "Count").at("text"), "Taps: 1");
}

// Touch: a finger landing on the drum plays it once while held; one sliding onto the bell
// plays nothing, one landing on it plays it; each finger carries its bubble while it is down.
void checkTouch(const Sample& s) {
    expectRanCleanly(s.run(2, {"--dump-scene", s.dumpArg(2, "layout")}));
    const json layout = s.dump("layout");
    const glm::vec2 drum = e2e::centreOf(object(layout, "Drum")), bell = e2e::centreOf(object(layout, "Bell"));
    std::vector<glm::vec2> hold(30, drum);
    e2e::writeTouchScript(s.dir / "fingers.json", kScreen,
                          {{0, 10, hold}, {1, 20, e2e::line(bell + glm::vec2(0, -400), bell, 10)}, {2, 45, {bell, bell}}});
    expectRanCleanly(s.run(60, {"--touch-script", (s.dir / "fingers.json").string(), "--dump-scene",
                                s.dumpArg(25, "held"), "--dump-scene", s.dumpArg(55, "lifted")}));
    const std::vector<json> trace = s.trace();
    const auto drums = e2e::events(trace, "audio.play", "Drum"), bells = e2e::events(trace, "audio.play", "Bell");
    ASSERT_EQ(drums.size(), 1u);
    EXPECT_EQ(drums[0].at("frame"), 10);
    ASSERT_EQ(bells.size(), 1u);
    EXPECT_EQ(bells[0].at("frame"), 45);
    const json held = s.dump("held");
    const glm::vec2 bubble = e2e::centreOf(object(held, "Finger 1"), "renderers");
    const glm::vec2 finger = e2e::line(bell + glm::vec2(0, -400), bell, 10)[25 - 20];
    EXPECT_NEAR(bubble.x, finger.x, 2.0f);
    EXPECT_NEAR(bubble.y, finger.y, 2.0f);
    EXPECT_FALSE(object(held, "Finger 0").is_null());
    EXPECT_TRUE(e2e::findObject(s.dump("lifted"), "Finger 0").is_null()) << "a lifted finger keeps its bubble";
}

// Audio: the scale's eight notes in order a quarter second apart, each heard as an onset in
// the recording; the bell at its three pitches; the music stopped after them.
void checkAudio(const Sample& s) {
    expectRanCleanly(s.run(300, {"--record-audio", (s.dir / "audio.wav").string()}));
    const auto plays = e2e::events(s.trace(), "audio.play");
    ASSERT_EQ(plays.size(), 12u);
    EXPECT_EQ(plays[0].at("object"), "Music");
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(plays[1 + i].at("object"), "Bar " + std::to_string(i));
        if (i > 0) {
            EXPECT_NEAR(plays[1 + i].at("t").get<double>() - plays[i].at("t").get<double>(), 0.25, 0.02);
        }
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plays[9 + i].at("pitch").get<float>(), std::vector<float>({1, 1.25f, 1.5f})[i]);
    const auto stops = e2e::events(s.trace(), "audio.stop", "Music");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_GT(stops[0].at("t").get<double>(), plays[11].at("t").get<double>());

    // Each note is heard when it was asked for: an onset within 10 ms of the frame's start
    // (the trace's t is the frame's end).
    const e2e::Wav wav = e2e::readWav(s.dir / "audio.wav");
    const std::vector<std::size_t> onsets = e2e::onsets(wav);
    for (int i = 0; i < 8; ++i) {
        const double asked = plays[1 + i].at("t").get<double>() - 1.0 / 60;
        EXPECT_TRUE(std::any_of(onsets.begin(), onsets.end(), [&](std::size_t f) {
            return std::abs(double(f) / wav.rate - asked) < 0.01 + 1.0 / 60;
        })) << "bar " << i << " is not heard at " << asked << " s";
    }
}

// Physics: five copies of the template ball fall, roll off the plank and rest on the grass
// side by side, none sunk into the ground or into each other.
void checkPhysics(const Sample& s) {
    expectRanCleanly(s.run(300, {"--dump-scene", s.dumpArg(300, "rest")}));
    const json rest = s.dump("rest");
    const glm::vec4 ground = rect(object(rest, "Ground"), "colliders");
    const glm::vec4 plank = rect(object(rest, "Plank"), "colliders");
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        const glm::vec4 ball = rect(object(rest, "Ball " + std::to_string(i)), "colliders");
        EXPECT_NEAR(ball.y, ground.y + ground.w, 5.0f) << "ball " << i << " is not resting on the grass";
        EXPECT_GT(ball.x, plank.x + plank.z - 20) << "ball " << i << " did not roll off the plank";
        xs.push_back(ball.x);
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 106.0f) << "two balls overlap";
}

// Scene files: the file's interval (not the class default) sets the chimes, and each chime's
// wired calls ring the bell and play the template copy, with the copy's own burst count.
void checkSceneFiles(const Sample& s) {
    expectRanCleanly(s.run(200));
    const std::vector<json> trace = s.trace();
    const auto rings = e2e::events(trace, "audio.play", "Bell");
    const auto bursts = e2e::events(trace, "particles.play", "Bell Sparkles");
    ASSERT_EQ(rings.size(), 3u);
    ASSERT_EQ(bursts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(rings[i].at("t").get<double>(), 1.0 + i, 0.03);
        EXPECT_EQ(bursts[i].at("frame"), rings[i].at("frame"));
        EXPECT_EQ(bursts[i].at("count"), 40);
    }
}

// Skeletons: idle, the hop after three seconds, idle again when the hop is complete; the
// sparkle on the head bone moves with the head.
void checkSkeletons(const Sample& s) {
    expectRanCleanly(s.run(300, {"--dump-scene", s.dumpArg(36, "tilted"), "--dump-scene", s.dumpArg(72, "upright")}));
    const auto changes = e2e::events(s.trace(), "skeleton.animation", "Owl");
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].at("animation"), "idle");
    EXPECT_EQ(changes[1].at("animation"), "button");
    EXPECT_NEAR(changes[1].at("t").get<double>(), 3.0, 0.05);
    EXPECT_EQ(changes[2].at("animation"), "idle");
    EXPECT_NEAR(changes[2].at("t").get<double>() - changes[1].at("t").get<double>(), 1.2, 0.05);
    const json tilted = object(s.dump("tilted"), "Head Sparkle"), upright = object(s.dump("upright"), "Head Sparkle");
    EXPECT_GT(std::abs(tilted.at("position")[0].get<float>() - upright.at("position")[0].get<float>()), 0.1f)
        << "the sparkle does not follow the head's tilt";
    const glm::vec4 owl = rect(object(s.dump("upright"), "Owl"));
    const glm::vec2 sparkle = e2e::centreOf(upright, "renderers");
    EXPECT_GT(sparkle.x, owl.x);
    EXPECT_LT(sparkle.x, owl.x + owl.z);
}

struct Case {
    const char* topic;
    std::function<void(const Sample&)> check;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"sprites", checkSprites},       {"cameras", checkCameras}, {"tweens", checkTweens},
        {"ui", checkUi},                 {"touch", checkTouch},     {"audio", checkAudio},
        {"physics", checkPhysics},       {"scene_files", checkSceneFiles}, {"skeletons", checkSkeletons},
    };
    return all;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.topic; }

class SamplesTest : public testing::TestWithParam<Case> {};

TEST_P(SamplesTest, ShowsWhatItSays) {
    const Case& c = GetParam();
    GetParam().check(Sample{c.topic, e2e::scratchDir(std::string("samples_") + c.topic)});
}

INSTANTIATE_TEST_SUITE_P(Topics, SamplesTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.topic); });

// The build's list of samples and the cases above are the same set: a new sample gets a check.
TEST(SamplesList, EverySampleIsChecked) {
    std::set<std::string> listed, checked;
    std::stringstream names(TB_SAMPLES);
    for (std::string name; std::getline(names, name, ',');) listed.insert(name);
    for (const Case& c : cases()) checked.insert(c.topic);
    EXPECT_EQ(listed, checked);
}

} // namespace
