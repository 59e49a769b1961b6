#pragma once
// The analytics service: custom events made of a name and a dictionary of text parameters.
// Events go to one sink; the shipped sink (LocalAnalyticsSink) keeps them on this machine
// only and sends nothing anywhere. Main thread only.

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
    /// Sends a custom event to the current sink. The outcome is not reported: analytics
    /// never changes what the toy does.
    static void customEvent(std::string_view name, const AnalyticsParameters& parameters = {});
    /// Replaces the sink (nullptr: back to a LocalAnalyticsSink beside the settings file).
    static void setSink(std::unique_ptr<AnalyticsSink> sink);
    static AnalyticsSink& sink();
};

/// Appends every event as one JSON line {"time", "event", "parameters"} to a file in the
/// user's data folder ("analytics.jsonl" beside the stored settings unless a file is given)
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

    /// Empty: beside the current stored-settings file, looked up at every event.
    explicit LocalAnalyticsSink(std::string file = {});
    void customEvent(std::string_view name, const AnalyticsParameters& parameters) override;
    /// The file the next event goes to.
    std::string file() const;

private:
    std::string file_;
    bool reportedFailure_ = false;
};

} // namespace engine
