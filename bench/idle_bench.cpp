// A toy that rests: the CPU the toy uses in a window left alone on the guitar screen (only
// its ambient motion: the owl breathing, the buttons swaying) against the CPU of ten
// fingers playing it, each over 20 s, in a window on a virtual X server (Xvfb), as on a
// machine without a GPU. Also the play with OpenGL forced (Mesa's software rasteriser),
// for the renderer the window picks by itself.
//
// The toy runs as a child process with SDL's dummy audio driver; its CPU (user and system,
// all its threads) is read from /proc between 4 s after its start (past the start-up and
// into rest) and 20 s later.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "guitar_fingers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto settle = 4s, measured = 20s;

// User plus system seconds of a running process, all threads (/proc/PID/stat).
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// Share of one core used by the toy over the measured 20 s; empty when the run failed.
std::optional<double> toyCpu(const std::string& display, const fs::path& dir, const char* name,
                             const std::vector<std::string>& extraArgs, const std::vector<std::string>& extraEnv) {
    std::vector<std::string> argv = {TINYBAND_EXE, "--scene", "game", "--minigame", "guitar", "--screen", "1920x1080",
                                     "--settings", (dir / (std::string(name) + "-settings.json")).string()};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    std::vector<std::string> env = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    const pid_t pid = spawn(argv, env, dir / (std::string(name) + ".log"));
    std::this_thread::sleep_for(settle);
    const double before = cpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(measured);
    const double after = cpuSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int status = 0;
    const bool alive = ::waitpid(pid, &status, WNOHANG) == 0;
    if (alive) stop(pid);
    if (!alive || before < 0 || after < 0) {
        std::fprintf(stderr, "bench idle: the %s run ended early (see %s)\n", name, (dir / (std::string(name) + ".log")).c_str());
        return std::nullopt;
    }
    return (after - before) / wall;
}

} // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("tinyband-bench-idle-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A display of its own, named after this process.
    const int number = 100 + static_cast<int>(::getpid() % 800);
    const std::string display = ":" + std::to_string(number);
    const pid_t xvfb = spawn({"Xvfb", display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, {}, dir / "xvfb.log");
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(50ms);
    if (!fs::exists(socket)) {
        std::fprintf(stderr, "bench idle: no virtual X server (Xvfb, Debian package xvfb)\n");
        stop(xvfb);
        return 1;
    }
    // Ten fingers from frame 60, for longer than the measured time at any frame rate.
    bench::writeScript(dir / "fingers.json", bench::tenFingers(60, 6000));
    const std::vector<std::string> play = {"--touch-script", (dir / "fingers.json").string()};
    const auto rest = toyCpu(display, dir, "rest", {}, {});
    const auto playing = toyCpu(display, dir, "play", play, {});
    const auto playingGl = toyCpu(display, dir, "play-opengl", play, {"SDL_RENDER_DRIVER=opengl"});
    stop(xvfb);
    if (rest) std::printf("idle rest cpu (share of a core): %.3f\n", *rest);
    if (playing) std::printf("idle play cpu (share of a core): %.3f\n", *playing);
    if (playingGl) std::printf("idle play cpu with OpenGL (share of a core): %.3f\n", *playingGl);
    if (rest && playing && *playing > 0) std::printf("idle cpu ratio (rest/play): %.3f\n", *rest / *playing);
    if (!std::getenv("TB_BENCH_KEEP")) fs::remove_all(dir);
    return rest && playing ? 0 : 1;
}
