#pragma once
// The plain touch dispatcher. Scenes place it where they need one (instrument keys hold a
// reference to it); Init() makes a shared one on demand. It dispatches finger id 0 only,
// unless `multitouch` is set, and always the mouse on desktop development runs.

#include "engine/core/object.h"
#include "src/input/touch_dispatcher.h"

class TouchHandlerInterface;

class TouchHandler : public TouchDispatcher {
public:
    /// Registered as "TouchHandler": fields "multitouch", "shared", method "SetActive".
    static void registerType();

    /// Dispatch every finger, not just finger id 0 (editor-set).
    bool multitouch = false;
    /// A scene-placed dispatcher with `shared` set becomes `instance` on creation when there
    /// is none yet, so a scene can choose the shared dispatcher's settings (multitouch) for
    /// its TouchEvents (editor-set; off: the dispatcher stays private to its users).
    bool shared = false;

    /// The shared dispatcher made by Init() (or a scene-placed one marked `shared`); reads
    /// empty once its scene is unloaded. Other scene-placed TouchHandlers never become it.
    static inline engine::Handle<TouchHandler> instance;
    /// Makes sure `instance` refers to a live dispatcher: otherwise creates the scene object
    /// "[TouchHandler]" in the current scene (it is destroyed with that scene).
    static void Init();

    /// Replaces the single touch target (nullptr clears it). It gets began, moved and ended
    /// through its own overrides, after the lists and single callbacks.
    void setTouchHandlerInterface(TouchHandlerInterface* target);
    TouchHandlerInterface* touchHandlerInterface() const { return touchHandlerInterface_.get(); }

    /// Switches reading and dispatching on or off. While off, neither touches nor the mouse
    /// are read, so a finger lifted meanwhile delivers no ended event.
    void SetActive(bool active = true) { active_ = active; }
    bool isActive() const { return active_; }

    void awake() override;
    void update() override;

protected:
    bool takesFinger(int fingerId) const override { return multitouch || fingerId == 0; }
    void targetBegan(int fingerId, glm::vec2 position) override;
    void targetMoved(int fingerId, glm::vec2 position) override;
    void targetEnded(int fingerId, glm::vec2 position) override;

private:
    engine::Handle<TouchHandlerInterface> touchHandlerInterface_;
    bool active_ = true;
};
