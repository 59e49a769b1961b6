/*
 * Supplies the rectangle outline for the collider base class, both as a cached four-corner piece
 * and as world bounds.
 */
#include "engine/physics/box_collider2d.h"

#include "engine/core/type_registry.h"

namespace engine {
namespace {
std::array<glm::vec2, 4> corners(glm::vec2 size, glm::vec2 offset) {
    // A negative size gives the same box as a positive one, so the corners always run
    // counter-clockwise from the lower left.
    glm::vec2 h = glm::abs(size) * 0.5f;
    return {offset + glm::vec2(-h.x, -h.y), offset + glm::vec2(h.x, -h.y), offset + glm::vec2(h.x, h.y),
            offset + glm::vec2(-h.x, h.y)};
}
} // namespace

void BoxCollider2D::registerType() {
    engine::registerType<BoxCollider2D>("BoxCollider2D").inherit<Collider2D>().field("size", &BoxCollider2D::size);
}

bool BoxCollider2D::refreshShape(std::vector<ShapePiece>& pieces) {
    // The piece count forces the first build even if size happens to equal the initial builtSize_.
    if (size == builtSize_ && offset == builtOffset_ && pieces.size() == 1) return false;
    builtSize_ = size;
    builtOffset_ = offset;
    ShapePiece p;
    auto c = corners(size, offset);
    p.count = 4;
    std::copy(c.begin(), c.end(), p.corners.begin());
    pieces.assign(1, p);
    return true;
}

Bounds BoxCollider2D::boundsUnder(const detail::Affine2D& toWorld) const {
    // Works from the current fields, so the bounds are right even before refreshShape has run.
    auto c = corners(size, offset);
    return polygonBounds(toWorld, c.data(), c.size());
}

} // namespace engine
