#pragma once
// A rectangle of floats with the origin at its bottom-left corner: screen rectangles in
// pixels (bottom-left origin, like every screen coordinate of the engine) and camera
// viewports in normalised units of the screen.

#include <glm/glm.hpp>

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    glm::vec2 position() const { return {x, y}; }
    glm::vec2 size() const { return {width, height}; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    /// Inclusive of the left and bottom edges, exclusive of the right and top ones.
    bool contains(const glm::vec2& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

} // namespace engine
