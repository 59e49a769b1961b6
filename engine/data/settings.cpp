#include "engine/data/settings.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace engine {
namespace {

std::filesystem::path defaultFile() {
    std::filesystem::path dir = ".";
    if (char* pref = SDL_GetPrefPath("Tinyband", "Tinyband")) {
        dir = pref;
        SDL_free(pref);
    } else {
        Log::error("settings: no preference folder ({}); using the current folder", SDL_GetError());
    }
    return dir / "settings.json";
}

std::unique_ptr<Settings>& shared() {
    static std::unique_ptr<Settings> s;
    return s;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

Settings& Settings::instance() {
    auto& s = shared();
    if (!s) s = std::make_unique<Settings>(defaultFile());
    return *s;
}

void Settings::useFile(std::filesystem::path file) { shared() = std::make_unique<Settings>(std::move(file)); }

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) { reload(); }

void Settings::reload() {
    values_.clear();
    corruptOnDisk_ = false;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        Log::error("settings: cannot read {}; starting with no settings", file_.string());
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::error("settings: {} is corrupt; starting with no settings", file_.string());
        corruptOnDisk_ = true;
        return;
    }
    for (auto& [key, value] : doc.items()) {
        if (value.is_number_integer())
            values_[key] = value.get<int>();
        else
            Log::error("settings: {}: \"{}\" is not an integer and is ignored", file_.string(), key);
    }
}

bool Settings::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int Settings::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool Settings::setInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
    return save();
}

bool Settings::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return true;
    values_.erase(it);
    return save();
}

bool Settings::save() {
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    if (corruptOnDisk_) {
        std::filesystem::rename(file_, file_.string() + ".corrupt", ec);
        corruptOnDisk_ = false;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : values_) doc[k] = v;
    const std::string data = doc.dump(2) + "\n";
    const std::string tmp = file_.string() + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::error("settings: cannot write {}", tmp);
        return false;
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), file_.c_str()) != 0) {
        Log::error("settings: cannot write {}", file_.string());
        std::remove(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace engine
