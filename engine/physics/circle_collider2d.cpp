/*
 * Supplies the circle outline for the collider base class and its world bounds, treating a
 * negative radius as positive.
 */
#include "engine/physics/circle_collider2d.h"

#include <cmath>

#include "engine/core/type_registry.h"

namespace engine {

void CircleCollider2D::registerType() {
    engine::registerType<CircleCollider2D>("CircleCollider2D")
        .inherit<Collider2D>()
        .field("radius", &CircleCollider2D::radius);
}

bool CircleCollider2D::refreshShape(std::vector<ShapePiece>& pieces) {
    // An empty list forces a build even when the fields match the remembered values.
    if (radius == builtRadius_ && offset == builtOffset_ && pieces.size() == 1) return false;
    builtRadius_ = radius;
    builtOffset_ = offset;
    pieces.assign(1, ShapePiece::circle(offset, std::abs(radius)));
    return true;
}

Bounds CircleCollider2D::boundsUnder(const detail::Affine2D& toWorld) const {
    // Radius 0.5 under axis scales 2 and 3 gives 1.5, the same in both directions.
    float r = std::abs(radius) * toWorld.axisScale();
    return {glm::vec3(toWorld.apply(offset), 0.0f), glm::vec3(r, r, 0.0f)};
}

} // namespace engine
