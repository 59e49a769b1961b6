#pragma once

#include "engine/physics/collider2d.h"

namespace engine {

/// A circle of `radius` (world units at unit scale) around the offset. Under an uneven
/// scale the radius grows with the larger of the two axes.
class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;

    static void registerType();

protected:
    bool refreshShape(std::vector<ShapePiece>& pieces) override;
    Bounds boundsUnder(const detail::Affine2D& toWorld) const override;

private:
    float builtRadius_ = -1.0f;
    glm::vec2 builtOffset_{0.0f};
};

} // namespace engine
