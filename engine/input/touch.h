#pragma once
// One contact on the screen as the engine reports it for a frame.

#include <glm/glm.hpp>

namespace engine {

/// Phase of a touch in the current frame.
///  Began: the finger came down this frame (its first report).
///  Moved: it moved since the previous frame.  Stationary: it did not move.
///  Ended: it lifted (its last report).  Canceled: the platform took it away (app sent to
///  the background, window lost focus); also its last report.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    /// Small non-negative id, fixed for the life of the touch; when a touch ends its id is
    /// free again and the next new touch takes the lowest free id.
    int fingerId = -1;
    /// Screen pixels, origin at the bottom-left.
    glm::vec2 position{0.0f};
    TouchPhase phase = TouchPhase::Began;

    bool operator==(const Touch&) const = default;
};

} // namespace engine
