// The funnel reporter (each step once, in order, resumed across launches), the local sink
// (a JSON line per event, switched off by a setting, nothing else written) and the scene
// component that reports a step.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/analytics/analytics.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/data/settings.h"
#include "src/analytics/analytics_sequence.h"
#include "src/analytics/first_visit.h"

namespace fs = std::filesystem;

namespace {

// These tests drive the funnel code, the shipped sink and the scene component through the public
// analytics calls and check what comes out at the far end. A recording sink copies each event into
// the fixture's list, and `steps` reduces that list to the reported step names, which the tests
// compare whole, so a duplicate or a swapped order fails as surely as a missing step. Progress
// lives in the settings, which the fixture points at a folder of its own before any sequence is
// made. The local sink's test drops the recorder and reads the written file and the trace instead.
struct Sent {
    std::string name;
    engine::AnalyticsParameters parameters;
};

// Holds a reference to the fixture's list, not a list of its own: the events stay readable after
// the sink has been handed over to the engine, but the sink must be removed before the list goes.
class Recorder : public engine::AnalyticsSink {
public:
    explicit Recorder(std::vector<Sent>& out) : out_(out) {}
    void customEvent(std::string_view name, const engine::AnalyticsParameters& p) override {
        // The name arrives as a view, so it is copied into a string that outlives the call.
        out_.push_back({std::string(name), p});
    }

private:
    std::vector<Sent>& out_;
};

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tb_analytics_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        world = std::make_unique<engine::World>();
        world->addService<engine::Settings>(dir / "settings.json");
        analytics = world->addService<engine::Analytics>(std::make_unique<Recorder>(sent));
    }
    void TearDown() override {
        world.reset();
        fs::remove_all(dir);
    }
    engine::Settings& settings() { return world->service<engine::Settings>(); }
    /// The steps sent so far, as the values of the one parameter `key`.
    std::vector<std::string> steps(const std::string& key = "funnel") const {
        std::vector<std::string> out;
        for (const Sent& s : sent) {
            EXPECT_EQ(s.parameters.size(), 1u);
            out.push_back(s.parameters.at(key));
        }
        return out;
    }
    static AnalyticsSequence funnel(std::vector<std::string> events) {
        AnalyticsSequence s("visit", "funnel");
        s.setEvents(std::move(events));
        return s;
    }

    fs::path dir;
    std::vector<Sent> sent;
    std::unique_ptr<engine::World> world; // the settings, the analytics service and the trace sink are its
    engine::Analytics* analytics = nullptr;
};

using Steps = std::vector<std::string>;

TEST_F(AnalyticsTest, StepsAreSentOnceAndOnlyInOrderAndResumedByTheNextLaunch) {
    {
        AnalyticsSequence s = funnel({"A", "B", "C"});
        EXPECT_EQ(s.state(), -1);
        s.saveNextEvent(std::string("B"));
        EXPECT_TRUE(sent.empty());
        s.saveNextEvent(std::string("A"));
        EXPECT_EQ(settings().getInt("funnel", -9), 0);
        s.saveNextEvent(std::string("A"));
        s.saveNextEvent(std::string("Z"));
        s.saveNextEvent(std::string("B"));
        EXPECT_EQ(steps(), (Steps{"A", "B"}));
        EXPECT_EQ(sent[0].name, "visit");
        EXPECT_EQ(s.state(), 1);
    }
    // The next launch reads the progress back: only C can follow.
    AnalyticsSequence again = funnel({"A", "B", "C"});
    EXPECT_EQ(again.state(), 1);
    again.saveNextEvent(std::string("A"));
    again.saveNextEvent(std::string("B"));
    again.saveNextEvent(static_cast<short>(2));
    EXPECT_EQ(steps(), (Steps{"A", "B", "C"}));
    EXPECT_EQ(settings().getInt("funnel"), 2);
}

TEST_F(AnalyticsTest, RepeatedNamesIndexesBeyondTheListAndStoredOddities) {
    AnalyticsSequence twice = funnel({"A", "A"});
    twice.saveNextEvent(std::string("A"));
    EXPECT_EQ(steps(), (Steps{"A", "A"}));
    EXPECT_EQ(settings().getInt("funnel"), 1);

    sent.clear();
    struct Case {
        int stored;
        short report;
    } cases[] = {{4, 5}, {2, 3}, {-3, -2}, {70000, 1}};
    for (const Case& c : cases) {
        settings().setInt("funnel", c.stored);
        AnalyticsSequence s = funnel({"A", "B", "C"});
        s.saveNextEvent(c.report);
        s.saveNextEvent(std::string("A"));
        EXPECT_TRUE(sent.empty()) << "stored " << c.stored << ", reported " << c.report;
    }
}

