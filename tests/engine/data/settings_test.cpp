#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test a private folder and the path of a settings file in it. The file itself is not
// created, so a test starts as a first run would.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tinyband-settings-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by an earlier run that was cut short may have
        // this very name.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "settings.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    // The unnamed stream closes at the end of the statement, so the text is in the file before a
    // test opens it.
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
    // A fresh instance shows that the deletion reached the disk.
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
        // The capture has to exist before the Settings, or a message logged while the file is read
        // would be missed.
        LogCapture log;
        Settings s(file);
        EXPECT_FALSE(s.hasKey("LENGUAGE"));
        EXPECT_EQ(log.errors("corrupt"), 1u);
        EXPECT_TRUE(fs::exists(file)) << "reading never overwrites the file";
        s.setInt("LENGUAGE", 2);
        EXPECT_TRUE(fs::exists(dir / "settings.json.corrupt")) << "the unreadable file is kept aside";
        EXPECT_EQ(Settings(file).getInt("LENGUAGE"), 2);
        // Frees the plain name for the next case; with it taken, the next copy would get a
        // numbered name.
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
    // moments. After each kill the file must parse and hold a value that was written, and
    // the next store on the file removes the temporary copy a kill may have left.
    // TB_SETTINGS_KILLS sets the number of kills (scripts/kill-settings runs 1,000).
    const char* wanted = std::getenv("TB_SETTINGS_KILLS");
    // The loop below needs more than 5 rounds to pass the final check, so a value of 5 or less, or
    // text that atoi reads as 0, makes the test fail.
    const int kills = wanted ? std::atoi(wanted) : 40;
    // The fixed seed repeats the same sleeping times in each run, though where a kill lands still
    // depends on scheduling.
    std::mt19937 rng(42);
    const auto deadline = std::chrono::steady_clock::now() + (wanted ? std::chrono::hours(1) : std::chrono::seconds(4));
    int lastSeen = -1;
    int rounds = 0;
    for (; rounds < kills && std::chrono::steady_clock::now() < deadline; ++rounds) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::setEcho(false);
            Settings s(file);
            // The child never leaves this loop; only the kill ends it. It starts from the counter
            // on disk plus one, so values keep growing from round to round, and the parent can
            // demand that the counter never falls.
            for (int v = s.getInt("counter", 0) + 1;; ++v) s.setInt("counter", v);
        }
        ::usleep(std::uniform_int_distribution<int>(200, 20000)(rng));
        ::kill(pid, SIGKILL);
        // Waiting for the child makes sure that the writer is gone before the file is read, and
        // leaves no zombie process behind.
        int status = 0;
        ::waitpid(pid, &status, 0);

        std::ifstream in(file);
        if (!in) continue; // killed before its first write
        // With exceptions switched off, bad JSON comes back as a discarded value, which the next
        // check can report together with the round.
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << "round " << rounds;
        ASSERT_TRUE(doc.contains("counter"));
        int value = doc["counter"].get<int>();
        EXPECT_GE(value, lastSeen) << "a value once on disk is never lost";
        lastSeen = value;
        {
            LogCapture quiet;
            // Opening the file through Settings must come before the folder is listed, because
            // that is what clears a leftover temporary copy.
            Settings next(file);
            EXPECT_EQ(next.getInt("counter"), value);
        }
        for (auto& e : fs::directory_iterator(dir))
            ASSERT_EQ(e.path().filename(), "settings.json") << "round " << rounds << ": a stray file is left";
    }
    EXPECT_GT(rounds, 5);
    EXPECT_GT(lastSeen, 0);
    std::printf("settings kill -9 rounds survived: %d\n", rounds);
}

