/*
 * Sends each message to stderr and to the registered sinks, using one mutex-guarded state shared
 * by the process. The level functions funnel into write, which copies the echo flag and the sinks
 * under the lock and does the output after releasing it. Only the stderr text is escaped.
 * LogCapture builds on the same calls, replacing the echo setting and adding a sink for its
 * lifetime.
 */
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
    // Built on first use, so logging from another file's static initialiser works.
    static LogState s;
    return s;
}

const char* levelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "[info]";
    case LogLevel::Warning: return "[warning]";
    case LogLevel::Error: return "[error]";
    }
    return "[info]";
}

} // namespace

void Log::info(std::string_view message) { write(LogLevel::Info, message); }
void Log::warning(std::string_view message) { write(LogLevel::Warning, message); }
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
        // Copied so that sinks run unlocked and can add or remove sinks without deadlock; a sink
        // removed meanwhile by another thread can still get this message.
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    if (echo) {
        const std::string shown = escapeControls(message);
        std::fprintf(stderr, "%s %.*s\n", levelName(level), static_cast<int>(shown.size()), shown.data());
    }
    for (auto& sink : sinks) sink(level, message);
}

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", c);
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            out += fmt::format("\\u{:04x}", static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

LogCapture::LogCapture(bool echo) {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        // Read before setEcho replaces it. Nested captures must end in reverse order for the first
        // setting to come back.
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
    // An empty text is found in every message, so the default counts by level alone.
    for (const auto& e : entries_)
        if (e.level == level && e.message.find(containing) != std::string::npos) ++n;
    return n;
}

} // namespace engine
