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
    TouchHandler::Init();
    if (auto* dispatcher = TouchHandler::instance.get()) {
        dispatcher->touchBegan.subscribe({this, &TouchEvent::touchBegan});
        dispatcher->touchPressed.subscribe({this, &TouchEvent::touchPressed});
        dispatcher->touchEnded.subscribe({this, &TouchEvent::touchEnded});
    }
    track(-1);
}

void TouchEvent::onDestroy() {
    if (auto* dispatcher = TouchHandler::instance.get()) {
        dispatcher->touchBegan.unsubscribe({this, &TouchEvent::touchBegan});
        dispatcher->touchPressed.unsubscribe({this, &TouchEvent::touchPressed});
        dispatcher->touchEnded.unsubscribe({this, &TouchEvent::touchEnded});
    }
}

// Only the tracked finger's events count: with several fingers down, another finger held
// or lifted elsewhere neither ends nor clicks this one. Once the tracked finger has lifted
// off the object, it is gone: the next pressed or ended event of any finger settles the
// tracking, as it does with one finger (otherwise a finger 1 lifted off would keep the
// object deaf to every later one-finger tap).
bool TouchEvent::follows(int id) const { return fingerId != -1 && (id == fingerId || fingerLifted_); }

void TouchEvent::track(int id) {
    fingerId = id;
    fingerLifted_ = false;
}

void TouchEvent::touchBegan(int id, glm::vec2 position) {
    if (fingerId != -1) return;
    raycastHit2D = touch::pointQuery(position);
    if (touch::isOn(raycastHit2D, gameObject())) {
        onTouchBegan.invoke();
        track(id);
    }
}

void TouchEvent::touchPressed(int id, glm::vec2 position) {
    if (!follows(id)) return;
    raycastHit2D = touch::pointQuery(position);
    if (touch::isOn(raycastHit2D, gameObject())) {
        onTouchPressed.invoke();
    } else {
        onTouchEnded.invoke();
        track(-1);
    }
}

void TouchEvent::touchEnded(int id, glm::vec2 position) {
    if (!follows(id)) return;
    raycastHit2D = touch::pointQuery(position);
    if (!touch::isOn(raycastHit2D, gameObject())) {
        // Lifted off the object in the frame it left it: nothing fires, tracking goes on.
        if (id == fingerId) fingerLifted_ = true;
        return;
    }
    onTouchEnded.invoke();
    onTouchClick.invoke();
    track(-1);
}
