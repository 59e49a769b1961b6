/*
 * Progress is a single index, the last step sent: the constructor reads it from the settings, and
 * the name overload of saveNextEvent passes each match to the index overload, which alone sends,
 * stores and advances it.
 */
#include "src/analytics/analytics_sequence.h"

#include "engine/analytics/analytics.h"
#include "engine/core/world.h"
#include "engine/data/settings.h"

AnalyticsSequence::AnalyticsSequence(std::string eventName, std::string key)
    : eventName_(std::move(eventName)), key_(std::move(key)) {
    state_ = static_cast<std::int16_t>(engine::World::current().service<engine::Settings>().getInt(key_, -1));
}

void AnalyticsSequence::setEvents(std::vector<std::string> events) { events_ = std::move(events); }

void AnalyticsSequence::saveNextEvent(short i) {
    // With state_ at -1 only index 0 passes, then only 1; before setEvents() the list is empty, so
    // nothing does.
    if (i != state_ + 1 || i < 0 || static_cast<std::size_t>(i) >= events_.size()) return;
    engine::Analytics::customEvent(eventName_, {{key_, events_[static_cast<std::size_t>(i)]}});
    engine::World::current().service<engine::Settings>().setInt(key_, i);
    state_ = i;
}

void AnalyticsSequence::saveNextEvent(const std::string& name) {
    // Every match is tried, so a name listed at consecutive places sends each in turn.
    for (std::size_t i = 0; i < events_.size(); ++i)
        if (events_[i] == name) saveNextEvent(static_cast<short>(i));
}
