#pragma once
// The funnel of a first visit, reported once per step and in order across launches:
//   "intro_seen", "first_note", "first_song", "grown_ups_corner"
// as the custom event "first_visit" with the parameter "first_visit_step" = the step
// (the progress is stored under the same key).
//
// Reporting a step is one line from code, FirstVisit::report(FirstVisit::firstNote), or, from
// a scene, an AnalyticsStep component whose report() an editor-wired event calls.

#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace FirstVisit {

inline constexpr const char* eventName = "first_visit";
inline constexpr const char* key = "first_visit_step";
inline constexpr const char* introSeen = "intro_seen";
inline constexpr const char* firstNote = "first_note";
inline constexpr const char* firstSong = "first_song";
inline constexpr const char* grownUpsCorner = "grown_ups_corner";

/// Reports the step if it is the next one of the funnel; anything else is ignored.
void report(std::string_view step);

} // namespace FirstVisit

/// Reports a step of the first-visit funnel from a scene: report() (wired to a button, a key's
/// press event ...) marks it, and it is sent at this component's next update, so a press
/// path never waits for the analytics file. With `reportOnStart` it reports itself when the
/// scene starts (the intro's "intro_seen").
class AnalyticsStep : public engine::Behaviour {
public:
    /// Registered as "AnalyticsStep" with the fields "step" and "reportOnStart" and the method
    /// "report".
    static void registerType();

    std::string step;
    bool reportOnStart = false;

    void report() { pending_ = true; }

    void start() override;
    void update() override;

private:
    bool pending_ = false;
};
