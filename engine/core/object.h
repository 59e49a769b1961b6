#pragma once
// Base of everything that lives in a scene (scene objects and components), and the weak
// handle that refers to one. A handle reads as empty from the moment its target is
// destroyed, although the memory is only released at the end of the frame.

#include <memory>
#include <string>

#include "engine/core/assert.h"

namespace engine {

class Object;

namespace detail {
/// Shared between an object and every handle to it. `object` is cleared when the object
/// is destroyed, so handles never reach freed memory.
struct Life {
    Object* object = nullptr;
};
} // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// False from the moment destroy() was called on this object (or an owner of it).
    bool alive() const { return life_->object != nullptr; }
    virtual const std::string& name() const = 0;

    /// The shared liveness token (for handles and bound callbacks).
    const std::shared_ptr<detail::Life>& life() const { return life_; }

protected:
    /// Marks the object as gone for every handle; the memory stays until its owner frees it.
    void markDestroyed() { life_->object = nullptr; }
    friend class World;
    friend class GameObject;

private:
    std::shared_ptr<detail::Life> life_;
};

/// Weak handle to a scene object or component. Empty once the target is destroyed.
/// Copying a handle never allocates.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) life_ = static_cast<const Object*>(target)->life();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The target, or nullptr when unset or destroyed.
    T* get() const { return life_ && life_->object ? ptr_ : nullptr; }
    /// Reading through an empty Ref is a bug: test it (or use get()) first.
    T* operator->() const {
        T* target = get();
        TB_ASSERT(target != nullptr, "an empty Ref is read through: its object is destroyed or was never set");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<detail::Life> life_;
};

} // namespace engine
