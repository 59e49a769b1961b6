#pragma once
// The persistent settings store: integers by key, kept in one JSON file in the user's
// preference folder. Every write replaces the file atomically (temporary file, flush to
// disk, rename), so a crash or a kill at any moment leaves either the old or the new
// contents; temporary copies left by a killed writer are removed by the next store on the
// same file. A missing file reads as empty. A corrupt file (not JSON, a duplicate key,
// larger than InputLimits::maxSettingsBytes) is logged and read as empty, and kept aside
// when the first new value is written (".corrupt", or ".corrupt.1", ".corrupt.2" ... when
// that exists), never silently lost. A value that is not an integer in the range of an int
// is logged and ignored, and written back as it was with every later write (until the toy
// sets or deletes that key). A path that is not a regular file (a folder, a device), and a
// file that cannot be read (its permissions), is never replaced or moved: settings then
// start from their defaults and last for the run only. A write that fails (a read-only
// folder, a full disk) leaves the old file as it was and logs one line until a write
// succeeds again.
//
// The store is a service of a world (`world.service<Settings>()`): the app gives its world
// the store of the user's file (or of --settings, or of a private folder when headless);
// engine::addDefaultServices gives any other world a store of its own that lasts as long
// as the world and touches no file, so a test never reads or writes the user's settings.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Settings {
public:
    /// settings.json in SDL's per-user preference folder for Tinyband (the current folder,
    /// logged, when there is none).
    static std::filesystem::path userFile();

    /// A store kept in memory only: it starts empty and no write touches a file.
    Settings() = default;
    /// The store of `file`, read now.
    explicit Settings(std::filesystem::path file);

    bool hasKey(std::string_view key) const;
    int getInt(std::string_view key, int defaultValue = 0) const;
    /// Stores the value and writes the file; returns false (logged) when it could not be
    /// written, in which case the value is still kept for this run.
    bool setInt(std::string_view key, int value);
    bool deleteKey(std::string_view key);
    /// Empty for a store kept in memory only.
    const std::filesystem::path& file() const { return file_; }
    /// Reads the file again (another process may have written it).
    void reload();

private:
    bool save();
    bool failed(const std::string& message);
    bool keepCorruptAside();
    void removeStrayTemporaries();
    std::string temporaryPrefix() const;
    std::string safeName() const;

    std::filesystem::path file_;
    std::map<std::string, int, std::less<>> values_;
    /// Values of the file the store ignores, written back as they were.
    std::map<std::string, nlohmann::json, std::less<>> kept_;
    bool corruptOnDisk_ = false;
    bool leftAlone_ = false; // not a regular file, or unreadable: never written over
    bool writeFailureReported_ = false;
};

} // namespace engine
