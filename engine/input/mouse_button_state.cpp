/*
 * Limits a button to one visible change per frame, applying it at once when possible and queueing
 * it in a ring otherwise.
 */
#include "engine/input/mouse_button_state.h"

namespace engine {

void MouseButtonState::beginFrame() {
    down_ = up_ = false;
    while (count_ > 0) {
        bool pressed = waiting_[first_];
        first_ = (first_ + 1) % waiting_.size();
        --count_;
        // A waiting change that matches the held state is discarded without using up the frame.
        if (apply(pressed)) break;
    }
}

void MouseButtonState::change(bool pressed) {
    // A non-empty queue also forces waiting, which keeps changes in order.
    if (!down_ && !up_ && count_ == 0) {
        apply(pressed);
        return;
    }
    if (count_ == waiting_.size()) return; // a burst this long carries no meaning; drop it
    waiting_[(first_ + count_) % waiting_.size()] = pressed;
    ++count_;
}

bool MouseButtonState::apply(bool pressed) {
    if (pressed == held_) return false;
    held_ = pressed;
    (pressed ? down_ : up_) = true;
    return true;
}

} // namespace engine
