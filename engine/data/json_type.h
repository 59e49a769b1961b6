#pragma once
// How an error message names what a JSON value is ("an integer", "text", "an array" ...),
// shared by every reader of our JSON files so they all word it the same way.

#include <nlohmann/json.hpp>

namespace engine {

inline const char* jsonTypeName(const nlohmann::json& j) {
    using T = nlohmann::json::value_t;
    switch (j.type()) {
    case T::null: return "null";
    case T::boolean: return "a boolean";
    case T::number_integer:
    case T::number_unsigned: return "an integer";
    case T::number_float: return "a number";
    case T::string: return "text";
    case T::array: return "an array";
    case T::object: return "an object";
    default: return "something else";
    }
}

} // namespace engine
