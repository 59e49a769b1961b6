/*
 * Keeps one dispatcher alive across scene loads and connects touch targets to its five lists. Init
 * and awake both go through claimInstance, which lets the first component win and makes a later
 * one remove itself. Polling runs from update while active is set.
 */
#include "src/input/touch_handler_extended.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "src/input/touch_handler_interface.h"

void TouchHandlerExtended::registerType() {
    engine::registerType<TouchHandlerExtended>("TouchHandlerExtended")
        .field("active", &TouchHandlerExtended::active)
        .method("SetActive", &TouchHandlerExtended::SetActive);
}

bool TouchHandlerExtended::claimInstance() {
    // Claiming twice must succeed: Init and awake both claim for the same component, and a false
    // here would make awake destroy the instance's own object.
    if (instance.get() == this) return true;
    if (instance) return false;
    instance = this;
    gameObject().world().dontDestroyOnLoad(&gameObject());
    return true;
}

void TouchHandlerExtended::Init() {
    if (instance) return;
    engine::GameObject* object = engine::World::current().createObject("[TouchHandler]");
    // Claimed here as well as on creation: inside a scene batch the creation step waits.
    object->addComponent<TouchHandlerExtended>()->claimInstance();
}

void TouchHandlerExtended::awake() {
    // The whole scene object goes, along with any other components on it.
    if (!claimInstance()) gameObject().world().destroy(&gameObject());
}

void TouchHandlerExtended::update() {
    if (active) pollTouches();
}

void TouchHandlerExtended::setTouchHandlerInterface(TouchHandlerInterface* target) {
    if (!target) return;
    // Bound through the base class's virtual methods, so the target's overrides run.
    touchBegan.subscribe({target, &TouchHandlerInterface::onTouchBegan});
    touchStationary.subscribe({target, &TouchHandlerInterface::ontouchStationary});
    touchMoved.subscribe({target, &TouchHandlerInterface::onTouchMoved});
    touchEnded.subscribe({target, &TouchHandlerInterface::onTouchEnded});
    touchPressed.subscribe({target, &TouchHandlerInterface::onTouchPressed});
}

void TouchHandlerExtended::removeTouchHandlerInterface(TouchHandlerInterface* target) {
    if (!target) return;
    // Must mirror the subscriptions above pair by pair, since an entry is found by equal target
    // and method. After two registrations, one call here leaves one set in place.
    touchBegan.unsubscribe({target, &TouchHandlerInterface::onTouchBegan});
    touchStationary.unsubscribe({target, &TouchHandlerInterface::ontouchStationary});
    touchMoved.unsubscribe({target, &TouchHandlerInterface::onTouchMoved});
    touchEnded.unsubscribe({target, &TouchHandlerInterface::onTouchEnded});
    touchPressed.unsubscribe({target, &TouchHandlerInterface::onTouchPressed});
}
