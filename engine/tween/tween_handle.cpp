/*
 * Forwards a handle's operations to the tween's record in the pool. An operation first asks the
 * handle for its system, then has find check that the slot still belongs to this tween, and only
 * then touches the record. Setters return the handle even when nothing was changed, so chains keep
 * working on ended tweens. Queries also check that the target is alive.
 */
#include "engine/tween/tween_handle.h"

#include <algorithm>
#include <cmath>

#include "engine/tween/tween_slot.h"

namespace engine {

using namespace tween_flags;

namespace {
template <class S>
S* live(S* s) {
    // A tween whose target was destroyed is gone for its handles at once, even before the
    // next frame removes it.
    return s && !targetGone(*s) ? s : nullptr;
}
} // namespace

// The curve is evaluated afresh whenever a value is applied, so a change in mid-run shows at the
// next applied frame.
TweenHandle TweenHandle::setEase(Ease ease, float overshoot, float period) const {
    TweenSystem* system = tween_.get();
    if (!system) return *this;
    if (auto* s = system->find(tween_.id())) {
        s->ease = ease;
        s->overshoot = overshoot;
        s->period = period;
    }
    return *this;
}

TweenHandle TweenHandle::setLoops(int count, LoopKind kind) const {
    TweenSystem* system = tween_.get();
    if (!system) return *this;
    if (auto* s = system->find(tween_.id())) {
        // Any negative count is stored as -1 and 0 becomes 1, so code elsewhere can test for
        // endless with loops below 0.
        s->loops = count < 0 ? -1 : std::max(1, count);
        s->loopKind = kind;
    }
    return *this;
}

TweenHandle TweenHandle::setDelay(float seconds) const {
    TweenSystem* system = tween_.get();
    if (!system) return *this;
    // NaN and infinity become 0: an infinite delay would never end. Once the delay has run out, a
    // new value matters only after a restart.
    if (auto* s = system->find(tween_.id())) s->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

TweenHandle TweenHandle::setId(std::string_view id) const {
    TweenSystem* system = tween_.get();
    if (system && system->find(tween_.id())) system->extra(tween_.id().index).id.assign(id);
    return *this;
}

TweenHandle TweenHandle::onComplete(Callback<> callback) const {
    TweenSystem* system = tween_.get();
    if (system && system->find(tween_.id())) system->extra(tween_.id().index).onComplete = std::move(callback);
    return *this;
}

TweenHandle TweenHandle::onStepComplete(Callback<> callback) const {
    TweenSystem* system = tween_.get();
    if (system && system->find(tween_.id())) system->extra(tween_.id().index).onStepComplete = std::move(callback);
    return *this;
}

TweenHandle TweenHandle::setAutoKill(bool autoKill) const {
    TweenSystem* system = tween_.get();
    if (!system) return *this;
    // The flag is read after onComplete has run, so that callback can still decide whether its
    // tween stays.
    if (auto* s = system->find(tween_.id())) put(s->flags, kAutoKill, autoKill);
    return *this;
}

TweenHandle TweenHandle::setSnapping(bool snap) const {
    TweenSystem* system = tween_.get();
    if (!system) return *this;
    if (auto* s = system->find(tween_.id())) put(s->flags, kSnap, snap);
    return *this;
}

TweenHandle TweenHandle::pause() const {
    TweenSystem* system = tween_.get();
    if (!system) return *this;
    if (auto* s = system->find(tween_.id())) clear(s->flags, kPlaying);
    return *this;
}

TweenHandle TweenHandle::play() const {
    TweenSystem* system = tween_.get();
    if (!system) return *this;
    // A completed tween already stands at its end. Setting it playing would count one more cycle
    // and run the completion callback again.
    if (auto* s = system->find(tween_.id()); s && !(s->flags & kCompleted)) s->flags |= kPlaying;
    return *this;
}

TweenHandle TweenHandle::restart() const {
    TweenSystem* system = tween_.get();
    if (system && system->find(tween_.id())) system->restart(tween_.id().index);
    return *this;
}

void TweenHandle::kill(bool complete) const {
    TweenSystem* system = tween_.get();
    if (system && system->find(tween_.id())) system->removeTween(tween_.id().index, complete);
}

bool TweenHandle::isActive() const { return tween_ && live(tween_->find(tween_.id())); }

bool TweenHandle::isPlaying() const {
    auto* s = tween_ ? live(tween_->find(tween_.id())) : nullptr;
    return s && (s->flags & kPlaying);
}

bool TweenHandle::isComplete() const {
    auto* s = tween_ ? live(tween_->find(tween_.id())) : nullptr;
    return s && (s->flags & kCompleted);
}

int TweenHandle::completedLoops() const {
    auto* s = tween_ ? live(tween_->find(tween_.id())) : nullptr;
    return s ? s->completedLoops : 0;
}

// The view looks into the pool's own string. Copy it if it must outlast a setId call or the tween
// itself.
std::string_view TweenHandle::id() const {
    if (!isActive()) return {};
    return tween_->extra(tween_.id().index).id;
}

} // namespace engine
