#pragma once
// 2D colliders: the shapes that ray casts hit and that bodies collide with. A collider
// follows its transform (position, rotation about z and world scale, through the whole
// parent chain). It belongs to the nearest Rigidbody2D on its own object or an ancestor;
// without one it is a static body of its own.
//
// An enabled collider on an object that is active in the hierarchy is part of the physics
// world; a disabled one, or one on an inactive object, is not (and is never hit). Without a
// PhysicsSystem in the world colliders do nothing (logged once).

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/bounds.h"
#include "engine/core/component.h"
#include "engine/physics/affine2d.h"
#include "engine/physics/shape_piece.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsSystem;
class Rigidbody2D;

class Collider2D : public Behaviour {
public:
    /// Shift of the shape in the object's own coordinates (before its scale and rotation).
    glm::vec2 offset{0.0f};
    /// Triggers take part in queries but push nothing away.
    bool isTrigger = false;

    ~Collider2D() override;
    static void registerType();

    void onEnable() override;
    void onDisable() override;

    /// The rigid body the collider is attached to (on its object or an ancestor), or nullptr.
    Rigidbody2D* attachedRigidbody() const;
    /// Axis-aligned world box around the shape as the transform places it now: flat, at the
    /// object's world z (extents.z is 0).
    Bounds worldBounds() const;
    /// Creation order among colliders (earlier colliders win where several overlap).
    std::uint64_t creationOrder() const { return creationOrder_; }

protected:
    Collider2D();
    /// Refills `pieces` with the outline in the object's own coordinates when the shape's
    /// fields changed since the last call (or on the first call); returns whether it did.
    virtual bool refreshShape(std::vector<ShapePiece>& pieces) = 0;
    /// Bounds of the outline under the given map to world x/y (z is left at 0).
    virtual Bounds boundsUnder(const detail::Affine2D& toWorld) const = 0;
    /// Bounds of a polygon given in the object's own coordinates, each corner shifted by
    /// `shift` first; without corners, the shifted origin.
    static Bounds polygonBounds(const detail::Affine2D& toWorld, const glm::vec2* corners, std::size_t count,
                                glm::vec2 shift = glm::vec2(0.0f));

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    Rigidbody2D* body_ = nullptr;     // the body carrying the fixtures (nullptr: ownBody_)
    b2Body* ownBody_ = nullptr;       // static body of its own when no rigid body is attached
    std::vector<b2Fixture*> fixtures_;
    std::vector<ShapePiece> pieces_;  // outline in own coordinates
    detail::Affine2D builtPose_;      // own coordinates -> body frame, as the fixtures were built
    bool builtTrigger_ = false;
    bool attached_ = false;           // fixtures reflect body_/ownBody_
    // The transform chain's change stamp when the fixtures were last brought in line: a
    // collider whose chain has not changed since, with the same shape, is not looked at again.
    std::uint64_t syncedStamp_ = 0;
    // The nearest rigid body up the chain, as found at the chain's hierarchy stamp and the
    // rigid-body census below (found again when either changes).
    Rigidbody2D* nearest_ = nullptr;
    std::uint64_t nearestStamp_ = 0, nearestCensus_ = 0;
    std::uint64_t creationOrder_;
};

} // namespace engine
