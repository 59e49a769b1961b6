#pragma once
// The device language as a platform language code. Only equality with the named codes is
// meaningful; every language without a name here maps to DeviceLanguage::other.

#include <optional>
#include <string_view>

namespace engine {

struct DeviceLanguage {
    static constexpr int english = 10;
    static constexpr int spanish = 34;
    static constexpr int portuguese = 28;
    /// Any other language, or none reported.
    static constexpr int other = -1;

    /// Code for a locale name such as "en", "es_MX", "pt-BR" or "PT" (the language part
    /// before '_', '-' or '.', compared without case).
    static int fromLocale(std::string_view locale);
    /// Code for a command-line value: a locale name ("en", "es", "pt_BR") or a number.
    /// nullopt for anything else.
    static std::optional<int> parse(std::string_view text);
    /// Code of the first preferred locale the platform reports (read once, then cached).
    static int fromPlatform();
};

} // namespace engine
