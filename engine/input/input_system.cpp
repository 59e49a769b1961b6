/*
 * Gathers a frame's touches, pointer position and button changes from SDL, from injected mouse
 * changes or from a touch provider. Polled events pass through handle to the entry points, which
 * update the tracker, the buttons and the pointer. The touch list is built once at the end of
 * beginFrame, and readers see that list until the next frame. Setting or clearing a provider
 * empties both the tracker and the list.
 */
#include "engine/input/input_system.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/input/device_language.h"

namespace engine {

InputSystem::InputSystem() {
    // Each kind of device speaks for itself: a finger is never also a mouse, and the mouse
    // is never also a finger.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL counts subsystem starts, so the flag lets the destructor give back only a start that
    // succeeded.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0)
        sdlStarted_ = true;
    else
        Log::error("input: cannot start platform events ({}); only scripted input works", SDL_GetError());
    touches_.reserve(16);
}

InputSystem::~InputSystem() {
    if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Static, so it can serve as the member's default and answer without a system. Every target but
// Android and iOS counts as desktop. SDL's headers define __IPHONEOS__, so SDL.h has to be
// included before this test.
bool InputSystem::desktopBuild() {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    return false;
#else
    return true;
#endif
}

// The order matters: last frame's flags and finished touches are cleared first, then injected
// changes and platform events are applied, and the touch list is built last so that it includes
// what was just polled.
void InputSystem::beginFrame() {
    tracker_.beginFrame();
    for (auto& b : buttons_) b.beginFrame();

    // The pointer takes every position at once, but a button takes one change per frame. With a
    // down at (10, 10) and an up at (50, 50) queued on an idle button, this frame reports down
    // with the pointer at (50, 50), and the next frame reports up.
    for (const InjectedMouse& m : injected_) {
        mousePosition_ = m.position;
        m.down ? buttons_[0].press() : buttons_[0].release();
    }
    injected_.clear();

    eventsThisFrame_ = 0;
    if (sdlStarted_) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            ++eventsThisFrame_;
            handle(event);
        }
    }

    if (provider_) {
        touches_.clear();
        provider_(Time::frameCount(), touches_);
        // Searched from the back, so the touch latest in the list that came down or moved sets the
        // pointer. Stationary and finished touches leave it where it was.
        for (auto it = touches_.rbegin(); it != touches_.rend(); ++it)
            if (it->phase == TouchPhase::Began || it->phase == TouchPhase::Moved) {
                mousePosition_ = it->position;
                break;
            }
    } else {
        tracker_.collect(touches_);
    }
}

// Scales by screen size over window size, then flips y. With an 800x600 window and a 1600x1200
// screen, the point (100, 50) becomes (200, 1100). An unknown window or one without a size keeps
// the scale at 1, which also avoids dividing by zero.
glm::vec2 InputSystem::windowToScreen(std::uint32_t windowId, int x, int y) const {
    // Mouse coordinates are window points; the screen may have more pixels than points.
    float sx = 1.0f, sy = 1.0f;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0) {
            sx = static_cast<float>(Screen::width()) / static_cast<float>(w);
            sy = static_cast<float>(Screen::height()) / static_cast<float>(h);
        }
    }
    return {static_cast<float>(x) * sx, static_cast<float>(Screen::height()) - static_cast<float>(y) * sy};
}

void InputSystem::fingerDown(std::int64_t device, std::int64_t finger, glm::vec2 screen) {
    if (provider_) return;
    mousePosition_ = screen; // the pointer follows the latest finger
    // A repeated down gives -1, so the trace below records each new touch once.
    const int id = tracker_.fingerDown(device, finger, screen);
    // Which platform finger became which engine finger: a page's or a screen's own ids can
    // be followed to the keys they played.
    if (id >= 0 && Trace::enabled())
        Trace::emit("touch.begin", {{"finger", id}, {"platform", static_cast<long long>(finger)}, {"x", screen.x}, {"y", screen.y}});
}

void InputSystem::fingerMove(std::int64_t device, std::int64_t finger, glm::vec2 screen) {
    if (provider_) return;
    mousePosition_ = screen;
    tracker_.fingerMove(device, finger, screen);
}

// The pointer is left alone here: after a lift it stays where a finger last came down or moved.
void InputSystem::fingerUp(std::int64_t device, std::int64_t finger, glm::vec2 screen) {
    if (provider_) return;
    tracker_.fingerUp(device, finger, screen);
}

