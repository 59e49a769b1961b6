// Every screen shape: the game screen and the engine demo on phones and tablets held either
// way. Rectangles come from the run's own scene dump; screenshots stay in the test's folder.

#include <ostream>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "e2e_support.h"

namespace {

using e2e::Stroke;
namespace fs = std::filesystem;

// A screen shape in pixels. It travels through the tests as their parameter, and text() turns it
// into the form the command line, the folders and the test names share.
struct Size {
    int w, h;
};
// How gtest names the parameter in its listings (instead of the struct's bytes).
inline void PrintTo(const Size& c, std::ostream* os) { *os << c.w << "x" << c.h; }
// Gives "1024x768" for {1024, 768}. The same text is the --screen value, part of folder names and
// a gtest parameter name, and gtest accepts just letters, digits and underscores there, so a
// separator such as "-" would break the parameterised suites.
std::string text(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// A file that is missing or cut short makes parse throw, which ends the test with a parse error.
// The callers therefore assert the run's exit status first, so that a failed run is reported with
// its own output.
nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

using Box = std::array<float, 4>; // x, y, w, h in screen pixels, origin bottom-left
// Expects an array of at least four numbers, since the const operator[] does not check the index.
Box box(const nlohmann::json& r) { return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()}; }

::testing::AssertionResult inside(const Box& r, const Box& view) {
    const float slack = 0.5f; // the dump rounds to hundredths of a pixel
    // Compares edges, not sizes: in the view {0, 96, 1024, 576} a right edge up to 1024.5 and a
    // top edge up to 672.5 still pass, so a box that exactly fills the view is inside it.
    if (r[0] >= view[0] - slack && r[1] >= view[1] - slack && r[0] + r[2] <= view[0] + view[2] + slack &&
        r[1] + r[3] <= view[1] + view[3] + slack)
        return ::testing::AssertionSuccess();
    // Returning an AssertionResult instead of a bool puts both rectangles into the failure
    // message.
    return ::testing::AssertionFailure() << "[" << r[0] << ", " << r[1] << ", " << r[2] << ", " << r[3]
                                         << "] is not inside the view [" << view[0] << ", " << view[1] << ", "
                                         << view[2] << ", " << view[3] << "]";
}

// Strict comparisons, so boxes that merely share an edge are apart: {0, 0, 10, 10} and {10, 0, 5,
// 5} fail the test 10 < 10 and do not overlap.
bool overlap(const Box& a, const Box& b) {
    return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
}

// The order is part of the contract: the six strings come first and the seven buttons after them,
// and the overlap check below splits the list at index 6. A new string has to move that split too.
const std::vector<std::string>& touchables() {
    // Built on the first call and kept for the whole process, so the returned reference stays
    // valid.
    static const std::vector<std::string> names = {
        "string_0", "string_1", "string_2", "string_3", "string_4", "string_5", "button_song_0", "button_song_1",
        "button_song_2", "button_tremolo", "button_instrument_0", "button_instrument_1", "button_instrument_2"};
    return names;
}

// The pop-in is over after about 1.2 s.
constexpr int settled = 90;

// Holds no state; it exists to hand each test one Size through GetParam().
struct Screens : ::testing::TestWithParam<Size> {};

// One run per shape: the dump and the screenshot are both taken at the last frame, when the
// buttons have finished popping in, so the rectangles and the pixels describe the same moment.
TEST_P(Screens, EveryStringAndButtonIsOnScreenAndApart) {
    const Size s = GetParam();
    // The size in the name keeps the results of the different shapes apart.
    const fs::path dir = e2e::scratchDir("screen-" + text(s));
    auto run = e2e::runTinyband({"--headless", "--scene", "game", "--minigame", "guitar", "--screen", text(s), "--frames", std::to_string(settled), "--settings",
                                 (dir / "settings.json").string(), "--dump-scene",
                                 std::to_string(settled) + ":" + (dir / "dump.json").string(), "--screenshot",
                                 std::to_string(settled) + ":" + (dir / ("game-" + text(s) + ".png")).string()});
    // An ASSERT, because the files read below are the product of this run and mean nothing if it
    // failed.
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json dump = readJson(dir / "dump.json");
    const Box view = box(dump.at("view"));
    const Box screen{0, 0, static_cast<float>(s.w), static_cast<float>(s.h)};
    // The objects are measured against the view further down, so this check is what ties them to
    // the real screen.
    EXPECT_TRUE(inside(view, screen));

    // Filled in the order of touchables(), so index i here is name i there. The ASSERTs in the
    // loop end the test at a bad object; skipping it instead would shift the indexes after it.
    std::vector<Box> colliders;
    for (const std::string& name : touchables()) {
        SCOPED_TRACE(name);
        const nlohmann::json o = e2e::findObject(dump, name);
        ASSERT_FALSE(o.is_null());
        ASSERT_TRUE(o.at("active").get<bool>());
        // Exactly one collider and one renderer, because the checks below look at element 0 and
        // would miss a second one.
        ASSERT_EQ(o.at("colliders").size(), 1u);
        ASSERT_EQ(o.at("renderers").size(), 1u);
        // The collider is what a finger hits and the renderer is what the eye sees; either could
        // stick out while the other fits.
        EXPECT_TRUE(inside(box(o["colliders"][0]), view));
        EXPECT_TRUE(inside(box(o["renderers"][0]), view));
        colliders.push_back(box(o["colliders"][0]));
    }
    // The whole guitar is in view, and no button lies over a string.
    for (const char* part : {"Body", "Tremolo"}) EXPECT_TRUE(inside(box(e2e::findObject(dump, part)["renderers"][0]), view)) << part;
    // Compares 7 buttons with 6 strings, 42 pairs. Two buttons or two strings are not compared
    // with each other.
    for (std::size_t b = 6; b < colliders.size(); ++b)
        for (std::size_t i = 0; i < 6; ++i) EXPECT_FALSE(overlap(colliders[b], colliders[i])) << touchables()[b];

    // What shows: the background fills the screen edge to edge (no black anywhere along them).
    const e2e::Image img = e2e::readPng(dir / ("game-" + text(s) + ".png"));
    // Checked before the pixels are read, since the loops take their range from s and not from the
    // image.
    ASSERT_EQ(img.width, s.w);
    // Samples every seventh column of the bottom and top rows; for a width of 1920 the last column
    // read is 1918.
    for (int x = 0; x < s.w; x += 7)
        for (int y : {0, s.h - 1}) {
            const glm::u8vec4 p = img.at(x, y);
            // The three channels add up to at most 765, so 150 is an average of 50 each. The
            // ASSERT stops at the first dark pixel instead of reporting a whole row of them.
            ASSERT_GT(int(p.r) + p.g + p.b, 150) << "dark pixel at " << x << ", " << y;
        }
}

// Seven shapes: 16:9, two longer phones, 16:10 and 4:3 tablets held sideways, then 9:16 and 3:4
// upright. The lambda makes the shape the last part of the test's name.
INSTANTIATE_TEST_SUITE_P(GameScreen, Screens,
                         ::testing::Values(Size{1920, 1080}, Size{2340, 1080}, Size{2436, 1125}, Size{2560, 1600},
                                           Size{1024, 768}, Size{1080, 1920}, Size{768, 1024}),
                         [](const auto& info) { return text(info.param); });

// Separate from Screens so that this slower pair of runs can have its own, shorter list of shapes.
struct Strum : ::testing::TestWithParam<Size> {};

// Needs two runs of the same shape: the first tells where the strings lie, the second plays a
// finger stroke computed from those places. If the sizes differed, the stroke would miss the
// strings.
TEST_P(Strum, ASlideDownTheStringsPlaysAllSixInOrder) {
    const Size s = GetParam();
    const fs::path dir = e2e::scratchDir("strum-" + text(s));
    auto layoutRun = e2e::runTinyband({"--headless", "--scene", "game", "--minigame", "guitar", "--screen", text(s), "--frames", "2", "--settings",
                                       (dir / "settings.json").string(), "--dump-scene",
                                       "2:" + (dir / "layout.json").string()});
    ASSERT_EQ(layoutRun.status, 0) << layoutRun.output;
    const nlohmann::json layout = readJson(dir / "layout.json");
    const glm::vec2 top = e2e::centreOf(e2e::findObject(layout, "string_0"));
    const glm::vec2 bottom = e2e::centreOf(e2e::findObject(layout, "string_5"));
    // Six strings have five gaps between their centres. The y axis points up, so top.y is the
    // larger and the gap is positive.
    const float gap = (top.y - bottom.y) / 5.0f;
    // Moves the stroke left of the centre by 15% of the collider's width: 120 pixels for a
    // collider 800 wide.
    const float x = top.x - 0.15f * box(e2e::findObject(layout, "string_0")["colliders"][0])[2];
    // Starts at frame 90, after the pop-in, one gap above string_0 and ends one gap below
    // string_5. The path is 7 gaps long in 50 points, about a seventh of a gap per step, so it
    // enters and leaves the outer strings as it does the inner ones.
    e2e::writeTouchScript(dir / "touches.json", {s.w, s.h},
                          {Stroke{0, settled, e2e::line({x, top.y + gap}, {x, bottom.y - gap}, 50)}});
    auto run = e2e::runTinyband({"--headless", "--scene", "game", "--minigame", "guitar", "--screen", text(s), "--frames", "160", "--settings",
                                 (dir / "settings.json").string(), "--touch-script", (dir / "touches.json").string(),
                                 "--trace", (dir / "trace.jsonl").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> played;
    // rfind with position 0 is a starts-with test. It drops the sounds of other objects, such as
    // the buttons, and the default "" drops records without an object.
    for (auto& e : e2e::events(e2e::readTrace(dir / "trace.jsonl"), "audio.play"))
        if (e.value("object", "").rfind("string_", 0) == 0) played.push_back(e.value("object", ""));
    // Comparing the whole list also catches a string that sounds twice or is skipped, besides a
    // wrong order.
    EXPECT_EQ(played,
              (std::vector<std::string>{"string_0", "string_1", "string_2", "string_3", "string_4", "string_5"}));
}

INSTANTIATE_TEST_SUITE_P(GameScreen, Strum, ::testing::Values(Size{1024, 768}, Size{2436, 1125}),
                         [](const auto& info) { return text(info.param); });

// The turn comes at frame 60 of 100, so the dump and the screenshot show the scene 40 frames after
// it.
TEST(ScreenChange, TurningTheDeviceMidRunRefitsTheGameScreen) {
    const fs::path dir = e2e::scratchDir("screen-turn");
    auto run = e2e::runTinyband({"--headless", "--scene", "game", "--minigame", "guitar", "--screen", "2436x1125", "--resize", "60:1125x2436", "--frames", "100",
                                 "--settings", (dir / "settings.json").string(), "--trace",
                                 (dir / "trace.jsonl").string(), "--dump-scene", "100:" + (dir / "dump.json").string(),
                                 "--screenshot", "100:" + (dir / "turned.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto trace = e2e::readTrace(dir / "trace.jsonl");
    const auto sizes = e2e::events(trace, "screen.size");
    // One record for the starting size and one for the turn. The exact count makes index 1 the
    // turn, and shows that the size is not reported again in other frames.
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[1].at("frame"), 60);
    EXPECT_EQ(sizes[1].at("width"), 1125);
    // The camera refits to the new shape in the same frame: turned, 1920 design pixels along
    // the screen's height.
    std::vector<nlohmann::json> fits;
    // Keeps the fits of this one component, so that those of other cameras do not disturb the
    // count and the index below.
    for (auto& e : e2e::events(trace, "camera.fit"))
        if (e.value("component", "") == "ScaleWidthCamera") fits.push_back(e);
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[1].at("frame"), 60);
    // 1920 / 2436 * 1125 is 886.7, which rounds to 887.
    EXPECT_EQ(fits[1].at("height"), 887); // nearest(1920 / 2436 * 1125)
    // The default is false, so a record without the field fails as well.
    EXPECT_EQ(fits[1].value("quarterTurn", false), true);
    const nlohmann::json dump = readJson(dir / "dump.json");
    EXPECT_EQ(dump.at("screen"), nlohmann::json::array({1125, 2436}));
    const Box view = box(dump.at("view"));
    for (const std::string& name : touchables())
        EXPECT_TRUE(inside(box(e2e::findObject(dump, name)["colliders"][0]), view)) << name;
}

TEST(ScreenChange, LetterboxedScenesFitAgainWhenTheScreenTurns) {
    for (const char* scene : {"intro", "loading", "logo", "demo", "widgets", "parade"}) {
        SCOPED_TRACE(scene);
        const fs::path dir = e2e::scratchDir(std::string("turn-") + scene);
        auto run = e2e::runTinyband({"--headless", "--scene", scene, "--screen", "1920x1080", "--resize",
                                     "20:1080x1920", "--frames", "30", "--settings", (dir / "settings.json").string(),
                                     "--dump-scene", "30:" + (dir / "dump.json").string(), "--screenshot",
                                     "30:" + (dir / (std::string(scene) + "-turned.png")).string()});
        ASSERT_EQ(run.status, 0) << run.output;
        const nlohmann::json dump = readJson(dir / "dump.json");
        // The start-up scenes and the parade turn their 16:9 view onto the portrait screen (it
        // fills 1080x1920 whole); the engine's demo scenes keep an upright band.
        const bool turns = std::string(scene) != "demo" && std::string(scene) != "widgets";
        // The upright band is 1080 * 9 / 16 = 607.5 high and starts at (1920 - 607.5) / 2 =
        // 656.25. Both numbers are exact in binary, so plain equality works here, and the JSON
        // library compares whole and fractional numbers by value.
        EXPECT_EQ(dump.at("view"), turns ? nlohmann::json::array({0, 0, 1080, 1920})
                                         : nlohmann::json::array({0, 656.25, 1080, 607.5}));
        for (auto& c : dump.at("cameras")) {
            // A camera with an empty culling mask is left out, so its viewport may differ from the
            // view.
            if (c.at("cullingMask") != 0) {
                EXPECT_EQ(c.at("viewport"), dump.at("view")) << c.at("name");
            }
        }
    }
}

TEST(ScreenChange, TheDemoKeeps16By9BehindBlackBars) {
    const fs::path dir = e2e::scratchDir("screen-demo");
    auto run = e2e::runTinyband({"--headless", "--scene", "demo", "--screen", "1024x768", "--frames", "10",
                                 "--settings", (dir / "settings.json").string(), "--dump-scene",
                                 "10:" + (dir / "dump.json").string(), "--screenshot",
                                 "10:" + (dir / "demo-1024x768.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json dump = readJson(dir / "dump.json");
    // The view is 1024 * 9 / 16 = 576 high, which leaves (768 - 576) / 2 = 96 pixels for each bar.
    EXPECT_EQ(dump.at("view"), nlohmann::json::array({0, 96, 1024, 576}));
    const e2e::Image img = e2e::readPng(dir / "demo-1024x768.png");
    // The view covers rows 96 to 671, so 95 and 672 are the bar rows right next to it and catch a
    // view one pixel too tall. The rows are mirror images of each other (95 and 672 add up to
    // 767), so it does not matter from which end the image counts them.
    for (int x = 0; x < 1024; x += 16)
        for (int y : {0, 50, 95, 672, 720, 767}) {
            const glm::u8vec4 p = img.at(x, y);
            ASSERT_EQ(int(p.r) + p.g + p.b, 0) << "bar pixel at " << x << ", " << y;
        }
}

} // namespace

namespace {

struct Carousel : ::testing::TestWithParam<Size> {};

glm::vec2 middleOf(const Box& b) { return {b[0] + b[2] / 2, b[1] + b[3] / 2}; }

// The first run gives the picture positions at rest, the second drags the row by a distance
// derived from them and is looked at twice: while the finger is held still and after it has
// lifted.
TEST_P(Carousel, TheMiddlePictureGrowsWhileDraggedAndGlidesToTheCentreOnRelease) {
    const Size s = GetParam();
    const fs::path dir = e2e::scratchDir("carousel-" + text(s));
    auto layoutRun = e2e::runTinyband({"--headless", "--scene", "carousel", "--screen", text(s), "--frames", "20",
                                       "--settings", (dir / "settings.json").string(), "--dump-scene",
                                       "20:" + (dir / "layout.json").string()});
    ASSERT_EQ(layoutRun.status, 0) << layoutRun.output;
    const nlohmann::json layout = readJson(dir / "layout.json");
    const Box view = box(e2e::findObject(layout, "Carousel").at("uiRect"));
    const Box middle = box(e2e::findObject(layout, "item_2").at("uiRect"));
    const Box next = box(e2e::findObject(layout, "item_3").at("uiRect"));
    const Box screen{0, 0, static_cast<float>(s.w), static_cast<float>(s.h)};
    EXPECT_TRUE(inside(view, screen));
    EXPECT_NEAR(middleOf(middle).x, middleOf(view).x, 1.0f) << "starts centred on the middle picture";
    // Besides proving the zoom, this makes next[2] the width of a picture that is not zoomed,
    // which the checks on the second run use as their measure.
    EXPECT_GT(middle[2], next[2] * 1.3f) << "and zoomed";

    // A finger drags the row left by 1.3 picture spacings, holds, then lifts.
    const float spacing = middleOf(next).x - middleOf(middle).x;
    const glm::vec2 from = middleOf(view);
    // With the row following the finger, item_3 goes from 1 spacing right of the middle to about
    // 0.3 left of it, and item_2 to about 1.3 left. That makes item_3 the nearest, yet clearly off
    // centre, which is what the 0.2 limit below relies on.
    std::vector<glm::vec2> points = e2e::line(from, from - glm::vec2(1.3f * spacing, 0), 40);
    // Ten copies of the last point keep the finger at rest before it lifts, and give the held dump
    // a still moment to look at.
    points.insert(points.end(), 10, points.back());
    // 50 points from frame 30 on: the drag takes frames 30 to 69 and the hold 70 to 79. The dump
    // at 75 thus falls into the hold, and 120 leaves about 40 frames for the glide. Changing one
    // of these numbers means changing the others.
    e2e::writeTouchScript(dir / "touches.json", {s.w, s.h}, {Stroke{0, 30, points}});
    auto run = e2e::runTinyband({"--headless", "--scene", "carousel", "--screen", text(s), "--frames", "120",
                                 "--settings", (dir / "settings.json").string(), "--touch-script",
                                 (dir / "touches.json").string(), "--trace", (dir / "trace.jsonl").string(),
                                 "--dump-scene", "75:" + (dir / "held.json").string(), "--dump-scene",
                                 "120:" + (dir / "after.json").string(), "--screenshot",
                                 "75:" + (dir / ("carousel-held-" + text(s) + ".png")).string(), "--screenshot",
                                 "120:" + (dir / ("carousel-" + text(s) + ".png")).string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json held = readJson(dir / "held.json");
    const Box heldNext = box(e2e::findObject(held, "item_3").at("uiRect"));
    EXPECT_GT(heldNext[2], next[2] * 1.3f) << "the picture nearest the middle grows while the finger is down";
    EXPECT_GT(std::abs(middleOf(heldNext).x - middleOf(view).x), 0.2f * spacing) << "not yet centred";
    EXPECT_NEAR(box(e2e::findObject(held, "item_2").at("uiRect"))[2], next[2], 1.0f) << "the old middle shrank back";

    const nlohmann::json after = readJson(dir / "after.json");
    const Box settledNext = box(e2e::findObject(after, "item_3").at("uiRect"));
    EXPECT_NEAR(middleOf(settledNext).x, middleOf(view).x, 1.0f) << "glided to the centre";
    EXPECT_NEAR(middleOf(settledNext).y, middleOf(view).y, 1.0f);
    std::vector<std::string> centred;
    // The row reports item_2 at the start and item_3 after the drag. A third entry would mean that
    // it settled on some other picture on the way.
    for (auto& e : e2e::events(e2e::readTrace(dir / "trace.jsonl"), "scroll.center")) centred.push_back(e.value("item", ""));
    EXPECT_EQ(centred, (std::vector<std::string>{"item_2", "item_3"}));
}

INSTANTIATE_TEST_SUITE_P(Screens, Carousel, ::testing::Values(Size{1920, 1080}, Size{1080, 1920}, Size{2436, 1125}),
                         [](const auto& info) { return text(info.param); });

} // namespace

namespace {

// Every scene of the toy, at every listed screen shape: whatever a child can touch is
// inside the view, and every UI element that is not inside a scrolled list is on screen.
struct SceneAtSize {
    // Points at a string literal, which lives as long as the program, so gtest can copy the
    // parameter freely.
    const char* scene;
    Size size;
};

struct EveryScene : ::testing::TestWithParam<SceneAtSize> {};

// Decides by component name. The UI's Button and ScrollRect are absent on purpose: the test below
// measures those by their uiRect and counts them itself. A new kind of touchable component has to
// be added here, or its objects go unchecked.
bool isTouchable(const nlohmann::json& o) {
    for (auto& c : o.at("components")) {
        const std::string t = c.get<std::string>();
        if (t == "InstrumentKey" || t == "TouchEvent" || t == "TouchGameObject" || t == "ButtonWorld" ||
            t == "DragGameObject" || t == "TapTrigger")
            return true;
    }
    return false;
}

// Goes through the objects twice, first to collect the masks and then to check, because an element
// may be listed before the mask that clips it.
TEST_P(EveryScene, WhatAChildCanTouchIsOnScreen) {
    const SceneAtSize c = GetParam();
    const fs::path dir = e2e::scratchDir(std::string("fit-") + c.scene + "-" + text(c.size));
    auto run = e2e::runTinyband({"--headless", "--scene", c.scene, "--screen", text(c.size), "--frames",
                                 std::to_string(settled), "--settings", (dir / "settings.json").string(),
                                 "--dump-scene", std::to_string(settled) + ":" + (dir / "dump.json").string(),
                                 "--screenshot",
                                 std::to_string(settled) + ":" + (dir / (std::string(c.scene) + "-" + text(c.size) + ".png")).string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json dump = readJson(dir / "dump.json");
    const Box screen{0, 0, static_cast<float>(c.size.w), static_cast<float>(c.size.h)};
    const Box view = box(dump.at("view"));
    EXPECT_TRUE(inside(view, screen));
    // A count, which hides the function touchables() inside this test.
    int touchables = 0;
    // The trailing slash keeps "List/" from matching a neighbour such as "List2/item". It also
    // leaves out the mask itself, whose path is "List", so the frame of a scrolled list must still
    // be on screen.
    std::vector<std::string> masked; // "path/" of every masking UI element
    for (auto& o : dump.at("objects"))
        for (auto& t : o.at("components"))
            if (t == "RectMask") masked.push_back(o.at("path").get<std::string>() + "/");
    for (auto& o : dump.at("objects")) {
        // Hidden objects are neither measured nor counted.
        if (!o.at("active").get<bool>()) continue;
        const std::string path = o.at("path");
        const bool clipped = std::any_of(masked.begin(), masked.end(), [&](const std::string& m) { return path.rfind(m, 0) == 0; });
        if (isTouchable(o)) {
            ++touchables;
            for (auto& r : o.at("colliders")) EXPECT_TRUE(inside(box(r), view)) << path;
        }
        // UI elements, except what a scrolled list's mask clips.
        if (o.contains("uiRect") && !clipped) {
            // Measured against the whole screen and not the view, so UI elements may lie outside
            // the scene's picture.
            EXPECT_TRUE(inside(box(o.at("uiRect")), screen)) << path;
            // Each match adds 1. Elements clipped by a mask do not get here, but the scrolled area
            // itself can count.
            for (auto& t : o.at("components")) touchables += t == "Button" || t == "ScrollRect";
        }
    }
    // The start-up scenes only show pictures; every other scene has something to touch.
    const std::string scene = c.scene;
    // Without this, a scene whose objects failed to appear would pass, since the loop above would
    // have nothing to check.
    if (scene != "intro" && scene != "loading" && scene != "logo") {
        EXPECT_GT(touchables, 0);
    }
}

// 8 scenes at 7 shapes make 56 parameters, each a run of its own. A new scene joins the check by
// being added to this list.
std::vector<SceneAtSize> everySceneAtEverySize() {
    std::vector<SceneAtSize> out;
    for (const char* scene : {"intro", "loading", "logo", "game", "demo", "widgets", "carousel", "parade"})
        for (Size s : {Size{1920, 1080}, Size{2340, 1080}, Size{2436, 1125}, Size{2560, 1600}, Size{1024, 768},
                       Size{1080, 1920}, Size{768, 1024}})
            out.push_back({scene, s});
    return out;
}

// Joined with an underscore, as in game_1024x768, because gtest does not allow the "-" that the
// folder names use.
INSTANTIATE_TEST_SUITE_P(Screens, EveryScene, ::testing::ValuesIn(everySceneAtEverySize()),
                         [](const auto& info) { return std::string(info.param.scene) + "_" + text(info.param.size); });

} // namespace
