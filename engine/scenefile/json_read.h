#pragma once
// Reading the engine's hand-written JSON files (scenes, templates, the project settings,
// touch scripts) with one set of checks and messages. A reader calls these inside
// readJsonFile(); the first fault stops it and becomes one message "<file>: <what>", so a
// broken file is reported, never half applied.

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/data/json_type.h"

namespace engine::json_read {

using json = nlohmann::json;

/// What fail() throws; readJsonFile() catches it. Carries the message without the file name.
struct Error {
    std::string message;
};

[[noreturn]] void fail(std::string message);

/// Runs `read` (which returns nothing); true when it finished. A fail() inside it, or any
/// other exception, leaves "<file>: <message>" in `error` and returns false.
template <class Read>
bool readJsonFile(std::string_view file, std::string& error, Read&& read) {
    try {
        std::forward<Read>(read)();
        return true;
    } catch (const Error& e) {
        error = fmt::format("{}: {}", file, e.message);
    } catch (const std::exception& e) {
        error = fmt::format("{}: {}", file, e.what());
    }
    return false;
}

/// The document in `text` (parseStrictJson: no duplicate keys, nothing after the document,
/// at most StrictJson::maxNesting levels); fails with "not valid JSON: <the reason>".
json parse(std::string_view text);

/// Fails with "<where>: unknown key \"k\"" (just "unknown key \"k\"" when `where` is empty)
/// on the first key of the object `j` that is not in `allowed`, so that typos do not pass
/// silently. "comment" is allowed everywhere.
void onlyKeys(const json& j, std::initializer_list<std::string_view> allowed, std::string_view where);

/// An integer (not a number with a fraction) from lo to hi inclusive.
bool isIntIn(const json& j, long long lo, long long hi);

/// An integer that fits an int; fails with "<what>: expects an integer, not <type>" or
/// "<what>: <n> is out of range".
int readInt(const json& j, std::string_view what);

/// Whether a number is finite and within the range of a float.
bool fitsFloat(const json& j);

/// Any number within the range of a float; fails with "<what>: expects a number, not
/// <type>" or "<what>: 1e+39 is beyond the range of a float".
float readFloat(const json& j, std::string_view what);

/// An array of minSize..maxSize numbers (2 or 3), missing components 0; fails with
/// "<what>: expects [x, y]" (or the shape asked for) and "... of numbers".
glm::vec3 readVector(const json& j, std::size_t minSize, std::size_t maxSize, std::string_view what);

} // namespace engine::json_read
