#pragma once
// Queries of the current world's 2D physics. Without a PhysicsSystem they find nothing.
//
// Queries see collider and body poses as of the last sync. The engine syncs at the physics
// step of every frame, and again before the first query after the tween phase or after the
// frame ended (so queries in late update, in the GUI pass or between frames see moves made
// up to then). A collider that is enabled, or a body that is added, is in place at once.
// Code that moves colliders and queries within the same update should call syncTransforms().
//
// Where several colliders qualify equally (overlapping at a point, or hit at the same
// distance), the collider created first wins.
//
// Queries allocate nothing, take no locks and touch no files.

#include <limits>

#include <glm/glm.hpp>

#include "engine/physics/raycast_hit2d.h"

namespace engine {

class Collider2D;

class Physics2D {
public:
    /// Objects on this layer are skipped by default.
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    static constexpr int AllLayers = ~0;
    /// Longest cast, in world units; longer (and unlimited) casts stop here.
    static constexpr float maxRayLength = 10000.0f;

    /// With a zero direction: the collider at `origin` (a point query). Otherwise the
    /// closest collider along the ray within `distance`; a ray starting inside a collider
    /// hits it at distance 0. Only colliders whose object's layer bit is in `layerMask`
    /// count. No hit: an empty result.
    static RaycastHit2D raycast(glm::vec2 origin, glm::vec2 direction,
                                float distance = std::numeric_limits<float>::infinity(),
                                int layerMask = DefaultRaycastLayers);
    /// The collider at a world point, or nullptr.
    static Collider2D* overlapPoint(glm::vec2 point, int layerMask = DefaultRaycastLayers);
    /// Brings every collider and body in line with its transform now.
    static void syncTransforms();
};

} // namespace engine
