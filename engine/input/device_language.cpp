/*
 * Maps a locale name, a command-line value or the platform's first preferred locale to a language
 * code. Names from all three sources end in fromLocale, so they share one matching rule; only a
 * number given to parse skips it.
 */
#include "engine/input/device_language.h"

#include <algorithm>
#include <charconv>

#include <SDL.h>


namespace engine {

int DeviceLanguage::fromLocale(std::string_view locale) {
    // Without a separator, find_first_of gives npos and substr keeps the whole name. "pt_BR" is
    // cut to "pt"; an empty name matches nothing and gives other.
    std::size_t end = locale.find_first_of("_-.@");
    std::string_view lang = locale.substr(0, end);
    auto is = [&](std::string_view code) {
        if (lang.size() != code.size()) return false;
        for (std::size_t i = 0; i < lang.size(); ++i) {
            char c = lang[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != code[i]) return false;
        }
        return true;
    };
    if (is("en")) return english;
    if (is("es")) return spanish;
    if (is("pt")) return portuguese;
    return other;
}

std::optional<int> DeviceLanguage::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "28" gives 28, while "28x" falls through and is refused
    // for its digits. An unnamed language such as "fr" gives other, not nullopt.
    if (ec == std::errc() && ptr == text.data() + text.size()) return value;
    const bool name = std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
    });
    if (!name) return std::nullopt;
    return fromLocale(text);
}

int DeviceLanguage::fromPlatform() {
    static const int cached = [] {
        // None reported (a desktop without a locale set) reads as any other language: the
        // caller, which knows what it speaks, says what it does about it.
        SDL_Locale* locales = SDL_GetPreferredLocales();
        if (!locales) return other;
        int code = locales[0].language ? fromLocale(locales[0].language) : other;
        // The code is worked out first, because the language strings go with the list.
        SDL_free(locales);
        return code;
    }();
    return cached;
}

} // namespace engine
