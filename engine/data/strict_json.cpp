#include "engine/data/strict_json.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace engine {

nlohmann::json parseStrictJson(std::string_view text) {
    using json = nlohmann::json;
    // The library's iterator reader stops at a NUL byte as if the text ended there.
    if (auto nul = text.find('\0'); nul != std::string_view::npos)
        throw StrictJsonError(fmt::format("a NUL byte at offset {}", nul));
    std::vector<std::set<std::string, std::less<>>> openObjects;
    auto check = [&](int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            // `depth` counts the containers around this one.
            if (depth + 1 > StrictJson::maxNesting)
                throw StrictJsonError(fmt::format("nested deeper than {} levels", StrictJson::maxNesting));
            if (event == json::parse_event_t::object_start) openObjects.emplace_back();
            break;
        case json::parse_event_t::object_end:
            if (!openObjects.empty()) openObjects.pop_back();
            break;
        case json::parse_event_t::key:
            if (!openObjects.empty() && !openObjects.back().insert(parsed.get<std::string>()).second)
                throw StrictJsonError(fmt::format("duplicate key \"{}\"", parsed.get<std::string>()));
            break;
        case json::parse_event_t::value:
            if (parsed.is_number_float() && !std::isfinite(parsed.get<double>()))
                throw StrictJsonError("a number out of range");
            break;
        default: break;
        }
        return true;
    };
    try {
        return json::parse(text.begin(), text.end(), check);
    } catch (const json::out_of_range&) {
        // A literal too large for a double ("1e400"); the library names it itself.
        throw StrictJsonError("a number out of range");
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto pos = what.find("] "); what.starts_with("[json.") && pos != std::string::npos)
            what = what.substr(pos + 2);
        throw StrictJsonError(what);
    }
}

} // namespace engine
