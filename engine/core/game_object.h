#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform and components.
// Scene objects are created and owned by the world (World::createObject) and freed at the
// end of the frame in which they are destroyed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class Transform;
class World;

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& name() const override { return name_; }
    void setName(std::string name) {
        name_ = std::move(name);
        ++renameClock();
    }
    /// How many renames (setName) there have been in the process: indexes of objects by
    /// name compare it with what they saw when they were built.
    static std::uint64_t renames() { return renameClock().load(std::memory_order_relaxed); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    /// Layer index 0..31 (culling masks and ray-cast filters use 1 << layer).
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Itself and every ancestor active.
    bool activeInHierarchy() const;
    /// Activates or deactivates the object; components below it get their enable or
    /// disable moments, and deactivation ends the routines of every object that stops
    /// being active in the hierarchy.
    void setActive(bool active);

    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }

    /// Adds a component. On an object active in the hierarchy its creation step (and, if
    /// enabled, its enable step) runs before this returns, unless the world is building a
    /// batch (a scene load, a copy), which runs them when the batch ends.
    template <class T, class... A>
    T* addComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    /// Adds an already made component (the type registry creates them this way).
    Component* addComponent(std::unique_ptr<Component> component);

    /// The first live component of type T on this object, or nullptr.
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && c->alive()) out.push_back(t);
        return out;
    }
    /// This object first, then its parent chain upwards.
    template <class T>
    T* getComponentInParent() const;
    /// This object first, then its descendants depth first, in child order.
    /// Inactive descendants are searched only with includeInactive.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Marks the object to survive scene loads (only root objects can; a child's root is
    /// marked instead).
    bool persistent() const { return persistent_; }

    // Finding objects (live objects active in the hierarchy, in creation order).
    static GameObject* find(std::string_view name);
    static GameObject* findWithTag(std::string_view tag);
    static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);

private:
    friend class World;
    friend class Transform;
    GameObject(World& world, std::string name);
    static std::atomic<std::uint64_t>& renameClock() {
        static std::atomic<std::uint64_t> c{0};
        return c;
    }
    void attach(std::unique_ptr<Component> c);
    void propagateActive(bool wasActive);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool persistent_ = false;
    unsigned long long order_ = 0;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace engine

template <class T>
T* engine::Component::getComponent() const {
    return gameObject_->getComponent<T>();
}

template <class T>
T* engine::GameObject::getComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject().template getComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* engine::GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* c = getComponent<T>()) return c;
    for (Transform* child : transform_->children())
        if (auto* c = child->gameObject().template getComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T>
std::vector<T*> engine::GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* c : getComponents<T>()) out.push_back(c);
    for (Transform* child : transform_->children())
        for (T* c : child->gameObject().template getComponentsInChildren<T>(includeInactive)) out.push_back(c);
    return out;
}
