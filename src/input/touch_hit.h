#pragma once
// How touch receivers decide that a contact is on their object: a point query at the
// world position, matched by the name of the hit's scene object (the rigid body's object
// when the collider has one). Matching by name is deliberate: objects that share a name
// react together.

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/raycast_hit2d.h"
#include "engine/ui/contact_road.h"

namespace touch {

/// What lies under a contact's world point (a point query: zero direction, default layers,
/// unlimited): the contact road's one query for this frame's contact at that point, which
/// every receiver of that contact shares; elsewhere a query of its own. Allocates nothing.
inline engine::RaycastHit2D pointQuery(glm::vec2 worldPosition) {
    engine::World* world = engine::World::currentOrNull();
    if (engine::ContactRoad* road = world ? world->findService<engine::ContactRoad>() : nullptr)
        return road->hitAt(worldPosition);
    return engine::Physics2D::raycast(worldPosition, glm::vec2(0.0f));
}

/// Whether the hit's scene object bears the object's name.
inline bool isOn(const engine::RaycastHit2D& hit, const engine::GameObject& object) {
    if (!hit) return false;
    const engine::GameObject* hitObject = hit.gameObject();
    return hitObject && hitObject->name() == object.name();
}

} // namespace touch
