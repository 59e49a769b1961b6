#pragma once
// Runs the real tinyband binary with arguments and collects its exit status and its
// standard error (where the log goes).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cli_test {

struct RunResult {
    int status = -1; // exit status; -1 when it did not exit normally (a crash)
    std::string output;
};

/// `inChild` runs in the child just before the program starts (limits, signals).
inline RunResult runTinyband(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                             void (*inChild)() = nullptr) {
    const std::filesystem::path log = workDir / "stderr.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        if (::chdir(workDir.c_str()) != 0) ::_exit(127);
        if (inChild) inChild();
        std::vector<char*> argv;
        std::string program = TB_TINYBAND;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    RunResult r;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    r.output = ss.str();
    return r;
}

/// A fresh folder for one test's files.
class WorkDir {
public:
    WorkDir() {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("tb_cli_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~WorkDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path write(const std::string& relative, const std::string& text) const {
        auto p = dir_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(dir_ / relative, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    const std::filesystem::path& path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

} // namespace cli_test
