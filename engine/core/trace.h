#pragma once
// Engine events for the --trace file: one record per event with named fields. Emitting
// costs one branch while no trace is being written.

#include <functional>
#include <initializer_list>
#include <string_view>
#include <variant>

namespace engine {

struct TraceField {
    std::string_view key;
    std::variant<std::string_view, double, long long, bool> value;
    TraceField(std::string_view k, std::string_view v) : key(k), value(v) {}
    TraceField(std::string_view k, const char* v) : key(k), value(std::string_view(v)) {}
    TraceField(std::string_view k, double v) : key(k), value(v) {}
    TraceField(std::string_view k, float v) : key(k), value(static_cast<double>(v)) {}
    TraceField(std::string_view k, int v) : key(k), value(static_cast<long long>(v)) {}
    TraceField(std::string_view k, long long v) : key(k), value(v) {}
    TraceField(std::string_view k, bool v) : key(k), value(v) {}
};

class Trace {
public:
    using Sink = std::function<void(std::string_view event, std::initializer_list<TraceField>)>;
    static bool enabled() { return static_cast<bool>(sink()); }
    static void emit(std::string_view event, std::initializer_list<TraceField> fields) {
        if (auto& s = sink()) s(event, fields);
    }
    /// One sink at a time (the app's trace writer); an empty sink switches tracing off.
    static void setSink(Sink s) { sink() = std::move(s); }

private:
    static Sink& sink() {
        static Sink s;
        return s;
    }
};

} // namespace engine