TEST_F(AnalyticsTest, TheLocalSinkWritesOneLinePerEventUnlessSwitchedOff) {
    const fs::path file = dir / engine::LocalAnalyticsSink::fileName;
    analytics->setSink(nullptr); // the shipped sink, beside the settings file
    std::vector<std::string> traced;
    engine::Trace::setSink([&](std::string_view event, std::initializer_list<engine::TraceField> fields) {
        if (event != "analytics.event") return;
        std::string line;
        for (const auto& f : fields)
            std::visit([&](const auto& v) { line += std::string(f.key) + "=" + fmt::format("{}", v) + " "; }, f.value);
        traced.push_back(line);
    });
    engine::Analytics::customEvent("first_visit", {{"first_visit_step", "intro_seen"}});
    engine::Analytics::customEvent("first_visit", {{"first_visit_step", "first_note"}});
    settings().setInt(engine::LocalAnalyticsSink::enabledKey, 0);
    engine::Analytics::customEvent("first_visit", {{"first_visit_step", "first_song"}});
    engine::Trace::setSink({});

    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "first_visit");
    EXPECT_EQ(lines[1]["parameters"], nlohmann::json({{"first_visit_step", "first_note"}}));
    EXPECT_EQ(lines[0].size(), 3u) << lines[0].dump(); // time, event, parameters: nothing else
    EXPECT_EQ(lines[0]["time"].get<std::string>().size(), 20u);
    ASSERT_EQ(traced.size(), 3u);
    EXPECT_EQ(traced[0], "name=first_visit parameters={\"first_visit_step\":\"intro_seen\"} stored=true ");
    EXPECT_NE(traced[2].find("stored=false"), std::string::npos);
    // Nothing but the settings and the event file in the user's folder.
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Steps{"analytics.jsonl", "settings.json"}));
}

/// The `stored` value of each analytics.event traced while `f` runs.
template <class F>
std::vector<bool> storedFlags(F f) {
    std::vector<bool> stored;
    engine::Trace::setSink([&](std::string_view event, std::initializer_list<engine::TraceField> fields) {
        if (event != "analytics.event") return;
        for (const auto& field : fields)
            if (field.key == std::string_view("stored")) stored.push_back(std::get<bool>(field.value));
    });
    f();
    engine::Trace::setSink({});
    return stored;
}

// A FIFO, a folder or a full disk where the event file belongs: the event is lost with one
// logged line and the trace says so; nothing waits for a reader.
TEST_F(AnalyticsTest, AnEventThatCannotBeWrittenIsReportedOnceAndTracedAsNotStored) {
    const fs::path file = dir / engine::LocalAnalyticsSink::fileName;
    analytics->setSink(nullptr);
    auto fifo = [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); };
    auto folder = [&] { fs::create_directories(file); };
    auto full = [&] {
        // A file that may not grow by a byte behaves as a full disk for this process.
        std::ofstream(file) << "{}\n";
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fs::file_size(file);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const std::pair<const char*, std::function<void()>> cases[] = {{"fifo", fifo}, {"folder", folder}, {"full", full}};
    for (const auto& [what, make] : cases) {
        fs::remove_all(file);
        analytics->setSink(nullptr);
        make();
        engine::LogCapture log;
        const std::vector<bool> stored = storedFlags([] {
            engine::Analytics::customEvent("first_visit", {{"first_visit_step", "intro_seen"}});
            engine::Analytics::customEvent("first_visit", {{"first_visit_step", "first_note"}});
        });
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_EQ(stored, (std::vector<bool>{false, false})) << what;
        EXPECT_EQ(log.errors("analytics: " + file.string() + " cannot be written"), 1u) << what;
        EXPECT_EQ(log.errors(), 1u) << what;
    }
    // Once the file can be written again, events are stored again.
    fs::remove_all(file);
    EXPECT_EQ(storedFlags([] { engine::Analytics::customEvent("first_visit", {{"first_visit_step", "first_song"}}); }),
              (std::vector<bool>{true}));
}

// A write cut short (a kill, a full disk) leaves a line without its end: the next record
// starts on a line of its own, so every whole record still reads.
TEST_F(AnalyticsTest, ARecordAfterAnUnfinishedLineStartsANewLine) {
    const fs::path file = dir / engine::LocalAnalyticsSink::fileName;
    analytics->setSink(nullptr);
    std::ofstream(file) << R"({"time": "2026-12-24T10:00:00Z", "event": "first_vi)";
    engine::Analytics::customEvent("first_visit", {{"first_visit_step", "intro_seen"}});
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(lines[1])["parameters"]["first_visit_step"], "intro_seen");
}

TEST_F(AnalyticsTest, TheSceneComponentReportsAtItsNextUpdateOrAtTheStart) {
    auto* intro = world->createObject("intro")->addComponent<AnalyticsStep>();
    intro->step = FirstVisit::introSeen;
    intro->reportOnStart = true;
    auto* note = world->createObject("note")->addComponent<AnalyticsStep>();
    note->step = FirstVisit::firstNote;
    note->report(); // too early: the intro has not been reported yet ... until this frame's updates
    world->step(1.0 / 60.0);
    EXPECT_EQ(steps(FirstVisit::key), (Steps{"intro_seen", "first_note"}));
    EXPECT_EQ(sent[0].name, FirstVisit::eventName);
    note->report();
    FirstVisit::report(FirstVisit::grownUpsCorner); // out of order
    world->step(1.0 / 60.0);
    EXPECT_EQ(sent.size(), 2u);
    note->report(); // marks only: nothing is sent within the call
    FirstVisit::report(FirstVisit::firstSong);
    EXPECT_EQ(steps(FirstVisit::key), (Steps{"intro_seen", "first_note", "first_song"}));
}

} // namespace
