#include "engine/data/strict_json.h"

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace engine {

namespace {

using json = nlohmann::json;

// Builds the document from the parser's events, checking as it goes. (The library's own
// callback parser looks through the whole parent array at the end of every object, which
// makes a long array of objects quadratic.)
class Builder {
public:
    json root;

    bool null() { return add(json(nullptr)); }
    bool boolean(bool v) { return add(json(v)); }
    bool number_integer(json::number_integer_t v) { return add(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return add(json(v)); }
    bool number_float(json::number_float_t v, const std::string&) {
        if (!std::isfinite(v)) throw StrictJsonError("a number out of range");
        return add(json(v));
    }
    bool string(json::string_t& v) { return add(json(std::move(v))); }
    bool binary(json::binary_t& v) { return add(json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(json::object()); }
    bool key(json::string_t& k) {
        json& object = *stack_.back();
        if (object.contains(k)) throw StrictJsonError(fmt::format("duplicate key \"{}\"", k));
        slot_ = &object[k];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // 406: a literal too large for a double ("1e400").
        if (e.id == 406) throw StrictJsonError("a number out of range");
        std::string what = e.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (auto pos = what.find("] "); what.starts_with("[json.") && pos != std::string::npos)
            what = what.substr(pos + 2);
        throw StrictJsonError(what);
    }

private:
    json* place(json value) {
        if (stack_.empty()) {
            root = std::move(value);
            return &root;
        }
        json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }
    bool add(json value) {
        place(std::move(value));
        return true;
    }
    bool open(json empty) {
        // The document itself is the first level.
        if (stack_.size() + 1 > static_cast<std::size_t>(StrictJson::maxNesting))
            throw StrictJsonError(fmt::format("nested deeper than {} levels", StrictJson::maxNesting));
        stack_.push_back(place(std::move(empty)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        return true;
    }

    std::vector<json*> stack_;
    json* slot_ = nullptr;
};

} // namespace

nlohmann::json parseStrictJson(std::string_view text) {
    // The library's iterator reader stops at a NUL byte as if the text ended there.
    if (auto nul = text.find('\0'); nul != std::string_view::npos)
        throw StrictJsonError(fmt::format("a NUL byte at offset {}", nul));
    Builder builder;
    json::sax_parse(text.begin(), text.end(), &builder);
    return std::move(builder.root);
}

} // namespace engine
