#pragma once
// The contact road: every finger on the screen, and the primary mouse button, taken from
// the input system once per frame and resolved once for every reader. The UI's pointer
// events, the toy's touch dispatchers and the small engine components that look at touches
// (TapTrigger and the like) all read this frame's contacts here, instead of each reading the
// platform's touches its own way.
//
// Per contact: its id (the touch's finger id; mouseId for the mouse), its phase, its screen
// point (clamped to the screen) and its world point through the main camera, both fixed at
// the start of the frame; the UI element under it (set by the UI service in the input
// phase) and the collider under it (one point query, made at the first reader's ask and
// shared by every later one until the physics world changes).
//
// A finger is down from its began to its end or cancel; a frame whose list leaves a finger
// out hands nothing on for it. When the input's touch source changes (a touch provider set
// or cleared), every finger from the old one is cancelled.
//
// Limits: at most maxFingers fingers at once. A finger that comes down while that many are
// down, at a point that is not a number (NaN), or with the mouse's id, is not taken: it
// reaches no reader for its whole life, and the frame traces touch.dropped. Points beyond
// the screen (a stray 1e36 or an infinity from a driver or a script) are clamped to its edge;
// a later NaN point of a finger keeps its last point.
//
// Held input (InputSystem::hold: a curtain covers the screen) holds every reader alike: no
// contact is handed on meanwhile. A finger that readers saw come down and that lifts (or is
// taken away) during the hold reaches them after the hold, at the start of the first free
// frame, as an ended contact marked `late` (traced as touch.late), so no reader keeps a
// finger that is gone. A finger still down when the hold ends goes on with moved and
// stationary contacts; one that came down during the hold stays unseen until it lifts.
// Readers that must not act on a late end (the UI: no click on a screen that changed) treat
// it as a cancel.
//
// The frame: the road runs right after the input system, before the UI's pointer events and
// before any component's update; its contacts stay valid until the next frame starts.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/input/touch.h"
#include "engine/physics/raycast_hit2d.h"

namespace engine {

class GameObject;
class InputSystem;
class PhysicsSystem;
class World;

struct Contact {
    /// The mouse's id, beside fingers 0 to maxFingers - 1.
    static constexpr int mouseId = 10;

    int id = -1;
    TouchPhase phase = TouchPhase::Began;
    bool mouse = false;
    /// An end that waited for a hold to be released (always phase Ended).
    bool late = false;
    /// Screen pixels, origin bottom-left, inside the screen.
    glm::vec2 screen{0.0f};
    /// The screen point through the main camera (depth 0); the screen point itself when
    /// there is no main camera.
    glm::vec3 world{0.0f};
    /// The topmost UI ray-cast target under the contact; set by the UI service in the input
    /// phase, empty without a UI or where no element is.
    Handle<GameObject> uiElement;

private:
    friend class ContactRoad;
    mutable RaycastHit2D hit_;
    mutable std::uint64_t hitRevision_ = 0; // the physics revision it was found at; 0: not yet
};

class ContactRoad : public System {
public:
    /// Fingers taken at once (ten fingers; the mouse comes on top).
    static constexpr int maxFingers = 10;

    void beginFrame() override;

    /// This frame's contacts: late ends first, then fingers in the order they came down,
    /// then the mouse. Empty while the input is held.
    const std::vector<Contact>& contacts() const { return contacts_; }
    /// Whether the input is held this frame (no contacts are handed on).
    bool held() const { return held_; }

    /// The collider under the contact: a point query at its world point with the default
    /// layers, made once and reused until the physics world changes (a sync, a step, a
    /// collider joining or leaving). Empty without physics.
    const RaycastHit2D& hit(const Contact& contact);
    /// The collider under this frame's contact at exactly that world point, or, when no
    /// contact is there, a point query of its own. Receivers that are handed a contact's
    /// world point (the touch dispatchers' callbacks) ask here, and all of them together
    /// pay for one query per contact.
    RaycastHit2D hitAt(glm::vec2 world);

    /// Touches refused so far (over the limit, not a number, the mouse's id).
    std::uint64_t droppedCount() const { return dropped_; }

private:
    friend class UiSystem; // fills in each contact's uiElement
    std::vector<Contact>& contactsToResolve() { return contacts_; }

    struct Finger {
        int id = -1;
        bool mouse = false;
        bool seen = false;       // readers saw it come down (it did not come down during a hold)
        bool pendingEnd = false; // lifted during a hold; its end waits for the release
        bool gone = false;       // forgotten at the end of this frame's reading
        glm::vec2 screen{0.0f};
        bool live() const { return !pendingEnd && !gone; }
    };

    Finger* live(int id, bool mouse);
    int liveFingers() const;
    /// Takes this frame's report of a finger (or the mouse).
    void report(Finger& f, TouchPhase phase, glm::vec2 point);
    void emit(const Finger& f, TouchPhase phase, bool late);
    glm::vec2 onScreen(glm::vec2 point, glm::vec2 fallback) const;

    std::vector<Contact> contacts_;
    std::vector<Finger> fingers_; // the fingers taken, and the mouse while its button is down
    PhysicsSystem* physics_ = nullptr;
    std::uint64_t touchSource_ = 0; // the input's touch source the fingers came from
    std::size_t lastAsked_ = 0;      // the contact hitAt found last
    bool held_ = false;
    std::uint64_t dropped_ = 0;
};

} // namespace engine
