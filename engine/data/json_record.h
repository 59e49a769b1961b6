#pragma once
// Plain records filled from JSON by member name (nlohmann-json). A record lists its members
// once, beside its fields:
//
//   struct GroupStrings {
//       std::string nameID;
//       std::vector<std::string> strings;
//       static constexpr auto jsonMembers =
//           std::make_tuple(engine::member("nameID", &GroupStrings::nameID),
//                           engine::member("strings", &GroupStrings::strings));
//   };
//
// The text is parsed strictly (engine/data/strict_json.h: no repeated keys, nothing after the
// document). Member names are case-sensitive; members a record does not list are ignored. Every listed
// member must be present and of its field's type (text, integer, number, bool, array or
// another record); the first fault is reported as "<file>: <path>: <what>", e.g.
// "tables.json: laguages[1].stringsGroups[0].strings: expects an array, not text".

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/data/json_type.h"
#include "engine/data/strict_json.h"

namespace engine {

template <class R, class F>
struct JsonMember {
    const char* name;
    F R::*field;
};

template <class R, class F>
constexpr JsonMember<R, F> member(const char* name, F R::*field) {
    return {name, field};
}

namespace json_record_detail {

using json = nlohmann::json;

struct Fault {
    std::string message;
};

template <class T>
concept Record = requires { T::jsonMembers; };

[[noreturn]] inline void expect(const std::string& path, std::string_view what, const json& j) {
    throw Fault{fmt::format("{}: expects {}, not {}", path.empty() ? "document" : path, what, jsonTypeName(j))};
}

template <class T>
void read(const json& j, T& out, const std::string& path);

template <Record T>
void readRecord(const json& j, T& out, const std::string& path) {
    if (!j.is_object()) expect(path, "an object", j);
    std::apply(
        [&](const auto&... m) {
            (
                [&] {
                    const std::string where = path.empty() ? m.name : path + "." + m.name;
                    auto it = j.find(m.name);
                    if (it == j.end()) throw Fault{fmt::format("{}: missing", where)};
                    read(*it, out.*(m.field), where);
                }(),
                ...);
        },
        T::jsonMembers);
}

template <class T>
void read(const json& j, T& out, const std::string& path) {
    if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) expect(path, "text", j);
        out = j.get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) expect(path, "a bool", j);
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) expect(path, "an integer", j);
        out = j.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) expect(path, "a number", j);
        out = j.get<T>();
    } else if constexpr (Record<T>) {
        readRecord(j, out, path);
    } else {
        // std::vector<U>
        using U = typename T::value_type;
        if (!j.is_array()) expect(path, "an array", j);
        out.clear();
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            U item{};
            read(j[i], item, fmt::format("{}[{}]", path, i));
            out.push_back(std::move(item));
        }
    }
}

} // namespace json_record_detail

/// Fills a record from JSON text. nullopt with "<file>: <fault>" in `error` when the text is
/// not JSON or does not fit the record.
template <class T>
std::optional<T> readJsonRecord(std::string_view text, std::string_view file, std::string& error) {
    using namespace json_record_detail;
    json j;
    try {
        j = parseStrictJson(text);
    } catch (const StrictJsonError& e) {
        error = fmt::format("{}: not valid JSON ({})", file, e.what());
        return std::nullopt;
    }
    T out{};
    try {
        read(j, out, "");
    } catch (const Fault& f) {
        error = fmt::format("{}: {}", file, f.message);
        return std::nullopt;
    }
    return out;
}

} // namespace engine
