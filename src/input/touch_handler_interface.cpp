#include "src/input/touch_handler_interface.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "src/input/touch_handler_extended.h"

namespace {
TouchHandlerInterface::UiPointerQuery& uiQuery() {
    static TouchHandlerInterface::UiPointerQuery query;
    return query;
}
} // namespace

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
    removeFingerId(actualTouchFingerId);
}

void TouchHandlerInterface::setUiPointerQuery(UiPointerQuery query) { uiQuery() = std::move(query); }

bool TouchHandlerInterface::hasFingerId(int id) {
    return std::find(fingerIds.begin(), fingerIds.end(), id) != fingerIds.end();
}

void TouchHandlerInterface::addFingerId(int id) {
    if (!hasFingerId(id)) fingerIds.push_back(id);
}

void TouchHandlerInterface::removeFingerId(int id) {
    auto it = std::find(fingerIds.begin(), fingerIds.end(), id);
    if (it != fingerIds.end()) fingerIds.erase(it);
}

bool TouchHandlerInterface::isPointerOverUIObject() const {
    const auto& query = uiQuery();
    if (!query) return false;
    const auto& touches = engine::Input::touches();
    const glm::vec2 pointer = touches.empty() ? glm::vec2(engine::Input::mousePosition()) : touches.back().position;
    return query(pointer);
}
