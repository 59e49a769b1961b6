/*
 * Provides the dispatcher that scenes can place for themselves or share through instance, and
 * forwards phases to one optional target. The shared one comes from Init() or from a placed
 * component that claims the role in awake. Polling runs from update while active_ is set.
 */
#include "src/input/touch_handler.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "src/input/touch_handler_interface.h"

void TouchHandler::registerType() {
    engine::registerType<TouchHandler>("TouchHandler")
        .field("multitouch", &TouchHandler::multitouch)
        .field("shared", &TouchHandler::shared)
        .method("SetActive", &TouchHandler::SetActive);
}

void TouchHandler::Init() {
    if (instance) return;
    engine::GameObject* object = engine::World::current().createObject("[TouchHandler]");
    // The new component has shared at its default of false, so awake does not claim the role and
    // this assignment does.
    instance = object->addComponent<TouchHandler>();
}

void TouchHandler::awake() {
    if (shared && !instance) instance = this;
}

// This route carries began, moved and ended but not pressed or stationary, so a target that works
// in onTouchPressed, such as DragGameObject, does not follow the finger through it.
void TouchHandler::setTouchHandlerInterface(TouchHandlerInterface* target) { touchHandlerInterface_ = target; }

void TouchHandler::update() {
    if (active_) pollTouches();
}

// Through the target's own overrides, read at the moment of the call.
void TouchHandler::targetBegan(int fingerId, glm::vec2 position) {
    if (auto* t = touchHandlerInterface_.get()) t->onTouchBegan(fingerId, position);
}
void TouchHandler::targetMoved(int fingerId, glm::vec2 position) {
    if (auto* t = touchHandlerInterface_.get()) t->onTouchMoved(fingerId, position);
}
void TouchHandler::targetEnded(int fingerId, glm::vec2 position) {
    if (auto* t = touchHandlerInterface_.get()) t->onTouchEnded(fingerId, position);
}
