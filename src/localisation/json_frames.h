#pragma once
// The plain records of the localised tables, filled from JSON by member name (see
// engine/data/json_record.h): the sound table, the string table and the generic element
// file {version, name, elements}.

#include <string>
#include <tuple>
#include <vector>

#include "engine/data/json_record.h"

namespace Model {

struct GroupSoundsJsonArray {
    std::string nameID;
    /// Resource names without extension, relative to a language folder; "hi|hola" gives one
    /// name per sound language (English first).
    std::vector<std::string> paths;
    static constexpr auto jsonMembers = std::make_tuple(engine::member("nameID", &GroupSoundsJsonArray::nameID),
                                                        engine::member("paths", &GroupSoundsJsonArray::paths));
};

struct MultilanguageSoundJsonFrame {
    std::string name;
    std::vector<GroupSoundsJsonArray> groupSounds;
    static constexpr auto jsonMembers =
        std::make_tuple(engine::member("name", &MultilanguageSoundJsonFrame::name),
                        engine::member("groupSounds", &MultilanguageSoundJsonFrame::groupSounds));
};

struct GroupStringsJsonArray {
    std::string nameID;
    std::vector<std::string> strings;
    static constexpr auto jsonMembers = std::make_tuple(engine::member("nameID", &GroupStringsJsonArray::nameID),
                                                        engine::member("strings", &GroupStringsJsonArray::strings));
};

struct LanguageStringJsonFrame {
    std::string language;
    std::vector<GroupStringsJsonArray> stringsGroups;
    static constexpr auto jsonMembers =
        std::make_tuple(engine::member("language", &LanguageStringJsonFrame::language),
                        engine::member("stringsGroups", &LanguageStringJsonFrame::stringsGroups));
};

struct MultilanguagesStringJsonFrame {
    std::string name;
    /// One block per language, in language-index order (the member is spelled "laguages").
    std::vector<LanguageStringJsonFrame> laguages;
    static constexpr auto jsonMembers =
        std::make_tuple(engine::member("name", &MultilanguagesStringJsonFrame::name),
                        engine::member("laguages", &MultilanguagesStringJsonFrame::laguages));
};

} // namespace Model

namespace Helpers {

template <class T>
struct GeneralJsonFrame {
    std::string version;
    std::string name;
    std::vector<T> elements;
    static constexpr auto jsonMembers = std::make_tuple(engine::member("version", &GeneralJsonFrame::version),
                                                        engine::member("name", &GeneralJsonFrame::name),
                                                        engine::member("elements", &GeneralJsonFrame::elements));
};

} // namespace Helpers
