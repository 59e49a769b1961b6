#pragma once
// Base of everything that lives in a scene (scene objects and components). Each holds a slot
// in its world's slot table, so that handles to it (engine::Handle, engine/core/handle.h)
// read as empty from the moment it is destroyed, although the memory is only released at
// the end of the frame.

#include <string>

#include "engine/core/handle.h"

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// False from the moment destroy() was called on this object (or an owner of it).
    bool alive() const { return !destroyed_; }
    virtual const std::string& name() const = 0;

    /// The slot table that holds this object's slot (its world's), or nullptr while it is in
    /// no world; and its slot there. Handles and bound callbacks are made from these.
    const SlotTable* handleSlots() const { return slots_; }
    SlotTable::Id handleId() const { return slotId_; }

protected:
    /// Marks the object as gone for every handle; the memory stays until its owner frees it.
    void markDestroyed();
    /// Takes a slot in `slots` (the world the object joins), leaving the one it had elsewhere.
    void joinSlots(SlotTable& slots);
    friend class World;
    friend class GameObject;

private:
    SlotTable* slots_ = nullptr;
    SlotTable::Id slotId_;
    bool destroyed_ = false;
};

} // namespace engine
