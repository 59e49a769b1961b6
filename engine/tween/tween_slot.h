#pragma once
// Private to the tween engine: the pool's records. The per-frame fields sit together in
// Slot; the fields touched only at creation, start-up and callbacks sit apart in SlotExtra
// so that the per-frame walk reads as little memory as possible.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/tween/tween_system.h"

namespace engine {

namespace tween_flags {
inline constexpr std::uint8_t kLive = 1 << 0;      // not removed
inline constexpr std::uint8_t kPlaying = 1 << 1;   // not paused and not completed
inline constexpr std::uint8_t kStarted = 1 << 2;   // start value read
inline constexpr std::uint8_t kDelayDone = 1 << 3;
inline constexpr std::uint8_t kCompleted = 1 << 4;
inline constexpr std::uint8_t kAutoKill = 1 << 5;
inline constexpr std::uint8_t kSnap = 1 << 6;
inline constexpr std::uint8_t kFresh = 1 << 7;     // not advanced since it was made or restarted

inline void clear(std::uint8_t& flags, std::uint8_t bits) { flags &= static_cast<std::uint8_t>(~bits); }
/// Sets the bits when `on`, clears them otherwise.
inline void put(std::uint8_t& flags, std::uint8_t bits, bool on) {
    if (on) flags |= bits;
    else clear(flags, bits);
}
} // namespace tween_flags

struct TweenSystem::Slot {
    glm::vec4 start{0.0f}, change{0.0f};
    float position = 0.0f; // seconds into the current cycle
    float duration = 0.0f;
    float delay = 0.0f, elapsedDelay = 0.0f;
    float overshoot = kDefaultOvershoot, period = kDefaultPeriod;
    int loops = 1, completedLoops = 0;
    std::uint32_t epoch = 0;      // bumped on restart: stops the callbacks of the old run
    Ease ease = Ease::Unset;
    LoopKind loopKind = LoopKind::Restart;
    RotateMode rotateMode = RotateMode::Shortest;
    detail::TweenBinding binding = detail::TweenBinding::Custom;
    std::uint8_t flags = 0;
    Handle<const Object> target; // empty once the target is destroyed (unset: no target)
    Transform* transform = nullptr;
    detail::TweenSetFn set = nullptr;
    detail::ErasedFn setter;
};

struct TweenSystem::SlotExtra {
    glm::vec4 end{0.0f};
    glm::vec4 givenStart{0.0f}; // start value when there is no getter
    const Object* target = nullptr;
    std::uint64_t bornFrame = 0; // frame in which it was made or restarted
    std::string id;
    Callback<> onComplete, onStepComplete;
    detail::ErasedFn getter;
    detail::TweenGetFn get = nullptr;
    const char* kind = "float";
};

inline constexpr std::uint32_t kTweenChunkShift = 8;
inline constexpr std::uint32_t kTweenChunkSize = 1u << kTweenChunkShift;

/// Ids up to this many characters never allocate: every slot's buffer is made this large
/// when its chunk is, and is kept when the slot is reused.
inline constexpr std::size_t kTweenIdCapacity = 47;

/// The tween had a target, and it is destroyed.
inline bool targetGone(const TweenSystem::Slot& s) { return s.target.wasSet() && !s.target; }

struct TweenSystem::Chunk {
    Chunk() {
        for (SlotExtra& x : extras) x.id.reserve(kTweenIdCapacity);
    }
    Slot slots[kTweenChunkSize];
    SlotExtra extras[kTweenChunkSize];
};

inline TweenSystem::Slot& TweenSystem::slot(std::uint32_t index) const {
    return chunks_[index >> kTweenChunkShift]->slots[index & (kTweenChunkSize - 1)];
}

inline TweenSystem::SlotExtra& TweenSystem::extra(std::uint32_t index) const {
    return chunks_[index >> kTweenChunkShift]->extras[index & (kTweenChunkSize - 1)];
}

} // namespace engine
