#pragma once
// AnalyticsSequence: reports the steps of a funnel to the analytics service, each step
// once and only in order, and remembers in the stored settings how far the user has got,
// so a relaunch goes on with the next step. A plain class: code makes one per funnel.

#include <cstdint>
#include <string>
#include <vector>

class AnalyticsSequence {
public:
    /// `eventName`: the custom event every step sends. `key`: the stored-settings key of
    /// the progress, and the name of the one parameter every event carries.
    AnalyticsSequence(std::string eventName, std::string key);

    /// Replaces the step names (set them before reporting any step).
    void setEvents(std::vector<std::string> events);
    /// Reports every listed step of that name that is next in order (a name listed twice in
    /// a row sends twice). Out-of-order, repeated and unlisted steps are ignored.
    void saveNextEvent(const std::string& state);
    /// Reports the step of that index if it is the next one.
    void saveNextEvent(short state);

    const std::string& eventName() const { return eventName_; }
    const std::string& key() const { return key_; }
    const std::vector<std::string>& events() const { return events_; }
    /// Index of the last step reported; -1 when none.
    std::int16_t state() const { return state_; }

private:
    std::string eventName_;
    std::string key_;
    std::vector<std::string> events_;
    std::int16_t state_ = -1;
};
