#pragma once
// Touch targets that turn fingers on the object's 2D collider into states and events.
//
// TouchGameObject: pressed while one finger is on it. A finger that comes down on it
// presses it (when the object is active, the finger owns no other target and the pointer
// is not over the UI, unless setThroughUI(true)); with touchFromOut a finger that came
// down elsewhere presses it by sliding onto it. The pressing finger releases it by
// sliding off or lifting anywhere. Pressing fires onTouched and then the began callback;
// releasing fires offTouched and then the ended callback. While pressed, the finger is in
// the finger-id registry, so it presses nothing else. "On the object" is a point query
// whose collider belongs to this very object (identity, not name).
//
// TapGameObject and TouchGameObjectComplete are empty components that scenes may carry.

#include "engine/core/event.h"
#include "engine/physics/raycast_hit2d.h"
#include "src/input/touch_callback.h"
#include "src/input/touch_handler_interface.h"

namespace touch {
/// Whether the hit's collider is on the object itself.
bool isOnObject(const engine::RaycastHit2D& hit, const engine::GameObject& object);
} // namespace touch

class TouchGameObject : public TouchHandlerInterface {
public:
    /// Registered as "TouchGameObject": touchFromOut, onTouched, offTouched; method
    /// "setThroughUI".
    static void registerType();
    using TouchEventCallback = ::TouchEventCallback;

    /// A finger that comes down elsewhere and slides onto the object presses it.
    bool touchFromOut = true;
    engine::Event onTouched;
    engine::Event offTouched;
    /// The latest point query (every began and pressed call).
    engine::RaycastHit2D touchOn;
    /// Presses count even where the pointer is over the UI.
    bool forceThroughUI = false;
    /// True while not pressed.
    bool isOutGameObject = true;
    TouchEventCallback touchBeganCallback;
    TouchEventCallback touchEndedCallback;

    void onTouchBegan(int touchFingerId, glm::vec2 touchPosition) override;
    void ontouchStationary(int, glm::vec2) override {}
    void onTouchMoved(int, glm::vec2) override {}
    void onTouchEnded(int touchFingerId, glm::vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, glm::vec2 touchPosition) override;

    /// Replace the began and ended callbacks (an empty one clears it).
    void onTouchBegan(TouchEventCallback callback) { touchBeganCallback = std::move(callback); }
    void onTouchEnded(TouchEventCallback callback) { touchEndedCallback = std::move(callback); }
    void setThroughUI(bool throughUI) { forceThroughUI = throughUI; }
    /// The scene dump's state: pressed, and the finger that presses it (-1: none).
    void dumpState(std::vector<engine::TraceField>& out) const override {
        out.push_back({"pressed", !isOutGameObject});
        out.push_back({"finger", actualTouchFingerId});
    }

    /// The finger pressing it, -1 for none.
    int pressingFinger() const { return actualTouchFingerId; }

private:
    void press(int fingerId, glm::vec2 position);
    void release(int fingerId, glm::vec2 position);
};

class TapGameObject : public engine::Behaviour {
public:
    static void registerType();
};

class TouchGameObjectComplete : public engine::Behaviour {
public:
    static void registerType();
};
