/*
 * Passes a component's calls on to its scene object and that object's world, which runs the
 * enabling, disabling and routines.
 */
#include "engine/core/component.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }

const std::string& Component::name() const { return gameObject_->name(); }

std::string_view Component::typeName() const {
    const TypeInfo* t = TypeRegistry::instance().find(*this);
    return t ? std::string_view(t->name) : std::string_view{};
}

bool Component::isActiveAndEnabled() const { return enabled() && gameObject_->activeInHierarchy(); }

void Behaviour::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so a component no longer alive still reports the new value, but
    // its world is not told.
    if (!alive()) return;
    World& w = gameObject().world();
    if (enabled) {
        // Under an inactive object only the flag changes; disabling is passed on whatever the
        // hierarchy's state.
        if (gameObject().activeInHierarchy()) w.enableComponent(this);
    } else {
        w.disableComponent(this);
    }
}

RoutineHandle Behaviour::startRoutine(std::string_view name, Routine routine) {
    return gameObject().world().startRoutine(*this, name, std::move(routine));
}

void RoutineHandle::stop() const {
    // The owner reads as null once the routine has ended, so a late stop does nothing; the id
    // singles out this routine among others of the same name.
    if (Behaviour* owner = routine_.get()) owner->gameObject().world().stopRoutine(routine_.id());
}

void Behaviour::stopRoutine(std::string_view name) { gameObject().world().stopRoutines(*this, name, false); }

void Behaviour::stopAllRoutines() { gameObject().world().stopRoutines(*this, {}, true); }

bool Behaviour::isRoutineRunning(std::string_view name) const { return gameObject().world().hasRoutine(*this, name); }

} // namespace engine
