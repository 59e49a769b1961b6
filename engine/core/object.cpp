#include "engine/core/object.h"

#include "engine/core/world.h"

namespace engine {

// A component made before it is added to an object already has a slot, in the current
// world's table, so that a handle or a bound callback made in its constructor holds.
Object::Object() {
    if (World* world = World::currentOrNull()) joinSlots(world->objectSlots());
}

Object::~Object() {
    if (slots_) slots_->remove(slotId_);
}

void Object::markDestroyed() {
    destroyed_ = true;
    if (slots_) slots_->remove(slotId_);
}

void Object::joinSlots(SlotTable& slots) {
    if (slots_ == &slots || destroyed_) return;
    if (slots_) slots_->remove(slotId_);
    slots_ = &slots;
    slotId_ = slots.add();
}

} // namespace engine
