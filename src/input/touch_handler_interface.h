#pragma once
// Base of touch targets: components that the process-wide dispatcher
// (TouchHandlerExtended) calls for every contact. A target registers its five handlers
// just before its first frame and removes them on destruction, together with the finger
// it owned. Registration does not follow enabling: a disabled target, or one on an
// inactive object, still receives every call and decides itself what to do with it.
//
// The finger-id registry lets targets agree that one finger drives at most one target:
// a target checks the registry before it takes a finger and removes the id when done.

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

class TouchHandlerInterface : public engine::Behaviour {
public:
    /// Registered as the abstract "TouchHandlerInterface".
    static void registerType();

    /// The five handlers, in slot order; positions in world units.
    virtual void onTouchBegan(int touchFingerId, glm::vec2 touchPosition) = 0;
    virtual void ontouchStationary(int touchFingerId, glm::vec2 touchPosition) = 0;
    virtual void onTouchMoved(int touchFingerId, glm::vec2 touchPosition) = 0;
    virtual void onTouchEnded(int touchFingerId, glm::vec2 touchPosition) = 0;
    virtual void onTouchPressed(int touchFingerId, glm::vec2 touchPosition) = 0;

    /// Registers with TouchHandlerExtended::instance (creating it when the scene has none).
    /// Targets that override start() must call this one.
    void start() override;
    /// Unregisters and gives up the owned finger. Overrides must call this one.
    void onDestroy() override;

protected:
    /// Finger ids owned by targets, one process-wide list.
    static inline std::vector<int> fingerIds;
    static bool hasFingerId(int id);
    /// Appends unless already listed.
    static void addFingerId(int id);
    /// Removes the first occurrence; an absent id (including -1) changes nothing.
    static void removeFingerId(int id);

    /// The finger this target owns; -1 for none.
    int actualTouchFingerId = -1;

    /// Whether the pointer (on a touch screen the latest touch that came down or moved, else
    /// the mouse) is over a ray-cast target of the on-screen UI: the UI ray cast of the
    /// current world's UiSystem at that point (false without one). The position of the call
    /// being handled is not used.
    bool isPointerOverUIObject() const;
};
