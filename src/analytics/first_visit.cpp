#include "src/analytics/first_visit.h"

#include "engine/core/type_registry.h"
#include "src/analytics/analytics_sequence.h"

namespace FirstVisit {

void report(std::string_view step) {
    // Made afresh at each report: the progress is read from the stored settings as they are
    // now, and reports are rare.
    AnalyticsSequence funnel(eventName, key);
    funnel.setEvents({introSeen, firstNote, firstSong, grownUpsCorner});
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