TEST_F(SettingsTest, ValuesOutOfTheRangeOfAnIntAreIgnored) {
    writeRaw(R"({"big": 99999999999, "small": -99999999999, "max": 2147483647, "min": -2147483648, "c": 5})");
    LogCapture log;
    Settings s(file);
    // Cutting 99999999999 to 32 bits would take off 23 times 4294967296, which is 98784247808, and
    // leave 1215752191, a believable but wrong number.
    EXPECT_FALSE(s.hasKey("big")) << "never read as 1215752191";
    EXPECT_FALSE(s.hasKey("small"));
    EXPECT_EQ(s.getInt("max"), 2147483647);
    EXPECT_EQ(s.getInt("min"), -2147483648);
    EXPECT_EQ(s.getInt("c"), 5);
    // One message for big and one for small; max and min sit exactly on the limits and are
    // accepted.
    EXPECT_EQ(log.errors("out of the range of an integer"), 2u);
}

TEST_F(SettingsTest, DuplicateKeysAndTrailingBytesAreCorrupt) {
    // Both texts begin with a usable value for a, yet the whole file is rejected, so not even that
    // first value may show up.
    for (const char* text : {R"({"a": 1, "a": 2})", R"({"a": 1} {"a": 2})"}) {
        SCOPED_TRACE(text);
        writeRaw(text);
        LogCapture log;
        Settings s(file);
        EXPECT_FALSE(s.hasKey("a"));
        EXPECT_EQ(log.errors("corrupt"), 1u);
    }
}

TEST_F(SettingsTest, EveryCorruptCopyIsKeptAside) {
    LogCapture log;
    for (const char* text : {"first {", "second {", "third {"}) {
        writeRaw(text);
        // A new instance is needed in each round, since it has to meet the new bad text. The store
        // then moves that text aside and writes a valid file, which the next writeRaw replaces.
        Settings s(file);
        EXPECT_TRUE(s.setInt("a", 1));
    }
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Older copies keep their names: the first gets the plain suffix and later ones count up from
    // 1.
    EXPECT_EQ(read(dir / "settings.json.corrupt"), "first {");
    EXPECT_EQ(read(dir / "settings.json.corrupt.1"), "second {");
    EXPECT_EQ(read(dir / "settings.json.corrupt.2"), "third {");
}

TEST_F(SettingsTest, APathThatIsNotARegularFileIsNeverReadReplacedOrMoved) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    for (const char* name : {"fifo", "folder"}) {
        SCOPED_TRACE(name);
        const fs::path path = dir / name;
        // Recorded before the store is opened, to prove later that the FIFO or folder was not
        // replaced by a regular file.
        const auto type = fs::status(path).type();
        LogCapture log;
        Settings s(path); // a FIFO with no writer does not block
        EXPECT_FALSE(s.setInt("a", 1));
        // The second failed store must stay silent, which is why a single message is expected
        // below.
        EXPECT_FALSE(s.setInt("b", 2));
        EXPECT_EQ(s.getInt("a"), 1) << "kept for the run";
        EXPECT_EQ(log.errors(), 1u) << "one message";
        EXPECT_EQ(log.errors("is not a regular file"), 1u);
        EXPECT_EQ(fs::status(path).type(), type);
        EXPECT_FALSE(fs::exists(path.string() + ".corrupt"));
    }
}

TEST_F(SettingsTest, StrayTemporaryFilesAreRemovedByTheNextStore) {
    std::ofstream(dir / "settings.json.tmp-Ab12Cd") << "{";
    std::ofstream(dir / "other.json.tmp-Ab12Cd") << "{";
    writeRaw(R"({"a": 3})");
    Settings s(file);
    // No value is stored here: opening and reading is enough to have the stray file removed. The
    // match goes by the settings file's own name, so the other prefix survives.
    EXPECT_EQ(s.getInt("a"), 3);
    EXPECT_FALSE(fs::exists(dir / "settings.json.tmp-Ab12Cd"));
    EXPECT_TRUE(fs::exists(dir / "other.json.tmp-Ab12Cd")) << "another store's files are left alone";
}

