// The trace writer: records carry the frame, the game time and the event's fields; log
// messages become "log" records; objects created inactive by a scene file are not traced
// as activations, later changes are.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/app/trace_writer.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/scenefile/scene_file_loader.h"

using namespace engine;
using json = nlohmann::json;

namespace {

TEST(TraceWriterTest, WritesEventsLogsAndOnlyRealActivationChanges) {
    const auto dir = std::filesystem::temp_directory_path() / ("tb_trace_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    // The temporary stream closes at the end of the statement, so the scene file is complete
    // before the loader reads it.
    std::ofstream(dir / "scenes/t.json") << R"({"format": 1, "objects": [
        {"id": 1, "name": "shown"}, {"id": 2, "name": "hidden", "active": false}]})";
    const auto previousRoots = Resources::roots();
    Resources::setRoots({dir});
    LogCapture quiet;
    {
        // The block ends the writer before its file is read back. World is declared later and so
        // destroyed first, while the writer attached to it still exists.
        TraceWriter trace;
        std::string error;
        ASSERT_TRUE(trace.open(dir / "out/trace.jsonl", error)) << error;
        World world;
        trace.attach(world);
        world.scenes().setLoader(std::make_shared<SceneFileLoader>());
        // The load takes effect in the first step, not here: its record carries frame 1, which is
        // set afterwards, and time 0.0, from before that step's 0.5 s.
        ASSERT_TRUE(world.scenes().loadScene(SceneInfo{"t", "scenes/t.json", {}}));
        trace.setFrame(1);
        world.step(0.5);
        trace.setFrame(2);
        world.step(0.5);
        // Both steps have passed, so this change and the two records after it carry frame 2 and
        // time 1.0.
        GameObject::find("shown")->setActive(false);
        Log::info("hello \"trace\"");
        Trace::emit("custom", {{"n", 3}, {"x", 1.5}, {"ok", true}, {"s", "text"}});
    }
    EXPECT_FALSE(Trace::enabled()) << "closing the writer removes the sink";

    std::ifstream in(dir / "out/trace.jsonl");
    std::vector<json> records;
    for (std::string line; std::getline(in, line);) records.push_back(json::parse(line));
    // ASSERT guards the indexing below. A count of four also shows that "hidden", inactive from
    // the file, left no record.
    ASSERT_EQ(records.size(), 4u);
    // Parsed objects are compared, so the order of keys in the line does not matter.
    EXPECT_EQ(records[0], json::parse(R"({"frame": 1, "t": 0.0, "event": "scene.loaded", "name": "t"})"));
    EXPECT_EQ(records[1], json::parse(R"({"frame": 2, "t": 1.0, "event": "object.active", "object": "shown", "active": false})"));
    EXPECT_EQ(records[2], json::parse(R"({"frame": 2, "t": 1.0, "event": "log", "level": "info", "message": "hello \"trace\""})"));
    EXPECT_EQ(records[3], json::parse(R"({"frame": 2, "t": 1.0, "event": "custom", "n": 3, "x": 1.5, "ok": true, "s": "text"})"));

    Resources::setRoots(previousRoots);
    std::filesystem::remove_all(dir);
}

TEST(TraceWriterTest, AFileThatCannotBeCreatedIsReported) {
    TraceWriter trace;
    std::string error;
    // /proc lets no folder be created, even by root, so the open fails whoever runs the test.
    EXPECT_FALSE(trace.open("/proc/no/such/trace.jsonl", error));
    EXPECT_EQ(error, "--trace /proc/no/such/trace.jsonl: cannot be created");
    EXPECT_FALSE(Trace::enabled());
}

} // namespace
