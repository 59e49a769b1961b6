#include "engine/analytics/analytics.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/chrono.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/data/settings.h"

namespace engine {

namespace {


// Appends one record to the event file. Only a regular file is written: a FIFO or a device
// put where the file belongs is refused without waiting for a reader. A record never
// continues a line that a killed or failed write left unfinished. False with the reason in
// `why` when nothing, or not all of it, could be written.
bool appendRecord(const std::filesystem::path& path, std::string record, std::string& why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "is not a regular file";
        return false;
    }
    // Read as well as written: the last byte tells whether the file ends a line.
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "is not a regular file";
        return false;
    }
    char last = '\n';
    if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') record.insert(0, 1, '\n');
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t n = ::write(fd, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

void Analytics::customEvent(std::string_view name, const AnalyticsParameters& parameters) {
    World::current().service<Analytics>().send(name, parameters);
}

Analytics::Analytics(std::unique_ptr<AnalyticsSink> sink) { setSink(std::move(sink)); }

void Analytics::send(std::string_view name, const AnalyticsParameters& parameters) {
    sink_->customEvent(name, parameters);
}

void Analytics::setSink(std::unique_ptr<AnalyticsSink> sink) {
    sink_ = sink ? std::move(sink) : std::make_unique<LocalAnalyticsSink>();
}

LocalAnalyticsSink::LocalAnalyticsSink(std::string file) : file_(std::move(file)) {}

std::string LocalAnalyticsSink::file() const {
    if (!file_.empty()) return file_;
    const std::filesystem::path& settings = World::current().service<Settings>().file();
    return settings.empty() ? std::string() : (settings.parent_path() / fileName).string();
}

void LocalAnalyticsSink::customEvent(std::string_view name, const AnalyticsParameters& parameters) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [k, v] : parameters) params[k] = v;
    const std::string paramText = params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const bool enabled = World::current().service<Settings>().getInt(enabledKey, 1) != 0;
    const std::filesystem::path path = enabled ? file() : std::string();
    bool stored = false;
    if (!path.empty()) {
        nlohmann::ordered_json record;
        // Whole seconds of UTC: when, not who. Nothing identifies the device or the child.
        const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
        record["time"] = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", now);
        record["event"] = std::string(name);
        record["parameters"] = std::move(params);
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        std::string why;
        stored = appendRecord(path, record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", why);
        // One line while a fault lasts (a full disk, a FIFO in the file's place), not one per event.
        if (!stored && !reportedFailure_)
            Log::error("analytics: {} cannot be written ({}); events are not recorded", path.string(), why);
        reportedFailure_ = !stored;
    }
    if (Trace::enabled())
        Trace::emit("analytics.event", {{"name", name}, {"parameters", std::string_view(paramText)}, {"stored", stored}});
}

} // namespace engine
