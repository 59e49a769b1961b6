#pragma once
// Engine events for the --trace file: one record per event with named fields. Emitting
// costs a call and a branch while no trace is being written.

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

/// The current world's trace (World::traceSink): the static calls read and set the sink of
/// the world that is current, so each world (the app's, a test's) traces on its own.
class Trace {
public:
    using Sink = std::function<void(std::string_view event, std::initializer_list<TraceField>)>;
    /// Whether the current world has a sink.
    static bool enabled();
    static void emit(std::string_view event, std::initializer_list<TraceField> fields);
    /// One sink per world (the app's trace writer); an empty sink switches tracing off.
    /// Without a current world there is nothing to trace and the call does nothing.
    static void setSink(Sink s);
};

} // namespace engine
