#include "engine/app/trace_writer.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/scenefile/scene_builder.h"

namespace engine {

TraceWriter::~TraceWriter() { close(); }

bool TraceWriter::open(const std::filesystem::path& file, std::string& error) {
    close();
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    failed_ = false;
    out_.open(file, std::ios::binary | std::ios::trunc);
    if (!out_) {
        error = "--trace " + file.string() + ": cannot be created";
        return false;
    }
    writing_ = std::make_shared<std::atomic<bool>>(true);
    if (World* world = World::currentOrNull()) attach(*world);
    logSink_ = Log::addSink([this](LogLevel level, std::string_view message) {
        write("log", {{"level", level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info"}, {"message", message}});
    });
    return true;
}

void TraceWriter::attach(World& world) {
    if (!writing_) return;
    attached_ = &world;
    world.setTraceSink([this, writing = writing_](std::string_view event, std::initializer_list<TraceField> fields) {
        if (!*writing) return;
        // Objects made inactive by the file they are loaded from do not change: leave them out.
        if (event == "object.active" && sceneBuildInProgress()) return;
        write(event, fields);
    });
}

void TraceWriter::close() {
    if (logSink_) Log::removeSink(logSink_);
    logSink_ = 0;
    if (writing_) *writing_ = false;
    writing_.reset();
    if (attached_ && World::currentOrNull() == attached_) attached_->setTraceSink({});
    attached_ = nullptr;
    if (out_.is_open()) {
        std::lock_guard lock(mutex_);
        out_.close();
        if (!out_) failed_ = true;
    }
}

void TraceWriter::write(std::string_view event, std::initializer_list<TraceField> fields) {
    nlohmann::ordered_json record;
    record["frame"] = frame_.load();
    record["t"] = World::currentOrNull() ? Time::time() : 0.0;
    record["event"] = event;
    for (const TraceField& f : fields) putTraceField(record, f);
    // Invalid UTF-8 in a name or message must not end the run: replace it.
    std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    if (!out_.is_open() || failed_) return;
    out_ << line << '\n';
    out_.flush();
    // Not logged here (a log line would come back as a trace line); the app reports it.
    if (!out_) failed_ = true;
}

} // namespace engine
