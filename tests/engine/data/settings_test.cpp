#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tinyband-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "settings.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    void writeRaw(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    fs::path dir, file;
};

TEST_F(SettingsTest, ValuesPersistAcrossInstances) {
    {
        Settings s(file);
        EXPECT_FALSE(s.hasKey("LENGUAGE"));
        EXPECT_EQ(s.getInt("LENGUAGE", 7), 7);
        EXPECT_TRUE(s.setInt("LENGUAGE", 1));
        EXPECT_TRUE(s.setInt("music_model_config", 0));
    }
    Settings again(file);
    EXPECT_TRUE(again.hasKey("LENGUAGE"));
    EXPECT_EQ(again.getInt("LENGUAGE"), 1);
    EXPECT_EQ(again.getInt("music_model_config", 5), 0);
    EXPECT_TRUE(again.deleteKey("LENGUAGE"));
    EXPECT_FALSE(Settings(file).hasKey("LENGUAGE"));
}

TEST_F(SettingsTest, CorruptOrOddFilesReadAsEmptyAndAreKeptAside) {
    const std::pair<const char*, const char*> cases[] = {
        {"not json", "{\"LENGUAGE\": 1"},
        {"not an object", "[1, 2, 3]"},
        {"binary", "\x01\x02\xff"},
    };
    for (auto [what, text] : cases) {
        SCOPED_TRACE(what);
        writeRaw(text);
        LogCapture log;
        Settings s(file);
        EXPECT_FALSE(s.hasKey("LENGUAGE"));
        EXPECT_EQ(log.errors("corrupt"), 1u);
        EXPECT_TRUE(fs::exists(file)) << "reading never overwrites the file";
        s.setInt("LENGUAGE", 2);
        EXPECT_TRUE(fs::exists(dir / "settings.json.corrupt")) << "the unreadable file is kept aside";
        EXPECT_EQ(Settings(file).getInt("LENGUAGE"), 2);
        fs::remove(dir / "settings.json.corrupt");
    }
    // A non-integer member is ignored, the rest is read.
    writeRaw(R"({"a": "text", "b": 3})");
    LogCapture log;
    Settings s(file);
    EXPECT_FALSE(s.hasKey("a"));
    EXPECT_EQ(s.getInt("b"), 3);
}

TEST_F(SettingsTest, AKilledWriterLeavesEitherTheOldOrTheNewValue) {
    // A child process writes increasing values as fast as it can; it is killed at random
    // moments. After each kill the file must parse and hold a value that was written.
    std::mt19937 rng(42);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int lastSeen = -1;
    int rounds = 0;
    for (; rounds < 40 && std::chrono::steady_clock::now() < deadline; ++rounds) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::setEcho(false);
            Settings s(file);
            for (int v = s.getInt("counter", 0) + 1;; ++v) s.setInt("counter", v);
        }
        ::usleep(std::uniform_int_distribution<int>(200, 20000)(rng));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        std::ifstream in(file);
        if (!in) continue; // killed before its first write
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << "round " << rounds;
        ASSERT_TRUE(doc.contains("counter"));
        int value = doc["counter"].get<int>();
        EXPECT_GE(value, lastSeen) << "a value once on disk is never lost";
        lastSeen = value;
    }
    EXPECT_GT(rounds, 5);
    EXPECT_GT(lastSeen, 0);
}

} // namespace
