/*
 * Runs the tweens of one world from a chunked pool. A created tween takes a slot and a place in
 * order_; advance walks that list once a frame, waits out the delay, reads the start value,
 * applies the eased value and then runs callbacks. Removal happens in two steps: markRemoved ends
 * the tween for its handles at once, while compact later releases the record and recycles the
 * slot. User code can run in the middle of a walk, so iterating_ holds compaction back until the
 * outermost walk has finished.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/assert.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/ease.h"
#include "engine/tween/ease_curves.h"
#include "engine/tween/tween_slot.h"

namespace engine {

using namespace tween_flags;
using detail::TweenBinding;

namespace {

// Frame times are sums of float frame lengths: a delay or a cycle that is reached within
// this margin counts as reached, so "0.4 s" ends on the 24th frame at 60 Hz and not on the
// 25th because of rounding.
constexpr float kTimeTolerance = 1e-5f;

// Keeps the pool from being compacted while user code (getters, setters, callbacks) runs:
// that code may kill and create tweens, and must not see a slot recycled under it.
struct IterationGuard {
    // A depth rather than a flag, because guards nest: a callback run by advance may kill tweens,
    // which raises the depth again. The destructor lowers it on early returns and exceptions too.
    explicit IterationGuard(int& depth) : depth_(depth) { ++depth_; }
    ~IterationGuard() { --depth_; }
    IterationGuard(const IterationGuard&) = delete;
    IterationGuard& operator=(const IterationGuard&) = delete;
    int& depth_;
};

// Gives the signed turn in degrees, at most half a circle for the usual angles. From 350 to 10 the
// plain difference is -340, which becomes 20; from 10 to 350 it is 340, which becomes -20. A
// difference of exactly 180 keeps its sign.
float wrapShortest(float start, float end) {
    const float change = std::fmod(end, 360.0f) - start;
    if (std::abs(change) > 180.0f) return change - 360.0f * (change > 0.0f ? 1.0f : -1.0f);
    return change;
}

// Rethrowing is how the type behind an exception_ptr is recovered. The pointer must not be null,
// which holds inside a catch block, where the callers use it.
const char* whatOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

TweenSystem* detail::currentTweenSystem() {
    World* world = World::currentOrNull();
    if (!world) {
        Log::error("tweens: no engine world exists; the tween is not made");
        return nullptr;
    }
    if (auto* s = world->findService<TweenSystem>()) return s;
    // Never made here: the world's services are assembled in one place.
    if (world->firstTime("tweens: no service"))
        Log::error("tweens: {}; tweens are not made", World::missingService(typeid(TweenSystem)));
    return nullptr;
}

void TweenSystem::afterUpdate() { advance(Time::deltaTime()); }

// Rounds up to whole chunks of 256: reserve(300) on an empty pool makes two chunks, 512 slots.
void TweenSystem::reserve(std::size_t count) {
    while (chunks_.size() * kTweenChunkSize < count) addChunk();
}

// Chunks are held by pointer, so their slots stay where they are when chunks_ grows. Code here
// keeps Slot and SlotExtra references across user calls that may create tweens, and depends on
// this.
void TweenSystem::addChunk() {
    chunks_.push_back(std::make_unique<Chunk>());
    // Every slot can be listed at once, so neither list grows while the pool does not.
    slots_.reserve(chunks_.size() * kTweenChunkSize);
    order_.reserve(chunks_.size() * kTweenChunkSize);
}

SlotTable::Id TweenSystem::allocate() {
    // Reuses removed slots before growing. During a walk that is forbidden, so tweens made by
    // callbacks may add a chunk even though removed slots are waiting.
    if (slots_.freeCount() == 0 && dirty_ && iterating_ == 0) compact();
    // New slots are taken in index order: tweens made one after another sit next to each other.
    if (slots_.freeCount() == 0 && slots_.capacityUsed() == chunks_.size() * kTweenChunkSize) addChunk();
    return slots_.add();
}

// Must run only while iterating_ is 0, since it shifts order_ and frees slots that a walk may
// still refer to. Surviving tweens keep their relative order, and so the order in which they are
// applied.
void TweenSystem::compact() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < order_.size(); ++i) {
        const std::uint32_t index = order_[i];
        Slot& s = slot(index);
        if (s.flags & kLive) {
            order_[kept++] = index;
            continue;
        }
        // Release what the tween held now; keep the id's buffer for the next tween.
        s.target.reset();
        s.setter.reset();
        s.transform = nullptr;
        SlotExtra& x = extra(index);
        x.target = nullptr;
        x.onComplete = Callback<>();
        x.onStepComplete = Callback<>();
        x.getter.reset();
        x.id.clear();
        // Comes last for the slot: from here on allocate may hand it to a new tween.
        slots_.recycle(index);
    }
    order_.resize(kept);
    dirty_ = false;
}

TweenHandle TweenSystem::create(detail::TweenSpec&& spec) {
    const SlotTable::Id id = allocate();
    const std::uint32_t index = id.index;
    Slot& s = slot(index);
    // Clears what the previous tween left in the slot, such as its position, loops and flags.
    s = Slot{};
    // A negative, NaN or infinite duration becomes 0, which means the tween jumps to its end on
    // its first step after the delay.
    s.duration = std::isfinite(spec.duration) ? std::max(0.0f, spec.duration) : 0.0f;
    s.rotateMode = spec.rotateMode;
    s.binding = spec.binding;
    s.flags = kLive | kPlaying | kAutoKill | kFresh;
    s.transform = spec.transform;
    s.set = spec.set;
    s.setter = std::move(spec.setter);

    // Filled field by field, as assigning a fresh SlotExtra would throw away the id's reserved
    // buffer. The id and the callbacks were already emptied by compact.
    SlotExtra& x = extra(index);
    x.end = spec.end;
    x.bornFrame = Time::frameCount();
    x.target = spec.target;
    s.target = Handle<const Object>(spec.target);
    x.get = spec.get;
    x.getter = std::move(spec.getter);
    x.givenStart = spec.start;
    x.kind = spec.kind;

    order_.push_back(index);
    ++liveCount_;
    return TweenHandle(Handle<TweenSystem>(this, slots_, id));
}

// An index inside the pool is not enough: the id must still hold its slot, or a handle to an ended
// tween would reach the one that reused it.
TweenSystem::Slot* TweenSystem::find(SlotTable::Id id) const {
    TB_ASSERT(id.index < chunks_.size() * kTweenChunkSize, "a tween handle's index lies inside its system's pool");
    if (id.index >= chunks_.size() * kTweenChunkSize || !slots_.holds(id)) return nullptr;
    Slot& s = slot(id.index);
    return (s.flags & kLive) ? &s : nullptr;
}

// Can be called twice without harm to liveCount_, because the second call finds kLive cleared. The
// record's contents stay until compact, which lets a completion callback run after its tween was
// removed.
void TweenSystem::markRemoved(std::uint32_t index) {
    Slot& s = slot(index);
    if (!(s.flags & kLive)) return;
    s.flags = 0;
    slots_.expire(slots_.at(index));
    --liveCount_;
    dirty_ = true;
}

// Reads the start value when the delay is over, not at creation, so the tween sets off from
// wherever its target is by then. False means the tween was removed on the way and the caller must
// leave it alone.
bool TweenSystem::startup(std::uint32_t index) {
    Slot& s = slot(index);
    SlotExtra& x = extra(index);
    Transform* t = s.transform;
    switch (s.binding) {
    case TweenBinding::Custom:
        if (x.get) {
            IterationGuard guard(iterating_);
            try {
                s.start = x.get(x.getter);
            } catch (...) {
                Log::error("tween \"{}\" ({}): reading the start value failed: {}", x.id, x.kind,
                           whatOf(std::current_exception()));
                markRemoved(index);
                return false;
            }
            // The getter is user code and may have killed this very tween.
            if (!(s.flags & kLive)) return false;
        } else {
            s.start = x.givenStart;
        }
        s.change = x.end - s.start;
        break;
    case TweenBinding::Position: s.start = glm::vec4(t->position(), 0.0f); break;
    case TweenBinding::LocalPosition: s.start = glm::vec4(t->localPosition(), 0.0f); break;
    case TweenBinding::PositionX: s.start = glm::vec4(t->position().x, 0.0f, 0.0f, 0.0f); break;
    case TweenBinding::PositionY: s.start = glm::vec4(t->position().y, 0.0f, 0.0f, 0.0f); break;
    case TweenBinding::LocalPositionX: s.start = glm::vec4(t->localPosition().x, 0.0f, 0.0f, 0.0f); break;
    case TweenBinding::LocalPositionY: s.start = glm::vec4(t->localPosition().y, 0.0f, 0.0f, 0.0f); break;
    case TweenBinding::LocalScale: s.start = glm::vec4(t->localScale(), 0.0f); break;
    case TweenBinding::Rotation:
    case TweenBinding::LocalRotation: {
        const bool world = s.binding == TweenBinding::Rotation;
        // In the additive modes the end value is an amount to turn by, not a goal. The start is
        // kept as a quaternion in x, y, z, w order and the change as Euler degrees.
        if (s.rotateMode == RotateMode::AddWorld || s.rotateMode == RotateMode::AddLocal) {
            const glm::quat q = world ? t->rotation() : t->localRotation();
            s.start = glm::vec4(q.x, q.y, q.z, q.w);
            s.change = glm::vec4(glm::vec3(x.end), 0.0f);
        } else {
            const glm::vec3 e = world ? t->eulerAngles() : t->localEulerAngles();
            s.start = glm::vec4(e, 0.0f);
            if (s.rotateMode == RotateMode::Shortest)
                s.change = glm::vec4(wrapShortest(e.x, x.end.x), wrapShortest(e.y, x.end.y),
                                     wrapShortest(e.z, x.end.z), 0.0f);
            else
                s.change = glm::vec4(glm::vec3(x.end) - e, 0.0f);
        }
        break;
    }
    }
    // Custom and the rotations have set their change above; the remaining bindings share this
    // difference.
    if (s.binding != TweenBinding::Custom && s.binding != TweenBinding::Rotation &&
        s.binding != TweenBinding::LocalRotation)
        s.change = x.end - s.start;
    s.flags |= kStarted;

    if (Trace::enabled()) {
        static const std::string none;
        // The raw pointer is followed only after s.target has confirmed that the object still
        // exists.
        const std::string& name = x.target && s.target ? x.target->name() : none;
        Trace::emit("tween.start", {{"object", std::string_view(name)}, {"kind", x.kind}, {"id", std::string_view(x.id)}});
    }
    return true;
}

namespace {

// Share of the change at a cycle position: the curve, run backwards on yoyo's odd cycles,
// plus the whole cycles already added by incremental loops.
inline float factorOf(const TweenSystem::Slot& s, int cycle, float position) {
    const bool backwards = s.loopKind == LoopKind::Yoyo && (cycle & 1) != 0;
    float e;
    if (s.duration > 0.0f)
        e = ease_detail::evaluate(s.ease, backwards ? s.duration - position : position, s.duration, s.overshoot,
                                  s.period);
    else
        e = backwards ? 0.0f : 1.0f;
    return s.loopKind == LoopKind::Incremental ? static_cast<float>(cycle) + e : e;
}

void applyToTransform(const TweenSystem::Slot& s, float f) {
    Transform* t = s.transform;
    if (s.binding == TweenBinding::Rotation || s.binding == TweenBinding::LocalRotation) {
        glm::quat q;
        if (s.rotateMode == RotateMode::AddWorld || s.rotateMode == RotateMode::AddLocal) {
            // The glm constructor takes w first, while the start is stored with w last.
            const glm::quat start(s.start.w, s.start.x, s.start.y, s.start.z);
            const glm::quat turn = Transform::fromEulerDegrees(glm::vec3(s.change) * f);
            // The right-hand factor acts first: turn * start turns about the outer axes, start *
            // turn about the object's own.
            q = s.rotateMode == RotateMode::AddWorld ? turn * start : start * turn;
        } else {
            glm::vec3 euler = glm::vec3(s.start) + glm::vec3(s.change) * f;
            if (s.flags & kSnap) euler = glm::round(euler);
            q = Transform::fromEulerDegrees(euler);
        }
        if (s.binding == TweenBinding::Rotation) t->setRotation(q);
        else t->setLocalRotation(q);
        return;
    }
    glm::vec4 v = s.start + s.change * f;
    if (s.flags & kSnap) v = glm::round(v);
    switch (s.binding) {
    case TweenBinding::Position: t->setPosition(glm::vec3(v)); break;
    case TweenBinding::LocalPosition: t->setLocalPosition(glm::vec3(v)); break;
    case TweenBinding::PositionX:
    case TweenBinding::PositionY: {
        // Reads the current position on each call and replaces one component, so an X tween and a
        // Y tween can run on the same transform without undoing each other.
        glm::vec3 p = t->position();
        p[s.binding == TweenBinding::PositionX ? 0 : 1] = v.x;
        t->setPosition(p);
        break;
    }
    case TweenBinding::LocalPositionX:
    case TweenBinding::LocalPositionY: {
        glm::vec3 p = t->localPosition();
        p[s.binding == TweenBinding::LocalPositionX ? 0 : 1] = v.x;
        t->setLocalPosition(p);
        break;
    }
    case TweenBinding::LocalScale: t->setLocalScale(glm::vec3(v)); break;
    case TweenBinding::Custom:
    case TweenBinding::Rotation:
    case TweenBinding::LocalRotation: break; // handled elsewhere
    }
}

} // namespace

// Writes the value for a cycle and a position in seconds. False means that the tween is gone, and
// callers stop working on it.
inline bool TweenSystem::apply(std::uint32_t index, int cycle, float position) {
    Slot& s = slot(index);
    const float f = factorOf(s, cycle, position);
    if (s.binding != TweenBinding::Custom) {
        applyToTransform(s, f);
        return true;
    }
    glm::vec4 v = s.start + s.change * f;
    if (s.flags & kSnap) v = glm::round(v);
    IterationGuard guard(iterating_);
    try {
        s.set(s.setter, v);
    } catch (...) {
        Log::error("tween \"{}\" ({}): the setter failed, the tween is removed: {}", extra(index).id,
                   extra(index).kind, whatOf(std::current_exception()));
        markRemoved(index);
        return false;
    }
    // A setter may kill its own tween without throwing, so the flag is read again.
    return (s.flags & kLive) != 0;
}

// An exception from a callback is logged and goes no further, so the walk and the other tweens
// carry on.
void TweenSystem::invoke(std::uint32_t index, bool stepCallback) {
    SlotExtra& x = extra(index);
    Callback<>& stored = stepCallback ? x.onStepComplete : x.onComplete;
    if (!stored) return;
    // Run a moved-out copy: the callback may replace itself or end its tween.
    Callback<> callback = std::move(stored);
    // Makes the stored callback plainly empty, so that the test at the end can tell whether the
    // callback installed a new one.
    stored = Callback<>();
    {
        IterationGuard guard(iterating_);
        try {
            callback();
        } catch (...) {
            Log::error("tween \"{}\" ({}): {}: {}", x.id, x.kind, stepCallback ? "onStepComplete" : "onComplete",
                       whatOf(std::current_exception()));
        }
    }
    // Put back for the next cycle or a restart, unless a replacement was set meanwhile.
    if (!stored) stored = std::move(callback);
}

void TweenSystem::advance(float deltaTime) {
    if (iterating_ > 0) {
        Log::error("tweens: advance() called from inside a tween callback; ignored");
        return;
    }
    // Has to come before the guard below, while no walk is under way.
    if (dirty_) compact();
    if (!std::isfinite(deltaTime) || deltaTime < 0.0f) deltaTime = 0.0f;

    const std::uint64_t frame = Time::frameCount();
    IterationGuard guard(iterating_);
    const std::size_t count = order_.size(); // tweens made from here on wait for the next frame
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = order_[i];
        Slot& s = slot(index);
        if (!(s.flags & kLive)) continue;
        if (targetGone(s)) { // target destroyed: stop silently
            markRemoved(index);
            continue;
        }
        if (!(s.flags & kPlaying)) continue;

        float step = deltaTime;
        if (s.flags & kFresh) {
            // A tween's clock starts when it is made: made earlier in this same frame, it has
            // not lived through this frame's time yet.
            clear(s.flags, kFresh);
            // A step of 0 does not skip the tween: without a delay it still reads its start and
            // applies it, and one of zero duration even completes.
            if (extra(index).bornFrame == frame) step = 0.0f;
        }
        if (!(s.flags & kDelayDone)) {
            s.elapsedDelay += step;
            if (s.elapsedDelay + kTimeTolerance < s.delay) continue;
            // Time beyond the delay goes into the first cycle: with a delay of 0.1 and 0.116
            // elapsed, 0.016 s is played now. The lower bound matters when the tolerance ended the
            // delay slightly early.
            step = std::max(0.0f, s.elapsedDelay - s.delay);
            s.elapsedDelay = s.delay;
            s.flags |= kDelayDone;
        }
        if (!(s.flags & kStarted) && !startup(index)) continue;

        int ended = 0;
        bool done = false;
        if (s.duration > 0.0f) {
            s.position += step;
            if (s.position + kTimeTolerance >= s.duration) {
                // A long frame can finish several cycles: a duration of 0.5 and a position of 1.2
                // give 2 cycles, with 0.2 s carried into the next.
                const float cycles = std::floor((s.position + kTimeTolerance) / s.duration);
                // At least the cycle that just ended, should the count have been lowered below
                // the cycles already played.
                const int remaining = s.loops - s.completedLoops;
                if (s.loops >= 0 && cycles >= static_cast<float>(remaining)) {
                    ended = std::max(1, remaining);
                    done = true;
                    s.position = s.duration;
                } else {
                    // The cap keeps the conversion to int in range and bounds the number of step
                    // callbacks when an endless tween has a tiny duration.
                    ended = static_cast<int>(std::min(cycles, 1.0e6f));
                    // A cycle that ended within the tolerance would leave a slightly negative
                    // rest: 0.499995 - 0.5 becomes 0.
                    s.position = std::max(0.0f, s.position - cycles * s.duration);
                }
                s.completedLoops += ended;
            }
        } else { // zero duration: straight to the end (one cycle per frame when endless)
            ended = s.loops < 0 ? 1 : std::max(1, s.loops - s.completedLoops);
            done = s.loops >= 0;
            s.completedLoops += ended;
        }

        // A finished tween must show the end of its last cycle, not the start of one that will not
        // be played. With 2 loops done, completedLoops is 2 and the cycle shown is 1, at full
        // duration. A tween still running shows the cycle it has just entered.
        const int cycle = done || s.duration <= 0.0f ? s.completedLoops - 1 : s.completedLoops;
        const float position = done || s.duration <= 0.0f ? s.duration : s.position;
        if (!apply(index, cycle, position)) continue;
        if (ended == 0) continue;

        if (done) {
            // Set before the callbacks run: they see the tween as complete, and a restart made
            // inside one is not overwritten afterwards.
            s.flags |= kCompleted;
            clear(s.flags, kPlaying);
        }
        const SlotTable::Id id = slots_.at(index);
        const std::uint32_t epoch = s.epoch;
        // Asked again after each callback. A kill expires the id and a restart raises the epoch;
        // either way the remaining callbacks belong to a run that is over.
        auto same = [&] { return slots_.holds(id) && s.epoch == epoch; };
        for (int c = 0; c < ended && same(); ++c) invoke(index, true);
        if (done && same()) {
            invoke(index, false);
            if (same() && (s.flags & kAutoKill)) markRemoved(index);
        }
    }
}

// Completing applies the final value, removes the tween and then calls onComplete, so the callback
// already finds the handle inactive. Step callbacks are not run. Endless or already completed
// tweens, and those whose target is gone, are just removed.
void TweenSystem::removeTween(std::uint32_t index, bool complete) {
    Slot& s = slot(index);
    if (!(s.flags & kLive)) return;
    const bool targetAlive = !targetGone(s);
    if (complete && targetAlive && s.loops >= 0 && !(s.flags & kCompleted)) {
        // A tween killed during its delay has no start value yet, and the final value is computed
        // from it.
        if (!(s.flags & kStarted) && !startup(index)) return;
        s.completedLoops = s.loops;
        s.position = s.duration;
        // Uses the last cycle, so a yoyo of 2 loops finishes back at its start value.
        if (!apply(index, s.loops - 1, s.duration)) return;
        markRemoved(index);
        invoke(index, false);
        return;
    }
    markRemoved(index);
}

// Expects the index of a live tween, which the handle checks first. The start value from the first
// run is kept; it is read here only if the tween had not started yet.
void TweenSystem::restart(std::uint32_t index) {
    Slot& s = slot(index);
    if (targetGone(s)) {
        markRemoved(index);
        return;
    }
    if (!(s.flags & kStarted) && !startup(index)) return;
    s.position = 0.0f;
    s.completedLoops = 0;
    s.elapsedDelay = 0.0f;
    clear(s.flags, kDelayDone | kCompleted);
    s.flags |= kPlaying | kFresh;
    // Together with kFresh this keeps the current frame's time from being counted into the new
    // run.
    extra(index).bornFrame = Time::frameCount();
    ++s.epoch;
    apply(index, 0, 0.0f);
}

// The guard keeps order_ from being compacted under the loop, and access by index survives the
// list growing. A tween that an earlier completion callback has already removed is skipped and not
// counted: if the first of three matches kills the second, the result is 2.
template <class Match>
int TweenSystem::killMatching(Match match, bool complete) {
    int killed = 0;
    {
        IterationGuard guard(iterating_);
        // Only the tweens that exist now: completion callbacks may start new ones.
        const std::size_t count = order_.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t index = order_[i];
            const Slot& s = slot(index);
            if (!(s.flags & kLive) || !match(index)) continue;
            removeTween(index, complete);
            ++killed;
        }
    }
    return killed;
}

// Compares addresses without following the stored pointer, so tweens made without a target do not
// match.
int TweenSystem::killTweensOf(const Object& target, bool complete) {
    return killMatching([&](std::uint32_t index) { return extra(index).target == &target; }, complete);
}

// An empty id matches the tweens that were given none.
int TweenSystem::kill(std::string_view id, bool complete) {
    return killMatching([&](std::uint32_t index) { return extra(index).id == id; }, complete);
}

void TweenSystem::killAll(bool complete) {
    killMatching([](std::uint32_t) { return true; }, complete);
}

} // namespace engine
