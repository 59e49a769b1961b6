/*
 * Parses the string table, keeps every language block in json and serves texts from it by group
 * name and index. The constructor collects the group names once; getText turns a name into a
 * position through them and then reads that position in the block of the moment. textData points
 * into json, so json must not be reassigned or resized once it is set.
 */
#include "src/localisation/multilanguage_strings.h"

#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "src/localisation/current_language.h"

namespace Model {

void MultilanguageStrings::Init() {
    if (instance) return;
    instance = std::make_unique<MultilanguageStrings>();
}

MultilanguageStrings::MultilanguageStrings() {
    std::string found;
    auto text = engine::Resources::loadTextGameFirst("multilanguage-strings", &found);
    if (!text) {
        engine::Log::error("MultilanguageStrings: no string table (Game/multilanguage-strings or "
                           "Model/multilanguage-strings)");
        return;
    }
    // Set before parsing, so source() names the resource even when its content is rejected.
    source_ = found;
    dataText = std::move(*text);
    std::string error;
    auto frame = engine::readJsonRecord<MultilanguagesStringJsonFrame>(dataText, found, error);
    if (!frame) {
        engine::Log::error("MultilanguageStrings: {}", error);
        return;
    }
    json = std::move(*frame);
    const int language = currentLanguage();
    if (language < 0 || static_cast<std::size_t>(language) >= json.laguages.size()) {
        engine::Log::error("MultilanguageStrings: {}: no block for language {} ({} blocks)", found, language,
                           json.laguages.size());
        return;
    }
    textData = &json.laguages[static_cast<std::size_t>(language)];
    for (const auto& g : textData->stringsGroups) hashNames.push_back(g.nameID);
}

// Returns the first match, or -1 for an unknown name or when no names were collected.
int MultilanguageStrings::getGroupID(std::string_view name) const {
    for (std::size_t i = 0; i < hashNames.size(); ++i)
        if (hashNames[i] == name) return static_cast<int>(i);
    return -1;
}

// The block is chosen again on each call, so a language change shows at the next lookup. The
// returned reference points into json: a caller that needs the text after reset() must copy it.
const std::string& MultilanguageStrings::getText(std::string_view name, int index) {
    const int language = currentLanguage();
    if (language < 0 || static_cast<std::size_t>(language) >= json.laguages.size())
        throw std::out_of_range(
            fmt::format("MultilanguageStrings: no strings in language {} (group \"{}\")", language, name));
    textData = &json.laguages[static_cast<std::size_t>(language)];
    const int group = getGroupID(name);
    // The size check covers a block with fewer groups than the one the names came from: position 4
    // in a block of three groups throws instead of reading past the end.
    if (group < 0 || static_cast<std::size_t>(group) >= textData->stringsGroups.size())
        throw std::out_of_range(fmt::format("MultilanguageStrings: no string group \"{}\"", name));
    const auto& strings = textData->stringsGroups[static_cast<std::size_t>(group)].strings;
    if (index < 0 || static_cast<std::size_t>(index) >= strings.size())
        throw std::out_of_range(fmt::format("MultilanguageStrings: no string {} in group \"{}\" ({} strings)", index,
                                            name, strings.size()));
    return strings[static_cast<std::size_t>(index)];
}

} // namespace Model
