#pragma once
// Pixels read back from a drawn frame.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

/// An RGBA picture of a frame. `rgba` holds `width * height` pixels of 4 bytes (red,
/// green, blue, alpha), rows from the TOP of the screen downwards (as PNG files store
/// them); use pixel() for the engine's bottom-left screen coordinates.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
    /// The pixel at screen point (x, y), origin bottom-left; {0, 0, 0, 0} outside.
    Rgba8 pixel(int x, int y) const;
    /// Writes a PNG; false (logged) when it cannot be written. Missing parent folders are
    /// not created.
    bool savePng(const std::filesystem::path& file) const;
};

} // namespace engine
