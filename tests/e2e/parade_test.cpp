// The parade: a follow camera leading the marching band, a drum that shakes it, and a meadow
// of scrolling tiled rows that never shows a gap or a seam. Rectangles come from the run's
// own scene dumps.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

#include "e2e_support.h"

namespace {

using e2e::Stroke;
namespace fs = std::filesystem;

nlohmann::json readJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

using Box = std::array<float, 4>;
Box box(const nlohmann::json& r) { return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()}; }

std::vector<nlohmann::json> objectsNamed(const nlohmann::json& dump, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (auto& o : dump.at("objects"))
        if (o.at("name") == name && o.at("active").get<bool>() && !o.at("renderers").empty()) out.push_back(o);
    return out;
}

glm::vec3 position(const nlohmann::json& dump, const std::string& name) {
    auto p = e2e::findObject(dump, name).at("position");
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

struct Parade {
    fs::path dir;
    e2e::Run run;
    std::vector<nlohmann::json> trace;
};

const std::vector<int> shotFrames = {30, 95, 160, 225, 290, 355};
constexpr int drumFrame = 180;

// One run of the parade scene at `size`, with a drum tap at drumFrame (its place read from
// a first, short run), screenshots and dumps at shotFrames and around the tap.
Parade runParade(const std::string& name, glm::ivec2 size) {
    Parade p;
    const std::string screen = std::to_string(size.x) + "x" + std::to_string(size.y);
    p.dir = e2e::scratchDir(name);
    auto layoutRun = e2e::runTinyband({"--headless", "--scene", "parade", "--screen", screen, "--frames", "2",
                                       "--settings", (p.dir / "settings.json").string(), "--dump-scene",
                                       "2:" + (p.dir / "layout.json").string()});
    if (layoutRun.status != 0) throw std::runtime_error(layoutRun.output);
    const glm::vec2 drum = e2e::centreOf(e2e::findObject(readJson(p.dir / "layout.json"), "Drum"));
    e2e::writeTouchScript(p.dir / "touches.json", size, {Stroke{0, drumFrame, std::vector<glm::vec2>(3, drum)}});
    std::vector<std::string> args = {"--headless", "--scene", "parade", "--screen", screen, "--frames", "360",
                                     "--settings", (p.dir / "settings.json").string(), "--touch-script",
                                     (p.dir / "touches.json").string(), "--trace", (p.dir / "trace.jsonl").string()};
    std::vector<int> dumps = shotFrames;
    dumps.push_back(drumFrame + 6);
    for (int f : dumps) {
        args.push_back("--dump-scene");
        args.push_back(std::to_string(f) + ":" + (p.dir / ("dump" + std::to_string(f) + ".json")).string());
    }
    for (int f : shotFrames) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(f) + ":" + (p.dir / ("parade-" + screen + "-" + std::to_string(f) + ".png")).string());
    }
    p.run = e2e::runTinyband(args);
    p.trace = e2e::readTrace(p.dir / "trace.jsonl");
    return p;
}

struct ParadeScreens : ::testing::TestWithParam<glm::ivec2> {};

TEST_P(ParadeScreens, TheMeadowRowsScrollWithoutAGapOrASeamAtAnyFrame) {
    const glm::ivec2 size = GetParam();
    const Parade p = runParade("parade-" + std::to_string(size.x) + "x" + std::to_string(size.y), size);
    ASSERT_EQ(p.run.status, 0) << p.run.output;
    const std::string screen = std::to_string(size.x) + "x" + std::to_string(size.y);
    for (int f : shotFrames) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const nlohmann::json dump = readJson(p.dir / ("dump" + std::to_string(f) + ".json"));
        const Box view = box(dump.at("view"));
        const e2e::Image img = e2e::readPng(p.dir / ("parade-" + screen + "-" + std::to_string(f) + ".png"));
        ASSERT_EQ(img.width, size.x);
        // Columns the band covers (drawn over the meadow by its own camera) are left out of
        // the hills' row; the grass row is below the band's feet.
        std::vector<Box> band;
        for (const char* n : {"Lamb", "Chick", "Frog"}) band.push_back(box(e2e::findObject(dump, n)["renderers"][0]));
        auto underBand = [&](int x) {
            for (const Box& b : band)
                if (x >= b[0] - 2 && x <= b[0] + b[2] + 2) return true;
            return false;
        };
        const int x0 = static_cast<int>(std::ceil(view[0])), x1 = static_cast<int>(view[0] + view[2]) - 1;
        for (const char* row : {"Grass", "Hills"}) {
            const auto tiles = objectsNamed(dump, row);
            ASSERT_GE(tiles.size(), 2u) << row;
            const Box t = box(tiles.front()["renderers"][0]);
            // Grass: the plain band at the bottom of the strip (one colour across the whole
            // row); hills: the filled part below the trees (never sky).
            const int y = static_cast<int>(t[1] + t[3] * (std::string(row) == "Grass" ? 0.12f : 0.15f));
            for (int x = x0; x <= x1; ++x) {
                if (std::string(row) == "Hills" && underBand(x)) continue;
                const glm::u8vec4 c = img.at(x, y);
                ASSERT_GT(int(c.g), int(c.b) + 40) << row << ": a gap at column " << x << " (" << int(c.r) << ", "
                                                   << int(c.g) << ", " << int(c.b) << ")";
                if (std::string(row) == "Grass" && x > x0) {
                    const glm::u8vec4 l = img.at(x - 1, y);
                    ASSERT_LE(std::abs(int(c.r) - l.r) + std::abs(int(c.g) - l.g) + std::abs(int(c.b) - l.b), 6)
                        << row << ": a seam between columns " << x - 1 << " and " << x;
                }
            }
        }
        // Black bars outside the 16:9 view.
        if (view[0] >= 1) {
            EXPECT_EQ(img.at(0, size.y / 2), glm::u8vec4(0, 0, 0, 255));
        }
        if (view[1] >= 1) {
            EXPECT_EQ(img.at(size.x / 2, 0), glm::u8vec4(0, 0, 0, 255));
        }
    }
    const auto starts = e2e::events(p.trace, "parallax.start");
    ASSERT_EQ(starts.size(), 3u);
    for (auto& s : starts) EXPECT_GE(s.at("tiles").get<int>(), 3) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(Screens, ParadeScreens,
                         ::testing::Values(glm::ivec2(1920, 1080), glm::ivec2(2436, 1125), glm::ivec2(1024, 768)),
                         [](const auto& info) { return std::to_string(info.param.x) + "x" + std::to_string(info.param.y); });

