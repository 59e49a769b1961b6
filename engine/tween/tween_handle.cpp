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

TweenHandle TweenHandle::setEase(Ease ease, float overshoot, float period) const {
    if (!system_) return *this;
    if (auto* s = system_->find(index_, generation_)) {
        s->ease = ease;
        s->overshoot = overshoot;
        s->period = period;
    }
    return *this;
}

TweenHandle TweenHandle::setLoops(int count, LoopKind kind) const {
    if (!system_) return *this;
    if (auto* s = system_->find(index_, generation_)) {
        s->loops = count < 0 ? -1 : std::max(1, count);
        s->loopKind = kind;
    }
    return *this;
}

TweenHandle TweenHandle::setDelay(float seconds) const {
    if (!system_) return *this;
    if (auto* s = system_->find(index_, generation_))
        s->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

TweenHandle TweenHandle::setId(std::string_view id) const {
    if (!system_) return *this;
    if (system_->find(index_, generation_)) system_->extra(index_).id.assign(id);
    return *this;
}

TweenHandle TweenHandle::onComplete(Callback<> callback) const {
    if (!system_) return *this;
    if (system_->find(index_, generation_)) system_->extra(index_).onComplete = std::move(callback);
    return *this;
}

TweenHandle TweenHandle::onStepComplete(Callback<> callback) const {
    if (!system_) return *this;
    if (system_->find(index_, generation_)) system_->extra(index_).onStepComplete = std::move(callback);
    return *this;
}

TweenHandle TweenHandle::setAutoKill(bool autoKill) const {
    if (!system_) return *this;
    if (auto* s = system_->find(index_, generation_)) put(s->flags, kAutoKill, autoKill);
    return *this;
}

TweenHandle TweenHandle::setSnapping(bool snap) const {
    if (!system_) return *this;
    if (auto* s = system_->find(index_, generation_)) put(s->flags, kSnap, snap);
    return *this;
}

TweenHandle TweenHandle::pause() const {
    if (!system_) return *this;
    if (auto* s = system_->find(index_, generation_)) clear(s->flags, kPlaying);
    return *this;
}

TweenHandle TweenHandle::play() const {
    if (!system_) return *this;
    if (auto* s = system_->find(index_, generation_); s && !(s->flags & kCompleted)) s->flags |= kPlaying;
    return *this;
}

TweenHandle TweenHandle::restart() const {
    if (!system_) return *this;
    if (system_->find(index_, generation_)) system_->restart(index_);
    return *this;
}

void TweenHandle::kill(bool complete) const {
    if (!system_) return;
    if (system_->find(index_, generation_)) system_->removeTween(index_, complete);
}

bool TweenHandle::isActive() const { return system_ && live(system_->find(index_, generation_)); }

bool TweenHandle::isPlaying() const {
    auto* s = system_ ? live(system_->find(index_, generation_)) : nullptr;
    return s && (s->flags & kPlaying);
}

bool TweenHandle::isComplete() const {
    auto* s = system_ ? live(system_->find(index_, generation_)) : nullptr;
    return s && (s->flags & kCompleted);
}

int TweenHandle::completedLoops() const {
    auto* s = system_ ? live(system_->find(index_, generation_)) : nullptr;
    return s ? s->completedLoops : 0;
}

std::string_view TweenHandle::id() const {
    if (!system_ || !live(system_->find(index_, generation_))) return {};
    return system_->extra(index_).id;
}

} // namespace engine
