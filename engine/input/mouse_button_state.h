#pragma once
// One mouse button across frames: went down this frame, held, went up this frame. At most
// one change takes effect per frame; further presses and releases that arrive in the same
// frame wait, in order, for the next frames, so a quick click is never lost and "down"
// and "up" are never both reported in one frame.

#include <array>
#include <cstddef>

namespace engine {

class MouseButtonState {
public:
    /// Starts a frame: clears the down/up flags and applies the oldest waiting change.
    void beginFrame();
    void press() { change(true); }
    void release() { change(false); }
    void clear() { *this = MouseButtonState(); }

    bool down() const { return down_; }
    bool held() const { return held_; }
    bool up() const { return up_; }

private:
    void change(bool pressed);
    bool apply(bool pressed); // false when it changes nothing

    bool held_ = false, down_ = false, up_ = false;
    std::array<bool, 8> waiting_{}; // ring of waiting changes (true: press)
    std::size_t first_ = 0, count_ = 0;
};

} // namespace engine
