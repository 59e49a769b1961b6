#pragma once
// The input of the current frame, as components read it. Everything comes from the
// current world's InputSystem; without one there are no touches, no mouse buttons, and
// the desktop flag and device language fall back to the build and the platform.

#include <vector>

#include <glm/glm.hpp>

#include "engine/input/device_language.h"
#include "engine/input/touch.h"

namespace engine {

class Input {
public:
    static int touchCount();
    /// The i-th touch of this frame (0 <= i < touchCount()); out of range: logged, and a
    /// touch with finger id -1 is returned.
    static Touch getTouch(int index);
    /// This frame's touches in the order they began; valid until the next frame starts.
    static const std::vector<Touch>& touches();

    /// Button 0 is the primary button. Down: went down this frame; held: is down (also in
    /// the frame it went down); up: went up this frame.
    static bool getMouseButtonDown(int button);
    static bool getMouseButton(int button);
    static bool getMouseButtonUp(int button);
    /// Screen pixels, origin at the bottom-left, z = 0.
    static glm::vec3 mousePosition();

    /// A desktop development run: the touch dispatchers also read the mouse.
    static bool isDesktopDevelopmentRun();
    /// Platform language code (DeviceLanguage::english, spanish, portuguese or other).
    static int deviceLanguage();

    /// Whether the current world's input is held (InputSystem::hold): nothing on the screen
    /// answers a touch now. False without an input system.
    static bool held();
};

} // namespace engine
