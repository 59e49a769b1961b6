// The widgets scene through the real binary, headless: buttons, a world object under the
// UI, the draggable ball and the scroll list, all found from scene dumps and touched by
// scripts.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <unistd.h>

#include "e2e_support.h"

namespace {

using e2e::Stroke;
namespace fs = std::filesystem;

// Each test plays scripted touches through a fresh run of the binary, then judges the trace, scene
// dumps and screenshots that run leaves behind. Touch points aren't hard-coded: layout() runs the
// scene once untouched, boxOf() reads an object's rectangle from that dump, and the strokes are
// built from it. This works only if an untouched scene looks the same from run to run, so play()
// fixes the seed and strokes start at frame 70, after the settled frame. Positions from layout()
// hold for the default W by H screen only.
constexpr int W = 960, H = 540;
constexpr int settled = 60; // the ball has fallen onto the meadow by then

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    glm::vec2 centre() const { return {x + w / 2, y + h / 2}; }
    // Edges count as inside here, unlike the strict overlap test used in the last test.
    bool contains(glm::vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Reads one rectangle as x, y, width, height. A missing object, key or entry throws instead of
// giving an empty box, so a renamed object fails the test rather than passing with zeros.
Box boxOf(const nlohmann::json& dump, const std::string& object, const char* what) {
    auto o = e2e::findObject(dump, object);
    if (o.is_null()) throw std::runtime_error("no object " + object + " in the scene dump");
    // "uiRect" holds a single rectangle, while keys such as "colliders" and "renderers" hold a
    // list, of which only the first is used.
    const auto& r = std::string(what) == "uiRect" ? o.at(what) : o.at(what).at(0);
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

struct Result {
    e2e::Run run;
    std::vector<nlohmann::json> trace;
    std::map<int, nlohmann::json> dumps;
    fs::path dir;
};

// Strokes, dump frames and the trace share one frame count. The exit status isn't checked here, so
// callers must assert on run.status before trusting the rest. The scratch directory is named after
// the test's name argument, which should therefore differ between plays.
Result play(const std::string& name, const std::vector<Stroke>& strokes, int frames, const std::vector<int>& dumpFrames = {},
            const std::vector<int>& screenshotFrames = {}, glm::ivec2 screen = {W, H}) {
    Result r;
    r.dir = e2e::scratchDir("widgets-" + name);
    e2e::writeTouchScript(r.dir / "touches.json", screen, strokes);
    std::vector<std::string> args = {"--headless", "--scene", "widgets", "--screen",
                                     std::to_string(screen.x) + "x" + std::to_string(screen.y),
                                     "--frames", std::to_string(frames), "--seed", "1",
                                     "--settings", (r.dir / "settings.json").string(),
                                     "--touch-script", (r.dir / "touches.json").string(),
                                     "--trace", (r.dir / "trace.jsonl").string()};
    for (int f : dumpFrames) {
        args.push_back("--dump-scene");
        args.push_back(std::to_string(f) + ":" + (r.dir / ("dump" + std::to_string(f) + ".json")).string());
    }
    for (int f : screenshotFrames) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(f) + ":" + (r.dir / ("frame" + std::to_string(f) + ".png")).string());
    }
    r.run = e2e::runTinyband(args);
    r.trace = e2e::readTrace(r.dir / "trace.jsonl");
    for (int f : dumpFrames) {
        std::ifstream in(r.dir / ("dump" + std::to_string(f) + ".json"));
        // A dump that was never written is left out of the map, so reading it later with at()
        // throws instead of giving an empty scene.
        if (in) r.dumps[f] = nlohmann::json::parse(in);
    }
    return r;
}

const nlohmann::json& layout() {
    // Initialised on the first call and shared by later tests in the process. If the run throws,
    // the static stays uninitialised and the next caller tries again.
    static nlohmann::json dump = [] {
        // The process id keeps test processes running side by side out of each other's directory.
        auto r = play("layout-" + std::to_string(::getpid()), {}, settled, {settled});
        if (r.run.status != 0) throw std::runtime_error("layout run failed: " + r.run.output);
        fs::remove_all(r.dir);
        return r.dumps.at(settled);
    }();
    return dump;
}

// One point per frame: a hold from frame 70 for 3 frames touches at 70, 71 and 72, and the lift is
// seen at 73.
Stroke hold(glm::vec2 at, int startFrame, int frames, int id = 0) {
    return Stroke{id, startFrame, std::vector<glm::vec2>(static_cast<std::size_t>(frames), at)};
}

std::vector<nlohmann::json> clicks(const Result& r) { return e2e::events(r.trace, "ui.click"); }

TEST(WidgetsE2E, AButtonClicksOncePerTapAndNotWhenTheFingerSlidesOff) {
    const Box pop = boxOf(layout(), "Pop button", "uiRect");
    const glm::vec2 c = pop.centre();
    // Three strokes, two clicks: a tap at the centre, a slide ending one and a half widths to the
    // left and so well off the button, and a tap by another finger id at 0.3 of the width from the
    // centre, still inside the half width.
    auto r = play("button", {hold(c, 70, 3),
                             Stroke{0, 90, e2e::line(c, c - glm::vec2(pop.w * 1.5f, 0), 10)},
                             hold(c + glm::vec2(pop.w * 0.3f, 0), 110, 3, 1)},
                  130);
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    const auto all = clicks(r);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].value("object", ""), "Pop button");
    EXPECT_EQ(all[0].value("frame", 0), 73) << "the frame the finger lifts";
    EXPECT_EQ(all[1].value("frame", 0), 113);
    // Its wiring plays the flower's pop.
    EXPECT_EQ(e2e::events(r.trace, "audio.play", "Flower").size(), 2u);
}

