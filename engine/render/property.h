#pragma once
// Registry fields backed by a getter and a setter instead of a public member, for values
// whose change must run code (a renderer's enabled flag, a colour that invalidates a cache).
// Scene files, copies of objects and editor tools see them like any other field.

#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/core/type_registry.h"

namespace engine {

/// Adds (or replaces) the field `name` of the registered type `typeName` (class C), read
/// with `getter` and written with `setter`. Call after registerType<C>(typeName).
template <class T, class C, class Getter, class Setter>
void registerProperty(std::string typeName, std::string name, Getter getter, Setter setter) {
    using Tr = FieldTraits<T>;
    TypeInfo& info = TypeRegistry::instance().add(std::move(typeName), std::type_index(typeid(C)));
    FieldInfo f;
    f.name = std::move(name);
    f.kind = Tr::kind;
    if constexpr (requires { Tr::elementKind; }) f.elementKind = Tr::elementKind;
    f.refType = Tr::refType();
    if constexpr (requires(std::string_view p) { Tr::preload(p); }) f.preload = &Tr::preload;
    f.get = [getter](const Component& c) { return Tr::get(static_cast<T>((dynamic_cast<const C&>(c).*getter)())); };
    f.set = [setter, getter](Component& c, const Value& v, std::string& error) {
        C& self = dynamic_cast<C&>(c);
        T value = static_cast<T>((self.*getter)());
        if (!Tr::set(value, v, error)) return false;
        (self.*setter)(value);
        return true;
    };
    for (auto& existing : info.fields)
        if (existing.name == f.name) {
            existing = std::move(f);
            return;
        }
    info.fields.push_back(std::move(f));
}

} // namespace engine