TEST(ParadeE2E, TheCameraLeadsTheMarchingBandAndTheDrumShakesIt) {
    const Parade p = runParade("parade-follow", {1920, 1080});
    ASSERT_EQ(p.run.status, 0) << p.run.output;
    // Settled: the rig aims 3 units ahead of the band's focus and trails that aim by about
    // speed x damping (2 x 0.6), level with it.
    for (int f : {290, 355}) {
        const nlohmann::json dump = readJson(p.dir / ("dump" + std::to_string(f) + ".json"));
        const glm::vec3 rig = position(dump, "Parade Rig"), focus = position(dump, "Focus");
        EXPECT_NEAR(rig.x - focus.x, 3.0f - 2.0f * 0.6f, 0.1f) << "frame " << f;
        EXPECT_NEAR(rig.y, 0.0f, 1e-3f);
        EXPECT_FLOAT_EQ(rig.z, -10.0f);
        EXPECT_EQ(position(dump, "Parade Camera"), rig) << "at rest on its rig";
    }
    const nlohmann::json early = readJson(p.dir / "dump95.json");
    EXPECT_GT(position(early, "Focus").x, 2.5f) << "the band marches right";

    // The tap: the drum sounds and the band's camera shakes for a moment.
    const auto shakes = e2e::events(p.trace, "camera.shake");
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_EQ(shakes[0].at("frame"), drumFrame);
    EXPECT_FLOAT_EQ(shakes[0].at("duration").get<float>(), 0.4f);
    bool drum = false;
    for (auto& e : e2e::events(p.trace, "audio.play")) drum |= e.value("object", "") == "Drum Sound";
    EXPECT_TRUE(drum);
    const nlohmann::json shaken = readJson(p.dir / ("dump" + std::to_string(drumFrame + 6) + ".json"));
    const glm::vec3 offset = position(shaken, "Parade Camera") - position(shaken, "Parade Rig");
    EXPECT_GT(glm::length(offset), 1e-3f);
    EXPECT_LE(glm::length(offset), 0.25f + 1e-3f);
}

// The band hops in step for as long as it marches: each animal leaves the ground a beat after
// the one ahead of it (0.12 s, from the very first hop), comes back to its feet line and never
// sinks below it.
TEST(ParadeE2E, TheBandHopsInTurnForAsLongAsItMarches) {
    const fs::path dir = e2e::scratchDir("parade-hops");
    std::vector<std::string> args = {"--headless", "--scene", "parade", "--frames", "320", "--settings",
                                     (dir / "settings.json").string(), "--trace", (dir / "trace.jsonl").string()};
    const std::vector<int> frames = {270, 278, 285, 293, 300, 308, 315};
    for (int f : frames) args.insert(args.end(), {"--dump-scene", std::to_string(f) + ":" + (dir / (std::to_string(f) + ".json")).string()});
    auto run = e2e::runTinyband(args);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto trace = e2e::readTrace(dir / "trace.jsonl");
    std::map<std::string, int> firstHop;
    for (auto& e : e2e::events(trace, "tween.start")) {
        const std::string o = e.value("object", "");
        if ((o == "Lamb" || o == "Chick" || o == "Frog") && !firstHop.count(o) && e.value("kind", "").find("scale") == std::string::npos &&
            e["frame"].get<int>() > 1)
            firstHop[o] = e["frame"].get<int>();
    }
    ASSERT_EQ(firstHop.size(), 3u);
    EXPECT_NEAR(firstHop["Chick"] - firstHop["Lamb"], 7, 1) << "0.12 s after the lamb";
    EXPECT_NEAR(firstHop["Frog"] - firstHop["Lamb"], 14, 1) << "0.24 s after the lamb";
    for (const char* animal : {"Lamb", "Chick", "Frog"}) {
        SCOPED_TRACE(animal);
        float lowest = 1e9f, highest = -1e9f;
        for (int f : frames) {
            const nlohmann::json d = readJson(dir / (std::to_string(f) + ".json"));
            const float hop = position(d, animal).y - position(d, "Band").y;
            lowest = std::min(lowest, hop);
            highest = std::max(highest, hop);
        }
        EXPECT_GE(lowest, -0.005f) << "never below its feet line";
        EXPECT_GT(highest - lowest, 0.08f) << "still hopping after 4.5 s";
    }
}

} // namespace
