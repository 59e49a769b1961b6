/*
 * Keeps one entry per platform finger and derives its phase from flags and from its movement
 * within the frame. Events change entries between beginFrame and collect. A finished entry stays
 * until the next beginFrame, so it is reported once more and holds its id until then.
 */
#include "engine/input/touch_tracker.h"

#include <algorithm>

namespace engine {

void TouchTracker::beginFrame() {
    // Must come before the loop, which marks postponed lifts as ended; erasing afterwards would
    // drop them unreported.
    std::erase_if(active_, [](const Active& a) { return a.ended || a.canceled; });
    for (Active& a : active_) {
        a.began = false;
        a.frameStart = a.position;
        if (a.endNextFrame) {
            a.endNextFrame = false;
            a.ended = true;
        }
    }
}

TouchTracker::Active* TouchTracker::findLive(std::int64_t device, std::int64_t finger) {
    // Finished entries are passed over, so a finger that lifts and returns within a frame gets a
    // new entry and another id.
    for (Active& a : active_)
        if (a.device == device && a.finger == finger && a.live()) return &a;
    return nullptr;
}

// Ends at the latest at active_.size(), since that many entries cannot use more ids. With 0 and 2
// taken, it gives 1.
int TouchTracker::lowestFreeId() const {
    for (int id = 0;; ++id) {
        bool used = std::any_of(active_.begin(), active_.end(), [id](const Active& a) { return a.id == id; });
        if (!used) return id;
    }
}

int TouchTracker::fingerDown(std::int64_t device, std::int64_t finger, glm::vec2 position) {
    if (Active* a = findLive(device, finger)) {
        // A repeated down for a finger we already track: treat it as movement.
        a->position = position;
        return -1;
    }
    Active a;
    a.device = device;
    a.finger = finger;
    a.id = lowestFreeId();
    a.position = a.frameStart = position;
    a.began = true;
    active_.push_back(a);
    return a.id;
}

void TouchTracker::fingerMove(std::int64_t device, std::int64_t finger, glm::vec2 position) {
    if (Active* a = findLive(device, finger)) a->position = position;
}

void TouchTracker::fingerUp(std::int64_t device, std::int64_t finger, glm::vec2 position) {
    Active* a = findLive(device, finger);
    if (!a) return;
    a->position = position;
    // Ending it now would hide Began, because collect tests ended first.
    if (a->began)
        a->endNextFrame = true;
    else
        a->ended = true;
}

void TouchTracker::cancelAll() {
    for (Active& a : active_)
        if (!a.ended) a.canceled = true, a.endNextFrame = false;
}

void TouchTracker::collect(std::vector<Touch>& out) const {
    out.clear();
    for (const Active& a : active_) {
        // The first match wins: a finger that came down and moved in one frame is Began, and one
        // cancelled in that frame is only Canceled. Moving away and back to the exact start counts
        // as Stationary.
        TouchPhase phase = a.canceled ? TouchPhase::Canceled
                           : a.ended  ? TouchPhase::Ended
                           : a.began  ? TouchPhase::Began
                           : a.position != a.frameStart ? TouchPhase::Moved
                                                        : TouchPhase::Stationary;
        out.push_back({a.id, a.position, phase});
    }
}

} // namespace engine
