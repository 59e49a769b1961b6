// The tinyband binary fed what no one should feed it: inputs that are not files, names
// with terminal escapes, outputs on a full disk, a device as the settings file.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>

#include "run_tinyband.h"

using namespace cli_test;
namespace fs = std::filesystem;

namespace {

// A full disk after two kilobytes: writes past the limit fail (the signal that would
// end the program is ignored, as it is on a real full disk, where there is none).
void fullDiskAfterTwoKilobytes() {
    // An ignored signal stays ignored across execv, where a handler would be reset, so tinyband
    // sees the failed write as an error return instead of being killed.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit counts bytes per file, and stderr.txt is a regular file too, so the expected
    // message has to fall within the log's first 2048 bytes. Setting the hard limit as well keeps
    // an unprivileged program from raising it again.
    rlimit limit{2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST(Outputs, ThatCannotBeWrittenEndTheRunWithStatusOneAndOneMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"trace", {"--trace", "out/trace.jsonl"}, "--trace out/trace.jsonl: cannot be written"},
        {"screenshot", {"--screenshot", "290:out/shot.png"}, "cannot write out/shot.png"},
        {"scene dump", {"--dump-scene", "290:out/dump.json"}, "--dump-scene out/dump.json: cannot be written"},
        {"recording", {"--record-audio", "out/audio.wav"}, "audio recording: writing out/audio.wav failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        std::vector<std::string> args = {"--headless", "--frames", "300"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = runTinyband(args, dir.path(), fullDiskAfterTwoKilobytes);
        // Status 1 tells a reported write failure from a crash (-1), a program that could not be
        // started (127) and refused input (2).
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    // A device that is always full.
    WorkDir dir;
    // /dev/full opens normally and fails the write with ENOSPC, so this run needs no file size
    // limit.
    RunResult r = runTinyband({"--headless", "--frames", "3", "--screenshot", "2:/dev/full"}, dir.path());
    EXPECT_EQ(r.status, 1) << r.output;
}

// Opening a FIFO for reading blocks until a writer appears, and /dev/zero never ends. runTinyband
// waits without a time limit, so a program that read either one would hang the test rather than
// fail it. The name stderr.txt works as a case because runTinyband creates that file before the
// program starts.
TEST(Inputs, ThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    WorkDir dir;
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.json").c_str(), 0600), 0);
    fs::create_directories(dir.path() / "folder.json");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--touch-script", "fifo.json"}, "fifo.json: is not a regular file"},
        {{"--touch-script", "/dev/zero"}, "/dev/zero: is not a regular file"},
        {{"--touch-script", "folder.json"}, "folder.json: is not a regular file"},
        {{"--scene", "fifo.json"}, "fifo.json: is not a regular file"},
        {{"--assets", "stderr.txt"}, "--assets stderr.txt: no such folder"}, // an asset root that is a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> args = {"--headless", "--frames", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = runTinyband(args, dir.path());
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    // A FIFO or a device as the settings file: settings last for the run, nothing is moved.
    for (const char* settings : {"fifo.json", "/dev/null"}) {
        SCOPED_TRACE(settings);
        struct stat before {};
        // Joining with an absolute path drops the left side, so "/dev/null" itself is examined,
        // not a file under the work folder. stat does not open the file, so it does not block on
        // the FIFO.
        ASSERT_EQ(::stat((dir.path() / settings).c_str(), &before), 0);
        RunResult r = runTinyband({"--headless", "--frames", "30", "--settings", settings}, dir.path());
        EXPECT_EQ(r.status, 0) << r.output;
        struct stat after {};
        ASSERT_EQ(::stat((dir.path() / settings).c_str(), &after), 0);
        // A new file renamed over the path would have another inode. The mode holds the file type
        // too, so a FIFO turned into a regular file is noticed.
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_EQ(before.st_mode, after.st_mode);
        EXPECT_FALSE(fs::exists(dir.path() / (std::string(settings) + ".corrupt")));
    }
}

TEST(Messages, ShowControlCharactersOfNamesEscaped) {
    WorkDir dir;
    // The raw string passes the backslashes on, so it is the JSON parser that turns them into a
    // real escape character and a newline in the name.
    dir.write("s.json", R"({"format": 1, "objects": [{"id": 1, "name": "a\u001b[2J\nb", "components": [{"type": "Nope"}]}]})");
    RunResult r = runTinyband({"--headless", "--frames", "2", "--scene", "s.json"}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << "no raw escape reaches the terminal";
    EXPECT_NE(r.output.find(R"(object "a\x1b[2J\nb": unknown component type "Nope")"), std::string::npos) << r.output;
}

} // namespace

namespace {

std::vector<fs::path> headlessFolders(pid_t pid) {
    std::vector<fs::path> out;
    // The closing dash keeps process 12 from matching the folders of process 123.
    const std::string prefix = "tinyband-headless-" + std::to_string(pid) + "-";
    for (auto& e : fs::directory_iterator(fs::temp_directory_path()))
        if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    return out;
}

// Forks by hand because runTinyband returns after the child has ended, and this test needs the
// process number while it runs.
TEST(Signals, EndARunWithStatusOneAndRemoveItsTemporaryFolder) {
    WorkDir dir;
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open((dir.path() / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 2);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(TB_TINYBAND, TB_TINYBAND, "--headless", "--frames", "100000000", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The test must stop here on a failed fork: kill with -1 would signal every process the user
    // may signal.
    ASSERT_GT(pid, 0);
    // Running once its settings folder exists.
    for (int i = 0; i < 1000 && headlessFolders(pid).empty(); ++i) ::usleep(10000);
    ASSERT_EQ(headlessFolders(pid).size(), 1u);
    ::usleep(200000);
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 1000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) ::usleep(10000);
    // Death by the signal itself would make this false; the program has to catch SIGTERM and exit.
    ASSERT_TRUE(WIFEXITED(status)) << "it ends within ten seconds";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(headlessFolders(pid).empty());
    EXPECT_NE(dir.read("stderr.txt").find("stopped by signal 15"), std::string::npos) << dir.read("stderr.txt");
}

TEST(Signals, FoldersLeftByCrashedRunsAreRemovedByTheNext) {
    // A process that is gone: a child that has exited and been reaped.
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The child is reaped first because a zombie's number still belongs to an existing process.
    // The two folder names differ just in that number: the finished child's and this test's own.
    const fs::path stale = fs::temp_directory_path() / ("tinyband-headless-" + std::to_string(gone) + "-AbC123");
    const fs::path alive = fs::temp_directory_path() / ("tinyband-headless-" + std::to_string(::getpid()) + "-AbC123");
    for (const fs::path& p : {stale, alive}) {
        fs::create_directories(p);
        std::ofstream(p / "settings.json") << "{}";
    }
    WorkDir dir;
    RunResult r = runTinyband({"--headless", "--frames", "2"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(alive)) << "a running process keeps its folder";
    fs::remove_all(alive);
}

} // namespace
