#pragma once
// Pointer events of the UI: what the UI service (UiSystem) tells components about the
// fingers and the mouse. A component takes part by deriving from the handler interfaces it
// needs; the service sends each event to the components of one scene object:
//
//  - down:  the topmost UI element under the pointer that comes down, or, where no UI
//           element is, the object of the 2D collider there, or the nearest ancestor of it
//           with a down handler;
//  - up:    the object that got the down, when its pointer lifts (wherever it lifts), and
//           when a drag of another object takes the pointer over;
//  - click: the same object, when the pointer lifts over it (or over one of its children)
//           and the pointer has not been dragged;
//  - enter / exit: every object of the chain from the element under the pointer up to the
//           top, as the pointer comes over it or leaves it (a lifted finger leaves all);
//  - begin drag / drag / end drag: the nearest object, from the pressed element upwards,
//           with a drag handler, once the pointer has moved UiSystem::dragThreshold pixels.
//
// Positions are screen pixels, origin bottom-left. Handlers run on the main thread inside
// the frame's input phase (before any update); an exception escaping one is logged.

#include <glm/glm.hpp>

#include "engine/core/object.h"

namespace engine {

class GameObject;

struct PointerEventData {
    /// Each touch is its own pointer (its finger id); the mouse is mouseId, the id the
    /// contact road and the touch dispatchers give it too.
    static constexpr int mouseId = 10;

    int pointerId = mouseId;
    /// Where the pointer is now, and where it was in the previous frame.
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    /// Where it came down.
    glm::vec2 pressPosition{0.0f};
    /// The object that got the down event (empty when none took it).
    Handle<GameObject> pointerPress;
    /// The topmost object under the pointer now (UI element or collider), if any.
    Handle<GameObject> pointerCurrent;
    /// The object being dragged by this pointer, if any.
    Handle<GameObject> pointerDrag;
    bool dragging = false;
    /// Still a click when lifted: cleared once the pointer drags something.
    bool eligibleForClick = false;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData& data) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData& data) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData& data) = 0;
};
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData& data) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData& data) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData& data) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData& data) = 0;
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData& data) = 0;
};

} // namespace engine
