#pragma once
// A scroll view: a finger (or the mouse) drags the content rectangle inside the view
// (viewport, usually masked with a RectMask). Dragging moves the content with the pointer
// along the allowed axes; on release it keeps moving with the drag's velocity, slowing
// down by decelerationRate per second (inertia). At the content's bounds:
//  - Unrestricted (0): nothing holds it;
//  - Elastic (1): it can be pulled past the edge with growing resistance and springs back
//    within about `elasticity` seconds when let go;
//  - Clamped (2): it stops at the edge.
// The content is in bounds when it covers the view (or, if smaller, sits inside it).
// Moving starts once the pointer has travelled the UI's drag threshold, so a tap on an
// element of the list still clicks it, and a drag never does. When something else moves
// the content (code, a tween that centres an item), the glide stops and the view leaves
// the content alone for that frame.

#include <array>
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_events.h"

#include <glm/glm.hpp>

namespace engine {

class RectTransform;

enum class ScrollMovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
constexpr auto enumValues(ScrollMovementType) {
    return std::array{ScrollMovementType::Unrestricted, ScrollMovementType::Elastic, ScrollMovementType::Clamped};
}

class ScrollRect : public Behaviour, public PointerDownHandler, public BeginDragHandler, public DragHandler,
                   public EndDragHandler {
public:
    /// Registered as "ScrollRect": content, viewport, horizontal, vertical, movementType,
    /// elasticity, inertia, decelerationRate, enabled; method "stopMovement".
    static void registerType();

    /// The rectangle that moves (a child of the viewport).
    Handle<RectTransform> content;
    /// The visible area; empty: this object's own rectangle.
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    ScrollMovementType movementType = ScrollMovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    /// Share of the velocity left after one second (0..1).
    float decelerationRate = 0.135f;

    /// Content units per second.
    glm::vec2 velocity() const { return velocity_; }
    void setVelocity(glm::vec2 v) { velocity_ = v; }
    void stopMovement() { velocity_ = {0.0f, 0.0f}; }
    bool isDragging() const { return dragPointer_ != noPointer; }
    /// How far the content must move to be in bounds (content units; zero when it is).
    glm::vec2 boundsOffset() const;

    void onDisable() override;
    void lateUpdate() override;

    void onPointerDown(PointerEventData& data) override;
    void onBeginDrag(PointerEventData& data) override;
    void onDrag(PointerEventData& data) override;
    void onEndDrag(PointerEventData& data) override;

private:
    static constexpr int noPointer = -1000;
    RectTransform* view() const;
    glm::vec2 offsetAt(glm::vec2 contentPosition) const;
    glm::vec2 pointerInView(glm::vec2 screen) const;
    void moveContent(glm::vec2 position);

    int dragPointer_ = noPointer;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 velocity_{0.0f};
    glm::vec2 previous_{0.0f};
    bool havePrevious_ = false;
    glm::vec2 placed_{0.0f}; // where this view last left the content
    bool havePlaced_ = false;
};

} // namespace engine