TEST(WidgetsE2E, AWorldObjectUnderTheUiIsNotPressedButLightsUpElsewhere) {
    const Box lamp = boxOf(layout(), "Lamp", "colliders");
    const Box bubble = boxOf(layout(), "Bubble", "uiRect");
    const glm::vec2 c = lamp.centre();
    const float radius = lamp.w / 2;
    // The point of the bubble nearest the lamp's middle, a little inside both.
    glm::vec2 under = glm::clamp(c, glm::vec2(bubble.x + 4, bubble.y + 4), glm::vec2(bubble.x + bubble.w - 4, bubble.y + bubble.h - 4));
    // Staying within 0.9 of the radius means this touch would hit the lamp if the bubble were not
    // in front, so the missing press below proves something.
    ASSERT_LT(glm::distance(under, c), radius * 0.9f) << "the bubble overlaps the lamp";
    // The first hold covers frames 70 to 89 and the second 100 to 119, so frame 85 shows the lamp
    // while the bubble takes the touch and frame 110 shows it pressed.
    auto r = play("under-ui", {hold(under, 70, 20), hold(c, 100, 20)}, 130, {110}, {85, 110});
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    const auto lit = e2e::events(r.trace, "audio.play", "Lamp");
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0].value("frame", 0), 100);
    // While held the glow shows: the bulb's middle turns from pale to bright yellow.
    const auto before = e2e::readPng(r.dir / "frame85.png").at(int(c.x), int(c.y));
    const auto held = e2e::readPng(r.dir / "frame110.png").at(int(c.x), int(c.y));
    // Yellow has little blue, so the glow is measured as a drop in the blue channel.
    EXPECT_GT(int(before.b) - int(held.b), 60) << "pale glass before, saturated yellow while held";
}

TEST(WidgetsE2E, TheBallFollowsTheFingerAndAFlickThrowsIt) {
    const glm::vec2 ball = boxOf(layout(), "Ball", "colliders").centre();
    // A slow drag up and to the right, held still, then let go. The ball keeps the offset
    // it had from the finger when the finger came down.
    const glm::vec2 to = ball + glm::vec2(150, 160);
    // The 40 moving points cover frames 70 to 109 and the 20 still ones 110 to 129, so the dump at
    // 100 catches the ball in motion and the one at 125 at rest under the finger.
    auto slow = play("drag", {Stroke{0, 70, [&] {
                                         auto p = e2e::line(ball, to, 40);
                                         p.insert(p.end(), 20, to);
                                         return p;
                                     }()}},
                     140, {70, 100, 125});
    ASSERT_EQ(slow.run.status, 0) << slow.run.output;
    const glm::vec2 offset = boxOf(slow.dumps.at(70), "Ball", "colliders").centre() - ball;
    ASSERT_LT(glm::length(offset), 20.0f) << "the touch lands on the ball";
    // Index 30 is the finger's position at frame 100, the frame of the second dump.
    const glm::vec2 mid = e2e::line(ball, to, 40)[30];
    // Bodies move in the physics steps (50 a second): at most a frame or two behind.
    EXPECT_LT(glm::distance(boxOf(slow.dumps.at(100), "Ball", "colliders").centre(), mid + offset), 14.0f)
        << "under the finger";
    // The finger has been still since frame 109, so any lag is gone and the tolerance can be
    // tight.
    EXPECT_LT(glm::distance(boxOf(slow.dumps.at(125), "Ball", "colliders").centre(), to + offset), 2.0f);

    // A flick up and to the right (over the bell): the ball flies on after the finger lifts.
    const glm::vec2 end = ball + glm::vec2(120, 120);
    // Seven points fill frames 70 to 76, about 20 pixels a frame on each axis, and the finger is
    // up at 77, where the first dump is taken.
    auto flick = play("flick", {Stroke{0, 70, e2e::line(ball, end, 7)}}, 100, {77, 90});
    ASSERT_EQ(flick.run.status, 0) << flick.run.output;
    const glm::vec2 lifted = boxOf(flick.dumps.at(77), "Ball", "colliders").centre();
    const glm::vec2 later = boxOf(flick.dumps.at(90), "Ball", "colliders").centre();
    EXPECT_NEAR(lifted.x, end.x, 25.0f);
    EXPECT_GT(later.x - lifted.x, 100.0f) << "thrown on by the flick";
    EXPECT_GT(later.y - lifted.y, 40.0f);
}