void InputSystem::mouseButton(int button, bool down, glm::vec2 screen) {
    mousePosition_ = screen;
    // The pointer has already moved by now, so a click of an unsupported button still updates its
    // position.
    if (button < 0 || button >= static_cast<int>(buttons_.size())) return;
    down ? buttons_[static_cast<std::size_t>(button)].press() : buttons_[static_cast<std::size_t>(button)].release();
}

void InputSystem::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quitRequested_ = true;
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        cancelFingers();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            quitRequested_ = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Empty sizes are skipped, so the screen keeps its last usable size. Screen is updated
            // before the handler runs, so the handler can already read the new size from it.
            if (event.window.data1 > 0 && event.window.data2 > 0) {
                Screen::setSize(event.window.data1, event.window.data2);
                if (resizeHandler_) resizeHandler_(event.window.data1, event.window.data2);
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Once focus is gone the lifts may not arrive here, and the touches would stay down.
            cancelFingers();
            break;
        default:
            break;
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const auto& f = event.tfinger;
        if (f.touchId == SDL_MOUSE_TOUCHID) break; // the mouse in disguise
        // Finger coordinates are normalised to the window with the origin at the top-left.
        const glm::vec2 p{f.x * static_cast<float>(Screen::width()), (1.0f - f.y) * static_cast<float>(Screen::height())};
        if (event.type == SDL_FINGERDOWN)
            fingerDown(f.touchId, f.fingerId, p);
        else if (event.type == SDL_FINGERMOTION)
            fingerMove(f.touchId, f.fingerId, p);
        else
            fingerUp(f.touchId, f.fingerId, p);
        break;
    }
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break; // a finger, already counted
        pointerMovedTo(windowToScreen(event.motion.windowID, event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const auto& b = event.button;
        if (b.which == SDL_TOUCH_MOUSEID) break;
        // Other buttons become -1, which mouseButton drops after moving the pointer.
        const int index = b.button == SDL_BUTTON_LEFT ? 0 : b.button == SDL_BUTTON_RIGHT ? 1 : b.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        mouseButton(index, event.type == SDL_MOUSEBUTTONDOWN, windowToScreen(b.windowID, b.x, b.y));
        break;
    }
    default:
        break;
    }
}

// The old touches vanish without an Ended or Canceled report; readers learn of it from the changed
// touchSource_. A finger still on the glass when the provider is removed is unknown to the
// tracker, so it yields no touch until it comes down again.
void InputSystem::setTouchProvider(TouchProvider provider) {
    provider_ = std::move(provider);
    ++touchSource_;
    tracker_.clear();
    touches_.clear();
}

void InputSystem::injectMouse(bool down, glm::vec2 screenPosition) { injected_.push_back({down, screenPosition}); }

bool InputSystem::activeThisFrame() const {
    // Touches in their last frame are still listed, so a lift or a cancel counts as activity.
    if (eventsThisFrame_ > 0 || !touches_.empty()) return true;
    // A release has to be asked for separately, because the button is no longer held by then.
    for (const MouseButtonState& b : buttons_)
        if (b.held() || b.up()) return true;
    return false;
}

bool InputSystem::waitForEvent(int timeoutMs) const {
    // The null pointer makes SDL leave the event in its queue, where the next beginFrame polls it.
    return sdlStarted_ && SDL_WaitEventTimeout(nullptr, timeoutMs) == 1;
}

bool InputSystem::mouseButtonDown(int button) const {
    // The limit must match the size of buttons_. The check for negatives must precede the cast,
    // which would wrap them to huge indexes.
    return button >= 0 && button < 3 && buttons_[static_cast<std::size_t>(button)].down();
}
bool InputSystem::mouseButton(int button) const {
    return button >= 0 && button < 3 && buttons_[static_cast<std::size_t>(button)].held();
}
bool InputSystem::mouseButtonUp(int button) const {
    return button >= 0 && button < 3 && buttons_[static_cast<std::size_t>(button)].up();
}

int InputSystem::deviceLanguage() const {
    // An optional rather than a special code marks "no override", so DeviceLanguage::other can be
    // forced too.
    return languageOverride_ ? *languageOverride_ : DeviceLanguage::fromPlatform();
}

} // namespace engine
