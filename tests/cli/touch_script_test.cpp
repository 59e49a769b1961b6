// Touch scripts through the input system: each phase in its frame, scaling, stroke order,
// mouse strokes, and the faults that refuse a script.

#include <gtest/gtest.h>

#include "engine/app/touch_script.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"

using namespace engine;

namespace {

// A script that fails to parse is reported with its message, and an empty script is returned
// instead. ASSERT_TRUE can't be used here because it only works in functions that return void, and
// going on without the check would dereference an empty result.
TouchScript parse(const char* text) {
    std::string error;
    auto s = TouchScript::parse(text, "t.json", error);
    EXPECT_TRUE(s) << error;
    return s ? *s : TouchScript();
}

TEST(TouchScriptTest, EachPhaseComesInItsFrameInStrokeOrder) {
    World world;
    // Half the script's 1920x1080 in each direction, so each scripted point arrives halved: [100,
    // 200] becomes (50, 100).
    Screen::setSize(960, 540);
    auto* input = world.addSystem<InputSystem>();
    // A stroke shows one point per frame from startFrame and lifts in the frame after its last
    // point. Finger 3 has points in frames 2 to 4 and ends in 5, finger 1 is canceled in 4 instead
    // of ending, and finger 2 begins in 5 and ends in 6.
    TouchScript script = parse(R"({"screen": [1920, 1080], "strokes": [
        {"id": 3, "startFrame": 2, "points": [[100, 200], [100, 200], [300, 200]]},
        {"id": 1, "startFrame": 3, "points": [[10, 20]], "cancel": true},
        {"id": 2, "startFrame": 5, "points": [[400, 400]], "liftAt": [800, 600]}]})");
    // Attached before the first step, so that script frame 1 is the first world.step below.
    script.attach(*input);

    std::vector<std::vector<Touch>> frames;
    for (int f = 1; f <= 7; ++f) {
        world.step(1.0 / 60.0);
        frames.push_back(Input::touches());
    }
    using P = TouchPhase;
    // Row f holds frame f + 1. A repeated point gives Stationary and a new one Moved. The lift
    // repeats the last point unless liftAt names another: [800, 600] gives (400, 300). Finger 3
    // stands before finger 1 because the order is that of the script, not of the ids.
    const std::vector<std::vector<Touch>> expected = {
        {},
        {{3, {50, 100}, P::Began}},
        {{3, {50, 100}, P::Stationary}, {1, {5, 10}, P::Began}},
        {{3, {150, 100}, P::Moved}, {1, {5, 10}, P::Canceled}},
        {{3, {150, 100}, P::Ended}, {2, {200, 200}, P::Began}},
        {{2, {400, 300}, P::Ended}},
        {},
    };
    for (std::size_t f = 0; f < expected.size(); ++f) EXPECT_EQ(frames[f], expected[f]) << "frame " << f + 1;
    // The size is set through a static call and not tied to this World, so it is put back for
    // whatever runs next.
    Screen::setSize(1920, 1080);
}

TEST(TouchScriptTest, MouseStrokesPressHoldAndReleaseThePrimaryButton) {
    Screen::setSize(1920, 1080);
    World world;
    auto* input = world.addSystem<InputSystem>();
    // A mouse stroke needs no "id", while a touch stroke without one is refused.
    TouchScript script = parse(R"({"screen": [1920, 1080], "strokes": [
        {"mouse": true, "startFrame": 2, "points": [[100, 100], [120, 140]]}]})");
    script.attach(*input);
    struct State {
        bool down, held, up;
        glm::vec2 at;
    };
    std::vector<State> seen;
    for (std::uint64_t f = 1; f <= 5; ++f) {
        // Fed before the step of the same frame, so that this step already sees the button and
        // position. Frames count from 1, so seen[f - 1] holds frame f.
        script.feedMouse(*input, f);
        world.step(1.0 / 60.0);
        seen.push_back({Input::getMouseButtonDown(0), Input::getMouseButton(0), Input::getMouseButtonUp(0),
                        glm::vec2(Input::mousePosition())});
        EXPECT_EQ(Input::touchCount(), 0) << "mouse strokes are not touches";
    }
    EXPECT_FALSE(seen[0].held);
    // In the frame of the press, down and held are both true; a frame later only held remains.
    EXPECT_TRUE(seen[1].down && seen[1].held);
    EXPECT_EQ(seen[1].at, glm::vec2(100, 100));
    EXPECT_TRUE(!seen[2].down && seen[2].held);
    EXPECT_EQ(seen[2].at, glm::vec2(120, 140));
    // Two points from frame 2 fill frames 2 and 3, so the release falls in frame 4, and its up
    // flag is gone again in frame 5.
    EXPECT_TRUE(seen[3].up && !seen[3].held);
    EXPECT_FALSE(seen[4].held || seen[4].up);
}

