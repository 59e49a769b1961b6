#pragma once
// The one JSON parser for files that come from outside the program. Stricter than the
// library's defaults, because a file that parses "somehow" hides mistakes:
//  - a key given twice in one object is an error (otherwise the last wins silently and can
//    hide, say, a misspelt component);
//  - anything after the document, a NUL byte included, is an error;
//  - nesting deeper than maxNesting arrays and objects is an error (deep documents cost
//    stack in everything that walks them);
//  - a number beyond the range of a double is an error, not an infinity.

#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

struct StrictJson {
    /// Arrays and objects inside each other, the document itself counting as one.
    static constexpr int maxNesting = 64;
};

/// What parseStrictJson throws: the reason, without a file name.
struct StrictJsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The document in `text`; throws StrictJsonError ("parse error at line 3, column 7: ...",
/// "duplicate key \"name\"", "a NUL byte at offset 120", "nested deeper than 64 levels",
/// "a number out of range").
nlohmann::json parseStrictJson(std::string_view text);

} // namespace engine
