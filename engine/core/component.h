#pragma once
// Components: the pieces of behaviour attached to a scene object. The engine calls their
// lifecycle moments in the frame order documented in world.h.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/trace.h"

namespace engine {

class GameObject;
class Transform;
class World;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    /// The scene object's name.
    const std::string& name() const override;
    /// The registered type name (empty for types that were never registered).
    std::string_view typeName() const;

    /// Components without an enabled flag (the transform) are always enabled.
    virtual bool enabled() const { return true; }
    /// Enabled and on a scene object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// Position in the world's creation order (larger: created later).
    unsigned long long worldOrder() const { return order_; }

    // Lifecycle moments. The engine calls each only at the moment its name gives.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void onSceneLoaded() {}
    virtual void onDestroy() {}

    template <class T>
    T* getComponent() const;

    /// What the scene dump (--dump-scene) shows of this component's own state, beyond what
    /// it shows of every object: fields added here appear under the object's "state", keyed
    /// by the type name. Values are read at once (string views need not outlive the call).
    virtual void dumpState(std::vector<TraceField>& /*out*/) const {}

protected:
    Component() = default;
    /// Engine-internal: called once, when the component joins its world (before any call
    /// moment), for components that list themselves in a world service (renderers).
    virtual void joinedWorld() {}

private:
    friend class GameObject;
    friend class World;
    // The moments of every frame. Their own bodies here do nothing but tell the world that the
    // type leaves the moment out, so that it is not called again: a world of many keys does
    // not visit every key three times a frame for nothing. Being private, they cannot be
    // called from an override (an override that called one would be taken for none).
    virtual void update() { leavesOut_ |= leavesOutUpdate; }
    virtual void lateUpdate() { leavesOut_ |= leavesOutLateUpdate; }
    virtual void onGUI() { leavesOut_ |= leavesOutGui; }
    static constexpr unsigned char leavesOutUpdate = 1, leavesOutLateUpdate = 2, leavesOutGui = 4;

    GameObject* gameObject_ = nullptr;
    unsigned long long order_ = 0; // creation order within the world
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // onEnable ran and onDisable has not yet
    bool registered_ = false;    // in the world's update list
    unsigned char leavesOut_ = 0; // the frame moments its type does not have (found at their first call)
};

class Behaviour;

/// A handle to one running routine (the engine's one handle, engine/core/handle.h, to the
/// routine's slot in its world's slot table). It reads as running until the routine ends,
/// is stopped (by this handle, by its name, or by its object's deactivation) or its component
/// is destroyed; after that every call does nothing. Copy it freely.
class RoutineHandle {
public:
    RoutineHandle() = default;
    /// Running: started and not yet ended or stopped.
    bool running() const { return static_cast<bool>(routine_); }
    explicit operator bool() const { return running(); }
    /// The component the routine runs for, while it runs; else nullptr.
    Behaviour* owner() const { return routine_.get(); }
    /// Stops this routine only (others of the same name go on).
    void stop() const;
    bool operator==(const RoutineHandle& other) const { return routine_.sameSlot(other.routine_); }

private:
    friend class World;
    explicit RoutineHandle(Handle<Behaviour> routine) : routine_(routine) {}
    // The owner while the routine's slot holds; the slot (routine_.id()) is the routine.
    Handle<Behaviour> routine_;
};

/// A component with an enabled flag and routines.
class Behaviour : public Component {
    friend class World;
public:
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled);

    /// Starts a routine under a name: it runs at once up to its first wait. A scene object
    /// that is not active in the hierarchy starts none (logged as an error; the handle is
    /// empty). The handle stops or watches this one routine; the name stops them all.
    RoutineHandle startRoutine(std::string_view name, Routine routine);
    /// Stops every routine of this component started under the name.
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;

private:
    bool enabled_ = true;
};

} // namespace engine

