#include "engine/input/device_language.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

int DeviceLanguage::fromLocale(std::string_view locale) {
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

int DeviceLanguage::fromPlatform() {
    static const int cached = [] {
        SDL_Locale* locales = SDL_GetPreferredLocales();
        if (!locales) {
            Log::info("input: the platform reports no preferred language ({})", SDL_GetError());
            return other;
        }
        int code = locales[0].language ? fromLocale(locales[0].language) : other;
        SDL_free(locales);
        return code;
    }();
    return cached;
}

} // namespace engine
