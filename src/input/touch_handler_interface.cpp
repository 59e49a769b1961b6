/*
 * Ties a touch target's lifetime to the process-wide dispatcher and keeps the list of owned finger
 * ids. start subscribes the target, creating the dispatcher if needed, and onDestroy undoes both
 * the subscription and the finger's ownership.
 */
#include "src/input/touch_handler_interface.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "src/input/touch_handler_extended.h"

void TouchHandlerInterface::registerType() { engine::registerType<TouchHandlerInterface>("TouchHandlerInterface"); }

void TouchHandlerInterface::start() {
    if (!TouchHandlerExtended::instance) {
        // The app model normally makes it first; a scene without one still works.
        engine::Log::info("{}: no process-wide touch dispatcher yet; creating it", name());
        TouchHandlerExtended::Init();
    }
    if (auto* dispatcher = TouchHandlerExtended::instance.get()) dispatcher->setTouchHandlerInterface(this);
}

void TouchHandlerInterface::onDestroy() {
    if (auto* dispatcher = TouchHandlerExtended::instance.get()) dispatcher->removeTouchHandlerInterface(this);
    // The list is static and outlives this target: an id left in it would keep the finger marked
    // as owned for every target that checks hasFingerId.
    removeFingerId(actualTouchFingerId);
}

bool TouchHandlerInterface::hasFingerId(int id) {
    return std::find(fingerIds.begin(), fingerIds.end(), id) != fingerIds.end();
}

void TouchHandlerInterface::addFingerId(int id) {
    // Keeping ids unique lets removeFingerId free a finger by erasing one entry.
    if (!hasFingerId(id)) fingerIds.push_back(id);
}

void TouchHandlerInterface::removeFingerId(int id) {
    auto it = std::find(fingerIds.begin(), fingerIds.end(), id);
    if (it != fingerIds.end()) fingerIds.erase(it);
}

bool TouchHandlerInterface::isPointerOverUIObject() const {
    engine::UiSystem* ui = gameObject().world().findService<engine::UiSystem>();
    return ui && ui->isPointerOverUi(glm::vec2(engine::Input::mousePosition()));
}
