#include "engine/physics/circle_collider2d.h"

#include <cmath>

#include "engine/core/type_registry.h"

namespace engine {

void CircleCollider2D::registerType() {
    engine::registerType<CircleCollider2D>("CircleCollider2D")
        .inherit("Collider2D")
        .field("radius", &CircleCollider2D::radius);
}

bool CircleCollider2D::refreshShape(std::vector<ShapePiece>& pieces) {
    if (radius == builtRadius_ && offset == builtOffset_ && pieces.size() == 1) return false;
    builtRadius_ = radius;
    builtOffset_ = offset;
    pieces.assign(1, ShapePiece::circle(offset, std::abs(radius)));
    return true;
}

Bounds2D CircleCollider2D::boundsUnder(const detail::Affine2D& toWorld) const {
    glm::vec2 c = toWorld.apply(offset);
    float r = std::abs(radius) * toWorld.axisScale();
    return {c - glm::vec2(r), c + glm::vec2(r)};
}

} // namespace engine
