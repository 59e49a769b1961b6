/*
 * Hands the mixer its sample rate and period size through a temporary file named in ALSOFT_CONF.
 * One process-wide record remembers the attempt and the file written, and both the early release
 * and the exit cleanup work from it. Settings are written as given, so they should go through
 * sanitizeAudioSettings() first.
 */
#include "engine/audio/al_config.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>
#include <unistd.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// Removes the written file when the process ends; the library has read it long before.
struct ConfigFile {
    std::filesystem::path path;
    bool attempted = false;
    ~ConfigFile() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove(path, ec);
    }
};

ConfigFile& configFile() {
    static ConfigFile file;
    return file;
}

int clampLogged(int value, int lo, int hi, const char* what) {
    if (value >= lo && value <= hi) return value;
    // For example, a period of 32 becomes 64 and one of 10000 becomes 8192.
    int clamped = value < lo ? lo : hi;
    Log::error("audio: {} {} is out of range {}..{}; using {}", what, value, lo, hi, clamped);
    return clamped;
}

} // namespace

void releaseAudioConfigFile() {
    ConfigFile& file = configFile();
    std::error_code ec;
    if (!file.path.empty()) std::filesystem::remove(file.path, ec);
    // Cleared so that the exit cleanup has nothing left to remove. The attempt stays recorded, so
    // no new file is written later.
    file.path.clear();
}

AudioSettings sanitizeAudioSettings(const AudioSettings& s) {
    AudioSettings out;
    out.periodFrames = clampLogged(s.periodFrames, 64, 8192, "period size");
    out.sampleRate = clampLogged(s.sampleRate, 8000, 192000, "sample rate");
    return out;
}

std::filesystem::path prepareAudioConfig(const AudioSettings& settings) {
    ConfigFile& file = configFile();
    if (file.attempted) return file.path;
    // Set before any step that can fail, so a failure is logged once and not tried again.
    file.attempted = true;
    if (const char* own = std::getenv("ALSOFT_CONF"); own && *own) return own;

    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    // mkstemp: a new file only this user can read, so nobody can plant a config for us.
    std::string name = (dir / "tinyband-audio-XXXXXX").string();
    // Replaces the X's in name itself, so from here on name is the real path.
    int fd = mkstemp(name.data());
    if (fd < 0) {
        Log::error("audio: cannot write the low-latency configuration in {}; using the mixer's defaults",
                   dir.string());
        return {};
    }
    std::string text =
        fmt::format("[general]\nfrequency = {}\nperiod_size = {}\n", settings.sampleRate, settings.periodFrames);
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (!ok) {
        Log::error("audio: cannot write the low-latency configuration {}; using the mixer's defaults", name);
        std::filesystem::remove(name, ec);
        return {};
    }
    // Recorded only once fully written. A user's own file is never stored here, so the cleanup
    // cannot delete it.
    file.path = name;
    ::setenv("ALSOFT_CONF", name.c_str(), 1);
    return file.path;
}

} // namespace engine
