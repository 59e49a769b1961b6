/*
 * Implements the activation, component attachment and lookup of scene objects. Whether an object
 * is active is worked out on demand by walking its parent chain, so setActive compares the answer
 * before and after changing the flag and the world hears only of real changes. Added components
 * pass through attach, which takes ownership and registers them with the object's world, while the
 * finders scan the current world's objects.
 */
#include "engine/core/game_object.h"

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    // Does nothing if the base constructor already took a slot in this world's table; otherwise
    // moves the object there.
    joinSlots(world.objectSlots());
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return alive();
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    // Must be read before the flag changes. Under an inactive parent both readings are false, so
    // the world is not told.
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    if (Trace::enabled()) Trace::emit("object.active", {{"object", std::string_view(name_)}, {"active", active}});
    propagateActive(wasActive);
}

void GameObject::propagateActive(bool wasActive) {
    const bool now = activeInHierarchy();
    if (now != wasActive && alive()) world_->onObjectActivation(*this, now);
}

Component* GameObject::addComponent(std::unique_ptr<Component> component) {
    TB_ASSERT(component != nullptr, "no component to add");
    if (!component) return nullptr;
    Component* raw = component.get();
    attach(std::move(component));
    return raw;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Set before registerComponent, so the component already knows its object when the world
    // receives it.
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    world_->registerComponent(raw);
}

GameObject* GameObject::find(std::string_view name) {
    for (GameObject* o : World::current().objects())
        if (o->name_ == name && o->activeInHierarchy()) return o;
    return nullptr;
}

GameObject* GameObject::findWithTag(std::string_view tag) {
    for (GameObject* o : World::current().objects())
        if (o->tag_ == tag && o->activeInHierarchy()) return o;
    return nullptr;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (GameObject* o : World::current().objects())
        if (o->tag_ == tag && o->activeInHierarchy()) out.push_back(o);
    return out;
}

} // namespace engine
