// Every screen composed at every shape: the game screen's home and each minigame, the
// parental gate and the grown-ups' corner, the logo and the intro, at 16:9, 4:3, 19.5:9,
// 2000x900 and a tablet's 2048x1536. For each shape one run tours the game screen as a child
// and a grown-up would (touches from the live layout of two short runs before it), and its
// scene dumps are scanned: every touch target inside the visible area, no two of them
// overlapping, the owl clear of what it stands beside.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <ostream>

#include "e2e_support.h"

namespace {

using e2e::Stroke;
namespace fs = std::filesystem;

struct Size {
    int w, h;
};
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.w << "x" << s.h; }
std::string text(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

nlohmann::json readJson(const fs::path& file) { return nlohmann::json::parse(std::ifstream(file)); }

// A screen rectangle (x, y, w, h; origin bottom-left) and whether a circle fills it.
struct Area {
    std::string name;
    std::array<float, 4> r{};
    bool round = false;
};

constexpr float kSlack = 0.5f; // the dump rounds to hundredths of a pixel; edges may touch

std::array<float, 4> rectOf(const nlohmann::json& r) {
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

bool inside(const std::array<float, 4>& r, const std::array<float, 4>& view) {
    return r[0] >= view[0] - kSlack && r[1] >= view[1] - kSlack && r[0] + r[2] <= view[0] + view[2] + kSlack &&
           r[1] + r[3] <= view[1] + view[3] + kSlack;
}

bool boxesOverlap(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    return a[0] + kSlack < b[0] + b[2] && b[0] + kSlack < a[0] + a[2] && a[1] + kSlack < b[1] + b[3] &&
           b[1] + kSlack < a[1] + a[3];
}

// Circles are what a round collider covers; a box corner beside a circle is no overlap.
bool overlap(const Area& a, const Area& b) {
    if (!boxesOverlap(a.r, b.r)) return false;
    const auto centre = [](const Area& x) { return glm::vec2(x.r[0] + x.r[2] / 2, x.r[1] + x.r[3] / 2); };
    if (a.round && b.round)
        return glm::distance(centre(a), centre(b)) + kSlack < a.r[2] / 2 + b.r[2] / 2;
    if (!a.round && !b.round) return true;
    const Area& c = a.round ? a : b;
    const Area& box = a.round ? b : a;
    const glm::vec2 p = centre(c);
    const glm::vec2 nearest(std::clamp(p.x, box.r[0], box.r[0] + box.r[2]), std::clamp(p.y, box.r[1], box.r[1] + box.r[3]));
    return glm::distance(p, nearest) + kSlack < c.r[2] / 2;
}

bool has(const nlohmann::json& o, const char* component) {
    for (auto& c : o.at("components"))
        if (c == component) return true;
    return false;
}

bool under(const nlohmann::json& o, const std::string& path) { return o.value("path", "").rfind(path + "/", 0) == 0; }

// What a finger can touch in a dump: the colliders of touch components (a walker of the
// parade excepted: it walks in from beyond the edge and across everything by design), UI
// buttons (those of an open panel only, when `panel` is given), and the puzzle's board,
// which answers a touch anywhere on it.
std::vector<Area> touchTargets(const nlohmann::json& dump, const std::string& panel = {}) {
    std::vector<Area> out;
    for (auto& o : dump.at("objects")) {
        if (!o.value("active", false)) continue;
        const std::string name = o.value("name", "");
        if (!panel.empty()) {
            if (has(o, "Button") && o.contains("uiRect") && under(o, panel)) out.push_back({name, rectOf(o["uiRect"])});
            continue;
        }
        const bool touchable = has(o, "InstrumentKey") || has(o, "TouchEvent") || has(o, "TouchGameObject") ||
                               has(o, "ButtonWorld") || has(o, "DragGameObject") || has(o, "TapTrigger");
        if (touchable && !has(o, "FollowPoints"))
            for (auto& c : o.at("colliders")) out.push_back({name, rectOf(c), has(o, "CircleCollider2D")});
        if (has(o, "Button") && o.contains("uiRect")) out.push_back({name, rectOf(o["uiRect"])});
        if (name == "PuzzleBoardMat" && !o.at("renderers").empty()) out.push_back({name, rectOf(o["renderers"][0])});
    }
    return out;
}

std::string describe(const Area& a) {
    return a.name + " [" + std::to_string(int(a.r[0])) + ", " + std::to_string(int(a.r[1])) + ", " +
           std::to_string(int(a.r[2])) + ", " + std::to_string(int(a.r[3])) + "]";
}

// The pictures beside which the owl stands on each screen (it must cover none of them).
const std::vector<std::string>& contentOf(const std::string& screen) {
    static const std::map<std::string, std::vector<std::string>> content = {
        {"home", {"home_guitar", "home_xylophone", "home_runner", "home_puzzle"}},
        {"guitar", {"Body", "Tremolo", "button_instrument_2"}},
        {"xylophone", {"XyloFrame", "bar_7"}},
        {"runner", {"pad_3"}},
        {"puzzle", {"PuzzleBoardMat"}}};
    static const std::vector<std::string> none;
    auto it = content.find(screen);
    return it == content.end() ? none : it->second;
}

// One screen of the toy as a dump shows it: every touch target inside the view, no two
// overlapping, the grown-ups' hint over none of them, and the owl whole and clear of the
// screen's content.
void scanScreen(const std::string& screen, const nlohmann::json& dump, const std::string& panel = {}) {
    SCOPED_TRACE(screen);
    const auto view = rectOf(dump.at("view"));
    const auto targets = touchTargets(dump, panel);
    ASSERT_FALSE(targets.empty()) << "nothing to touch";
    for (const Area& t : targets) EXPECT_TRUE(inside(t.r, view)) << describe(t) << " is not inside the view";
    for (std::size_t i = 0; i < targets.size(); ++i)
        for (std::size_t j = i + 1; j < targets.size(); ++j) {
            const Area &a = targets[i], &b = targets[j];
            if (a.name == b.name) continue;
            // The puzzle's shapes and outlines lie on its board by design.
            if ((a.name == "PuzzleBoardMat" || b.name == "PuzzleBoardMat") &&
                (a.name.rfind("shape_", 0) == 0 || b.name.rfind("shape_", 0) == 0))
                continue;
            EXPECT_FALSE(overlap(a, b)) << describe(a) << " overlaps " << describe(b);
        }
    if (!panel.empty()) return;
    const nlohmann::json hint = e2e::findObject(dump, "GrownUpsHintPlate");
    ASSERT_TRUE(hint.contains("uiRect"));
    const Area plate{"GrownUpsHintPlate", rectOf(hint["uiRect"])};
    EXPECT_TRUE(inside(plate.r, view));
    for (const Area& t : targets) EXPECT_FALSE(overlap(plate, t)) << "the hint lies over " << describe(t);

    const nlohmann::json owl = e2e::findObject(dump, "Owl");
    ASSERT_FALSE(owl.at("renderers").empty());
    const Area bird{"Owl", rectOf(owl["renderers"][0])};
    EXPECT_TRUE(inside(bird.r, view)) << describe(bird) << ": the owl is cut by the edge";
    for (const std::string& name : contentOf(screen)) {
        const nlohmann::json o = e2e::findObject(dump, name);
        ASSERT_FALSE(o.is_null()) << name;
        ASSERT_FALSE(o.at("renderers").empty()) << name;
        const Area picture{name, rectOf(o["renderers"][0])};
        EXPECT_TRUE(inside(picture.r, view)) << describe(picture) << " is cut by the edge";
        EXPECT_FALSE(overlap(bird, picture)) << "the owl covers " << describe(picture);
    }
}

// A tap: down on the point for three frames, then up.
Stroke tap(glm::vec2 at, int startFrame) { return Stroke{0, startFrame, std::vector<glm::vec2>(3, at)}; }

glm::vec2 centreOf(const nlohmann::json& dump, const std::string& name) {
    const nlohmann::json o = e2e::findObject(dump, name);
    if (o.is_null()) throw std::runtime_error("no " + name + " in the dump");
    if (o.contains("uiRect")) return e2e::uiCentreOf(o);
    return e2e::centreOf(o);
}

struct Composed : ::testing::TestWithParam<Size> {};

TEST_P(Composed, EveryScreenKeepsItsTouchTargetsInViewAndApart) {
    const Size s = GetParam();
    const fs::path dir = e2e::scratchDir("composed-" + text(s));
    const std::string screen = text(s);
    const glm::ivec2 size{s.w, s.h};
    // Music off and a secret code of 9s (a digit the gate never asks), so that the tour can
    // open the grown-ups' corner without reading the question.
    std::ofstream(dir / "settings.json") << R"({"music_model_config": 0, "parental_secret_code": 9999999})";
    const auto game = [&](const std::string& name, int frames, const std::vector<Stroke>& strokes,
                          const std::vector<std::pair<int, std::string>>& dumps) {
        std::vector<std::string> args = {"--headless", "--scene", "game", "--minigame", "guitar", "--screen", screen,
                                         "--frames", std::to_string(frames), "--seed", "1", "--settings",
                                         (dir / "settings.json").string()};
        if (!strokes.empty()) {
            e2e::writeTouchScript(dir / (name + "-touches.json"), size, strokes);
            args.insert(args.end(), {"--touch-script", (dir / (name + "-touches.json")).string()});
        }
        for (const auto& [frame, what] : dumps)
            args.insert(args.end(), {"--dump-scene", std::to_string(frame) + ":" + (dir / (what + ".json")).string()});
        return e2e::runTinyband(args);
    };

    // The guitar as the screen opens, and the home screen and the gate reached from it.
    auto run = game("layout", 100, {}, {{100, "guitar"}});
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json guitar = readJson(dir / "guitar.json");
    const glm::vec2 house = centreOf(guitar, "button_home_guitar");
    const glm::vec2 corner = centreOf(guitar, "GrownUpsCorner");
    run = game("gate", 245, {tap(house, 100), tap(corner, 190), tap(corner, 198)}, {{180, "home"}, {243, "gate"}});
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json home = readJson(dir / "home.json");
    const nlohmann::json gate = readJson(dir / "gate.json");

    // The tour: every other minigame and back home, then the gate and the corner behind it.
    std::vector<Stroke> tour = {tap(house, 100)};
    std::vector<std::pair<int, std::string>> dumps;
    int frame = 180;
    for (const char* minigame : {"xylophone", "runner", "puzzle"}) {
        tour.push_back(tap(centreOf(home, std::string("home_") + minigame), frame));
        dumps.emplace_back(frame + 140, minigame);
        tour.push_back(tap(house, frame + 140));
        frame += 220;
    }
    tour.push_back(tap(corner, frame));
    tour.push_back(tap(corner, frame + 8));
    frame += 55;
    for (int k = 0; k < 7; ++k) tour.push_back(tap(centreOf(gate, "GateKey_9"), frame + 6 * k));
    dumps.emplace_back(frame + 42 + 50, "corner");
    run = game("tour", frame + 42 + 52, tour, dumps);
    ASSERT_EQ(run.status, 0) << run.output;

    scanScreen("guitar", guitar);
    scanScreen("home", home);
    for (const char* minigame : {"xylophone", "runner", "puzzle"}) {
        const nlohmann::json d = readJson(dir / (std::string(minigame) + ".json"));
        // Every minigame's house button sits where the guitar's does (the tour tapped there).
        const nlohmann::json button = e2e::findObject(d, std::string("button_home_") + minigame);
        ASSERT_FALSE(button.is_null() || button.at("colliders").empty()) << minigame;
        EXPECT_LE(glm::distance(e2e::centreOf(button), house), 2.0f) << minigame;
        scanScreen(minigame, d);
    }
    scanScreen("gate", gate, "Canvas/ParentalGate");
    const nlohmann::json cornerPanel = readJson(dir / "corner.json");
    ASSERT_TRUE(e2e::findObject(cornerPanel, "GrownUpsPanel").value("active", false)) << "the corner opened";
    scanScreen("corner", cornerPanel, "Canvas/GrownUpsPanel");

    // The start-up pictures: the logo and the name under it, the intro's title and band, all
    // inside the 16:9 view that those scenes keep.
    for (const auto& [scene, at] : {std::pair<std::string, int>{"logo", 25}, {"intro", 260}}) {
        SCOPED_TRACE(scene);
        run = e2e::runTinyband({"--headless", "--scene", scene, "--screen", screen, "--frames", std::to_string(at),
                                "--settings", (dir / "settings.json").string(), "--dump-scene",
                                std::to_string(at) + ":" + (dir / (scene + ".json")).string()});
        ASSERT_EQ(run.status, 0) << run.output;
        const nlohmann::json d = readJson(dir / (scene + ".json"));
        const auto view = rectOf(d.at("view"));
        std::vector<Area> pictures;
        for (auto& o : d.at("objects")) {
            if (!o.value("active", false)) continue;
            if (o.contains("uiRect") && under(o, "Canvas")) pictures.push_back({o.value("name", ""), rectOf(o["uiRect"])});
            if (o.value("path", "").rfind("Band/", 0) == 0 || o.value("name", "") == "Title")
                for (auto& r : o.at("renderers")) pictures.push_back({o.value("name", ""), rectOf(r)});
        }
        ASSERT_GE(pictures.size(), 2u);
        for (const Area& p : pictures) EXPECT_TRUE(inside(p.r, view)) << describe(p) << " is not inside the view";
        if (scene == "logo") {
            EXPECT_FALSE(overlap(pictures[0], pictures[1])) << describe(pictures[0]) << " and " << describe(pictures[1]);
        }
    }
}

// WCAG relative luminance and contrast ratio of two opaque colours.
double luminance(glm::dvec3 c) {
    const auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double contrast(glm::dvec3 a, glm::dvec3 b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
glm::dvec4 hexColour(const std::string& hex) {
    const auto byte = [&](std::size_t i) { return std::stoi(hex.substr(i, 2), nullptr, 16) / 255.0; };
    return {byte(1), byte(3), byte(5), hex.size() > 7 ? byte(7) : 1.0};
}

// The hint a grown-up must read ("Tap twice") against the plate behind it, from the colours
// the game screen gives them; a plate that lets the picture through is taken over the
// darkest and the lightest picture there could be.
TEST(Composed, TheGrownUpsHintReadsAtFourAndAHalfToOneAtLeast) {
    const nlohmann::json scene = readJson(fs::path(TB_SOURCE_DIR) / "assets/scenes/game.json");
    const auto colourOf = [&](const std::string& object, const std::string& component) {
        for (auto& o : scene.at("objects"))
            if (o.value("name", "") == object)
                for (auto& c : o.at("components"))
                    if (c.value("type", "") == component) return hexColour(c.at("fields").value("color", "#FFFFFF"));
        throw std::runtime_error("no " + component + " colour on " + object);
    };
    const glm::dvec4 ink = colourOf("GrownUpsHint", "Label");
    const glm::dvec4 plate = colourOf("GrownUpsHintPlate", "Image");
    for (glm::dvec3 behind : {glm::dvec3(0.0), glm::dvec3(1.0)}) {
        const glm::dvec3 backdrop = glm::dvec3(plate) * plate.a + behind * (1.0 - plate.a);
        const glm::dvec3 text = glm::dvec3(ink) * ink.a + backdrop * (1.0 - ink.a);
        EXPECT_GE(contrast(text, backdrop), 4.5) << "over " << behind.r;
    }
}

// The gate's (and the corner's) close button reads as "close", not as "OK": a cross, whose
// strokes run out along all four diagonals from the middle, on a plain white face.
TEST(Composed, TheCloseButtonsShowACross) {
    const nlohmann::json scene = readJson(fs::path(TB_SOURCE_DIR) / "assets/scenes/game.json");
    for (auto& o : scene.at("objects")) {
        const std::string name = o.value("name", "");
        if (name != "GateClose" && name != "Close") continue;
        for (auto& c : o.at("components"))
            if (c.value("type", "") == "Image") {
                EXPECT_EQ(c.at("fields").value("sprite", ""), "sprites/ui/button_close") << name;
            }
    }
    const e2e::Image close = e2e::readPng(fs::path(TB_ASSETS_BUILD_DIR) / "sprites/ui/button_close.png");
    const glm::vec2 middle(close.width / 2.0f, close.height / 2.0f);
    const float d = close.width / 8.0f;
    const auto ink = [](glm::u8vec4 p) { return p.a > 200 && p.r > 180 && p.g < 130 && p.b < 130; };
    const auto face = [](glm::u8vec4 p) { return p.a > 200 && p.r > 230 && p.g > 230 && p.b > 230; };
    for (glm::vec2 dir : {glm::vec2(1, 1), glm::vec2(-1, 1), glm::vec2(1, -1), glm::vec2(-1, -1)}) {
        const glm::vec2 at = middle + dir * d;
        EXPECT_TRUE(ink(close.at(int(at.x), int(at.y)))) << "no stroke towards " << dir.x << ", " << dir.y;
    }
    for (glm::vec2 dir : {glm::vec2(1, 0), glm::vec2(-1, 0), glm::vec2(0, 1), glm::vec2(0, -1)}) {
        const glm::vec2 at = middle + dir * (1.3f * d);
        EXPECT_TRUE(face(close.at(int(at.x), int(at.y)))) << "no plain face towards " << dir.x << ", " << dir.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Composed,
                         ::testing::Values(Size{1920, 1080}, Size{1024, 768}, Size{2436, 1125}, Size{2000, 900},
                                           Size{2048, 1536}),
                         [](const auto& info) { return text(info.param); });

} // namespace
