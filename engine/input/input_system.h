#pragma once
// The engine service that reads platform input at the start of every frame. It is the only
// place that takes events from SDL: besides touches and the mouse it notices the window
// being closed (quitRequested) and resized (Screen is kept in step, then the resize handler
// runs). Components read its state through the static Input API.
//
// Where platform input enters: the platform entry points below (fingerDown, fingerMove,
// fingerUp, cancelFingers, pointerMovedTo, mouseButton). The SDL events polled here go
// through them, and a platform whose events do not come through SDL (a browser page) calls
// them itself between two frames. Everything after them is the engine's own: the touch
// tracker gives each finger a small id and one phase per frame, and the contact road
// (engine/ui/contact_road.h) takes this frame's touches and the mouse from here, once, for
// every reader.
//
// Scripted input (headless runs, tests): a touch provider replaces the platform's finger
// events, and injected mouse changes feed the same button state as the real mouse.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/system.h"
#include "engine/input/mouse_button_state.h"
#include "engine/input/touch.h"
#include "engine/input/touch_tracker.h"

union SDL_Event;

namespace engine {

class InputSystem : public System {
public:
    /// Called at the start of each frame with the frame number (1 in the first frame); fills
    /// the (already cleared) list with that frame's touches, in order.
    using TouchProvider = std::function<void(std::uint64_t frame, std::vector<Touch>&)>;
    /// New window size in window coordinates (what SDL reports).
    using ResizeHandler = std::function<void(int width, int height)>;

    /// Starts SDL's event subsystem (shared, counted) and stops SDL from turning touches
    /// into mouse events and the mouse into touches.
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void beginFrame() override;

    /// This frame's touches, in the order they began. Valid until the next frame starts.
    const std::vector<Touch>& touches() const { return touches_; }
    /// Whether anyone did anything this frame: a platform event came in (a key, the pointer,
    /// the window), a finger is down or lifted, a mouse button is held or let go.
    bool activeThisFrame() const;
    /// Waits until a platform event is there (it stays queued for the next frame) or
    /// `timeoutMs` has passed; false at once where SDL's events are not running. For a loop
    /// that sleeps long between frames: any touch wakes it.
    bool waitForEvent(int timeoutMs) const;
    /// Buttons 0 (primary), 1 (secondary), 2 (middle); others are never down.
    bool mouseButtonDown(int button) const;
    bool mouseButton(int button) const;
    bool mouseButtonUp(int button) const;
    /// Pointer position in screen pixels, origin at the bottom-left, z = 0. On a touch
    /// screen the pointer follows the latest touch that came down or moved.
    glm::vec3 mousePosition() const { return {mousePosition_, 0.0f}; }

    // Platform entry points. Positions in screen pixels, origin bottom-left; `device` and
    // `finger` together name one platform finger (any values, fixed while it is down). Events
    // that arrive before a frame are seen by that frame. While a touch provider is set,
    // platform fingers are ignored.
    void fingerDown(std::int64_t device, std::int64_t finger, glm::vec2 screen);
    void fingerMove(std::int64_t device, std::int64_t finger, glm::vec2 screen);
    void fingerUp(std::int64_t device, std::int64_t finger, glm::vec2 screen);
    /// Every finger still down is taken away (reported as cancelled): the app leaves the
    /// screen, the window loses focus.
    void cancelFingers() { tracker_.cancelAll(); }
    /// The mouse pointer is now here.
    void pointerMovedTo(glm::vec2 screen) { mousePosition_ = screen; }
    /// A mouse button (0 primary, 1 secondary, 2 middle; others are ignored) went down or up
    /// with the pointer here.
    void mouseButton(int button, bool down, glm::vec2 screen);

    /// The window was closed (or the platform asked the program to quit).
    bool quitRequested() const { return quitRequested_; }
    void setResizeHandler(ResizeHandler handler) { resizeHandler_ = std::move(handler); }

    /// While set, finger events from the platform are ignored and the provider supplies each
    /// frame's touch list. An empty provider switches back to the platform's fingers.
    void setTouchProvider(TouchProvider provider);
    /// Changes whenever the touch provider is set or cleared: the touches reported before are
    /// gone (readers let go of them).
    std::uint64_t touchSource() const { return touchSource_; }
    /// Queues a primary-button change and a pointer position (screen pixels, bottom-left)
    /// for the next frame; several injections before one frame apply in order, one button
    /// change per frame.
    void injectMouse(bool down, glm::vec2 screenPosition);

    /// True on desktop builds (the mouse path of the touch dispatchers is taken) unless
    /// switched off; false on phones.
    bool isDesktopDevelopmentRun() const { return desktopDevelopmentRun_; }
    void setDesktopDevelopmentRun(bool on) { desktopDevelopmentRun_ = on; }
    /// Platform language code of the device (see DeviceLanguage), or the override.
    int deviceLanguage() const;
    /// Replaces the platform's language (tests, command-line choice); nullopt removes it.
    void setDeviceLanguageOverride(std::optional<int> code) { languageOverride_ = code; }

    /// Whether this is a desktop build (the default of isDesktopDevelopmentRun).
    static bool desktopBuild();

    /// Holds the screen's answers to touches, counted (each hold() needs its release()):
    /// while held, the touches are still read, but the contact road hands none of them to
    /// any reader (a curtain covers the screen); see ContactRoad for what a finger that is
    /// down across a hold sees.
    void hold() { ++holds_; }
    void release() {
        if (holds_ > 0) --holds_;
    }
    bool held() const { return holds_ > 0; }

private:
    void handle(const SDL_Event& event);
    /// A window point of SDL's mouse events in screen pixels.
    glm::vec2 windowToScreen(std::uint32_t windowId, int x, int y) const;

    struct InjectedMouse {
        bool down;
        glm::vec2 position;
    };

    bool sdlStarted_ = false;
    TouchTracker tracker_;
    std::vector<Touch> touches_;
    TouchProvider provider_;
    std::array<MouseButtonState, 3> buttons_;
    glm::vec2 mousePosition_{0.0f};
    std::vector<InjectedMouse> injected_;
    ResizeHandler resizeHandler_;
    std::optional<int> languageOverride_;
    bool quitRequested_ = false;
    int eventsThisFrame_ = 0;
    int holds_ = 0;
    std::uint64_t touchSource_ = 0;
    bool desktopDevelopmentRun_ = desktopBuild();
};

} // namespace engine
