#pragma once
// Colours: four floats, red, green, blue and alpha, each 0..1.

#include <string_view>

namespace engine {

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
};

/// Parses "#RRGGBB" or "#RRGGBBAA" (hex digits in either case; alpha 1 when left out), as
/// scene files and colour tags write colours; false, `out` untouched, for anything else.
bool parseHexColor(std::string_view text, Color& out);

} // namespace engine
