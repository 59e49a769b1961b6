/*
 * Turns a frame's contacts into phase callbacks for single slots, subscriber lists and target
 * hooks. pollTouches feeds HandleTouch, which fixes the order of the steps within a phase.
 * Handlers added through subscribeOn sit behind a TouchRoute entry in a list, and that route asks
 * the dispatcher who holds the finger. So holdFinger and letGoFinger decide which of these
 * handlers still hear a finger that has left their object.
 */
#include "src/input/touch_dispatcher.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/contact_road.h"

using engine::TouchPhase;

// The generation rises even when the new callback is empty, so call can tell a slot cleared by its
// own callback from one it emptied itself for the call.
void TouchDispatcher::replace(Single& slot, TouchEventCallback callback) {
    slot.callback = std::move(callback);
    ++slot.generation;
}

void TouchDispatcher::call(Single& slot, int fingerId, glm::vec2 position) {
    if (!slot.callback) return;
    // Moved out for the call: the callback may replace its own slot while it runs.
    const unsigned generation = slot.generation;
    TouchEventCallback running = std::move(slot.callback);
    // While the callback runs its slot is empty, so a nested touch of the same phase does not
    // enter it again.
    slot.callback = nullptr;
    running(fingerId, position);
    // Puts the callback back only if the slot was not replaced meanwhile: with generation 3 before
    // and 4 after, the newer callback or the cleared slot stays.
    if (slot.generation == generation) slot.callback = std::move(running);
}

void TouchDispatcher::onTouchBegan(TouchEventCallback c) { replace(began_, std::move(c)); }
void TouchDispatcher::onTouchStationary(TouchEventCallback c) { replace(stationary_, std::move(c)); }
void TouchDispatcher::onTouchMoved(TouchEventCallback c) { replace(moved_, std::move(c)); }
void TouchDispatcher::onTouchEnded(TouchEventCallback c) { replace(ended_, std::move(c)); }
void TouchDispatcher::onTouchPressed(TouchEventCallback c) { replace(pressed_, std::move(c)); }

void TouchDispatcher::subscribeOn(TouchEventList& list, const engine::GameObject& on, TouchEventCallback handler) {
    if (!handler) return;
    // Joins the run the list ends with; a plain subscriber after it starts a new run.
    TouchRoute* run = nullptr;
    for (auto& r : routes_)
        if (r->list() == &list && list.endsWith(r->entry())) run = r.get();
    if (!run) {
        // The list entry points at the route itself, so routes live behind unique_ptr and keep
        // their address when routes_ grows.
        run = routes_.emplace_back(std::make_unique<TouchRoute>(*this, list)).get();
        list.subscribe(run->entry());
    }
    run->add(on, std::move(handler));
}

void TouchDispatcher::unsubscribeOn(TouchEventList& list, const TouchEventCallback& handler) {
    // The newest run is searched first, and remove searches from its end, so the last equal
    // handler goes. A run left empty keeps its list entry.
    for (auto r = routes_.rbegin(); r != routes_.rend(); ++r)
        if ((*r)->list() == &list && (*r)->remove(handler)) return;
}

void TouchDispatcher::holdFinger(int fingerId, const engine::Object& receiver) {
    std::erase_if(held_, [](const Held& h) { return !h.receiver; });
    // A finger can have several holders, but each receiver is listed once per finger, so one
    // letGoFinger releases it however often it was held.
    for (const Held& h : held_)
        if (h.fingerId == fingerId && h.receiver.get() == &receiver) return;
    held_.push_back({fingerId, &receiver});
}

void TouchDispatcher::letGoFinger(int fingerId, const engine::Object& receiver) {
    std::erase_if(held_, [&](const Held& h) { return !h.receiver || (h.fingerId == fingerId && h.receiver.get() == &receiver); });
}

void TouchDispatcher::HandleTouch(int fingerId, glm::vec2 position, TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began:
        call(began_, fingerId, position);
        touchBegan(fingerId, position);
        targetBegan(fingerId, position);
        break;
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

void TouchDispatcher::pollTouches() {
    // The contact road hands on nothing while the input is held (a curtain covers the
    // screen), and a finger's end that came meanwhile after it.
    engine::ContactRoad* road = gameObject().world().findService<engine::ContactRoad>();
    if (!road) return;
    const bool mouse = engine::Input::isDesktopDevelopmentRun();
    for (const engine::Contact& contact : road->contacts()) {
        const glm::vec2 world(contact.world);
        if (!contact.mouse) {
            if (takesFinger(contact.id)) HandleTouch(contact.id, world, contact.phase);
            continue;
        }
        if (!mouse) continue;
        // The mouse: began, then moved or stationary by this dispatcher's own record of where
        // it last moved (also in the frame it went down), then ended.
        if (contact.phase == TouchPhase::Began) HandleTouch(kMouseFingerId, world, TouchPhase::Began);
        if (contact.phase == TouchPhase::Began || contact.phase == TouchPhase::Moved ||
            contact.phase == TouchPhase::Stationary) {
            const glm::vec3 d = contact.world - lastTouchPosition;
            // The limit applies to the squared distance, so it means 0.00001 units. With the
            // record at (0, 0) and a press at (3, 4) at the same depth, the value is 25: began and
            // moved come in one frame. At rest there in the next frame it is 0, which gives
            // stationary.
            if (glm::dot(d, d) >= 1e-10f) {
                lastTouchPosition = contact.world;
                HandleTouch(kMouseFingerId, world, TouchPhase::Moved);
            } else {
                HandleTouch(kMouseFingerId, {lastTouchPosition.x, lastTouchPosition.y}, TouchPhase::Stationary);
            }
        }
        if (contact.phase == TouchPhase::Ended) HandleTouch(kMouseFingerId, world, TouchPhase::Ended);
    }
}
