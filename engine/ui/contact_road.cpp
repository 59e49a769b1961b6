/*
 * Turns the input system's touches and primary mouse button into one frame's list of contacts, and
 * finds the physics hit under a contact on request. beginFrame() rebuilds the list and passes each
 * finger's change to report(), which emits a contact, keeps an end back during a hold, or stays
 * silent for a finger that landed in one. Fingers persist between frames, contacts do not. hit()
 * and hitAt() share a ray cast result stored in the contact.
 */
#include "engine/ui/contact_road.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"

namespace engine {
namespace {

/// Infinities are far off the screen and clamp to its edge; only NaN has no place at all.
bool isPoint(glm::vec2 p) { return !std::isnan(p.x) && !std::isnan(p.y); }

glm::vec3 toWorld(glm::vec2 screen) {
    if (const Camera* camera = Camera::main()) return camera->screenToWorldPoint({screen, 0.0f});
    if (World::firstTimeHere("touch: no main camera"))
        Log::error("touch: no main camera; touch positions are passed on in screen pixels");
    return {screen, 0.0f};
}

} // namespace

// The result points into fingers_, so it must not be used after beginFrame() erases the finished
// entries.
ContactRoad::Finger* ContactRoad::live(int id, bool mouse) {
    for (Finger& f : fingers_)
        if (f.id == id && f.mouse == mouse && f.live()) return &f;
    return nullptr;
}

int ContactRoad::liveFingers() const {
    return static_cast<int>(std::count_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return !f.mouse && f.live(); }));
}

