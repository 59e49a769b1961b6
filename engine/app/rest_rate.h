#pragma once
// The rate of a resting window: the slowest at which the motion on the screen still looks
// smooth. Every frame tells how its picture differs from the one shown before it (the
// largest move of a shape's corner in pixels and the largest change of a colour in levels,
// DrawList::Change) and the game time since that one. A step of up to smoothPixels (or
// smoothLevels) a frame looks smooth, so a motion needs its speed over that step in frames
// a second. A step of one pixel or level is what rounding alone makes of a slower motion:
// only what goes beyond it counts, so a slow motion seen at the full rate (steps of 0 or 1)
// asks for little and the rate falls until its steps tell its speed. The rate is what the fastest motion of the last holdSeconds needs (a sway
// that slows at its turning points keeps its rate), as a whole number of full-rate periods
// (frames stay evenly spaced on a screen refreshing at the full rate), never below minFps.
// A picture that changed in a way that cannot be measured (something appeared, went or
// took another picture) needs the full rate: the frames after it measure how it moves.
// A picture that does not change needs nothing: the rate falls to minFps, where the loop
// only looks for what starts (a tween, a burst), at no drawing cost.

#include <algorithm>
#include <cmath>
#include <deque>

#include "engine/render/draw_list.h"

namespace engine {

class RestRate {
public:
    struct Limits {
        int fullFps = 60;
        int minFps = 5;
        float smoothPixels = 2.0f;
        float smoothLevels = 4.0f;
        double holdSeconds = 1.0;
    };

    /// What sets the rate: nothing changing, a motion, a fade (a colour changing), or a
    /// change that cannot be measured.
    enum class SetBy { Nothing, Motion, Fade, Appearance };

    explicit RestRate(Limits limits) : limits_(limits) {
        limits_.fullFps = std::max(1, limits_.fullFps);
        limits_.minFps = std::clamp(limits_.minFps, 1, limits_.fullFps);
    }

    /// A frame at `now` (seconds, rising): `change` is how its picture differs from the one
    /// shown `since` seconds of game time before it. True when the rate changed.
    bool frame(double now, const DrawList::Change& change, double since) {
        float need = 0.0f, speed = 0.0f;
        SetBy by = SetBy::Nothing;
        if (change.changed) {
            if (!change.measured) {
                need = static_cast<float>(limits_.fullFps);
                by = SetBy::Appearance;
            } else if (since > 0.0) {
                // Upright pictures sit on whole pixels and colours on whole levels: a slow
                // motion shows as steps of one, however short the time; only what is beyond
                // that step tells its speed.
                speed = static_cast<float>(std::max(0.0f, change.pixels - 1.0f) / since);
                const float levels = static_cast<float>(std::max(0.0f, change.levels - 1.0f) / since);
                const float motionNeed = speed / limits_.smoothPixels, fadeNeed = levels / limits_.smoothLevels;
                need = std::max(motionNeed, fadeNeed);
                // A change that needs nothing beyond the least rate still says what it is: a
                // slow motion, a slow fade, or a shape drawn otherwise in place (another part
                // of its picture).
                by = motionNeed > fadeNeed || (need <= 0.0f && change.pixels > 0.0f) ? SetBy::Motion
                     : fadeNeed > 0.0f || change.levels > 0.0f                       ? SetBy::Fade
                                                                                     : SetBy::Appearance;
            }
        }
        while (!recent_.empty() && recent_.front().at < now - limits_.holdSeconds) recent_.pop_front();
        // Only the samples that can still be the largest: a new one ends the smaller ones before it.
        while (!recent_.empty() && recent_.back().need <= need) recent_.pop_back();
        recent_.push_back({now, need, speed, by});
        const float wanted = recent_.front().need;
        speed_ = recent_.front().speed;
        setBy_ = recent_.front().by;
        // The most full-rate periods per frame that still give the rate wanted.
        const int most = std::max(1, limits_.fullFps / limits_.minFps);
        const int periods = wanted <= 0.0f ? most
                                           : std::clamp(static_cast<int>(std::floor(limits_.fullFps / wanted)), 1, most);
        const bool changed = periods != periods_;
        periods_ = periods;
        return changed;
    }

    /// Frames a second at rest.
    double fps() const { return static_cast<double>(limits_.fullFps) / periods_; }
    /// Full-rate periods between two frames at rest.
    int periods() const { return periods_; }
    /// The speed of the motion that sets the rate, pixels a second (0 unless a motion sets it).
    float pixelsPerSecond() const { return speed_; }
    SetBy setBy() const { return setBy_; }

private:
    struct Sample {
        double at;
        float need;
        float speed;
        SetBy by;
    };
    Limits limits_;
    std::deque<Sample> recent_; // the samples of the last holdSeconds, their needs falling
    int periods_ = 1; // the full rate until a frame tells otherwise
    float speed_ = 0.0f;
    SetBy setBy_ = SetBy::Nothing;
};

} // namespace engine
