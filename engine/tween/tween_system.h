#pragma once
// The tween engine: a pool of tweens advanced once per frame in the after-update phase
// (after routines, before lateUpdate) with the scaled game time.
//
// Timing: a tween's clock starts when it is made. One made during a frame's start, update
// or routine step reads its start value in that frame's after-update phase and applies it
// without advancing (it has not lived through that frame's time); every later update
// advances it by the scaled frame time. So a 0.1 s tween made at game time T is at its end
// value in the frame whose time is T + 0.1, like a routine waiting 0.1 s. A tween made in
// a tween callback, in lateUpdate or between frames first advances in the next frame.
// Delays and cycle ends that are reached within 10 microseconds count as reached, so sums
// of float frame times do not push an end into the following frame.
//
// Tweens are plain records in fixed-size chunks (addresses never move, so callbacks may
// create or kill tweens at any moment), visited in creation order through a dense index
// list. Advancing is one loop with a switch on the bound property and a switch on the
// curve: no virtual call and no allocation per tween. Removed slots are recycled, so once
// the pool has grown to the largest number of tweens alive at once, making and running
// tweens allocates nothing (callables too large for inline storage excepted, see
// erased_fn.h).
//
// Component code reaches the system through the functions of tweens.h: the current world's
// TweenSystem, which engine::addDefaultServices adds. A world without one makes no tweens
// and says so once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/callback.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/tween/erased_fn.h"
#include "engine/tween/tween_handle.h"
#include "engine/tween/tween_types.h"

namespace engine {

class Transform;
class TweenSystem;

namespace detail {

/// The current world's tween system, as the tween functions (tweens.h) find it; nullptr
/// (logged once per world) when there is no world or the world has none.
TweenSystem* currentTweenSystem();

/// The property a tween writes. Transform properties are written directly; everything
/// else goes through a user setter.
enum class TweenBinding : std::uint8_t {
    Custom,
    Position,
    LocalPosition,
    PositionX,
    PositionY,
    LocalPositionX,
    LocalPositionY,
    LocalScale,
    Rotation,
    LocalRotation,
};

using TweenSetFn = void (*)(const ErasedFn& setter, const glm::vec4& value);
using TweenGetFn = glm::vec4 (*)(const ErasedFn& getter);

/// Everything a new tween needs; filled by the functions of tweens.h.
struct TweenSpec {
    TweenBinding binding = TweenBinding::Custom;
    /// The object whose destruction stops the tween, and that killTweensOf matches.
    const Object* target = nullptr;
    Transform* transform = nullptr;
    /// End value (floats in x; Euler degrees in xyz for rotations).
    glm::vec4 end{0.0f};
    /// Start value of a custom tween without a getter.
    glm::vec4 start{0.0f};
    float duration = 0.0f;
    RotateMode rotateMode = RotateMode::Shortest;
    /// Kind named in the "tween.start" trace event (a string literal).
    const char* kind = "float";
    ErasedFn setter, getter;
    TweenSetFn set = nullptr;
    TweenGetFn get = nullptr;
};

} // namespace detail

class TweenSystem final : public System {
public:
    TweenSystem();
    ~TweenSystem() override;
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    /// Advances by the current world's scaled frame time.
    void afterUpdate() override;

    /// Advances every playing tween by `deltaTime` seconds: delays, cycles, values and
    /// callbacks. Tweens created while this runs first advance at the next call.
    void advance(float deltaTime);

    /// Removes every tween whose target is `target` (exactly that object: a transform's
    /// tweens are not its scene object's). With `complete`, each first jumps to its final
    /// value and runs its completion callback. Returns the number removed.
    int killTweensOf(const Object& target, bool complete = false);
    /// Removes every tween with this id; returns the number removed.
    int kill(std::string_view id, bool complete = false);
    /// Removes every tween.
    void killAll(bool complete = false);

    /// Tweens not yet removed.
    std::size_t activeCount() const { return liveCount_; }
    /// Grows the pool up front so that the first `count` live tweens allocate nothing.
    void reserve(std::size_t count);

    /// Makes a tween (playing; it reads its start value at its first update).
    TweenHandle create(detail::TweenSpec&& spec);

    // The pool's records, defined privately in tween_slot.h.
    struct Slot;
    struct SlotExtra;
    struct Chunk;

private:
    friend class TweenHandle;

    /// The record of a tween that is not removed, or nullptr.
    Slot* find(SlotTable::Id id) const;
    Slot& slot(std::uint32_t index) const;
    SlotExtra& extra(std::uint32_t index) const;
    SlotTable::Id allocate();
    void addChunk();
    void compact();
    bool startup(std::uint32_t index);
    bool apply(std::uint32_t index, int cycle, float position);
    void markRemoved(std::uint32_t index);
    void complete(std::uint32_t index);
    void removeTween(std::uint32_t index, bool complete);
    void restart(std::uint32_t index);
    void invoke(std::uint32_t index, bool stepCallback);
    template <class Match>
    int killMatching(Match match, bool complete);

    std::vector<std::unique_ptr<Chunk>> chunks_;
    std::vector<std::uint32_t> order_; // live (and just removed) slots in creation order
    // One slot per record: a removed tween's handles read empty at once; its slot is reused
    // once the order list no longer holds it (compact()).
    SlotTable slots_;
    std::size_t liveCount_ = 0;
    int iterating_ = 0; // > 0 while order_ is being walked: no compaction then
    bool dirty_ = false;
};

} // namespace engine
