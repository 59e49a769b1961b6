#pragma once
// The localised sound table: spoken words and sounds by group name and position, in the
// current language (English, Spanish or Portuguese), every clip loaded once at start-up.
//
// The table is the text resource "Game/multilanguage-sounds" or, only when that does not
// exist, "Model/multilanguage-sounds":
//   {"name": "...", "groupSounds": [{"nameID": "instruments", "paths": ["drum", "hi|hola"]}]}
// A clip of language j is <table folder>MultilangSounds/<ENG|SPA|POR>/<name>: "drum" names
// the same file in every folder, "hi|hola|oi" one name per language.
//
// The table is built by Init and lives until reset(). A table that cannot be read is logged
// (naming the file) and stays empty, so every lookup fails with a clear error.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/localisation/json_frames.h"

namespace engine {
class AudioClip;
}

namespace Model {

class MultilanguageSounds {
public:
    static constexpr const char* PATH = "MultilangSounds/";
    static constexpr int AUDIO_INST_CORRECT = 0;
    static constexpr int AUDIO_INST_TRY_AGAIN = 1;
    static constexpr int AUDIO_INST_WELCOME = 2;
    /// Sounds a table may hold in all (positions of every group); a larger table is read up
    /// to it, in group order, and the rest is logged once and left out.
    static constexpr std::size_t maxSounds = 10000;

    /// The one table (empty until Init).
    static inline std::unique_ptr<MultilanguageSounds> instance;
    /// Builds the table unless one exists.
    static void Init();
    /// Drops the table (tests, and a process that builds a new world).
    static void reset() { instance.reset(); }

    /// The clip at `index` of group `name` in the current language; nullptr for a position
    /// inside the table's depth that this group (or its file) does not fill. Throws
    /// std::out_of_range naming the group for an unknown group, an index past the table's
    /// depth, or a current language without sounds (one past the three).
    std::shared_ptr<engine::AudioClip> getSound(std::string_view name, int index) const;
    /// Logs the table's whole text.
    void print() const;

    /// "Game/" or "Model/": the folder of the table that was read.
    const std::string& sourcePath() const { return sourcePath_; }
    const std::vector<std::string>& groupNames() const { return hashKeys; }
    /// Number of clips that were found and loaded.
    int loadedClips() const;

    MultilanguageSounds();

private:
    void loadSounds();
    int getGroupID(std::string_view name) const;

    const std::vector<std::string> languages{"ENG", "SPA", "POR"};
    std::string dataText;
    MultilanguageSoundJsonFrame json;
    /// [group][language][position]
    std::vector<std::vector<std::vector<std::shared_ptr<engine::AudioClip>>>> sounds;
    std::vector<std::string> hashKeys;
    std::string sourcePath_;
    std::size_t depth_ = 0;
};

} // namespace Model
