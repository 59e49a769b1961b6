#pragma once
// The component type registry: for each component type its name, how to create it, its
// editor-set fields and the methods that editor-wired events may call. Scene files and
// copies of objects go through it, so code and files build objects one way.
//
// Each type registers in one place, a static registerType() beside its class:
//
//   void GameControllerGuitar::registerType() {
//       engine::registerType<GameControllerGuitar>("GameControllerGuitar")
//           .inherit<MinigameBaseController>()
//           .field("tremoloTime", &GameControllerGuitar::tremoloTime)
//           .method("playMusic", &GameControllerGuitar::playMusic);
//   }
//
// A base is named by its C++ type and resolved when the registry is read, so the base may
// register before or after the types that derive from it. Each engine module lists its
// types in register<Module>Types(), each src/ folder in register<Folder>Types(); the app
// calls them all at start-up, in any order.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/field_traits.h"
#include "engine/core/value.h"

namespace engine {

class Component;

struct FieldInfo {
    std::string name;
    FieldKind kind;
    FieldKind elementKind = FieldKind::Int; // for lists
    /// Resource kind ("sound clip", "sprite" ...) or referenced component type name.
    std::string refType;
    std::function<Value(const Component&)> get;
    /// Sets the field; on a value that does not fit, leaves it and describes why in `error`.
    std::function<bool(Component&, const Value&, std::string& error)> set;
    /// For resource fields (and lists of them) whose type can load on any thread: loads a
    /// path into the resource cache ahead of set(); empty otherwise.
    std::shared_ptr<void> (*preload)(std::string_view path) = nullptr;
    /// Number fields with limits (TypeBuilder::range): values outside min..max are refused
    /// by scene files and by set().
    bool hasRange = false;
    double min = 0.0, max = 0.0;
    /// Enumeration fields: the integers of their set (FieldTraits of the enumeration); scene
    /// files that give another are refused. Empty for every other field.
    std::vector<int> values;
    /// Text fields that name one of a project-wide list (TypeBuilder::namedFrom): what the
    /// list is ("sorting layer"); scene files are checked against it. Empty otherwise.
    std::string nameKind;

    /// Whether a value is within the field's limits and set (always, without either);
    /// otherwise "<value> is not in <min>..<max>" or "<value> is not one of ..." in `error`.
    bool accepts(const Value& v, std::string& error) const;
};

struct MethodInfo {
    std::string name;
    bool hasArgument = false;
    FieldKind argumentKind = FieldKind::Int;
    std::function<void(Component&, const Value* argument)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create; // empty for abstract types
    /// The fields and methods declared by this type itself (not those it inherits).
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    /// The C++ types this type inherits registered fields and methods from, nearest first.
    std::vector<std::type_index> baseTypes;

    /// The field or method of that name, declared here or inherited (a type's own
    /// declaration wins over a base's).
    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
    /// Every field, inherited ones first (in the bases' order), then this type's own; a
    /// field redeclared here appears once, in the base's place, with this type's meaning.
    std::vector<const FieldInfo*> allFields() const;
    /// The registered names of every base, nearest first (bases not registered are skipped).
    std::vector<std::string> bases() const;
    /// This type or a registered base of it has the name.
    bool is(std::string_view typeName) const;
};

class TypeRegistry {
public:
    static TypeRegistry& instance();
    TypeInfo& add(std::string name, std::type_index type);
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    const TypeInfo* find(const Component& c) const;
    std::vector<const TypeInfo*> all() const;

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

/// "Type" as registered, else the demangled C++ name.
std::string describeType(const Component& c);

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// Adds (or replaces) the field `name` backed by a public member.
    template <class F>
    TypeBuilder& field(std::string name, F C::*member) {
        using Tr = FieldTraits<F>;
        FieldInfo f = describe<F>(std::move(name));
        f.get = [member](const Component& c) { return Tr::get(dynamic_cast<const C&>(c).*member); };
        f.set = [member](Component& c, const Value& v, std::string& error) {
            return Tr::set(dynamic_cast<C&>(c).*member, v, error);
        };
        replace(info_.fields, std::move(f));
        return *this;
    }