TEST(TouchScriptTest, MalformedScriptsAreRefusedWithAMessage) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"strokes": []})", "t.json: screen: expects [width, height] in pixels"},
        {R"({"screen": [0, 10], "strokes": []})", "t.json: screen: expects [width, height] in pixels"},
        {R"({"screen": [10, 10]})", R"(t.json: expects an array "strokes")"},
        {R"({"screen": [10, 10], "strokes": [{"startFrame": 1, "points": [[1, 1]]}]})", R"(t.json: strokes[0]: no "id")"},
        {R"({"screen": [10, 10], "strokes": [{"id": 0, "startFrame": 0, "points": [[1, 1]]}]})",
         "t.json: strokes[0]: startFrame: expects a frame number"},
        {R"({"screen": [10, 10], "strokes": [{"id": 0, "startFrame": 1, "points": []}]})",
         "t.json: strokes[0]: points: expects a non-empty array of [x, y]"},
        {R"({"screen": [10, 10], "strokes": [{"id": 0, "startFrame": 1, "points": [[1, "2"]]}]})",
         "t.json: strokes[0]: points: expects a non-empty array of [x, y]"},
        {R"({"screen": [10, 10], "strokes": [{"id": 0, "startFrame": 1, "points": [[1, 1]], "cancel": 1}]})",
         "t.json: strokes[0]: cancel: expects a boolean"},
        {R"({"screen": [10, 10], "strokes": [{"id": 0, "startFrame": 1, "points": [[1, 1]], "liftAt": [1]}]})",
         "t.json: strokes[0]: liftAt: expects [x, y]"},
        {R"({"screen": [10, 10], "strokes": [{"id": 0, "startFrame": 1, "points": [[1, 1]], "stop": 4}]})",
         R"(t.json: strokes[0]: unknown key "stop")"},
        {R"({"screen": [10, 10], "strokes": [{"id": 0, "startFrame": 1, "points": [[1, 1], [2, 2]]},
                                             {"id": 0, "startFrame": 3, "points": [[1, 1]]}]})",
         "t.json: strokes[1]: overlaps strokes[0] of the same finger 0"},
        {"{\"screen\": [10, 10], \"strokes\": [", "t.json: not valid JSON"},
        {R"({"screen": [10, 10], "strokes": [], "frames": 3})", R"(t.json: unknown key "frames")"},
        {R"({"screen": [10, 10], "strokes": [{"id": 1000001, "startFrame": 1, "points": [[1, 1]]}]})",
         "t.json: strokes[0]: id: expects a finger id 0..1000000"},
        {R"({"screen": [10, 10], "strokes": [{"id": 0, "startFrame": 18446744073709551615, "points": [[1, 1]]}]})",
         "t.json: strokes[0]: startFrame: expects a frame number"},
    };
    for (auto& [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(TouchScript::parse(text, "t.json", error)) << text;
        // Only the start is compared, since a message may go on with details: the overlap message
        // also names the frames of both strokes.
        EXPECT_TRUE(error.starts_with(message)) << error;
    }
    // Once a deeply nested "screen" was copied recursively until the stack ran out; strokes
    // far apart in the file overlap too; coordinates must fit a float.
    const std::pair<std::string, std::string> more[] = {
        {R"({"screen": )" + std::string(100000, '[') + std::string(100000, ']') + R"(, "strokes": []})",
         "t.json: not valid JSON: nested deeper than 64 levels"},
        {R"({"screen": [10, 10], "strokes": [{"id": 2, "startFrame": 1, "points": [[1, 1], [1, 1], [1, 1]]},
            {"id": 3, "startFrame": 2, "points": [[1, 1]]}, {"id": 2, "startFrame": 4, "points": [[1, 1]]}]})",
         "t.json: strokes[2]: overlaps strokes[0] of the same finger 2 (frames 4..5 and 1..4)"},
        {R"({"screen": [10, 10], "strokes": [{"id": 0, "startFrame": 1, "points": [[1e39, 1]]}]})",
         "t.json: strokes[0]: points: a coordinate is beyond the range of a float"},
        {R"({"screen": [10, 10], "screen": [20, 20], "strokes": []})", R"(t.json: not valid JSON: duplicate key "screen")"},
    };
    // Here the whole message must match. In the overlap case, three points from frame 1 plus the
    // lift take frames 1..4, so a stroke starting in 4 collides, although another finger's stroke
    // stands between them in the file.
    for (auto& [text, message] : more) {
        std::string error;
        EXPECT_FALSE(TouchScript::parse(text, "t.json", error));
        EXPECT_EQ(error, message);
    }
    // One finger may come down again once its stroke has ended.
    std::string error;
    // One point in frame 1 lifts in frame 2, so frame 3 is the earliest start that doesn't
    // overlap.
    EXPECT_TRUE(TouchScript::parse(R"({"screen": [10, 10], "strokes": [{"id": 0, "startFrame": 1, "points": [[1, 1]]},
        {"id": 0, "startFrame": 3, "points": [[1, 1]]}]})", "t.json", error)) << error;
}

} // namespace
