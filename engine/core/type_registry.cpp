/*
 * Looks up registered component types by name or C++ type, and uses them to check field values,
 * run editor-wired event calls and copy object trees. Inheritance is stored as C++ type ids and
 * resolved on each lookup, so queries about fields, methods and bases walk the registry anew.
 * Event calls arrive as plain values, are validated against the registry, and are then bound to
 * live components; invoke() binds again when a binding no longer fits its target.
 * World::instantiate reads each field through its registered get, redirects object links into the
 * new tree and writes the result through set, so registered limits hold for copies too.
 */
#include "engine/core/type_registry.h"

#include <algorithm>
#include <cxxabi.h>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// With value 5 and values 0, 1 and 2 the text is "5 is not one of 0, 1, 2".
std::string describeNotOneOf(int value, const std::vector<int>& values) {
    return fmt::format("{} is not one of {}", value, fmt::join(values, ", "));
}

bool FieldInfo::accepts(const Value& v, std::string& error) const {
    if (!values.empty()) {
        const int* i = v.as<int>();
        // A value that holds no int passes here, because the set holds integers only and the
        // field's own set() reports a wrong kind.
        if (!i || std::find(values.begin(), values.end(), *i) != values.end()) return true;
        error = describeNotOneOf(*i, values);
        return false;
    }
    if (!hasRange) return true;
    if (auto* i = v.as<int>()) {
        if (*i >= min && *i <= max) return true;
        // The limits are doubles and are cast so that they print like the int: 12 against 0 to 10
        // reads "12 is not in 0..10".
        error = fmt::format("{} is not in {}..{}", *i, static_cast<long long>(min), static_cast<long long>(max));
        return false;
    }
    auto inRange = [&](float f) {
        if (f >= min && f <= max) return true; // false for NaN too
        // Shown as floats, so a limit of 0.01 reads 0.01.
        error = fmt::format("{} is not in {}..{}", f, static_cast<float>(min), static_cast<float>(max));
        return false;
    };
    if (auto* f = v.as<float>()) return inRange(*f);
    // Vectors: each of their numbers.
    if (auto* p = v.as<glm::vec2>()) return inRange(p->x) && inRange(p->y);
    // && stops at the first number out of range, so the error names that one: (0.5, 2, 3) against
    // 0 to 1 complains about 2 and never tests 3.
    if (auto* p = v.as<glm::vec3>()) return inRange(p->x) && inRange(p->y) && inRange(p->z);
    return true; // not a number: the field's own set() says what is wrong
}

namespace {

/// Every registered base of `type`, nearest first, each once (a cycle or a base that is
/// not registered ends that branch).
void collectBases(const TypeInfo& type, std::vector<const TypeInfo*>& out) {
    for (const std::type_index& b : type.baseTypes) {
        const TypeInfo* base = TypeRegistry::instance().find(b);
        if (!base || base == &type || std::find(out.begin(), out.end(), base) != out.end()) continue;
        out.push_back(base);
        // Going down before taking the next base makes the order depth first: if D lists B then C,
        // and B lists A, the result for D is B, A, C.
        collectBases(*base, out);
    }
}

std::vector<const TypeInfo*> basesOf(const TypeInfo& type) {
    std::vector<const TypeInfo*> out;
    collectBases(type, out);
    return out;
}

} // namespace

// Own fields are searched first, then the bases in basesOf() order, and the first match wins. The
// pointer refers to an element of a fields vector, so adding a field to that type later can
// invalidate it.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    for (const TypeInfo* base : basesOf(*this))
        for (auto& f : base->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    for (const TypeInfo* base : basesOf(*this))
        for (auto& m : base->methods)
            if (m.name == n) return &m;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const FieldInfo*> out;
    auto bases = basesOf(*this);
    // Farthest base first, so a base's fields come before those of the types built on it.
    for (auto it = bases.rbegin(); it != bases.rend(); ++it)
        for (auto& f : (*it)->fields) {
            // A name already collected keeps its position but now points to the nearer type's
            // declaration. If a base declares a and b and a derived type declares b and c, the
            // result is a, the derived b, c.
            auto same = std::find_if(out.begin(), out.end(), [&](const FieldInfo* o) { return o->name == f.name; });
            if (same == out.end()) out.push_back(&f);
            else *same = &f;
        }
    for (auto& f : fields) {
        auto same = std::find_if(out.begin(), out.end(), [&](const FieldInfo* o) { return o->name == f.name; });
        if (same == out.end()) out.push_back(&f);
        else *same = &f;
    }
    return out;
}

std::vector<std::string> TypeInfo::bases() const {
    std::vector<std::string> out;
    for (const TypeInfo* b : basesOf(*this)) out.push_back(b->name);
    return out;
}

namespace {
// Walks the bases without allocating (editor-wired calls ask this on the press path); the
// depth bound ends a cycle of bases.
bool isOrDerives(const TypeInfo& type, std::string_view typeName, int depth) {
    if (type.name == typeName) return true;
    // The name test comes before this bound, so a type at depth 17 is still compared but its bases
    // are not followed.
    if (depth > 16) return false;
    for (const std::type_index& b : type.baseTypes)
        if (const TypeInfo* base = TypeRegistry::instance().find(b); base && isOrDerives(*base, typeName, depth + 1))
            return true;
    return false;
}
} // namespace