    /// Adds (or replaces) the field `name` of type T read with the member function `getter`
    /// and written with `setter`, for values whose change must run code (an enabled flag, a
    /// colour that invalidates a cache). Scene files, copies of objects and editor tools see
    /// it like any other field. A set starts from the current value, so a value that does
    /// not fit leaves the property untouched and the setter is not called.
    template <class T, class Getter, class Setter>
    TypeBuilder& property(std::string name, Getter getter, Setter setter) {
        using Tr = FieldTraits<T>;
        FieldInfo f = describe<T>(std::move(name));
        f.get = [getter](const Component& c) { return Tr::get(static_cast<T>((dynamic_cast<const C&>(c).*getter)())); };
        f.set = [getter, setter](Component& c, const Value& v, std::string& error) {
            C& self = dynamic_cast<C&>(c);
            T value = static_cast<T>((self.*getter)());
            if (!Tr::set(value, v, error)) return false;
            (self.*setter)(value);
            return true;
        };
        replace(info_.fields, std::move(f));
        return *this;
    }

    TypeBuilder& method(std::string name, void (C::*m)()) {
        MethodInfo mi;
        mi.name = std::move(name);
        mi.call = [m](Component& c, const Value*) { (dynamic_cast<C&>(c).*m)(); };
        replace(info_.methods, std::move(mi));
        return *this;
    }

    template <class A>
    TypeBuilder& method(std::string name, void (C::*m)(A)) {
        using Arg = std::remove_cvref_t<A>;
        using Tr = FieldTraits<Arg>;
        MethodInfo mi;
        mi.name = std::move(name);
        mi.hasArgument = true;
        mi.argumentKind = Tr::kind;
        mi.call = [m](Component& c, const Value* v) {
            Arg a{};
            std::string error;
            if (v) Tr::set(a, *v, error);
            (dynamic_cast<C&>(c).*m)(a);
        };
        replace(info_.methods, std::move(mi));
        return *this;
    }

    /// Limits the number field `name` (registered before; of a vector field, each of its
    /// numbers) to min..max inclusive: a scene file
    /// that gives a value outside is refused naming the field and the limits, and so is a
    /// set through the registry (copies, editor tools). Code that assigns the member directly
    /// is the component's own business.
    TypeBuilder& range(std::string_view name, double min, double max) {
        for (auto& f : info_.fields) {
            if (f.name != name) continue;
            f.hasRange = true;
            f.min = min;
            f.max = max;
            auto set = f.set;
            FieldInfo limits = f;
            f.set = [set, limits](Component& c, const Value& v, std::string& error) {
                return limits.accepts(v, error) && set(c, v, error);
            };
        }
        return *this;
    }

    /// Marks the text field `name` (registered before) as naming one of a project-wide list
    /// of `kind` ("sorting layer"): scene files that give another name are refused.
    TypeBuilder& namedFrom(std::string_view name, std::string kind) {
        for (auto& f : info_.fields)
            if (f.name == name) f.nameKind = kind;
        return *this;
    }

    /// Inherits the registered fields and methods of the C++ base class B (which must be a
    /// base of C). B may register before or after C: the registry resolves it when read.
    template <class B>
    TypeBuilder& inherit() {
        static_assert(std::is_base_of_v<B, C> && !std::is_same_v<B, C>, "inherit<B>(): B must be a base class of C");
        const std::type_index base(typeid(B));
        for (auto& b : info_.baseTypes)
            if (b == base) return *this;
        info_.baseTypes.push_back(base);
        return *this;
    }
    /// Bases are named by C++ type now, so that registration order does not matter.
    template <class Name>
    TypeBuilder& inherit(const Name&) {
        static_assert(sizeof(Name) == 0, "name the base by its C++ type: .inherit<Base>()");
        return *this;
    }

private:
    /// What the traits of T say about a field: its kinds, referenced type and preloader.
    template <class T>
    static FieldInfo describe(std::string name) {
        using Tr = FieldTraits<T>;
        FieldInfo f;
        f.name = std::move(name);
        f.kind = Tr::kind;
        if constexpr (requires { Tr::elementKind; }) f.elementKind = Tr::elementKind;
        f.refType = Tr::refType();
        if constexpr (requires(std::string_view p) { Tr::preload(p); }) f.preload = &Tr::preload;
        if constexpr (requires { Tr::values(); }) f.values = Tr::values();
        return f;
    }
    template <class T>
    static void replace(std::vector<T>& list, T item) {
        for (auto& e : list)
            if (e.name == item.name) {
                e = std::move(item);
                return;
            }
        list.push_back(std::move(item));
    }
    TypeInfo& info_;
};

/// Registers (or re-registers, keeping one entry) a component type under a name.
template <class C>
TypeBuilder<C> registerType(std::string name) {
    TypeInfo& info = TypeRegistry::instance().add(std::move(name), std::type_index(typeid(C)));
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
        info.create = [] { return std::unique_ptr<Component>(new C()); };
    return TypeBuilder<C>(info);
}

} // namespace engine
