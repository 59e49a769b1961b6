// The text helpers, on utf8proc's normalisation and character tables.
#include <cstdlib>
#include <memory>

#include <utf8proc.h>

#include "engine/core/log.h"
#include "src/app/tools.h"

namespace Helpers {
namespace {

// utf8proc_map() allocates its result with malloc, so the buffer has to go back through free, not
// delete.
struct FreeDeleter {
    void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};
using Utf8Buffer = std::unique_ptr<utf8proc_uint8_t, FreeDeleter>;

const utf8proc_uint8_t* bytes(std::string_view s) { return reinterpret_cast<const utf8proc_uint8_t*>(s.data()); }

// Appends one code point as UTF-8. Four bytes hold the longest encoding; utf8proc_encode_char()
// returns the length used, or 0 for a value it cannot encode, which then adds nothing.
void append(std::string& out, utf8proc_int32_t codepoint) {
    utf8proc_uint8_t buffer[4];
    const auto n = utf8proc_encode_char(codepoint, buffer);
    out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

/// Normalises with the given utf8proc options; nullopt (logged) for invalid UTF-8.
std::optional<std::string> normalise(std::string_view text, int options, const char* what) {
    utf8proc_uint8_t* raw = nullptr;
    const auto n = utf8proc_map(bytes(text), static_cast<utf8proc_ssize_t>(text.size()), &raw,
                                static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE));
    // Ownership is taken before the error check, so both ways out release the buffer; after a
    // failure it is null and nothing is freed.
    Utf8Buffer owned(raw);
    if (n < 0) {
        engine::Log::error("Tools.{}: {}", what, utf8proc_errmsg(n));
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(raw), static_cast<std::size_t>(n));
}

} // namespace

std::string Tools::RemoveDiacritics(std::string_view text) {
    auto decomposed = normalise(text, UTF8PROC_DECOMPOSE, "RemoveDiacritics");
    if (!decomposed) return std::string(text);
    std::string kept;
    kept.reserve(decomposed->size());
    const std::string_view d(*decomposed);
    // Walks the decomposed text by code point and drops the non-spacing marks: U+00E9 has become
    // 65 CC 81, so n is 1 for the kept e and 2 for the dropped accent. Letters without a
    // decomposition, such as U+00F8, pass unchanged.
    for (std::size_t i = 0; i < d.size();) {
        utf8proc_int32_t cp = 0;
        const auto n = utf8proc_iterate(bytes(d.substr(i)), static_cast<utf8proc_ssize_t>(d.size() - i), &cp);
        if (n <= 0) return std::string(text); // cannot happen after a successful map
        if (utf8proc_category(cp) != UTF8PROC_CATEGORY_MN) append(kept, cp);
        i += static_cast<std::size_t>(n);
    }
    // Composing again rejoins what the first pass split but the loop kept, such as Hangul
    // syllables.
    auto composed = normalise(kept, UTF8PROC_COMPOSE, "RemoveDiacritics");
    return composed ? *composed : std::string(text);
}

std::optional<std::string> Tools::FirstLetterToUpper(const std::optional<std::string>& str) {
    if (!str) return std::nullopt;
    if (str->empty()) return std::string();
    utf8proc_int32_t cp = 0;
    const auto n = utf8proc_iterate(bytes(*str), static_cast<utf8proc_ssize_t>(str->size()), &cp);
    if (n <= 0) {
        // Not UTF-8 at the start: leave the text as it is rather than mangle it.
        engine::Log::error("Tools.FirstLetterToUpper: {}", utf8proc_errmsg(n));
        return str;
    }
    std::string out;
    // Two spare bytes, because an uppercase form can be longer: U+0250 takes two bytes, its
    // capital U+2C6F three.
    out.reserve(str->size() + 2);
    append(out, utf8proc_toupper(cp));
    // With a std::string argument the number is a start position, so this copies everything after
    // the first code point.
    out.append(*str, static_cast<std::size_t>(n));
    return out;
}

} // namespace Helpers
