#pragma once
// How each C++ field type maps to a registry value. Resource types plug in by providing
//   static constexpr const char* resourceKind;              // "sound clip", "sprite" ...
//   static std::shared_ptr<R> load(std::string_view path);  // nullptr when missing
//   const std::string& resourcePath() const;

#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/value.h"

namespace engine {

std::string describeTypeIndex(std::type_index type); // registered name or C++ name
/// "<value> is not one of 0, 1, 2": an integer outside an enumeration's set.
std::string describeNotOneOf(int value, const std::vector<int>& values);

// Has no body, so a field of an unsupported type fails to compile. Enable is the slot where
// enable_if_t removes a partial specialisation whose condition is false.
template <class T, class Enable = void>
struct FieldTraits; // unsupported field type: add a specialisation

namespace detail {
// Shared by types that need no conversion: set() accepts only a value that already holds a T.
template <class T, FieldKind K>
struct PlainTraits {
    static constexpr FieldKind kind = K;
    static std::string refType() { return {}; }
    static Value get(const T& x) { return Value(x); }
    static bool set(T& x, const Value& v, std::string& error) {
        if (auto* p = v.as<T>()) {
            x = *p;
            return true;
        }
        error = "wrong kind of value";
        return false;
    }
};
} // namespace detail

template <>
struct FieldTraits<bool> : detail::PlainTraits<bool, FieldKind::Bool> {};
template <>
struct FieldTraits<std::string> : detail::PlainTraits<std::string, FieldKind::String> {};
template <>
struct FieldTraits<Color> : detail::PlainTraits<Color, FieldKind::Color> {};
template <>
struct FieldTraits<glm::vec2> : detail::PlainTraits<glm::vec2, FieldKind::Vec2> {};

template <>
struct FieldTraits<int> : detail::PlainTraits<int, FieldKind::Int> {};

template <>
struct FieldTraits<float> {
    static constexpr FieldKind kind = FieldKind::Float;
    static std::string refType() { return {}; }
    static Value get(float x) { return Value(x); }
    static bool set(float& x, const Value& v, std::string& error) {
        if (auto* f = v.as<float>()) return x = *f, true;
        // Whole numbers are accepted as well, so 3 is stored as 3.0f; beyond 2^24 not every int
        // has an exact float.
        if (auto* i = v.as<int>()) return x = static_cast<float>(*i), true;
        error = "expects a number";
        return false;
    }
};

template <>
struct FieldTraits<glm::vec3> {
    static constexpr FieldKind kind = FieldKind::Vec3;
    static std::string refType() { return {}; }
    static Value get(const glm::vec3& x) { return Value(x); }
    static bool set(glm::vec3& x, const Value& v, std::string& error) {
        if (auto* p = v.as<glm::vec3>()) return x = *p, true;
        // A 2D value is widened with z = 0: (4, 5) becomes (4, 5, 0).
        if (auto* p = v.as<glm::vec2>()) return x = glm::vec3(*p, 0.0f), true;
        error = "expects a 3D vector";
        return false;
    }
};

/// Enumerations are stored as their integer values, and only the values of their set are
/// taken. Every enumeration used as a field lists its values beside its declaration, as a
/// function found by argument-dependent lookup (in the enumeration's namespace, or a hidden
/// friend of the class it is nested in):
///
///   enum class CanvasRenderMode { ScreenSpace = 0, WorldSpace = 1 };
///   constexpr auto enumValues(CanvasRenderMode) {
///       return std::array{CanvasRenderMode::ScreenSpace, CanvasRenderMode::WorldSpace};
///   }
///
/// A field of an enumeration without the list does not compile. Scene files that give
/// another integer are refused naming the field; a set through the registry (copies,
/// editor-wired arguments) that gives one leaves the field as it was.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kind = FieldKind::Int;
    static std::string refType() { return {}; }
    static std::vector<int> values() {
        std::vector<int> out;
        for (E e : enumValues(E{})) out.push_back(static_cast<int>(e));
        return out;
    }
    static Value get(E x) { return Value(static_cast<int>(x)); }
    static bool set(E& x, const Value& v, std::string& error) {
        const int* i = v.as<int>();
        if (!i) {
            error = "expects an integer";
            return false;
        }
        for (E e : enumValues(E{}))
            if (static_cast<int>(e) == *i) return x = e, true;
        error = describeNotOneOf(*i, values());
        return false;
    }
};

template <>
struct FieldTraits<Handle<GameObject>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static std::string refType() { return "GameObject"; }
    static Value get(const Handle<GameObject>& r) { return Value(ObjectLink{r.get()}); }
    static bool set(Handle<GameObject>& r, const Value& v, std::string& error);
};

