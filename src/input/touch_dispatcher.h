#pragma once
// What TouchHandler and TouchHandlerExtended share: the five single callbacks, the five
// subscriber lists, the mouse's last position, and the per-frame poll that turns this
// frame's contacts of the engine's contact road (every finger and, on desktop development
// runs, the primary mouse button) into phase callbacks with world positions.
//
// Dispatch order of one contact (HandleTouch):
//   began:      single began, list touchBegan, target began
//   moved:      list touchPressed, list touchMoved, single moved, single pressed, target moved
//   stationary: list touchPressed, list touchStationary, single stationary, single pressed
//   ended:      list touchEnded, single ended, target ended
//   canceled:   nothing
// Every list and callback is read at the moment it is called, so a change made from a
// handler shows in later steps of the same dispatch (a list being invoked keeps its
// entries until it is done).
//
// The dispatcher neither owns nor keeps its receivers alive: callbacks bound to a
// destroyed component are skipped.
//
// While the engine's input is held (engine::Input::held(): a curtain covers the screen) the
// road hands on nothing, so the poll dispatches nothing; a finger that lifted meanwhile is
// dispatched as ended in the first frame after the hold, so no receiver keeps it. A
// cancelled contact is dispatched to nobody.
//
// Receivers find what lies under a contact with touch::pointQuery (touch_hit.h): the road's
// one point query for that contact, shared by every receiver of every dispatcher.
//
// Receivers that only the touches on their own object concern (instrument keys) subscribe
// with subscribeOn instead and tell the dispatcher which fingers they hold: an event then
// reaches only the receivers on the object under it and those holding its finger, in their
// places in the list's order (touch_route.h), so a screen of many keys costs a lookup per
// event rather than a call per key.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/input/touch.h"
#include "src/input/touch_callback.h"
#include "src/input/touch_route.h"

namespace engine {
class GameObject;
}

class TouchDispatcher : public engine::Behaviour {
public:
    TouchEventList touchBegan, touchStationary, touchMoved, touchEnded, touchPressed;
    /// World position of the held mouse at its last movement (z from the camera).
    glm::vec3 lastTouchPosition{0.0f};

    /// Replace the single callback of a phase; an empty callback clears it.
    void onTouchBegan(TouchEventCallback callback);
    void onTouchStationary(TouchEventCallback callback);
    void onTouchMoved(TouchEventCallback callback);
    void onTouchEnded(TouchEventCallback callback);
    void onTouchPressed(TouchEventCallback callback);

    /// Fans one contact out in the order above. `position` is in world units.
    void HandleTouch(int fingerId, glm::vec2 position, engine::TouchPhase phase);

    /// Subscribes `handler` (bound to a scene object or component) to `list`, one of this
    /// dispatcher's five, for the touches on `on`: it is called, in its place in the list's
    /// order, for an event whose point query hits an object named like `on`, or whose finger
    /// its receiver holds. Subscribing twice calls it twice.
    void subscribeOn(TouchEventList& list, const engine::GameObject& on, TouchEventCallback handler);
    /// Removes the last equal handler that subscribeOn added to `list`; none changes nothing.
    void unsubscribeOn(TouchEventList& list, const TouchEventCallback& handler);
    /// The receiver holds the finger: the finger's events reach its subscribeOn handlers
    /// wherever they land, until it lets the finger go (or is destroyed).
    void holdFinger(int fingerId, const engine::Object& receiver);
    void letGoFinger(int fingerId, const engine::Object& receiver);
    /// Calls `fn` with each live receiver holding the finger.
    template <class F>
    void forEachHolder(int fingerId, F&& fn) const {
        for (const Held& h : held_)
            if (h.fingerId == fingerId)
                if (const engine::Object* r = h.receiver.get()) fn(r);
    }

protected:
    /// Dispatches this frame's contacts, fingers in the order they came down, then the mouse
    /// (the caller checks its own active flag first).
    void pollTouches();
    /// Whether a touch with this finger id is dispatched (the mouse always is).
    virtual bool takesFinger(int fingerId) const = 0;
    /// The single touch target's column of the dispatch table (TouchHandler only).
    virtual void targetBegan(int, glm::vec2) {}
    virtual void targetMoved(int, glm::vec2) {}
    virtual void targetEnded(int, glm::vec2) {}

private:
    struct Single {
        TouchEventCallback callback;
        unsigned generation = 0; // bumped by every replacement
    };
    static void replace(Single& slot, TouchEventCallback callback);
    /// Calls the slot's callback without copying it (copies may allocate) and without
    /// calling through a slot that the callback itself replaces.
    static void call(Single& slot, int fingerId, glm::vec2 position);

    Single began_, stationary_, moved_, ended_, pressed_;

    struct Held {
        int fingerId;
        engine::Handle<const engine::Object> receiver;
    };
    std::vector<std::unique_ptr<TouchRoute>> routes_; // each stands in one list for a run of subscribeOn handlers
    std::vector<Held> held_;
};
