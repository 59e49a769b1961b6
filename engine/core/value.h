#pragma once
// Field values as the type registry sees them: what scene files hold and what copies of
// objects carry over.

#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"

namespace engine {

class Object;
struct Value;

/// A resource by path without extension ("sounds/guitar/string_0").
struct ResourcePath {
    std::string path;
    bool operator==(const ResourcePath&) const = default;
};

/// A scene object or a component of one (nullptr: none).
struct ObjectLink {
    Object* target = nullptr;
    bool operator==(const ObjectLink&) const = default;
};

/// One editor-wired call: a method of a component type on a target object.
struct EventCallValue;

struct Value {
    using List = std::vector<Value>;
    using Calls = std::vector<EventCallValue>;
    std::variant<std::monostate, bool, int, float, std::string, Color, glm::vec2, glm::vec3, ResourcePath, ObjectLink,
                 List, Calls>
        v;

    Value() = default;
    template <class T>
        requires(!std::is_same_v<std::decay_t<T>, Value>)
    Value(T&& x) : v(std::forward<T>(x)) {}

    template <class T>
    bool is() const { return std::holds_alternative<T>(v); }
    template <class T>
    const T* as() const { return std::get_if<T>(&v); }
    bool operator==(const Value& o) const;
};

struct EventCallValue {
    ObjectLink target;     // the scene object the call goes to
    std::string component; // registered type name of the component on it
    std::string method;
    bool hasArgument = false;
    Value argument;
    bool operator==(const EventCallValue&) const = default;
};

inline bool Value::operator==(const Value& o) const { return v == o.v; }

/// The kinds a field can declare (scene files convert their JSON by this kind).
enum class FieldKind { Bool, Int, Float, String, Color, Vec2, Vec3, Resource, ObjectRef, ComponentRef, Event, List };

} // namespace engine
