#include "engine/core/log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Sink>> sinks;
    int nextId = 1;
    bool echo = true;
};

LogState& state() {
    static LogState s;
    return s;
}

} // namespace

void Log::info(std::string_view message) { write(LogLevel::Info, message); }
void Log::error(std::string_view message) { write(LogLevel::Error, message); }

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.emplace_back(s.nextId, std::move(sink));
    return s.nextId++;
}

void Log::removeSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const auto& e) { return e.first == id; });
}

void Log::setEcho(bool echo) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

void Log::write(LogLevel level, std::string_view message) {
    auto& s = state();
    std::vector<Sink> sinks;
    bool echo;
    {
        std::lock_guard lock(s.mutex);
        echo = s.echo;
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    if (echo) {
        std::fprintf(stderr, "%s %.*s\n", level == LogLevel::Error ? "[error]" : "[info]",
                     static_cast<int>(message.size()), message.data());
    }
    for (auto& sink : sinks) sink(level, message);
}

LogCapture::LogCapture(bool echo) {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        previousEcho_ = s.echo;
    }
    Log::setEcho(echo);
    sink_ = Log::addSink([this](LogLevel level, std::string_view m) {
        entries_.push_back({level, std::string(m)});
    });
}

LogCapture::~LogCapture() {
    Log::removeSink(sink_);
    Log::setEcho(previousEcho_);
}

std::size_t LogCapture::count(LogLevel level, std::string_view containing) const {
    std::size_t n = 0;
    for (const auto& e : entries_)
        if (e.level == level && e.message.find(containing) != std::string::npos) ++n;
    return n;
}

} // namespace engine