template <class T>
struct FieldTraits<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static std::string refType() { return describeTypeIndex(typeid(T)); }
    static Value get(const Handle<T>& r) { return Value(ObjectLink{r.get()}); }
    static bool set(Handle<T>& r, const Value& v, std::string& error) {
        auto* link = v.as<ObjectLink>();
        if (!link) {
            if (v.is<std::monostate>()) return r.reset(), true;
            error = "expects a reference";
            return false;
        }
        if (!link->target) return r.reset(), true;
        T* t = dynamic_cast<T*>(link->target);
        if (!t)
            if (auto* o = dynamic_cast<GameObject*>(link->target)) t = o->getComponent<T>();
        if (!t) {
            error = fmt::format("\"{}\" has no {}", link->target->name(), refType());
            return false;
        }
        r = Handle<T>(t);
        return true;
    }
};

template <>
struct FieldTraits<Event> {
    static constexpr FieldKind kind = FieldKind::Event;
    static std::string refType() { return {}; }
    static Value get(const Event& e);
    static bool set(Event& e, const Value& v, std::string& error);
};

// Checks only that the three members exist and convert to these types. Returning null for a
// missing resource is a convention the compiler cannot check, and set() below relies on it.
template <class R>
concept ResourceType = requires(std::string_view p, const R& r) {
    { R::resourceKind } -> std::convertible_to<const char*>;
    { R::load(p) } -> std::convertible_to<std::shared_ptr<R>>;
    { r.resourcePath() } -> std::convertible_to<const std::string&>;
};

/// Resource types whose load() may run on several threads at once declare
/// `static constexpr bool concurrentLoad = true;`: scene loads then decode them in parallel.
template <class R>
concept ConcurrentResource = ResourceType<R> && requires { requires R::concurrentLoad; };

template <class R>
struct FieldTraits<std::shared_ptr<R>, std::enable_if_t<ResourceType<R>>> {
    static constexpr FieldKind kind = FieldKind::Resource;
    static std::string refType() { return R::resourceKind; }
    /// Loads into the type's cache and returns the resource to keep it there.
    static std::shared_ptr<void> preload(std::string_view path)
        requires ConcurrentResource<R>
    {
        return R::load(path);
    }
    // A null pointer has no path to report, so it is read as a default-constructed Value.
    static Value get(const std::shared_ptr<R>& r) { return r ? Value(ResourcePath{r->resourcePath()}) : Value(); }
    static bool set(std::shared_ptr<R>& r, const Value& v, std::string& error) {
        // No value and an empty path (checked below) both mean no resource, and both succeed.
        if (v.is<std::monostate>()) return r.reset(), true;
        auto* p = v.as<ResourcePath>();
        if (!p) {
            error = fmt::format("expects a {} path", R::resourceKind);
            return false;
        }
        if (p->path.empty()) return r.reset(), true;
        // Loaded into a local first, so a failed load leaves r holding its previous resource.
        auto loaded = R::load(p->path);
        if (!loaded) {
            error = fmt::format("no {} \"{}\"", R::resourceKind, p->path);
            return false;
        }
        r = std::move(loaded);
        return true;
    }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    using Elem = FieldTraits<E>;
    static constexpr FieldKind kind = FieldKind::List;
    static constexpr FieldKind elementKind = Elem::kind;
    static std::string refType() { return Elem::refType(); }
    // Exists only when the element type has a preload() of its own, so a list of concurrently
    // loadable resources can be preloaded and a list of ints cannot.
    static std::shared_ptr<void> preload(std::string_view path)
        requires requires { Elem::preload(path); }
    {
        return Elem::preload(path);
    }
    static Value get(const std::vector<E>& xs) {
        Value::List out;
        out.reserve(xs.size());
        for (const auto& x : xs) out.push_back(Elem::get(x));
        return Value(std::move(out));
    }
    static bool set(std::vector<E>& xs, const Value& v, std::string& error) {
        auto* list = v.as<Value::List>();
        if (!list) {
            error = "expects an array";
            return false;
        }
        // Filled aside and moved in at the end, so one bad element leaves xs unchanged. An empty
        // list empties xs.
        std::vector<E> out(list->size());
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (!Elem::set(out[i], (*list)[i], error)) {
                // Each level puts its index in front: in a list of float lists, a bad item 2 of
                // list 1 reports "[1]: [2]: expects a number".
                error = fmt::format("[{}]: {}", i, error);
                return false;
            }
        }
        xs = std::move(out);
        return true;
    }
};

} // namespace engine
