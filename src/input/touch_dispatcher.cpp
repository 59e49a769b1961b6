/*
 * Turns a frame's touches, and the mouse on desktop development runs, into phase calls at world
 * positions. A subclass calls pollTouches, which filters fingers through takesFinger, converts
 * positions and passes each contact to HandleTouch. From there it fans out to the subscriber
 * lists, the single callbacks and the target hooks. The single callbacks sit in slots with a
 * generation counter, so that a handler may replace itself while it runs.
 */
#include "src/input/touch_dispatcher.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

using engine::TouchPhase;

void TouchDispatcher::replace(Single& slot, TouchEventCallback callback) {
    slot.callback = std::move(callback);
    ++slot.generation;
}

void TouchDispatcher::call(Single& slot, int fingerId, glm::vec2 position) {
    if (!slot.callback) return;
    // Moved out for the call: the callback may replace its own slot while it runs.
    const unsigned generation = slot.generation;
    // While the callback runs its slot is empty, so a nested dispatch of the same phase skips it
    // instead of recursing.
    TouchEventCallback running = std::move(slot.callback);
    slot.callback = nullptr;
    running(fingerId, position);
    // Put back only if replace() has not run meanwhile. A replacement, even by an empty callback,
    // raises the generation and wins over the one that just ran.
    if (slot.generation == generation) slot.callback = std::move(running);
}

void TouchDispatcher::onTouchBegan(TouchEventCallback c) { replace(began_, std::move(c)); }
void TouchDispatcher::onTouchStationary(TouchEventCallback c) { replace(stationary_, std::move(c)); }
void TouchDispatcher::onTouchMoved(TouchEventCallback c) { replace(moved_, std::move(c)); }
void TouchDispatcher::onTouchEnded(TouchEventCallback c) { replace(ended_, std::move(c)); }
void TouchDispatcher::onTouchPressed(TouchEventCallback c) { replace(pressed_, std::move(c)); }

void TouchDispatcher::HandleTouch(int fingerId, glm::vec2 position, TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began:
        call(began_, fingerId, position);
        touchBegan(fingerId, position);
        targetBegan(fingerId, position);
        break;
    // Moved and Stationary both mean the finger is held, so both send pressed; a receiver that
    // must act on every held frame listens to pressed rather than to moved.
    case TouchPhase::Moved:
        touchPressed(fingerId, position);
        touchMoved(fingerId, position);
        call(moved_, fingerId, position);
        call(pressed_, fingerId, position);
        targetMoved(fingerId, position);
        break;
    case TouchPhase::Stationary:
        touchPressed(fingerId, position);
        touchStationary(fingerId, position);
        call(stationary_, fingerId, position);
        call(pressed_, fingerId, position);
        break;
    case TouchPhase::Ended:
        touchEnded(fingerId, position);
        call(ended_, fingerId, position);
        targetEnded(fingerId, position);
        break;
    case TouchPhase::Canceled:
        break;
    }
}

glm::vec3 TouchDispatcher::screenToWorld(glm::vec2 screen) {
    if (const engine::Camera* camera = engine::Camera::main()) return camera->screenToWorldPoint({screen, 0.0f});
    if (engine::World::firstTimeHere("touch: no main camera"))
        engine::Log::error("touch: no main camera; touch positions are passed on in screen pixels");
    return {screen, 0.0f};
}

void TouchDispatcher::pollTouches() {
    // Held input (a curtain covers the screen): no receiver hears of any touch meanwhile.
    if (engine::Input::held()) return;
    for (const engine::Touch& touch : engine::Input::touches()) {
        // Rejected fingers are dropped before the conversion, so they reach no list, callback or
        // target.
        if (!takesFinger(touch.fingerId)) continue;
        const glm::vec3 world = screenToWorld(touch.position);
        HandleTouch(touch.fingerId, {world.x, world.y}, touch.phase);
    }

    if (!engine::Input::isDesktopDevelopmentRun()) return;
    const glm::vec2 pointer(engine::Input::mousePosition());
    // The three button checks are independent, so one frame can dispatch more than one mouse
    // phase, in the order began, held, ended.
    if (engine::Input::getMouseButtonDown(0)) {
        const glm::vec3 w = screenToWorld(pointer);
        HandleTouch(kMouseFingerId, {w.x, w.y}, TouchPhase::Began);
    }
    if (engine::Input::getMouseButton(0)) {
        const glm::vec3 w = screenToWorld(pointer);
        const glm::vec3 d = w - lastTouchPosition;
        // The squared distance is compared, so the threshold is 0.00001 world units. A camera that
        // moves under a still pointer also counts as movement, because the comparison is in world
        // space.
        if (glm::dot(d, d) >= 1e-10f) {
            lastTouchPosition = w;
            HandleTouch(kMouseFingerId, {w.x, w.y}, TouchPhase::Moved);
        } else {
            // The stored position is sent and left unchanged, so slow drift adds up: steps of
            // 0.000004 units one way stay stationary twice and count as a move on the third frame.
            HandleTouch(kMouseFingerId, {lastTouchPosition.x, lastTouchPosition.y}, TouchPhase::Stationary);
        }
    }
    if (engine::Input::getMouseButtonUp(0)) {
        const glm::vec3 w = screenToWorld(pointer);
        HandleTouch(kMouseFingerId, {w.x, w.y}, TouchPhase::Ended);
    }
}
