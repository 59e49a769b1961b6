/*
 * Loads the table of spoken sounds and hands out the clip for a group, a position and the current
 * language. The constructor reads the JSON table, then loadSounds lays the clips out as
 * sounds[group][language][position], with hashKeys holding the group names at the same group
 * indexes. getSound finds the group by name, takes the language from currentLanguage and picks the
 * slot. Without a readable table the arrays stay empty, so each lookup throws for an unknown
 * group.
 */
#include "src/localisation/multilanguage_sounds.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "src/localisation/current_language.h"

namespace Model {

void MultilanguageSounds::Init() {
    // A failed load still leaves an instance behind, so calling Init again does not try the files
    // a second time.
    if (instance) return;
    instance = std::make_unique<MultilanguageSounds>();
}

MultilanguageSounds::MultilanguageSounds() {
    sourcePath_ = "Game/";
    auto text = engine::Resources::loadText("Game/multilanguage-sounds");
    if (!text) {
        // sourcePath_ also prefixes the clip paths in loadSounds, so the clips come from the same
        // folder as the table that was found.
        sourcePath_ = "Model/";
        text = engine::Resources::loadText("Model/multilanguage-sounds");
    }
    if (!text) {
        engine::Log::error("MultilanguageSounds: no sound table (Game/multilanguage-sounds or "
                           "Model/multilanguage-sounds); no spoken sounds");
        return;
    }
    dataText = std::move(*text);
    std::string error;
    auto frame = engine::readJsonRecord<MultilanguageSoundJsonFrame>(dataText, sourcePath_ + "multilanguage-sounds",
                                                                     error);
    if (!frame) {
        engine::Log::error("MultilanguageSounds: {}; no spoken sounds", error);
        return;
    }
    json = std::move(*frame);
    loadSounds();
}

void MultilanguageSounds::loadSounds() {
    // Each group holds as many slots as it has paths (a table of many short groups and one
    // long one must not cost groups x languages x the longest), and the table as a whole
    // at most maxSounds: the rest of a larger one is not read.
    std::size_t total = 0;
    // Counts table positions, not clips: each position gets one slot per language, so the limit
    // applies before that multiplication.
    for (const auto& g : json.groupSounds) total += g.paths.size();
    if (total > maxSounds)
        engine::Log::error("MultilanguageSounds: {}multilanguage-sounds holds {} sounds, more than the limit of {}; "
                           "the rest are not loaded",
                           sourcePath_, total, maxSounds);
    depth_ = 0;
    std::size_t left = maxSounds;
    hashKeys.assign(json.groupSounds.size(), {});
    sounds.assign(json.groupSounds.size(), {});
    for (std::size_t i = 0; i < json.groupSounds.size(); ++i) {
        const GroupSoundsJsonArray& group = json.groupSounds[i];
        hashKeys[i] = group.nameID;
        // Shares out what remains of the limit in table order. With a limit of 10 and groups of 6,
        // 6 and 3 paths, the counts are 6, 4 and 0. Later groups keep their name and their
        // language rows, only without slots, so they can still be looked up.
        const std::size_t count = std::min(group.paths.size(), left);
        left -= count;
        depth_ = std::max(depth_, count);
        sounds[i].assign(languages.size(), std::vector<std::shared_ptr<engine::AudioClip>>(count));
        for (std::size_t j = 0; j < languages.size(); ++j) {
            for (std::size_t k = 0; k < count; ++k) {
                const std::string& entry = group.paths[k];
                std::string file = entry;
                if (entry.find('|') != std::string::npos) {
                    // Splits at each bar: "hi|hola" gives "hi" for language 0 and "hola" for
                    // language 1, and language 2 is logged and left empty. An entry without a bar
                    // uses the same file name in each language folder.
                    std::vector<std::string> parts;
                    std::size_t start = 0;
                    for (;;) {
                        std::size_t bar = entry.find('|', start);
                        parts.push_back(entry.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                        if (bar == std::string::npos) break;
                        start = bar + 1;
                    }
                    if (j >= parts.size()) {
                        // Named for fewer languages than there are: this language has no
                        // clip for it (the others keep theirs).
                        engine::Log::error("MultilanguageSounds: group \"{}\" names \"{}\" for {} languages, not {}; "
                                           "no {} sound for it",
                                           group.nameID, entry, parts.size(), languages.size(), languages[j]);
                        continue;
                    }
                    file = parts[j];
                }
                const std::string path = sourcePath_ + PATH + languages[j] + "/" + file;
                // A file that is not there leaves its slot empty, quietly. Words are decoded
                // when first said: most are never said in a run (three languages, one spoken).
                if (engine::Resources::exists(path, {".wav", ".ogg"}))
                    sounds[i][j][k] = engine::AudioClip::load(path, engine::AudioClip::Decode::WhenNeeded);
            }
        }
    }
}

// Returns the first group with this name, so a later group that repeats the name is not reached;
// -1 means there is none.
int MultilanguageSounds::getGroupID(std::string_view name) const {
    for (std::size_t i = 0; i < hashKeys.size(); ++i)
        if (hashKeys[i] == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<engine::AudioClip> MultilanguageSounds::getSound(std::string_view name, int index) const {
    const int group = getGroupID(name);
    if (group < 0) throw std::out_of_range(fmt::format("MultilanguageSounds: no sound group \"{}\"", name));
    const int language = currentLanguage();
    if (language < 0 || static_cast<std::size_t>(language) >= languages.size())
        throw std::out_of_range(
            fmt::format("MultilanguageSounds: no sounds in language {} (group \"{}\")", language, name));
    // depth_ is the size of the longest group, not of this one. If the longest has 5 slots and
    // this one 2, index 3 returns null and index 5 throws. Callers must therefore expect null,
    // which also stands for a clip whose file was not found.
    if (index < 0 || static_cast<std::size_t>(index) >= depth_)
        throw std::out_of_range(fmt::format("MultilanguageSounds: no position {} in group \"{}\"", index, name));
    const auto& slots = sounds[static_cast<std::size_t>(group)][static_cast<std::size_t>(language)];
    return static_cast<std::size_t>(index) < slots.size() ? slots[static_cast<std::size_t>(index)] : nullptr;
}

void MultilanguageSounds::print() const { engine::Log::info("{}", dataText); }

// Counts filled slots over all languages, so one path present in three language folders counts as
// 3, whether or not its audio has been decoded yet.
int MultilanguageSounds::loadedClips() const {
    int n = 0;
    for (const auto& g : sounds)
        for (const auto& l : g)
            for (const auto& c : l) n += c ? 1 : 0;
    return n;
}

} // namespace Model
