#pragma once

#include "engine/physics/collider2d.h"

namespace engine {

/// A rectangle of `size` (world units at unit scale) centred on the offset.
class BoxCollider2D : public Collider2D {
public:
    glm::vec2 size{1.0f, 1.0f};

    static void registerType();

protected:
    bool refreshShape(std::vector<ShapePiece>& pieces) override;
    Bounds boundsUnder(const detail::Affine2D& toWorld) const override;

private:
    glm::vec2 builtSize_{-1.0f}, builtOffset_{0.0f};
};

} // namespace engine
