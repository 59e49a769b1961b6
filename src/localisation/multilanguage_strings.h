#pragma once
// The localised string table: short texts by group name and position, in the current
// language (one block per language: English, Spanish, Portuguese). The parental gate spells
// digits with the group "numbers".
//
// The table is the text resource "Game/multilanguage-strings" or, only when that does not
// exist, "Model/multilanguage-strings":
//   {"name": "...", "laguages": [{"language": "English",
//                                 "stringsGroups": [{"nameID": "numbers", "strings": [...]}]}]}
// Every block lists the same groups in the same order: a group's position is taken from the
// block current at start-up and used in whichever block is current at a lookup.
//
// Built by Init, lives until reset(). A table that cannot be read is logged (naming the
// file) and stays empty, so every lookup fails with a clear error.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/localisation/json_frames.h"

namespace Model {

class MultilanguageStrings {
public:
    static inline std::unique_ptr<MultilanguageStrings> instance;
    /// Builds the table unless one exists.
    static void Init();
    static void reset() { instance.reset(); }

    /// String `index` of group `name` in the current language. Throws std::out_of_range
    /// naming the group for an unknown group, an index past the group, or a language the
    /// table has no block for.
    const std::string& getText(std::string_view name, int index);

    /// The resource the table came from, empty if none.
    const std::string& source() const { return source_; }

    MultilanguageStrings();

private:
    int getGroupID(std::string_view name) const;

    std::string dataText;
    std::vector<std::string> hashNames;
    MultilanguagesStringJsonFrame json;
    const LanguageStringJsonFrame* textData = nullptr;
    std::string source_;
};

} // namespace Model