glm::vec2 ContactRoad::onScreen(glm::vec2 point, glm::vec2 fallback) const {
    if (!isPoint(point)) return fallback;
    return glm::clamp(point, glm::vec2(0.0f), glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
}

// No ray is cast here; hit() does that when a receiver first asks.
void ContactRoad::emit(const Finger& f, TouchPhase phase, bool late) {
    Contact& c = contacts_.emplace_back();
    c.id = f.id;
    c.phase = phase;
    c.mouse = f.mouse;
    c.late = late;
    c.screen = f.screen;
    c.world = toWorld(f.screen);
}

void ContactRoad::report(Finger& f, TouchPhase phase, glm::vec2 point) {
    // The position is stored even when nothing is emitted, so an end kept back by a hold later
    // carries the last usable point reported during it.
    f.screen = onScreen(point, f.screen);
    const bool ends = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
    if (!f.seen) {
        f.gone = ends; // came down during a hold: unseen to its end
        return;
    }
    if (held_) {
        // The finger is not marked gone yet: its entry must outlive the hold for beginFrame() to
        // emit the end.
        f.pendingEnd = ends;
        return;
    }
    emit(f, phase, false);
    f.gone = ends;
}

void ContactRoad::beginFrame() {
    contacts_.clear();
    lastAsked_ = 0;
    World* world = World::currentOrNull();
    InputSystem* input = world ? world->findService<InputSystem>() : nullptr;
    physics_ = world ? world->findService<PhysicsSystem>() : nullptr;
    if (!input) {
        // Without an input system the fingers are forgotten and no end is emitted for them.
        fingers_.clear();
        held_ = false;
        return;
    }
    held_ = input->held();

    // Ends that waited for a hold come first: they happened before anything of this frame.
    if (!held_) {
        for (Finger& f : fingers_) {
            if (!f.pendingEnd) continue;
            emit(f, TouchPhase::Ended, true);
            f.pendingEnd = false;
            f.gone = true;
            if (Trace::enabled()) Trace::emit("touch.late", {{"finger", f.id}, {"mouse", f.mouse}});
        }
    }
    if (input->touchSource() != touchSource_) {
        // The touches come from somewhere else now: the old fingers are gone.
        touchSource_ = input->touchSource();
        for (Finger& f : fingers_)
            if (!f.mouse && f.live()) report(f, TouchPhase::Canceled, f.screen);
    }

    int refused = 0;
    // The count rises with each finger added below but does not fall when one lifts in the same
    // loop, so a place freed this frame can be taken from the next.
    int taken = liveFingers();
    for (const Touch& t : input->touches()) {
        Finger* f = live(t.fingerId, false);
        if (!f) {
            // Only a finger seen coming down is taken; one refused then stays refused.
            if (t.phase != TouchPhase::Began) continue;
            if (taken >= maxFingers || t.fingerId < 0 || t.fingerId == Contact::mouseId || !isPoint(t.position)) {
                ++refused;
                continue;
            }
            Finger& added = fingers_.emplace_back();
            added.id = t.fingerId;
            // Decided once, at landing: a finger that comes down in a hold stays silent even if it
            // lifts after the hold.
            added.seen = !held_;
            ++taken;
            f = &added;
        }
        report(*f, t.phase, t.position);
    }
    // The primary mouse button: down, held (moved or still) and up, one change a frame.
    const glm::vec2 pointer(input->mousePosition());
    Finger* m = live(Contact::mouseId, true);
    // The press is tested first, so a click reported down and up in a single frame gives Began now
    // and Ended in the next.
    if (input->mouseButtonDown(0)) {
        if (m) report(*m, TouchPhase::Canceled, m->screen); // its release was never reported
        Finger& added = fingers_.emplace_back();
        added.id = Contact::mouseId;
        added.mouse = true;
        added.seen = !held_;
        added.screen = onScreen(pointer, {0.0f, 0.0f});
        report(added, TouchPhase::Began, pointer);
    } else if (m && input->mouseButton(0)) {
        // Both points are clamped, so a pointer sliding from x = -10 to x = -40 stays at 0 and
        // counts as stationary.
        report(*m, onScreen(pointer, m->screen) != m->screen ? TouchPhase::Moved : TouchPhase::Stationary, pointer);
    } else if (m) {
        report(*m, TouchPhase::Ended, pointer);
    }

    // Erasing waits until here because the loops and pointers above still refer to entries of
    // fingers_.
    std::erase_if(fingers_, [](const Finger& f) { return f.gone; });
    if (refused > 0) {
        dropped_ += static_cast<std::uint64_t>(refused);
        if (World::firstTimeHere("touch: fingers refused"))
            Log::info("touch: a finger beyond {} at once, at a point that is not a number (NaN) or with the mouse's "
                      "id {} is not taken (traced as touch.dropped)",
                      maxFingers, Contact::mouseId);
        if (Trace::enabled()) Trace::emit("touch.dropped", {{"count", refused}, {"limit", maxFingers}});
    }
}

const RaycastHit2D& ContactRoad::hit(const Contact& contact) {
    if (!physics_) return contact.hit_;
    // Syncing comes before the revision is compared, so that a stored hit is not judged against a
    // stale physics state.
    physics_->syncIfStale();
    if (contact.hitRevision_ != physics_->revision()) {
        // A zero direction makes the ray a test of the point itself. Later calls reuse the result
        // until the physics revision changes.
        contact.hit_ = physics_->raycast(glm::vec2(contact.world), glm::vec2(0.0f),
                                         std::numeric_limits<float>::infinity(), Physics2D::DefaultRaycastLayers);
        contact.hitRevision_ = physics_->revision();
    }
    return contact.hit_;
}

RaycastHit2D ContactRoad::hitAt(glm::vec2 world) {
    // Every receiver of a contact asks in turn: the contact asked for last is tried first.
    if (lastAsked_ < contacts_.size() && glm::vec2(contacts_[lastAsked_].world) == world) return hit(contacts_[lastAsked_]);
    // The match is exact, so a receiver must pass the contact's world position unchanged; any
    // other point costs a fresh ray cast on each call.
    for (std::size_t i = 0; i < contacts_.size(); ++i)
        if (glm::vec2(contacts_[i].world) == world) {
            lastAsked_ = i;
            return hit(contacts_[i]);
        }
    return Physics2D::raycast(world, glm::vec2(0.0f));
}

} // namespace engine
