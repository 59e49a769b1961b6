#include "src/input/touch_event.h"

#include "engine/core/type_registry.h"
#include "src/input/touch_handler.h"
#include "src/input/touch_hit.h"

void TouchEvent::registerType() {
    engine::registerType<TouchEvent>("TouchEvent")
        .field("onTouchBegan", &TouchEvent::onTouchBegan)
        .field("onTouchPressed", &TouchEvent::onTouchPressed)
        .field("onTouchEnded", &TouchEvent::onTouchEnded)
        .field("onTouchClick", &TouchEvent::onTouchClick);
}

void TouchEvent::start() {
    // Creates the shared dispatcher if none is live, so the subscriptions below have somewhere to
    // go.
    TouchHandler::Init();
    if (auto* dispatcher = TouchHandler::instance.get()) {
        dispatcher->touchBegan.subscribe({this, &TouchEvent::touchBegan});
        dispatcher->touchPressed.subscribe({this, &TouchEvent::touchPressed});
        dispatcher->touchEnded.subscribe({this, &TouchEvent::touchEnded});
    }
    fingerId = -1;
}

void TouchEvent::onDestroy() {
    // The dispatcher may be gone already, for example when its scene was unloaded, and then there
    // is nothing to leave. Unsubscribing matches on equality, so receiver and method must be the
    // same pairs as in start.
    if (auto* dispatcher = TouchHandler::instance.get()) {
        dispatcher->touchBegan.unsubscribe({this, &TouchEvent::touchBegan});
        dispatcher->touchPressed.unsubscribe({this, &TouchEvent::touchPressed});
        dispatcher->touchEnded.unsubscribe({this, &TouchEvent::touchEnded});
    }
}

// Only the tracked finger's events count: with several fingers down, another finger held
// or lifted elsewhere neither ends nor clicks this one.
void TouchEvent::touchBegan(int id, glm::vec2 position) {
    if (fingerId != -1) return;
    raycastHit2D = touch::pointQuery(position);
    if (touch::isOn(raycastHit2D, gameObject())) {
        // Raised before fingerId is set, so a handler that reads fingerId here still sees -1.
        onTouchBegan.invoke();
        fingerId = id;
    }
}

// Only the tracked finger's events count: with several fingers down, another finger held
// or lifted elsewhere neither ends nor clicks this one.
void TouchEvent::touchPressed(int id, glm::vec2 position) {
    if (fingerId == -1 || id != fingerId) return;
    raycastHit2D = touch::pointQuery(position);
    if (touch::isOn(raycastHit2D, gameObject())) {
        onTouchPressed.invoke();
    } else {
        // Sliding off ends the touch without a click; the later lift then finds fingerId at -1 and
        // is ignored.
        onTouchEnded.invoke();
        fingerId = -1;
    }
}

// A lifted finger is gone, wherever it lifted: tracking it on would leave the object deaf to
// every later touch, since it takes no new one while it tracks.
void TouchEvent::touchEnded(int id, glm::vec2 position) {
    if (fingerId == -1 || id != fingerId) return;
    raycastHit2D = touch::pointQuery(position);
    const bool click = touch::isOn(raycastHit2D, gameObject());
    fingerId = -1;
    onTouchEnded.invoke();
    if (click) onTouchClick.invoke();
}

void TouchEvent::dumpState(std::vector<engine::TraceField>& out) const { out.push_back({"fingerId", fingerId}); }