bool TypeInfo::is(std::string_view typeName) const { return isOrDerives(*this, typeName, 0); }

TypeRegistry& TypeRegistry::instance() {
    static TypeRegistry r;
    return r;
}

// Registering a C++ type again renames its entry and returns it with its fields, methods and bases
// intact, so there is one TypeInfo per C++ type.
TypeInfo& TypeRegistry::add(std::string name, std::type_index type) {
    if (auto it = byType_.find(type); it != byType_.end()) {
        it->second->name = std::move(name);
        return *it->second;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    // The raw pointer stays valid as types_ grows, because the vector moves its unique_ptrs and
    // not the TypeInfo objects they own.
    byType_.emplace(type, raw);
    return *raw;
}

// Scans in registration order, so if two C++ types share a name the one added first is found.
const TypeInfo* TypeRegistry::find(std::string_view name) const {
    for (auto& t : types_)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// typeid on the reference yields the most derived type. A component whose own class is not
// registered gives nullptr, even if a base of it is registered.
const TypeInfo* TypeRegistry::find(const Component& c) const { return find(std::type_index(typeid(c))); }

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    for (auto& t : types_) out.push_back(t.get());
    return out;
}

std::string describeTypeIndex(std::type_index type) {
    if (const TypeInfo* t = TypeRegistry::instance().find(type)) return t->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : type.name();
    // __cxa_demangle allocates its result with malloc, so it is released with free once copied
    // into out; free accepts the null it returns on failure.
    std::free(demangled);
    // Keeps what follows the last "::", so engine::Transform becomes Transform.
    if (auto pos = out.rfind("::"); pos != std::string::npos) out = out.substr(pos + 2);
    return out;
}

std::string describeType(const Component& c) { return describeTypeIndex(typeid(c)); }

bool FieldTraits<Handle<GameObject>>::set(Handle<GameObject>& r, const Value& v, std::string& error) {
    auto* link = v.as<ObjectLink>();
    if (!link) {
        // An empty value and a link without a target both clear the handle and count as success; a
        // value of another kind fails and leaves the handle as it was.
        if (v.is<std::monostate>()) return r.reset(), true;
        error = "expects a reference to a scene object";
        return false;
    }
    if (!link->target) return r.reset(), true;
    if (auto* o = dynamic_cast<GameObject*>(link->target)) return r = Handle<GameObject>(o), true;
    // A link to a component is accepted too and stands for the object that owns it.
    if (auto* c = dynamic_cast<Component*>(link->target)) return r = Handle<GameObject>(&c->gameObject()), true;
    error = "expects a reference to a scene object";
    return false;
}

Value FieldTraits<Event>::get(const Event& e) {
    Value::Calls calls;
    for (auto& c : e.calls()) calls.push_back({ObjectLink{c.target.get()}, c.component, c.method, c.hasArgument, c.argument});
    return Value(std::move(calls));
}

bool FieldTraits<Event>::set(Event& e, const Value& v, std::string& error) {
    auto* calls = v.as<Value::Calls>();
    if (!calls) {
        error = "expects a list of calls";
        return false;
    }
    // Calls are gathered here and handed over only after the whole list has passed, so an error in
    // any one leaves the event's present calls untouched.
    std::vector<Event::Call> out;
    for (auto& c : *calls) {
        Event::Call call;
        if (auto* o = dynamic_cast<GameObject*>(c.target.target))
            call.target = o;
        else if (auto* comp = dynamic_cast<Component*>(c.target.target))
            call.target = &comp->gameObject();
        // The checks need only the registry, not the target: a call without a target is still
        // validated and stored, and invoke() skips it.
        const TypeInfo* type = TypeRegistry::instance().find(c.component);
        if (!type) {
            error = fmt::format("unknown component type \"{}\"", c.component);
            return false;
        }
        const MethodInfo* m = type->method(c.method);
        if (!m) {
            error = fmt::format("{} has no callable method \"{}\"", c.component, c.method);
            return false;
        }
        // The call must agree with the method on whether there is an argument; the argument's kind
        // is not compared here.
        if (m->hasArgument != c.hasArgument) {
            error = fmt::format("{}.{} {}", c.component, c.method, m->hasArgument ? "needs an argument" : "takes no argument");
            return false;
        }
        call.component = c.component;
        call.method = c.method;
        call.hasArgument = c.hasArgument;
        call.argument = c.argument;
        out.push_back(std::move(call));
    }
    e.setCalls(std::move(out));
    return true;
}

Event::Binding Event::bind(const Call& call) {
    Binding b;
    GameObject* target = call.target.get();
    if (!target) return b;
    for (auto& c : target->components()) {
        if (!c->alive()) continue;
        const TypeInfo* t = TypeRegistry::instance().find(*c);
        // Matches the named type or one derived from it, then looks the method up on the
        // component's actual type, so a derived type's own declaration wins.
        if (t && t->is(call.component)) {
            if (const MethodInfo* m = t->method(call.method)) {
                b.component = c.get();
                b.method = m->call;
            }
            // The first live component that matches decides. If it lacks the method the binding
            // stays empty and later components are not tried.
            break;
        }
    }
    return b;
}

// bindings_ runs parallel to calls_: entry i is the binding of call i, and invoke() indexes both
// with the same number.
void Event::setCalls(std::vector<Call> calls) {
    calls_ = std::move(calls);
    bindings_.clear();
    bindings_.reserve(calls_.size());
    for (const Call& c : calls_) bindings_.push_back(bind(c));
}

void Event::addCall(Call call) {
    // Bound before the move below, which would leave call without its target and names.
    bindings_.push_back(bind(call));
    calls_.push_back(std::move(call));
}

void Event::invoke() const {
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        const Call& call = calls_[i];
        GameObject* target = call.target.get();
        if (!target) continue;
        Binding& b = bindings_[i];
        Component* component = b.component.get();
        // Binds again when the bound component is gone, was never found, or belongs to another
        // object than the call's target. A component added after the call was set is picked up
        // this way.
        if (!component || &component->gameObject() != target) {
            b = bind(call);
            component = b.component.get();
        }
        if (!component) {
            Log::error("{}: event call {}.{}: no such component or method", target->name(), call.component, call.method);
            continue;
        }
        target->world().guarded(component, call.method, [&] {
            b.method(*component, call.hasArgument ? &call.argument : nullptr);
        });
    }
    // Listeners added in code run after the wired calls, also when some of those were skipped.
    listeners_.invoke();
}

