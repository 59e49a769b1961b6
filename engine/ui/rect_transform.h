#pragma once
// The rectangle of a UI element, placed relative to its parent's rectangle.
//
// Anchors (normalised, (0, 0) the parent's bottom-left, (1, 1) its top-right) fix the
// element to a point of the parent (anchorMin == anchorMax) or stretch it with the parent
// (anchorMin < anchorMax). The element's size is the anchors' span of the parent plus
// sizeDelta; its pivot (normalised within its own rectangle) is the point that sits at
// anchoredPosition from the anchor point (the pivot's share of the anchor span). Units are
// the canvas's: on a screen-space canvas one unit is one pixel of the reference resolution,
// and the world position of an element is its pivot in screen pixels.
//
// The scene object's Transform stays the truth for the position: anchoredPosition is read
// from and written to its local position, so tweens and code that move the transform move
// the element. When the parent's rectangle changes (another screen size), the layout moves
// the transform so that anchoredPosition stays what it was. The layout runs only when a
// rectangle, a canvas setting or the screen size changed (code that moves an element to
// another parent after it was placed calls markChanged(), so its anchor is worked out again).

#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/render/rect.h"

namespace engine {

class Canvas;
class Graphic;
class Label;
class RectMask;

class RectTransform : public Component {
public:
    /// Registered as "RectTransform": anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta.
    static void registerType();

    const glm::vec2& anchorMin() const { return anchorMin_; }
    const glm::vec2& anchorMax() const { return anchorMax_; }
    const glm::vec2& pivot() const { return pivot_; }
    const glm::vec2& sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(const glm::vec2& v);
    void setAnchorMax(const glm::vec2& v);
    void setPivot(const glm::vec2& v);
    void setSizeDelta(const glm::vec2& v);
    /// The pivot's offset from its anchor point, in the parent's units.
    glm::vec2 anchoredPosition() const;
    void setAnchoredPosition(const glm::vec2& v);

    /// Size in the element's own units: the anchors' span of the parent plus sizeDelta
    /// (never below zero).
    glm::vec2 size() const;
    /// The rectangle in the element's own units, relative to its pivot.
    Rect rect() const;
    /// The rectangle's corners in world space: bottom-left, top-left, top-right, bottom-right.
    void worldCorners(glm::vec3 out[4]) const;

    /// The RectTransform of the parent object (nullptr at the top, or under a plain one).
    RectTransform* parentRect() const;
    /// The nearest canvas on this object or above it, or nullptr.
    Canvas* canvas() const;

    /// Bumped by every change of a rectangle anywhere; layouts compare it to skip work.
    static std::uint64_t generation() { return generation_; }
    static void markChanged() { ++generation_; }

    void awake() override { markChanged(); }
    void onDestroy() override { markChanged(); }

private:
    friend class UiSystem;
    /// The UI pieces on the same object, looked up again only when its components change.
    struct Parts {
        Graphic* graphic = nullptr;
        Label* label = nullptr;
        RectMask* mask = nullptr;
        std::size_t count = 0;
        const Component* last = nullptr;
    };
    const Parts& parts() const;
    mutable Parts parts_;
    friend class Canvas;
    /// Places the element in its parent's rectangle of `parentSize` with `parentPivot`.
    void place(glm::vec2 parentSize, glm::vec2 parentPivot);
    glm::vec2 anchorReference(glm::vec2 parentSize, glm::vec2 parentPivot) const;

    glm::vec2 anchorMin_{0.5f, 0.5f};
    glm::vec2 anchorMax_{0.5f, 0.5f};
    glm::vec2 pivot_{0.5f, 0.5f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    glm::vec2 anchoredPosition_{0.0f}; // until the first placement
    glm::vec2 reference_{0.0f};        // the anchor point of the last placement
    bool placed_ = false;
    bool sizeDriven_ = false;          // a canvas sets the size (its root rectangle)
    glm::vec2 drivenSize_{0.0f};
    static inline std::uint64_t generation_ = 1;
};

} // namespace engine
