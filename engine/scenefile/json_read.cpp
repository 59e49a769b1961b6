/*
 * Turns JSON into checked values and stops at the first fault by throwing an Error. The number
 * readers test the type, then the range, and only then convert, because a conversion alone would
 * wrap or overflow without a word. The messages take their location from a Where, which builds its
 * text from the outermost parent inwards.
 */
#include "engine/scenefile/json_read.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "engine/data/strict_json.h"

namespace engine::json_read {

void Where::appendTo(std::string& out) const {
    // Parents write themselves first, so "pos" joined by "." to "a", then given index 2, reads
    // a.pos[2]. Index 0 is printed too, as only -1 means none.
    if (parent_) parent_->appendTo(out);
    out += separator_;
    out += text_;
    if (named_) {
        out += " \"";
        out += name_;
        out += '"';
    }
    if (index_ >= 0) fmt::format_to(std::back_inserter(out), "[{}]", index_);
}

void fail(std::string message) { throw Error{std::move(message)}; }

json parse(std::string_view text) {
    try {
        return parseStrictJson(text);
    } catch (const StrictJsonError& e) {
        // Rethrown as an Error so that syntax faults take the same way out as faults in values.
        fail(fmt::format("not valid JSON: {}", e.what()));
    }
}

void onlyKeys(const json& j, std::initializer_list<std::string_view> allowed, const Where& where) {
    // Looks at this object's own keys only; a nested object needs its own call.
    for (auto& [key, value] : j.items()) {
        if (key == "comment") continue;
        bool known = false;
        for (std::string_view a : allowed) known = known || key == a;
        if (known) continue;
        if (where.empty()) fail(fmt::format("unknown key \"{}\"", key));
        fail(fmt::format("{}: unknown key \"{}\"", where, key));
    }
}

bool isIntIn(const json& j, long long lo, long long hi) {
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        // The comparison with LLONG_MAX comes before the cast: 9223372036854775808 would otherwise
        // turn negative and could pass a low bound.
        return u <= static_cast<std::uint64_t>(LLONG_MAX) && static_cast<long long>(u) >= lo &&
               static_cast<long long>(u) <= hi;
    }
    if (!j.is_number_integer()) return false;
    const auto v = j.get<long long>();
    return v >= lo && v <= hi;
}

int readInt(const json& j, const Where& what) {
    if (!j.is_number_integer()) fail(fmt::format("{}: expects an integer, not {}", what, jsonTypeName(j)));
    // The library keeps unsigned and signed integers apart, and both pass the test above.
    // 2147483648 is refused here, while -2147483648 takes the signed path and fits.
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT_MAX)) fail(fmt::format("{}: {} is out of range", what, u));
        return static_cast<int>(u);
    }
    auto v = j.get<std::int64_t>();
    if (v < INT_MIN || v > INT_MAX) fail(fmt::format("{}: {} is out of range", what, v));
    return static_cast<int>(v);
}

bool fitsFloat(const json& j) {
    // Expects a number; get() throws on other types. The test is made in double, where 1e39 is
    // still finite and can be compared with the largest float.
    const double v = j.get<double>();
    return std::isfinite(v) && std::abs(v) <= static_cast<double>(std::numeric_limits<float>::max());
}

float readFloat(const json& j, const Where& what) {
    if (!j.is_number()) fail(fmt::format("{}: expects a number, not {}", what, jsonTypeName(j)));
    if (!fitsFloat(j)) fail(fmt::format("{}: {} is beyond the range of a float", what, j.dump()));
    return j.get<float>();
}

glm::vec3 readVector(const json& j, std::size_t minSize, std::size_t maxSize, const Where& what) {
    const std::string_view shape = maxSize == 2 ? "[x, y]" : minSize == 2 ? "[x, y] or [x, y, z]" : "[x, y, z]";
    // The size is checked before the loop, so with maxSize at most 3 the index stays inside the
    // vector.
    if (!j.is_array() || j.size() < minSize || j.size() > maxSize)
        fail(fmt::format("{}: expects {}", what, shape));
    glm::vec3 v(0.0f);
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) fail(fmt::format("{}: expects {} of numbers", what, shape));
        if (!fitsFloat(j[i])) fail(fmt::format("{}: {} is beyond the range of a float", what, j[i].dump()));
        v[static_cast<int>(i)] = j[i].get<float>();
    }
    return v;
}

} // namespace engine::json_read
