// The toy on a portrait screen, from the live layout: the stage turned a quarter turn fills
// the screen, so a strum down the strings as they are drawn sounds every string in order, a
// tap on the home screen opens a minigame, and the gate (upright) opens with the keys of its
// question. Every touch target is inside the view and at least as large as on the same screen
// held landscape; a phone turned during a run is fitted again, both ways.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <ostream>

#include "e2e_support.h"

namespace {

using e2e::Stroke;
namespace fs = std::filesystem;

struct Device {
    int w, h; // held upright: taller than wide
};
inline void PrintTo(const Device& d, std::ostream* os) { *os << d.w << "x" << d.h; }
std::string text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

nlohmann::json readJson(const fs::path& file) { return nlohmann::json::parse(std::ifstream(file)); }

Stroke tap(glm::vec2 at, int startFrame) { return Stroke{0, startFrame, std::vector<glm::vec2>(3, at)}; }

std::array<float, 4> rectOf(const nlohmann::json& r) {
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

bool has(const nlohmann::json& o, const char* component) {
    const auto& c = o.at("components");
    return std::find(c.begin(), c.end(), component) != c.end();
}

// Every touch target of a dump by name: its screen rectangles (colliders of touch components,
// UI buttons).
std::map<std::string, std::vector<std::array<float, 4>>> targets(const nlohmann::json& dump) {
    std::map<std::string, std::vector<std::array<float, 4>>> out;
    for (auto& o : dump.at("objects")) {
        if (!o.value("active", false)) continue;
        const std::string name = o.value("name", "");
        if (has(o, "InstrumentKey") || has(o, "TouchEvent") || has(o, "TouchGameObject") || has(o, "ButtonWorld") ||
            has(o, "DragGameObject") || has(o, "TapTrigger"))
            for (auto& c : o.at("colliders")) out[name].push_back(rectOf(c));
        if (has(o, "Button") && o.contains("uiRect")) out[name].push_back(rectOf(o["uiRect"]));
    }
    return out;
}

// The same screen held both ways: every target of the landscape dump is in the portrait one,
// inside the view, with its shorter and its longer side at least as long as there.
void compareTargets(const std::string& screen, const nlohmann::json& landscape, const nlohmann::json& portrait) {
    SCOPED_TRACE(screen);
    const auto across = targets(landscape), upright = targets(portrait);
    ASSERT_FALSE(across.empty());
    const auto view = rectOf(portrait.at("view"));
    constexpr float kSlack = 0.5f; // the dump rounds to hundredths; a collider's rim may differ by a pixel
    for (const auto& [name, rects] : across) {
        auto it = upright.find(name);
        ASSERT_NE(it, upright.end()) << name << " is missing in portrait";
        ASSERT_EQ(it->second.size(), rects.size()) << name;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const auto& a = rects[i];
            const auto& p = it->second[i];
            EXPECT_GE(std::min(p[2], p[3]) + kSlack, std::min(a[2], a[3])) << name << ": shorter side";
            EXPECT_GE(std::max(p[2], p[3]) + kSlack, std::max(a[2], a[3])) << name << ": longer side";
            EXPECT_TRUE(p[0] >= view[0] - kSlack && p[1] >= view[1] - kSlack &&
                        p[0] + p[2] <= view[0] + view[2] + kSlack && p[1] + p[3] <= view[1] + view[3] + kSlack)
                << name << " [" << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3] << "] is not inside the view";
        }
    }
}

glm::vec2 centreOf(const nlohmann::json& dump, const std::string& name) {
    const nlohmann::json o = e2e::findObject(dump, name);
    if (o.is_null()) throw std::runtime_error("no " + name + " in the dump");
    return o.contains("uiRect") ? e2e::uiCentreOf(o) : e2e::centreOf(o);
}

std::vector<std::string> played(const fs::path& trace, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : e2e::events(e2e::readTrace(trace), "audio.play"))
        if (e.value("object", "").rfind(prefix, 0) == 0) out.push_back(e.value("object", ""));
    return out;
}

struct Portrait : ::testing::TestWithParam<Device> {};

