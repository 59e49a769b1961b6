#pragma once
// The --trace file: one JSON object per line for each engine event, with the frame being
// stepped ("frame", numbered from 1 like --screenshot and touch scripts; 0 before the
// first frame), the game time at that moment ("t", seconds) and the event name ("event"),
// then the event's own fields. While open it is the Trace sink and a Log sink (log
// messages become "log" events with "level" and "message"). Lines are flushed as they are
// written, so a run that is killed keeps what it traced so far.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/trace.h"

namespace engine {

/// Sets a trace field in a JSON object (a trace record, a dumped state) under its key; text
/// becomes a string, numbers and booleans stay what they are.
template <class Json>
void putTraceField(Json& object, const TraceField& field) {
    std::visit([&](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string_view>)
            object[std::string(field.key)] = std::string(v);
        else
            object[std::string(field.key)] = v;
    }, field.value);
}

class World;

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    /// Creates (replaces) the file and installs the sinks (the trace sink in the current
    /// world, if there is one); false with a message when the file cannot be created.
    bool open(const std::filesystem::path& file, std::string& error);
    /// Makes the writer the trace sink of `world` (a world made after open()).
    void attach(World& world);
    /// Uninstalls the sinks and closes the file. A world it was attached to that is still
    /// current loses the sink; any other keeps a sink that writes nothing.
    void close();
    bool isOpen() const { return out_.is_open(); }
    /// Whether a line could not be written (a full disk): the file is cut from there on.
    bool failed() const { return failed_; }

    /// The frame number written from now on (the app sets it before stepping each frame).
    void setFrame(std::uint64_t frame) { frame_ = frame; }

    /// Writes one record (thread-safe: log messages may come from loader threads).
    void write(std::string_view event, std::initializer_list<TraceField> fields);

private:
    std::mutex mutex_;
    std::ofstream out_;
    std::atomic<std::uint64_t> frame_{0};
    std::atomic<bool> failed_{false};
    int logSink_ = 0;
    World* attached_ = nullptr;
    std::shared_ptr<std::atomic<bool>> writing_; // shared with the installed trace sinks
};

} // namespace engine
