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

/// Where a value sits in a file, as a message names it: "format", "object \"Key\": Sprite.colour[2]".
/// It is put together from pieces the caller owns (a parent Where, texts, an index) and
/// written out only when a message is made, so that reading a file that is right spends no
/// allocation on messages it never shows. It refers to its parent and its texts: keep it no
/// longer than they live (a temporary one, made in a call's arguments, is always safe).
class Where {
public:
    Where(const char* text) : text_(text) {}
    Where(std::string_view text) : text_(text) {}
    Where(const std::string& text) : text_(text) {}
    /// `what "name"`: Where::named("object", "Key") is `object "Key"`.
    static Where named(std::string_view what, std::string_view name) {
        Where w(what);
        w.name_ = name;
        w.named_ = true;
        return w;
    }
    /// The parent, then `separator` and `text`: Where(object, ": ", "id") is `object "Key": id`.
    Where(const Where& parent, std::string_view separator, std::string_view text)
        : parent_(&parent), separator_(separator), text_(text) {}
    /// The parent, then "[index]".
    Where(const Where& parent, std::size_t index) : parent_(&parent), index_(static_cast<long long>(index)) {}

    bool empty() const { return !parent_ && text_.empty() && !named_ && index_ < 0; }
    void appendTo(std::string& out) const;
    std::string str() const {
        std::string out;
        appendTo(out);
        return out;
    }

private:
    const Where* parent_ = nullptr;
    std::string_view separator_, text_, name_;
    bool named_ = false;
    long long index_ = -1;
};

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
void onlyKeys(const json& j, std::initializer_list<std::string_view> allowed, const Where& where);

/// An integer (not a number with a fraction) from lo to hi inclusive.
bool isIntIn(const json& j, long long lo, long long hi);

/// An integer that fits an int; fails with "<what>: expects an integer, not <type>" or
/// "<what>: <n> is out of range".
int readInt(const json& j, const Where& what);

/// Whether a number is finite and within the range of a float.
bool fitsFloat(const json& j);

/// Any number within the range of a float; fails with "<what>: expects a number, not
/// <type>" or "<what>: 1e+39 is beyond the range of a float".
float readFloat(const json& j, const Where& what);

/// An array of minSize..maxSize numbers (2 or 3), missing components 0; fails with
/// "<what>: expects [x, y]" (or the shape asked for) and "... of numbers".
glm::vec3 readVector(const json& j, std::size_t minSize, std::size_t maxSize, const Where& what);

} // namespace engine::json_read

template <>
struct fmt::formatter<engine::json_read::Where> : fmt::formatter<std::string_view> {
    auto format(const engine::json_read::Where& where, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(where.str(), ctx);
    }
};
