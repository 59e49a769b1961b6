// Every topic sample (samples/<topic>.cpp) run headless as a newcomer would run it, and
// checked for what it shows, so that none rots: each case runs its sample with a trace, a
// scene dump or a screenshot and reads them. Touches come from the sample's own live
// layout (a first run's scene dump), never from typed coordinates.

#include <gtest/gtest.h>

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

struct Case {
    const char* topic;
    std::function<void(const Sample&)> check;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"sprites", checkSprites},
    };
    return all;
}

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
