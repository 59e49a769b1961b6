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
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onGUI() {}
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
    GameObject* gameObject_ = nullptr;
    unsigned long long order_ = 0; // creation order within the world
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // onEnable ran and onDisable has not yet
    bool registered_ = false;    // in the world's update list
};

/// A component with an enabled flag and routines.
class Behaviour : public Component {
    friend class World;
public:
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled);

    /// Starts a routine under a name: it runs at once up to its first wait. A scene object
    /// that is not active in the hierarchy starts none (logged as an error).
    void startRoutine(std::string_view name, Routine routine);
    /// Stops every routine of this component started under the name.
    void stopRoutine(std::string_view name);
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;

private:
    bool enabled_ = true;
};

} // namespace engine

