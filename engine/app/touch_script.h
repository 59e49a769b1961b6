#pragma once
// Touch scripts: scripted fingers (and mouse strokes) for headless runs and tests.
//
//   {"screen": [W, H], "strokes": [{"id": 0, "startFrame": 10, "points": [[x, y], ...],
//                                   "cancel": false, "mouse": false, "liftAt": [x, y]}, ...]}
//
// A stroke with n points comes down at points[0] in frame startFrame (Began), is at
// points[i] in frame startFrame + i (Moved when it differs from the point before,
// Stationary when not) and in frame startFrame + n ends at its last point (Ended, or
// Canceled with "cancel": true), or at "liftAt" when given (a finger that slides on and
// lifts within one frame). Points are pixels of the script's screen, origin at the
// bottom-left, scaled to the run's screen size. Touches of one frame are reported in the
// order of the strokes in the file. A "mouse" stroke drives the primary mouse button and
// the pointer instead: pressed at its first point, held while it moves, released in the
// frame after its last point. Frames are numbered from 1 (the first frame of the run).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/touch.h"

namespace engine {

class InputSystem;

class TouchScript {
public:
    struct Stroke {
        int id = 0;
        std::uint64_t startFrame = 1;
        std::vector<glm::vec2> points;
        bool cancel = false;
        bool mouse = false;
        /// Where it lifts, when not at its last point.
        std::optional<glm::vec2> liftAt;
        glm::vec2 liftPoint() const { return liftAt ? *liftAt : points.back(); }
    };
    /// One mouse change for a frame: the primary button state and the pointer position.
    struct MouseStep {
        bool down = false;
        glm::vec2 position{0.0f};
    };

    /// Reads and checks a script; nullopt with one message (naming the file) on a fault.
    static std::optional<TouchScript> load(const std::filesystem::path& file, std::string& error);
    static std::optional<TouchScript> parse(std::string_view text, const std::string& file, std::string& error);

    /// Maps script pixels to the run's screen of w x h pixels.
    void setTargetScreen(int w, int h) { targetW_ = w, targetH_ = h; }
    /// The touches of a frame, in stroke order (appended to `out`).
    void touchesAt(std::uint64_t frame, std::vector<Touch>& out) const;
    /// The mouse change of a frame, if a mouse stroke is down or lifts in it.
    std::optional<MouseStep> mouseAt(std::uint64_t frame) const;
    /// Plays the script through an input system: sets its touch provider (which keeps a
    /// copy of this script) and maps the script to the current Screen size.
    void attach(InputSystem& input);
    /// Injects the mouse change of `frame` (call just before stepping that frame).
    void feedMouse(InputSystem& input, std::uint64_t frame) const;
    /// The last frame in which the script does anything.
    std::uint64_t lastFrame() const;
    const std::vector<Stroke>& strokes() const { return strokes_; }

private:
    glm::vec2 scaled(glm::vec2 p) const;
    void checkOverlaps() const;

    int scriptW_ = 1920, scriptH_ = 1080;
    int targetW_ = 1920, targetH_ = 1080;
    std::vector<Stroke> strokes_;
};

} // namespace engine
