#pragma once
// A run of a dispatcher's subscribers that only the touches on their own object concern
// (instrument keys): one entry of the dispatcher's list stands for the whole run, and an
// event reaches only the receivers it concerns instead of every one of them.
//
// An event concerns a receiver when the contact's point query (touch::pointQuery, the
// contact road's one query for that contact) hits an object that bears the name of the
// receiver's object, or when the receiver holds the event's finger (TouchDispatcher::
// holdFinger): a finger that slid off, lifted elsewhere or came back with a reused id still
// reaches the receivers it was on. A receiver that an event does not concern would have done
// nothing with it; those it concerns are called in the order they subscribed, through the
// same guard as a list entry, and still decide for themselves what the event does.
//
// Consecutive routed subscriptions to one list share one run; a plain subscriber in between
// starts a new run after it, so every subscriber keeps its place in the list's order.
// Receivers are found by the name their object has when the event comes (an object renamed
// since the last event is indexed again).

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "src/input/touch_callback.h"

namespace engine {
class GameObject;
}
class TouchDispatcher;

class TouchRoute {
public:
    TouchRoute(TouchDispatcher& dispatcher, TouchEventList& list);
    TouchRoute(const TouchRoute&) = delete;
    TouchRoute& operator=(const TouchRoute&) = delete;

    /// The list this run belongs to, and the one entry it has there.
    const TouchEventList* list() const { return list_; }
    TouchEventCallback entry() { return {this, &TouchRoute::dispatch}; }

    /// Appends a receiver of the touches on `on` (its handler must be bound to a scene object
    /// or component: the receiver the dispatcher's holds refer to).
    void add(const engine::GameObject& on, TouchEventCallback handler);
    /// Removes the last entry equal to `handler`; true when there was one.
    bool remove(const TouchEventCallback& handler);

    /// The run's entry in the list: calls the receivers the event concerns.
    void dispatch(int fingerId, glm::vec2 position);

private:
    struct Entry {
        TouchEventCallback handler; // empty once removed
        engine::Handle<const engine::GameObject> on;
        std::string name; // the name it is indexed under
    };
    void index(std::uint32_t i);
    /// Drops removed and dead entries and indexes the rest anew (never during a dispatch).
    void rebuild();

    TouchDispatcher* dispatcher_;
    const TouchEventList* list_;
    std::deque<Entry> entries_; // in subscription order; a deque keeps them in place as the run grows
    std::unordered_map<std::string, std::vector<std::uint32_t>> byName_;
    std::unordered_map<const engine::Object*, std::vector<std::uint32_t>> byReceiver_;
    std::vector<std::uint32_t> called_; // this event's receivers (nested events stack theirs on top)
    std::size_t dead_ = 0;       // entries removed since the last rebuild
    std::size_t nextSweep_ = 64; // the size at which destroyed receivers are looked for
    std::uint64_t renames_ = 0;
    int depth_ = 0;
};