// Copies ----------------------------------------------------------------------------------

namespace {

// Lists an object before its children, an order instantiate() relies on to find each parent's
// copy. A child that is not alive is left out with everything below it.
void collect(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.transform().children())
        if (c->gameObject().alive()) collect(c->gameObject(), out);
}

void remap(Value& v, const std::unordered_map<const Object*, Object*>& map) {
    if (auto* link = std::get_if<ObjectLink>(&v.v)) {
        // A target that is not in the map, such as an object outside the copied tree, is kept, so
        // the copy then refers to the same object as the original.
        if (auto it = map.find(link->target); it != map.end()) link->target = it->second;
    } else if (auto* list = std::get_if<Value::List>(&v.v)) {
        for (auto& e : *list) remap(e, map);
    } else if (auto* calls = std::get_if<Value::Calls>(&v.v)) {
        for (auto& c : *calls) {
            if (auto it = map.find(c.target.target); it != map.end()) c.target.target = it->second;
            remap(c.argument, map);
        }
    }
}

} // namespace

GameObject* World::instantiate(const GameObject& original, Transform* parent) {
    std::vector<GameObject*> sources;
    collect(const_cast<GameObject&>(original), sources);
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<Component*, Component*>> pairs;

    beginBatch();
    GameObject* root = nullptr;
    for (GameObject* src : sources) {
        // The root goes under the given parent, which may be null. For any other object the
        // parent's copy is already in the map, since collect() lists parents first; at() would
        // throw otherwise.
        Transform* newParent = src == &original ? parent
                                                : &static_cast<GameObject*>(map.at(&src->transform().parent()->gameObject()))->transform();
        GameObject* copy = createObject(src->name(), nullptr);
        copy->activeSelf_ = src->activeSelf();
        copy->setTag(src->tag());
        copy->setLayer(src->layer());
        Transform& t = copy->transform();
        t.setLocalPosition(src->transform().localPosition());
        t.setLocalRotation(src->transform().localRotation());
        t.setLocalScale(src->transform().localScale());
        if (newParent) t.setParent(newParent, false);
        map[src] = copy;
        map[&src->transform()] = &t;
        if (!root) root = copy;
        for (auto& c : src->components()) {
            // The transform is skipped because the copy already has its own, filled in above.
            if (c.get() == &src->transform() || !c->alive()) continue;
            const TypeInfo* type = TypeRegistry::instance().find(*c);
            if (!type || !type->create) {
                Log::error("{}: {} is not a registered component type and is left out of the copy", src->name(),
                           describeType(*c));
                continue;
            }
            auto made = type->create();
            // The flag is set before addComponent(), so the component is already disabled when it
            // joins the object.
            if (auto* b = dynamic_cast<Behaviour*>(made.get()); b && !c->enabled()) b->enabled_ = false;
            Component* nc = copy->addComponent(std::move(made));
            map[c.get()] = nc;
            pairs.emplace_back(c.get(), nc);
        }
    }
    // Fields are copied in a second pass, once the map holds every copied object and component. A
    // link from the first child to the last could not be redirected while the objects were still
    // being created.
    for (auto& [src, dst] : pairs) {
        const TypeInfo* type = TypeRegistry::instance().find(*src);
        for (const FieldInfo* f : type->allFields()) {
            Value v = f->get(*src);
            remap(v, map);
            std::string error;
            // A refused value is logged and that field keeps what the new component had; the
            // remaining fields are still copied.
            if (!f->set(*dst, v, error))
                Log::error("{}: copy of {}.{}: {}", src->name(), type->name, f->name, error);
        }
    }
    endBatch();
    return root;
}

} // namespace engine