TEST_P(Portrait, TheTurnedStageFillsTheScreenAndAnswersWhereItIsDrawn) {
    const Device d = GetParam();
    const fs::path dir = e2e::scratchDir("portrait-" + text(d.w, d.h));
    std::ofstream(dir / "settings.json") << R"({"music_model_config": 0})";
    const auto args = [&](int w, int h) {
        return std::vector<std::string>{"--headless", "--scene", "game", "--minigame", "guitar", "--screen", text(w, h),
                                        "--seed", "1", "--settings", (dir / "settings.json").string()};
    };
    const auto game = [&](const std::string& name, int w, int h, int frames, const std::vector<Stroke>& strokes,
                          const std::vector<std::pair<int, std::string>>& dumps) {
        std::vector<std::string> a = args(w, h);
        a.insert(a.end(), {"--frames", std::to_string(frames), "--trace", (dir / (name + ".jsonl")).string()});
        if (!strokes.empty()) {
            e2e::writeTouchScript(dir / (name + "-touches.json"), {w, h}, strokes);
            a.insert(a.end(), {"--touch-script", (dir / (name + "-touches.json")).string()});
        }
        for (const auto& [frame, what] : dumps)
            a.insert(a.end(), {"--dump-scene", std::to_string(frame) + ":" + (dir / (what + ".json")).string()});
        return e2e::runTinyband(a);
    };

    // The guitar and the home screen, held each way.
    std::map<std::string, nlohmann::json> seen[2]; // [0] landscape, [1] portrait
    for (int turned : {0, 1}) {
        const int w = turned ? d.w : d.h, h = turned ? d.h : d.w;
        const std::string way = turned ? "portrait" : "landscape";
        auto run = game(way + "-layout", w, h, 100, {}, {{100, way + "-guitar"}});
        ASSERT_EQ(run.status, 0) << run.output;
        seen[turned]["guitar"] = readJson(dir / (way + "-guitar.json"));
        run = game(way + "-home", w, h, 180, {tap(centreOf(seen[turned]["guitar"], "button_home_guitar"), 100)},
                   {{180, way + "-home"}});
        ASSERT_EQ(run.status, 0) << run.output;
        seen[turned]["home"] = readJson(dir / (way + "-home.json"));
    }
    const nlohmann::json& guitar = seen[1]["guitar"];
    const nlohmann::json& home = seen[1]["home"];
    const auto cameras = guitar.at("cameras");
    ASSERT_FALSE(cameras.empty());
    EXPECT_TRUE(cameras[0].value("quarterTurn", false)) << "the stage is turned on a portrait screen";
    EXPECT_FALSE(seen[0]["guitar"].at("cameras")[0].contains("quarterTurn"));

    // A strum through the strings where they are drawn, from the first to the last and a
    // little beyond, off the middle along them (where they are free).
    const glm::vec2 first = centreOf(guitar, "string_0"), last = centreOf(guitar, "string_5");
    const glm::vec2 across = glm::normalize(last - first), along(across.y, -across.x);
    const glm::vec2 from = first - across * 40.0f - along * 120.0f, to = last + across * 40.0f - along * 120.0f;
    auto run = game("strum", d.w, d.h, 200, {Stroke{0, 90, e2e::line(from, to, 60)}}, {});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(played(dir / "strum.jsonl", "string_"),
              (std::vector<std::string>{"string_0", "string_1", "string_2", "string_3", "string_4", "string_5"}));

    // A tap on the home screen's xylophone opens it.
    const glm::vec2 house = centreOf(guitar, "button_home_guitar");
    run = game("open", d.w, d.h, 320, {tap(house, 100), tap(centreOf(home, "home_xylophone"), 180)},
               {{320, "portrait-xylophone"}});
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json xylophone = readJson(dir / "portrait-xylophone.json");
    EXPECT_TRUE(e2e::findObject(xylophone, "XyloFrame").value("active", false)) << "the xylophone is open";

    // The gate, upright, opens and takes the keys of its question; behind it the corner.
    for (int turned : {0, 1}) {
        const int w = turned ? d.w : d.h, h = turned ? d.h : d.w;
        const fs::path gateDir = dir / (turned ? "gate-portrait" : "gate-landscape");
        fs::create_directories(gateDir);
        const e2e::CornerOpening c = e2e::openGrownUpsCorner(gateDir, args(w, h), {w, h}, 0);
        ASSERT_TRUE(c.error.empty()) << c.error;
        seen[turned]["gate"] = c.gateDump;
        e2e::writeTouchScript(gateDir / "taps.json", {w, h}, c.taps);
        auto a = args(w, h);
        a.insert(a.end(), {"--frames", std::to_string(c.panelFrame), "--touch-script", (gateDir / "taps.json").string(),
                           "--dump-scene", std::to_string(c.panelFrame) + ":" + (gateDir / "corner.json").string()});
        run = e2e::runTinyband(a);
        ASSERT_EQ(run.status, 0) << run.output;
        seen[turned]["corner"] = readJson(gateDir / "corner.json");
        EXPECT_TRUE(e2e::findObject(seen[turned]["corner"], "GrownUpsPanel").value("active", false))
            << (turned ? "portrait" : "landscape") << ": the keys opened the corner";
    }

    for (const char* screen : {"guitar", "home", "gate", "corner"}) compareTargets(screen, seen[0][screen], seen[1][screen]);
}

