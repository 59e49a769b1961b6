#include "src/analytics/first_visit.h"

#include <cstdint>
#include <iterator>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/settings.h"
#include "src/analytics/analytics_sequence.h"

namespace FirstVisit {

void report(std::string_view step) {
    // Most reports are of a step already passed (every note played reports "first_note"):
    // only the next step of the stored progress goes on, read without making the funnel.
    static constexpr const char* steps[] = {introSeen, firstNote, firstSong, grownUpsCorner};
    const int next = static_cast<std::int16_t>(engine::World::current().service<engine::Settings>().getInt(key, -1)) + 1;
    if (next < 0 || next >= static_cast<int>(std::size(steps)) || step != steps[next]) return;
    // Made afresh at each report that goes on: the progress is read from the stored settings
    // as they are now.
    AnalyticsSequence funnel(eventName, key);
    funnel.setEvents({std::begin(steps), std::end(steps)});
    funnel.saveNextEvent(std::string(step));
}

} // namespace FirstVisit

void AnalyticsStep::registerType() {
    engine::registerType<AnalyticsStep>("AnalyticsStep")
        .field("step", &AnalyticsStep::step)
        .field("reportOnStart", &AnalyticsStep::reportOnStart)
        .method("report", &AnalyticsStep::report);
}

void AnalyticsStep::start() {
    if (reportOnStart) pending_ = true;
}

void AnalyticsStep::update() {
    if (!pending_) return;
    pending_ = false;
    FirstVisit::report(step);
}
