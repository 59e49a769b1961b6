// The app's world carries what the run was started with: the stored settings of its file,
// the project (its HTTP rules, its scene rules, its policy host) and the seed of --seed.
// Nothing of it is left in the process for the next world.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/app/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/data/settings.h"
#include "engine/net/http_request.h"
#include "engine/scenefile/project_settings.h"

namespace fs = std::filesystem;

namespace {

class AppServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tb-app-services-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
        std::ofstream(dir / "project.json") << R"({"format": 1,
            "scenes": [{"name": "s", "path": "scenes/s.json"}],
            "tags": ["Key"],
            "network": {"timeoutSeconds": 3, "bodyCapBytes": 4096, "policyHost": "http://127.0.0.1:9"}})";
        std::ofstream(dir / "settings.json") << R"({"LENGUAGE": 2})";
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Runs the app headless for two frames on scene "s" (`scene` is its file) and hands the
    /// world to `look` after the first frame; the exit status.
    template <class F>
    int run(const std::string& scene, F look) {
        std::ofstream(dir / "scenes/s.json") << scene;
        engine::AppOptions options;
        options.headless = true;
        options.frames = 2;
        options.seed = 7;
        options.assetRoots = {dir};
        options.settingsFile = dir / "settings.json";
        options.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
            if (!before && frame == 1) look(world);
        };
        engine::Application app(std::move(options));
        return app.run();
    }

    fs::path dir;
    engine::LogCapture quiet;
};

TEST_F(AppServicesTest, TheWorldHoldsTheRunsSettingsProjectAndSeed) {
    std::optional<engine::HttpSettings> http;
    std::string policyHost;
    fs::path settingsFile;
    int language = -1;
    float drawn = -1.0f;
    const int status = run(R"({"format": 1, "objects": [{"id": 1, "name": "k", "tag": "Key"}]})",
                           [&](engine::World& world) {
                               http = world.service<engine::HttpSettings>();
                               policyHost = world.service<engine::ProjectSettings>().policyHost;
                               settingsFile = world.service<engine::Settings>().file();
                               language = world.service<engine::Settings>().getInt("LENGUAGE");
                               drawn = engine::Random::value();
                           });
    ASSERT_EQ(status, engine::Application::exitOk);
    ASSERT_TRUE(http);
    EXPECT_EQ(http->timeoutSeconds, 3.0);
    EXPECT_EQ(http->bodyCap, 4096u);
    // A headless run waits for a result where it is read, and keeps the body's size check.
    EXPECT_TRUE(http->finishBeforeAnswering);
    EXPECT_FALSE(http->stopAtCap);
    EXPECT_EQ(policyHost, "http://127.0.0.1:9");
    EXPECT_EQ(settingsFile, dir / "settings.json");
    EXPECT_EQ(language, 2);
    EXPECT_EQ(drawn, engine::RandomGenerator(7).value()) << "the world's generator starts from --seed";
}

TEST_F(AppServicesTest, TheProjectsTagsCheckItsScenes) {
    EXPECT_EQ(run(R"({"format": 1, "objects": [{"id": 1, "name": "k", "tag": "Kye"}]})", [](engine::World&) {}),
              engine::Application::exitBadStart);
    EXPECT_EQ(quiet.errors(R"(scenes/s.json: object "k": tag "Kye" is not in the project's tags)"), 1u);
}

} // namespace