// A phone turned to portrait and back during a run: each turn fits the stage and the panels
// again, as a run started that way has them.
TEST_P(Portrait, APhoneTurnedDuringARunIsFittedAgainEachWay) {
    const Device d = GetParam();
    const fs::path dir = e2e::scratchDir("portrait-turned-" + text(d.w, d.h));
    std::ofstream(dir / "settings.json") << R"({"music_model_config": 0})";
    const auto run = [&](const std::string& name, const std::vector<std::string>& more) {
        std::vector<std::string> a = {"--headless", "--scene", "game", "--minigame", "guitar", "--seed", "1",
                                      "--settings", (dir / "settings.json").string(), "--trace",
                                      (dir / (name + ".jsonl")).string()};
        a.insert(a.end(), more.begin(), more.end());
        return e2e::runTinyband(a);
    };
    const std::string upright = text(d.w, d.h), across = text(d.h, d.w);
    auto r = run("turned", {"--screen", across, "--resize", "120:" + upright, "--resize", "240:" + across, "--frames",
                            "360", "--dump-scene", "230:" + (dir / "turned-portrait.json").string(), "--dump-scene",
                            "350:" + (dir / "turned-back.json").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    r = run("portrait", {"--screen", upright, "--frames", "230", "--dump-scene", "230:" + (dir / "portrait.json").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    r = run("landscape", {"--screen", across, "--frames", "350", "--dump-scene", "350:" + (dir / "landscape.json").string()});
    ASSERT_EQ(r.status, 0) << r.output;

    std::vector<bool> turns;
    for (auto& e : e2e::events(e2e::readTrace(dir / "turned.jsonl"), "camera.fit"))
        if (e.value("object", "") == "Main Camera") turns.push_back(e.value("quarterTurn", false));
    EXPECT_EQ(turns, (std::vector<bool>{false, true, false})) << "fitted on start, on each turn";

    const auto same = [](const nlohmann::json& a, const nlohmann::json& b, const std::string& name, const char* what) {
        const nlohmann::json x = e2e::findObject(a, name), y = e2e::findObject(b, name);
        ASSERT_FALSE(x.is_null() || y.is_null()) << name;
        const nlohmann::json& rx = std::string(what) == "uiRect" ? x.at("uiRect") : x.at(what).at(0);
        const nlohmann::json& ry = std::string(what) == "uiRect" ? y.at("uiRect") : y.at(what).at(0);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(rx[i].get<float>(), ry[i].get<float>(), 1.0f) << name << " [" << i << "]";
    };
    const nlohmann::json turned = readJson(dir / "turned-portrait.json"), back = readJson(dir / "turned-back.json");
    const nlohmann::json portrait = readJson(dir / "portrait.json"), landscape = readJson(dir / "landscape.json");
    for (const char* name : {"string_0", "string_5", "button_home_guitar"}) {
        same(turned, portrait, name, "colliders");
        same(back, landscape, name, "colliders");
    }
    for (const char* name : {"GrownUpsCorner", "GrownUpsHintPlate"}) {
        same(turned, portrait, name, "uiRect");
        same(back, landscape, name, "uiRect");
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, Portrait, ::testing::Values(Device{1125, 2436}, Device{1536, 2048}),
                         [](const auto& info) { return text(info.param.w, info.param.h); });

} // namespace