// Runs `body` in a child process and returns its exit status (so limits and a changed user
// do not leak into the test process).
template <class F>
int inChild(F body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // _exit skips the exit handlers and the flushing of buffers copied from the parent, which
        // could otherwise print test output twice.
        Log::setEcho(false);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal yields 100 plus the signal number, so SIGKILL, number 9, gives 109
    // and cannot be mistaken for the codes 10 to 13 and 50 used below.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST_F(SettingsTest, AFailedWriteKeepsTheOldFileAndLogsOneLine) {
    const std::string old = "{\n  \"a\": 1\n}\n";
    struct Case {
        const char* name;
        void (*fault)(const fs::path& dir);
    };
    const Case cases[] = {
        // A full disk: writes fail with EFBIG past a file-size limit of zero bytes.
        {"full disk", [](const fs::path&) {
             // By default this signal ends the process. Ignored, it lets the write return an error
             // that Settings can handle.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit none{0, 0};
             ::setrlimit(RLIMIT_FSIZE, &none);
         }},
        // A read-only folder (root may write anywhere, so the child gives up root first).
        {"read-only folder", [](const fs::path& d) {
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
             // The group is changed first, because after giving up root the process may no longer
             // change it. Code 50 tells that this preparation failed, not the store.
             if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(50);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(old);
        const int status = inChild([&] {
            c.fault(dir);
            LogCapture log;
            Settings s(file);
            // Each number names the check that failed, since assertions made in a child would not
            // reach the parent's test result.
            if (s.getInt("a") != 1) return 10;
            if (s.setInt("a", 2) || s.setInt("b", 3)) return 11;
            if (s.getInt("a") != 2) return 12; // kept for this run
            return log.errors() == 1 ? 0 : 13;
        });
        // Write permission is given back before the checks, so that the next case and TearDown can
        // change the folder even when one fails.
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(status, 0);
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old) << "the old settings are intact";
        for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "settings.json");
    }
}

// A file the toy may not read is not corrupt: it is neither moved aside nor written over,
// and the run starts from the defaults.
TEST_F(SettingsTest, AFileThatCannotBeReadIsLeftAsItIs) {
    const std::string old = "{\n  \"LENGUAGE\": 1\n}\n";
    writeRaw(old);
    fs::permissions(file, fs::perms::owner_write); // written by someone, readable by nobody
    fs::permissions(dir, fs::perms::all);          // and a folder the toy may write in
    const int status = inChild([&] {
        // Root may read anything, so the child gives up root first.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 50;
        LogCapture log;
        Settings s(file);
        if (s.hasKey("LENGUAGE")) return 10;
        if (s.setInt("LENGUAGE", 2)) return 11; // not written
        if (s.getInt("LENGUAGE") != 2) return 12; // kept for this run
        if (log.errors("cannot be read") != 1 || log.errors("left as it is") != 1) return 13;
        return log.errors() == 1 ? 0 : 14;
    });
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(status, 0);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "settings.json") << "nothing kept aside";
}

// Values the store ignores (not integers, beyond an int) stay in the file through every
// write, until the toy sets or deletes that key itself.
TEST_F(SettingsTest, IgnoredValuesAreWrittenBackAsTheyWere) {
    writeRaw(R"({"name": "Ana", "big": 99999999999, "list": [1, {"x": 2}], "ratio": 0.5, "b": 3})");
    LogCapture log;
    Settings s(file);
    EXPECT_EQ(log.errors("kept in the file"), 4u);
    EXPECT_TRUE(s.setInt("c", 4));
    auto onDisk = [&] {
        std::ifstream in(file);
        return nlohmann::json::parse(in);
    };
    EXPECT_EQ(onDisk(), nlohmann::json::parse(R"({"name": "Ana", "big": 99999999999, "list": [1, {"x": 2}], "ratio": 0.5,
                                                 "b": 3, "c": 4})"));
    EXPECT_TRUE(s.setInt("name", 1));
    EXPECT_TRUE(s.deleteKey("list"));
    EXPECT_EQ(onDisk(), nlohmann::json::parse(R"({"name": 1, "big": 99999999999, "ratio": 0.5, "b": 3, "c": 4})"));
    Settings again(file);
    EXPECT_TRUE(again.setInt("d", 5));
    EXPECT_EQ(onDisk()["big"], 99999999999) << "kept across runs";
}

} // namespace
