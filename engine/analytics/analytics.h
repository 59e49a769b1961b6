#pragma once
// The analytics service: custom events made of a name and a dictionary of text parameters.
// Each world has one (`world.service<Analytics>()`, added by engine::addDefaultServices)
// with one sink; the shipped sink (LocalAnalyticsSink) keeps them on this machine only and
// sends nothing anywhere. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

using AnalyticsParameters = std::map<std::string, std::string, std::less<>>;

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void customEvent(std::string_view name, const AnalyticsParameters& parameters) = 0;
};

class Analytics {
public:
    /// Sends a custom event to the current world's sink. The outcome is not reported:
    /// analytics never changes what the toy does.
    static void customEvent(std::string_view name, const AnalyticsParameters& parameters = {});

    /// nullptr: a LocalAnalyticsSink beside the world's stored settings.
    explicit Analytics(std::unique_ptr<AnalyticsSink> sink = nullptr);
    /// Sends a custom event to this service's sink.
    void send(std::string_view name, const AnalyticsParameters& parameters = {});
    /// Replaces the sink (nullptr: back to a LocalAnalyticsSink beside the settings file).
    void setSink(std::unique_ptr<AnalyticsSink> sink);
    AnalyticsSink& sink() { return *sink_; }

private:
    std::unique_ptr<AnalyticsSink> sink_;
};

/// Appends every event as one JSON line {"time", "event", "parameters"} to a file in the
/// user's data folder ("analytics.jsonl" beside the current world's stored settings unless
/// a file is given; nowhere when those settings are kept in memory only)
/// and reports it in the trace as "analytics.event" {"name", "parameters", "stored"}. The
/// stored setting "analytics_enabled" set to 0 switches recording off: nothing is written
/// (the trace still shows the event, with "stored": false). A record that cannot be written
/// (a full disk, a FIFO or a device in the file's place, which is never waited on) is lost
/// with "stored": false and one logged line while the fault lasts; a record never continues
/// an unfinished last line.
class LocalAnalyticsSink : public AnalyticsSink {
public:
    static constexpr const char* enabledKey = "analytics_enabled";
    static constexpr const char* fileName = "analytics.jsonl";

    /// Empty: beside the current world's stored-settings file, looked up at every event.
    explicit LocalAnalyticsSink(std::string file = {});
    void customEvent(std::string_view name, const AnalyticsParameters& parameters) override;
    /// The file the next event goes to (empty: none, the settings are kept in memory).
    std::string file() const;

private:
    std::string file_;
    bool reportedFailure_ = false;
};

} // namespace engine
