/*
 * Turns presses into onTap events. Every update() passes the touches that began and, if allowed,
 * the left button press to hits(), which asks physics what lies under the main camera at that
 * point.
 */
#include "engine/app/tap_trigger.h"

#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"

namespace engine {

void TapTrigger::registerType() {
    engine::registerType<TapTrigger>("TapTrigger").field("onTap", &TapTrigger::onTap).field("mouse", &TapTrigger::mouse);
}

bool TapTrigger::hits(float x, float y) const {
    const Camera* camera = Camera::main();
    if (!camera) return false;
    const glm::vec3 world = camera->screenToWorldPoint({x, y, 0.0f});
    const Collider2D* collider = Physics2D::overlapPoint(glm::vec2(world));
    // Only the one collider the query returns counts, so overlapping objects do not all receive
    // the tap.
    return collider && &collider->gameObject() == &gameObject();
}

void TapTrigger::update() {
    for (const Touch& t : Input::touches()) {
        if (t.phase == TouchPhase::Began && hits(t.position.x, t.position.y)) {
            // Counted before the event, so listeners that read taps() see this tap included.
            ++taps_;
            onTap.invoke();
        }
    }
    if (mouse && Input::getMouseButtonDown(0)) {
        const glm::vec3 p = Input::mousePosition();
        if (hits(p.x, p.y)) {
            ++taps_;
            onTap.invoke();
        }
    }
}

} // namespace engine
