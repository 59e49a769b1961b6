#include "engine/data/settings.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/input_file.h"
#include "engine/data/strict_json.h"

namespace engine {

std::filesystem::path Settings::userFile() {
    std::filesystem::path dir = ".";
    if (char* pref = SDL_GetPrefPath("Tinyband", "Tinyband")) {
        dir = pref;
        SDL_free(pref);
    } else {
        Log::error("settings: no preference folder ({}); using the current folder", SDL_GetError());
    }
    return dir / "settings.json";
}

namespace {

// write() may take only part of the data: if 300 of 1000 bytes go out, the next call starts at
// offset 300 with 700 left. A call interrupted by a signal is repeated.
bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
    if (!file_.empty()) removeStrayTemporaries();
    reload();
}

// save() names its temporary files with this prefix and removeStrayTemporaries() finds them by it,
// so both must keep using it.
std::string Settings::temporaryPrefix() const { return file_.filename().string() + ".tmp-"; }

void Settings::removeStrayTemporaries() {
    // Left behind by a writer that was killed between creating and renaming its copy.
    std::error_code ec;
    // A bare file name has an empty parent path, which cannot be opened as a folder; "." stands in
    // for it.
    const std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    const std::string prefix = temporaryPrefix();
    std::filesystem::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(prefix) && it->is_regular_file(ec)) std::filesystem::remove(it->path(), ec);
    }
}

void Settings::reload() {
    values_.clear();
    kept_.clear();
    corruptOnDisk_ = false;
    leftAlone_ = false;
    if (file_.empty()) return; // kept in memory: nothing to read
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) return; // no file yet: no settings
    if (!S_ISREG(st.st_mode)) {
        // A folder or a device is nothing we may read, replace or move aside.
        Log::error("settings: {} is not a regular file; settings are kept for this run only", safeName());
        leftAlone_ = true;
        return;
    }
    std::string error;
    InputFault fault = InputFault::None;
    auto text = readInputFile(file_, InputLimits::maxSettingsBytes, error, &fault);
    if (fault == InputFault::Unreadable) {
        // A file we may not read (its permissions, a failing disk) is not corrupt: what it
        // holds may be fine, so it is neither moved aside nor written over.
        Log::error("settings: {}; the file is left as it is, and settings start from their defaults and are kept "
                   "for this run only",
                   escapeControls(error));
        leftAlone_ = true;
        return;
    }
    nlohmann::json doc;
    if (text) {
        try {
            doc = parseStrictJson(*text);
        } catch (const StrictJsonError& e) {
            error = e.what();
        }
    }
    if (!text || !error.empty() || !doc.is_object()) {
        Log::error("settings: {} is corrupt ({}); starting with no settings", safeName(),
                   error.empty() ? "not a JSON object" : error);
        corruptOnDisk_ = true;
        return;
    }
    for (auto& [key, value] : doc.items()) {
        // A value the store cannot use is ignored for reading but written back as it is, so
        // that no write loses it (another version of the toy may have put it there).
        if (!value.is_number_integer()) {
            Log::error("settings: {}: \"{}\" is not an integer and is ignored (kept in the file)", safeName(), key);
            kept_[key] = value;
        } else if (value.is_number_unsigned() ? value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)
                                              : value.get<std::int64_t>() < INT_MIN ||
                                                    value.get<std::int64_t>() > INT_MAX) {
            Log::error("settings: {}: \"{}\" is {}, out of the range of an integer, and is ignored (kept in the file)",
                       safeName(), key, value.dump());
            kept_[key] = value;
        } else {
            values_[key] = value.get<int>();
        }
    }
}

std::string Settings::safeName() const { return file_.string(); }

bool Settings::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

int Settings::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

bool Settings::setInt(std::string_view key, int value) {
    values_[std::string(key)] = value;
    if (auto k = kept_.find(key); k != kept_.end()) kept_.erase(k); // the toy's own value replaces it
    return save();
}

bool Settings::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    auto k = kept_.find(key);
    if (it == values_.end() && k == kept_.end()) return true;
    if (it != values_.end()) values_.erase(it);
    if (k != kept_.end()) kept_.erase(k);
    return save();
}

// Always returns false, so save() can return its result directly. The flag is reset by the next
// successful save, after which a new fault is logged again.
bool Settings::failed(const std::string& message) {
    // One line per fault, not one per value written while the fault lasts.
    if (!writeFailureReported_) Log::error("settings: {}; settings are kept for this run only", message);
    writeFailureReported_ = true;
    return false;
}

bool Settings::keepCorruptAside() {
    struct stat st {};
    // lstat() looks at the link itself, so a symbolic link is not renamed and the save is refused.
    if (::lstat(file_.c_str(), &st) != 0) return true; // gone meanwhile: nothing to keep
    if (!S_ISREG(st.st_mode)) return false;
    // Every corrupt copy is kept: the first free name of .corrupt, .corrupt.1, .corrupt.2 ...
    for (int n = 0; n < 1000; ++n) {
        std::string aside = file_.string() + ".corrupt" + (n ? "." + std::to_string(n) : "");
        struct stat other {};
        if (::lstat(aside.c_str(), &other) == 0) continue;
        // Only ENOENT proves the name is free; after any other error a rename might replace an
        // earlier copy.
        if (errno != ENOENT) return false;
        return std::rename(file_.c_str(), aside.c_str()) == 0;
    }
    return false;
}

bool Settings::save() {
    if (file_.empty()) return true; // kept in memory, as asked
    if (leftAlone_) return false; // reported when read
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return failed(fmt::format("{} is not a regular file", safeName()));
    if (corruptOnDisk_) {
        if (!keepCorruptAside()) return failed(fmt::format("cannot keep the corrupt {} aside", safeName()));
        corruptOnDisk_ = false;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : kept_) doc[k] = v;
    for (auto& [k, v] : values_) doc[k] = v;
    const std::string data = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::filesystem::path dir = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    std::string tmp = (dir / (temporaryPrefix() + "XXXXXX")).string();
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return failed(fmt::format("cannot write in {} ({})", dir.string(), std::strerror(errno)));
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), file_.c_str()) != 0) {
        const int why = ok ? errno : writeErrno;
        std::remove(tmp.c_str());
        return failed(fmt::format("cannot write {} ({})", safeName(), std::strerror(why)));
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
#if defined(__EMSCRIPTEN__)
    // The page's files live in memory: the page copies the folder into the browser's own
    // storage now (web/index.html, tbPersist), as the desktop's fsync makes the file last.
    EM_ASM({ if (Module.tbPersist) Module.tbPersist(); });
#endif
    if (writeFailureReported_) Log::info("settings: {} is written again", safeName());
    writeFailureReported_ = false;
    return true;
}

} // namespace engine
