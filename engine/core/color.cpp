/*
 * Turns hex colour text into four floats, collecting them in a local array so that a bad digit
 * leaves the caller's colour untouched.
 */
#include "engine/core/color.h"

#include <cstddef>

namespace engine {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool parseHexColor(std::string_view t, Color& out) {
    if (t.size() != 7 && t.size() != 9) return false;
    if (t[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // Each step takes one digit pair: "#FF8000" gives 255/255, 128/255 and 0/255, and c[3] keeps
    // its initial 1.
    for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
        int hi = hexDigit(t[i + 1]), lo = hexDigit(t[i + 2]);
        if (hi < 0 || lo < 0) return false;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

} // namespace engine
