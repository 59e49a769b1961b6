#pragma once
// The persistent settings store: integers by key, kept in one JSON file in the user's
// preference folder. Every write replaces the file atomically (temporary file, flush to
// disk, rename), so a crash or a kill at any moment leaves either the old or the new
// contents. A missing, unreadable or corrupt file is logged and read as empty; a corrupt
// file is kept aside (".corrupt") when the first new value is written, never silently lost.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    /// The store the app uses (see useFile); by default settings.json in SDL's per-user
    /// preference folder for Tinyband.
    static Settings& instance();
    /// Points the shared store at another file (tests, --settings).
    static void useFile(std::filesystem::path file);

    explicit Settings(std::filesystem::path file);

    bool hasKey(std::string_view key) const;
    int getInt(std::string_view key, int defaultValue = 0) const;
    /// Stores the value and writes the file; returns false (logged) when it could not be
    /// written, in which case the value is still kept for this run.
    bool setInt(std::string_view key, int value);
    bool deleteKey(std::string_view key);
    const std::filesystem::path& file() const { return file_; }
    /// Reads the file again (another process may have written it).
    void reload();

private:
    bool save();

    std::filesystem::path file_;
    std::map<std::string, int, std::less<>> values_;
    bool corruptOnDisk_ = false;
};

} // namespace engine
