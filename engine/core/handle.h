#pragma once
// The one way to hold something that may die while others still refer to it: scene
// objects, components, tweens and routines. A handle is a value: the target's address, and
// the index and generation of the target's slot in its owner's slot table. Removing a slot
// bumps its generation, so every handle made before reads empty from that moment on, even
// while the target's memory is still there (objects are freed at the end of the frame).
// Copying a handle never allocates and touches no shared counter.
//
// Owners: the world keeps the slots of its scene objects and components (so Handle<T> of
// any T derived from engine::Object can be made from a plain T*), the tween system those
// of its tweens (TweenHandle), the world those of its routines (RoutineHandle).

#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/assert.h"

namespace engine {

/// An owner's slot table: one generation per slot. Slots are reused (last freed, first
/// reused); a reused slot has a new generation, so old handles to it stay empty.
/// Not thread-safe: an owner's handles are made and read on the owner's thread.
class SlotTable {
public:
    struct Id {
        std::uint32_t index = 0;
        std::uint32_t generation = 0; // 0: no slot
    };

    /// A fresh slot (generation at least 1).
    Id add() {
        if (!free_.empty()) {
            const std::uint32_t index = free_.back();
            free_.pop_back();
            return {index, generations_[index]};
        }
        generations_.push_back(1);
        return {static_cast<std::uint32_t>(generations_.size() - 1), 1};
    }
    /// Every handle made from `id` reads empty from now on and the slot is free for reuse.
    /// Removing a slot that is already gone does nothing.
    void remove(Id id) {
        if (!holds(id)) return;
        expire(id);
        recycle(id.index);
    }
    /// For an owner that reuses a slot later than it ends (a pool that is still walking its
    /// records): expire() makes the handles read empty now, recycle() frees the slot later.
    /// Every expired slot is recycled once.
    void expire(Id id) {
        if (!holds(id)) return;
        if (++generations_[id.index] == 0) generations_[id.index] = 1;
    }
    void recycle(std::uint32_t index) { free_.push_back(index); }
    /// The slot's current id (whatever it holds).
    Id at(std::uint32_t index) const { return {index, generations_[index]}; }
    /// Room for `count` slots, so that adding and removing up to that many allocates nothing.
    void reserve(std::size_t count) {
        generations_.reserve(count);
        free_.reserve(count);
    }
    /// Slots ever made (in use or free).
    std::size_t capacityUsed() const { return generations_.size(); }
    /// Slots free for reuse.
    std::size_t freeCount() const { return free_.size(); }
    /// Removes every slot (the owner is going away).
    void removeAll() {
        free_.clear();
        for (std::uint32_t i = static_cast<std::uint32_t>(generations_.size()); i-- > 0;) {
            if (++generations_[i] == 0) generations_[i] = 1;
            free_.push_back(i);
        }
    }
    bool holds(Id id) const {
        return id.generation != 0 && id.index < generations_.size() && generations_[id.index] == id.generation;
    }
    /// Slots in use.
    std::size_t size() const { return generations_.size() - free_.size(); }

private:
    std::vector<std::uint32_t> generations_;
    std::vector<std::uint32_t> free_;
};

class Object;

/// A weak handle: the target while its slot holds, else empty. Made by the target's owner
/// (Handle(target, slots, id)), or, for scene objects and components, from the pointer alone.
/// A handle must not be read after its owner's slot table is gone: the world's tables outlive
/// the world (they are pooled, see World), a tween system's table lives as long as the system.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target, const SlotTable& slots, SlotTable::Id id) : target_(target), slots_(&slots), id_(id) {
        if (!target) *this = Handle();
    }
    /// A handle to a scene object or component: empty for nullptr, and for an object that is
    /// in no world (a component not yet added anywhere while no world exists).
    Handle(T* target) {
        static_assert(std::is_base_of_v<Object, std::remove_const_t<T>>, "made from a pointer: scene objects and components");
        if (target && target->handleSlots()) *this = Handle(target, *target->handleSlots(), target->handleId());
    }
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Handle(const Handle<U>& other) : target_(other.target_), slots_(other.slots_), id_(other.id_) {}

    /// The target, or nullptr when unset or removed.
    T* get() const { return slots_ && slots_->holds(id_) ? target_ : nullptr; }
    /// Reading through an empty handle is a bug: test it (or use get()) first.
    T* operator->() const {
        T* target = get();
        TB_ASSERT(target != nullptr, "an empty Handle is read through: its target is gone or was never set");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    /// Made for a target (even if the target is gone since).
    bool wasSet() const { return slots_ != nullptr; }
    bool operator==(const Handle& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    /// Made from the same slot at the same generation (stale handles included).
    bool sameSlot(const Handle& other) const {
        return slots_ == other.slots_ && id_.index == other.id_.index && id_.generation == other.id_.generation;
    }
    void reset() { *this = Handle(); }

    /// The slot (for the owner that made the handle).
    SlotTable::Id id() const { return id_; }

private:
    template <class U>
    friend class Handle;

    T* target_ = nullptr;
    const SlotTable* slots_ = nullptr;
    SlotTable::Id id_;
};

} // namespace engine
