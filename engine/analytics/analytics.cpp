/*
 * Routes custom events to one process-wide sink, made on first use, and implements the sink that
 * appends them to a local file. An event passes from Analytics::customEvent to the sink; the local
 * one traces it, checks the stored setting, then opens, appends to and closes the file, all within
 * the call.
 */
#include "engine/analytics/analytics.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include <fmt/chrono.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/data/settings.h"

namespace engine {

namespace {

std::unique_ptr<AnalyticsSink>& current() {
    static std::unique_ptr<AnalyticsSink> sink;
    return sink;
}

} // namespace

void Analytics::customEvent(std::string_view name, const AnalyticsParameters& parameters) {
    sink().customEvent(name, parameters);
}

// Destroys the old sink, so a reference got from sink() must not be kept across this call.
void Analytics::setSink(std::unique_ptr<AnalyticsSink> sink) { current() = std::move(sink); }

AnalyticsSink& Analytics::sink() {
    auto& s = current();
    if (!s) s = std::make_unique<LocalAnalyticsSink>();
    return *s;
}

LocalAnalyticsSink::LocalAnalyticsSink(std::string file) : file_(std::move(file)) {}

std::string LocalAnalyticsSink::file() const {
    if (!file_.empty()) return file_;
    return (Settings::instance().file().parent_path() / fileName).string();
}

void LocalAnalyticsSink::customEvent(std::string_view name, const AnalyticsParameters& parameters) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [k, v] : parameters) params[k] = v;
    // Invalid UTF-8 is replaced where dump would otherwise throw. The text has to be made before
    // params is moved into the record below.
    const std::string paramText = params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const bool stored = Settings::instance().getInt(enabledKey, 1) != 0;
    // "stored" gives the setting, not whether the write below succeeds.
    if (Trace::enabled())
        Trace::emit("analytics.event", {{"name", name}, {"parameters", std::string_view(paramText)}, {"stored", stored}});
    if (!stored) return;

    nlohmann::ordered_json record;
    // Whole seconds of UTC: when, not who. Nothing identifies the device or the child.
    const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    record["time"] = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", now);
    record["event"] = std::string(name);
    record["parameters"] = std::move(params);
    const std::filesystem::path path = file();
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) out << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // The flag limits this to one message per sink, however many events fail.
    if (!out && !reportedFailure_) {
        reportedFailure_ = true;
        Log::error("analytics: {} cannot be written; events are not recorded", path.string());
    }
}

} // namespace engine
