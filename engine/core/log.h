#pragma once
// The engine's log: informational messages, warnings (a state worth knowing that is no fault,
// such as a machine without a sound card) and errors, written to stderr and to any number of
// sinks (the trace writer, tests). Sinks are called on the calling thread.
// Messages often carry names from files (objects, paths, keys); on stderr their control
// characters are shown escaped ("\n", "\x1b"), so no file can move the cursor, clear or
// recolour the terminal or forge extra log lines. Sinks get the message as it is.

#include <cstddef>
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view message);
    static void warning(std::string_view message);
    static void error(std::string_view message);

    template <class... A>
    static void info(fmt::format_string<A...> fmt, A&&... args) {
        info(std::string_view(fmt::format(fmt, std::forward<A>(args)...)));
    }
    template <class... A>
    static void warning(fmt::format_string<A...> fmt, A&&... args) {
        warning(std::string_view(fmt::format(fmt, std::forward<A>(args)...)));
    }
    template <class... A>
    static void error(fmt::format_string<A...> fmt, A&&... args) {
        error(std::string_view(fmt::format(fmt, std::forward<A>(args)...)));
    }

    /// Adds a sink; returns an id for removeSink. Sinks must not log themselves.
    static int addSink(Sink sink);
    static void removeSink(int id);
    /// Echo to stderr (on by default; tests and quiet runs switch it off).
    static void setEcho(bool echo);
    static void write(LogLevel level, std::string_view message);
};

/// The text with control characters (C0, DEL and the C1 range U+0080..U+009F) written as
/// escapes: "\n", "\r", "\t", "\x1b", "\u009b". Everything else is kept.
std::string escapeControls(std::string_view text);

/// Collects every message logged during its lifetime (for tests).
class LogCapture {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    /// Number of messages of the given level that contain the text.
    std::size_t count(LogLevel level, std::string_view containing = {}) const;
    std::size_t errors(std::string_view containing = {}) const { return count(LogLevel::Error, containing); }
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
    int sink_;
    bool previousEcho_;
};

} // namespace engine