TEST(WidgetsE2E, TheScrollListScrollsUnderTheFingerAndKeepsMovingAfterRelease) {
    const Box list = boxOf(layout(), "Picture list", "uiRect");
    const float startX = boxOf(layout(), "Pictures", "uiRect").x;
    const glm::vec2 from = list.centre() + glm::vec2(list.w * 0.25f, 0);
    // Eleven points take the finger 200 pixels left by frame 80, 20 a frame, and it is up at 81.
    auto r = play("scroll", {Stroke{0, 70, e2e::line(from, from - glm::vec2(200, 0), 11)}}, 120, {80, 81, 90, 110});
    ASSERT_EQ(r.run.status, 0) << r.run.output;
    auto x = [&](int f) { return boxOf(r.dumps.at(f), "Pictures", "uiRect").x; };
    EXPECT_NEAR(x(80), startX - 200, 2.0f) << "under the finger";
    EXPECT_LT(x(90), x(81) - 20) << "it glides on after the finger lifts";
    // Equality is allowed because the glide may have ended by frame 90, but the list must not have
    // moved back.
    EXPECT_LE(x(110), x(90));
    EXPECT_TRUE(clicks(r).empty()) << "a drag across the pictures clicks none";
}

TEST(WidgetsE2E, OnWideAndSquarishScreensEveryThingIsOnScreenAndTheUiCoversNoToy) {
    // The bubble is left out because it overlaps the lamp by design; it has its own checks below.
    const char* ui[] = {"Title", "Sun picture", "Picture list", "Pop button", "Bell button", "Drum button"};
    const char* toys[] = {"Lamp", "Flower", "Ball", "Bell", "Drum"};
    for (glm::ivec2 screen : {glm::ivec2(1920, 1080), glm::ivec2(1024, 768)}) {
        auto r = play("screen-" + std::to_string(screen.x), {}, settled, {settled}, {settled}, screen);
        ASSERT_EQ(r.run.status, 0) << r.run.output;
        const auto& dump = r.dumps.at(settled);
        const Box whole{0, 0, float(screen.x), float(screen.y)};
        auto inside = [&](const Box& b) {
            // Comparing right and top edges with the bare width and height works because the
            // screen box starts at zero.
            return b.x >= whole.x && b.y >= whole.y && b.x + b.w <= whole.w && b.y + b.h <= whole.h;
        };
        auto overlap = [](const Box& a, const Box& b) {
            // Strict comparisons let boxes that merely share an edge count as apart.
            return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
        };
        for (const char* name : ui) EXPECT_TRUE(inside(boxOf(dump, name, "uiRect"))) << name << " on " << screen.x;
        // Labels are found by their text, inside their buttons.
        EXPECT_EQ(e2e::findObject(dump, "Bell label").value("text", ""), "Bell");
        EXPECT_TRUE(boxOf(dump, "Bell button", "uiRect").contains(boxOf(dump, "Bell label", "uiRect").centre()));
        for (const char* toy : toys) {
            // Drawn bounds rather than colliders, since what matters here is what the player can
            // see.
            const Box t = boxOf(dump, toy, "renderers");
            EXPECT_TRUE(inside(t)) << toy << " on " << screen.x;
            for (const char* name : ui)
                EXPECT_FALSE(overlap(t, boxOf(dump, name, "uiRect"))) << name << " covers " << toy << " on " << screen.x;
        }
        // The lamp's speech bubble reaches over its edge on purpose, but leaves its middle free.
        const Box lamp = boxOf(dump, "Lamp", "colliders");
        EXPECT_TRUE(overlap(lamp, boxOf(dump, "Bubble", "uiRect")));
        EXPECT_FALSE(boxOf(dump, "Bubble", "uiRect").contains(lamp.centre()));
    }
}

} // namespace
