/*
 * Switches a UI element between its own rectangle and a portrait one, depending on whether the
 * main camera is turned. Creation records the element's own values, and a check on enabling and on
 * each update writes to the RectTransform only when the turn has changed.
 */
#include "src/camera/portrait_placement.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"

namespace {

// NaN marks a field as unset and never equals itself, hence isnan; one NaN component is enough to
// leave the whole pair out.
bool given(glm::vec2 v) { return !std::isnan(v.x) && !std::isnan(v.y); }

bool stageTurned() {
    const engine::Camera* camera = engine::Camera::main();
    return camera && camera->quarterTurn;
}

} // namespace

void PortraitPlacement::registerType() {
    engine::registerType<PortraitPlacement>("PortraitPlacement")
        .field("anchorMin", &PortraitPlacement::anchorMin)
        .field("anchorMax", &PortraitPlacement::anchorMax)
        .field("pivot", &PortraitPlacement::pivot)
        .field("anchoredPosition", &PortraitPlacement::anchoredPosition)
        .field("sizeDelta", &PortraitPlacement::sizeDelta);
}

void PortraitPlacement::awake() {
    rect_ = gameObject().getComponent<engine::RectTransform>();
    engine::RectTransform* rect = rect_.get();
    if (!rect) {
        engine::Log::error("{}: PortraitPlacement needs a RectTransform on its object; it does nothing", name());
        return;
    }
    // Must come before follow(), which may overwrite these values at once. They are what turning
    // back restores, not the values held just before the turn.
    own_ = {rect->anchorMin(), rect->anchorMax(), rect->pivot(), rect->anchoredPosition(), rect->sizeDelta()};
    follow();
}

void PortraitPlacement::follow() {
    engine::RectTransform* rect = rect_.get();
    if (!rect) return;
    const bool turned = stageTurned();
    // turned_ starts false, so an upright stage causes no write at all, and between turns other
    // code can move the element without being overridden.
    if (turned == turned_) return;
    turned_ = turned;
    // Only the values the scene gives change, so that what moves the element otherwise (a
    // panel sliding in) keeps its hold on the rest.
    const auto pick = [turned](glm::vec2 portrait, glm::vec2 own) { return turned ? portrait : own; };
    if (given(anchorMin)) rect->setAnchorMin(pick(anchorMin, own_.anchorMin));
    if (given(anchorMax)) rect->setAnchorMax(pick(anchorMax, own_.anchorMax));
    if (given(pivot)) rect->setPivot(pick(pivot, own_.pivot));
    if (given(sizeDelta)) rect->setSizeDelta(pick(sizeDelta, own_.sizeDelta));
    if (given(anchoredPosition)) rect->setAnchoredPosition(pick(anchoredPosition, own_.anchoredPosition));
}
