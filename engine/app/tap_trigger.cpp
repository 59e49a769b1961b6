/*
 * Fires an event from the contacts the world's ContactRoad holds for the frame, and does nothing
 * in a world without that service.
 */
#include "engine/app/tap_trigger.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/ui/contact_road.h"

namespace engine {

void TapTrigger::registerType() {
    engine::registerType<TapTrigger>("TapTrigger").field("onTap", &TapTrigger::onTap).field("mouse", &TapTrigger::mouse);
}

void TapTrigger::update() {
    ContactRoad* road = gameObject().world().findService<ContactRoad>();
    if (!road) return;
    for (const Contact& c : road->contacts()) {
        // With mouse off, mouse contacts are skipped here while finger contacts still count.
        if (c.phase != TouchPhase::Began || (c.mouse && !mouse)) continue;
        const RaycastHit2D& hit = road->hit(c);
        if (!hit.collider || &hit.collider->gameObject() != &gameObject()) continue;
        // Counted before the event, so a handler that reads taps() sees this tap included.
        ++taps_;
        onTap.invoke();
    }
}

} // namespace engine
