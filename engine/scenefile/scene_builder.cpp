#include "engine/scenefile/scene_builder.h"

#include "engine/core/startup_clock.h"

#include <algorithm>
#include <memory>
#include <set>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {
namespace {

thread_local int buildDepth = 0;

struct BuildScope {
    BuildScope() { ++buildDepth; }
    ~BuildScope() { --buildDepth; }
};

struct Built {
    std::vector<GameObject*> objects;
    std::vector<std::vector<Component*>> components; // per object, in file order
};

Component* findComponent(const Built& built, int object, const std::string& type) {
    GameObject* o = built.objects[static_cast<std::size_t>(object)];
    if (type == "Transform") return &o->transform();
    for (Component* c : built.components[static_cast<std::size_t>(object)]) {
        const TypeInfo* t = TypeRegistry::instance().find(*c);
        if (t && t->is(type)) return c;
    }
    return nullptr;
}

Value resolve(const FileValue& v, const Built& built) {
    switch (v.kind) {
    case FileValue::Kind::Plain: return v.plain;
    case FileValue::Kind::Reference: {
        if (v.object < 0) return Value();
        if (v.component.empty()) return Value(ObjectLink{built.objects[static_cast<std::size_t>(v.object)]});
        return Value(ObjectLink{findComponent(built, v.object, v.component)});
    }
    case FileValue::Kind::List: {
        Value::List list;
        list.reserve(v.items.size());
        for (auto& item : v.items) list.push_back(resolve(item, built));
        return Value(std::move(list));
    }
    case FileValue::Kind::Calls: {
        Value::Calls calls;
        for (auto& c : v.calls) {
            EventCallValue call;
            call.target = ObjectLink{built.objects[static_cast<std::size_t>(c.target)]};
            call.component = c.component;
            call.method = c.method;
            call.hasArgument = !c.argument.empty();
            if (call.hasArgument) call.argument = resolve(c.argument.front(), built);
            calls.push_back(std::move(call));
        }
        return Value(std::move(calls));
    }
    }
    return Value();
}

// Loads the resources the scene names (pictures and sounds: their headers, as both are
// decoded when first needed) before the objects are built. The results are held until the
// build has taken its own references from the caches. They are loaded here, on the thread
// that builds the scene and later frees it: made on helper threads, these objects that live
// as long as the scene came from the allocator's caches of those threads, and over a long
// play the same live data spread over more and more pages. The headers of the game screen
// take about 5 ms on one thread, against 4 ms on fifteen.
std::vector<std::shared_ptr<void>> preloadResources(const SceneDocument& doc) {
    using Job = std::pair<std::shared_ptr<void> (*)(std::string_view), std::string>;
    std::set<Job> unique;
    auto collect = [&](auto& self, const FileValue& v, auto* preload) -> void {
        if (auto* p = v.plain.as<ResourcePath>(); p && !p->path.empty()) unique.emplace(preload, p->path);
        for (const FileValue& item : v.items) self(self, item, preload);
    };
    for (const FileObject& o : doc.objects)
        for (const FileComponent& fc : o.components)
            if (const TypeInfo* type = TypeRegistry::instance().find(fc.type))
                for (const FileField& field : fc.fields)
                    if (const FieldInfo* f = type->field(field.name); f && f->preload)
                        collect(collect, field.value, f->preload);
    std::vector<std::shared_ptr<void>> loaded;
    loaded.reserve(unique.size());
    for (const auto& [load, path] : unique) loaded.push_back(load(path));
    return loaded;
}

} // namespace

bool sceneBuildInProgress() { return buildDepth > 0; }

std::vector<GameObject*> buildSceneDocument(World& world, const SceneDocument& doc, Transform* parent,
                                            std::string& error) {
    // The first fault goes back to the caller, who reports it; later ones are logged here,
    // except those with the same reason as one before (a broken picture used by twenty
    // objects is one fault).
    std::set<std::string> reasons;
    auto fault = [&](std::string message, const std::string& reason = {}) {
        if (!reason.empty() && reason != "no such field" && !reasons.insert(reason).second) return;
        message = fmt::format("{}: {}", doc.file, message);
        if (error.empty())
            error = std::move(message);
        else
            Log::error("{}", message);
    };

    const auto preloaded = preloadResources(doc);
    StartupClock::mark("scene resources loaded");
    world.beginBatch();
    auto scope = std::make_unique<BuildScope>();
    Built built;
    built.objects.reserve(doc.objects.size());
    built.components.resize(doc.objects.size());
    for (const FileObject& o : doc.objects) {
        Transform* p = o.parent >= 0 ? &built.objects[static_cast<std::size_t>(o.parent)]->transform() : parent;
        GameObject* g = world.createObject(o.name, p);
        if (!o.active) g->setActive(false);
        g->setTag(o.tag);
        g->setLayer(o.layer);
        Transform& t = g->transform();
        t.setLocalPosition(o.position);
        t.setLocalRotation(Transform::fromEulerDegrees(o.rotation));
        t.setLocalScale(o.scale);
        built.objects.push_back(g);
    }
    for (std::size_t i = 0; i < doc.objects.size(); ++i) {
        for (const FileComponent& fc : doc.objects[i].components) {
            const TypeInfo* type = TypeRegistry::instance().find(fc.type);
            if (!type || !type->create) {
                fault(fmt::format("object \"{}\": component type \"{}\" is no longer registered", doc.objects[i].name,
                                  fc.type));
                built.components[i].push_back(nullptr);
                continue;
            }
            Component* c = built.objects[i]->addComponent(type->create());
            built.components[i].push_back(c);
            if (fc.enabled) {
                // A type whose enabled flag runs code of its own registers it as a field.
                std::string why;
                if (const FieldInfo* flag = type->field("enabled")) {
                    if (!flag->set(*c, Value(*fc.enabled), why))
                        fault(fmt::format("object \"{}\": {}.enabled: {}", doc.objects[i].name, fc.type, why));
                } else if (auto* b = dynamic_cast<Behaviour*>(c))
                    b->setEnabled(*fc.enabled);
                else if (!*fc.enabled)
                    fault(fmt::format("object \"{}\": {} has no enabled flag; it stays enabled", doc.objects[i].name,
                                      fc.type));
            }
        }
    }
    for (std::size_t i = 0; i < doc.objects.size(); ++i) {
        const auto& comps = doc.objects[i].components;
        for (std::size_t k = 0; k < comps.size(); ++k) {
            Component* c = built.components[i][k];
            if (!c) continue;
            const TypeInfo* type = TypeRegistry::instance().find(*c);
            for (const FileField& f : comps[k].fields) {
                const FieldInfo* field = type ? type->field(f.name) : nullptr;
                std::string why;
                if (!field)
                    why = "no such field";
                else if (field->set(*c, resolve(f.value, built), why))
                    continue;
                fault(fmt::format("object \"{}\": {}.{}: {}", doc.objects[i].name, comps[k].type, f.name, why), why);
            }
        }
    }
    // Creation steps run outside the scope: activations they make are real changes.
    scope.reset();
    world.endBatch();
    return built.objects;
}

} // namespace engine
