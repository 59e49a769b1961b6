#pragma once
// A handle to one tween in a TweenSystem's pool: the engine's one handle (engine::Handle,
// engine/core/handle.h) to the tween's slot in the system's slot table, with the tween's
// operations. Handles are plain values: copy them freely and keep them after the tween has
// ended — every operation on a handle whose tween has been removed (completed, killed,
// target destroyed) does nothing and the queries read false. A handle must not be used after
// the world that owns its tween system is destroyed.

#include <cstdint>
#include <string_view>

#include "engine/core/callback.h"
#include "engine/core/handle.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_types.h"

namespace engine {

class TweenSystem;

class TweenHandle {
public:
    TweenHandle() = default;

    /// Easing curve of every cycle; `overshoot` is back's overshoot, elastic's amplitude or
    /// the flash count; `period` is elastic's period in seconds (0: from the duration) or
    /// the flash weighting (−1..1).
    TweenHandle setEase(Ease ease, float overshoot = kDefaultOvershoot, float period = kDefaultPeriod) const;
    /// Number of cycles: 1 plays once (the default), −1 loops endlessly, 0 counts as 1.
    TweenHandle setLoops(int count, LoopKind kind = LoopKind::Restart) const;
    /// Seconds of game time to wait before the first cycle (never between loops).
    TweenHandle setDelay(float seconds) const;
    /// A label for logs and traces, and for TweenSystem::kill(id). Copied into storage the
    /// pool keeps: ids of up to 47 characters allocate nothing.
    TweenHandle setId(std::string_view id) const;
    /// Called once when the tween completes (never for endless loops). Pass an rvalue: the
    /// callback is moved into the pool.
    TweenHandle onComplete(Callback<> callback) const;
    /// Called at the end of every cycle, the last one included, before onComplete.
    TweenHandle onStepComplete(Callback<> callback) const;
    /// Whether a completed tween is removed (the default). Switched off, it keeps its final
    /// value and can be restarted.
    TweenHandle setAutoKill(bool autoKill) const;
    /// Rounds every applied value to whole units (off by default).
    TweenHandle setSnapping(bool snap) const;

    /// Stops advancing; position and delay are kept.
    TweenHandle pause() const;
    /// Resumes a paused tween; does nothing on a completed one.
    TweenHandle play() const;
    /// Back to the start of the first cycle: the start value is applied at once, the delay
    /// runs again from 0, then the tween plays.
    TweenHandle restart() const;
    /// Removes the tween where it is, without callbacks. With `complete`, it first jumps to
    /// its final value and runs its completion callback (endless tweens have no final value
    /// and are only removed).
    void kill(bool complete = false) const;

    /// The tween exists: not removed, and its target (if any) is alive.
    bool isActive() const;
    /// Active and advancing (not paused, not completed, delay included).
    bool isPlaying() const;
    /// Active and completed (only seen with removal on completion switched off).
    bool isComplete() const;
    /// Cycles completed so far (0 once removed).
    int completedLoops() const;
    /// The id given with setId (empty when none, or once removed).
    std::string_view id() const;

    explicit operator bool() const { return isActive(); }
    /// The same tween (handles to tweens removed since included).
    bool operator==(const TweenHandle& other) const { return tween_.sameSlot(other.tween_); }

private:
    friend class TweenSystem;
    explicit TweenHandle(Handle<TweenSystem> tween) : tween_(tween) {}
    // The system while the tween's slot holds; the slot (tween_.id()) is the tween.
    Handle<TweenSystem> tween_;
};

} // namespace engine
