#pragma once
// Turns the platform's finger events into per-frame touches: platform finger ids become
// small ids (the lowest free one, fixed for the life of the touch), and every touch gets
// exactly one phase per frame. A finger that comes down and lifts within one frame is
// reported as began in that frame and as ended in the next, so no press is lost.

#include <cstdint>
#include <vector>

#include "engine/input/touch.h"

namespace engine {

class TouchTracker {
public:
    /// Starts a frame: touches reported as ended or cancelled last frame are removed (their
    /// ids become free), the others start the frame unmoved.
    void beginFrame();

    /// Platform events; `device` and `finger` together name a platform finger. A finger
    /// that comes down gets its small id back; a repeated down of one already tracked, -1.
    int fingerDown(std::int64_t device, std::int64_t finger, glm::vec2 position);
    void fingerMove(std::int64_t device, std::int64_t finger, glm::vec2 position);
    void fingerUp(std::int64_t device, std::int64_t finger, glm::vec2 position);
    /// Every touch still down is reported as cancelled this frame, then removed.
    void cancelAll();
    /// Forgets every touch at once (no report).
    void clear() { active_.clear(); }

    /// Replaces `out` with this frame's touches, in the order in which they began.
    void collect(std::vector<Touch>& out) const;

private:
    struct Active {
        std::int64_t device = 0, finger = 0;
        int id = 0;
        glm::vec2 position{0.0f};
        glm::vec2 frameStart{0.0f}; // position at the start of the frame
        bool began = false;         // came down this frame
        bool ended = false;         // reported as ended this frame
        bool endNextFrame = false;  // lifted in the frame it came down
        bool canceled = false;
        bool live() const { return !ended && !endNextFrame && !canceled; }
    };
    Active* findLive(std::int64_t device, std::int64_t finger);
    int lowestFreeId() const;

    std::vector<Active> active_;
};

} // namespace engine
