/*
 * Turns anchors, pivot and sizeDelta into a size and a local position within the parent's
 * rectangle. Sizes are worked out on demand by asking up the parent chain, while positions are
 * written to the Transform by place(). The anchor point used last is remembered in reference_, and
 * the offset from it is what anchoredPosition() reports once the element is placed. Setters that
 * alter a rectangle bump one generation counter shared by all elements.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/text/label.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"

namespace engine {

void RectTransform::setAnchorMin(const glm::vec2& v) {
    // Writing the same value again does not bump the counter, so it causes no new layout.
    if (v != anchorMin_) anchorMin_ = v, markChanged();
}
void RectTransform::setAnchorMax(const glm::vec2& v) {
    if (v != anchorMax_) anchorMax_ = v, markChanged();
}
void RectTransform::setPivot(const glm::vec2& v) {
    if (v != pivot_) pivot_ = v, markChanged();
}
void RectTransform::setSizeDelta(const glm::vec2& v) {
    if (v != sizeDelta_) sizeDelta_ = v, markChanged();
}

glm::vec2 RectTransform::anchoredPosition() const {
    // Until the first placement there is no anchor point to measure from, so the stored value is
    // the answer.
    if (!placed_) return anchoredPosition_;
    return glm::vec2(transform().localPosition()) - reference_;
}

void RectTransform::setAnchoredPosition(const glm::vec2& v) {
    if (!placed_) {
        anchoredPosition_ = v;
        markChanged();
        return;
    }
    Transform& t = transform();
    // No markChanged() here: moving the transform alters neither a size nor an anchor point, and
    // children follow through their parent's transform. The depth is kept.
    t.setLocalPosition({reference_ + v, t.localPosition().z});
}

const RectTransform::Parts& RectTransform::parts() const {
    // Components are only ever appended, and destroyed ones leave the list at the end of
    // the frame: the count and the last one tell whether the list changed.
    const auto& list = gameObject().components();
    const Component* last = list.empty() ? nullptr : list.back().get();
    if (list.size() != parts_.count || last != parts_.last) {
        // Starts from empty, so pointers to components that have left the list are dropped; the
        // first match of each kind wins.
        parts_ = Parts{};
        for (auto& c : list) {
            if (!parts_.graphic) parts_.graphic = dynamic_cast<Graphic*>(c.get());
            if (!parts_.label) parts_.label = dynamic_cast<Label*>(c.get());
            if (!parts_.mask) parts_.mask = dynamic_cast<RectMask*>(c.get());
        }
        parts_.count = list.size();
        parts_.last = last;
    }
    return parts_;
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().getComponent<RectTransform>() : nullptr;
}

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

glm::vec2 RectTransform::size() const {
    // A driven size ends the walk up the parents.
    if (sizeDriven_) return drivenSize_;
    const RectTransform* parent = parentRect();
    const glm::vec2 parentSize = parent ? parent->size() : glm::vec2(0.0f);
    // A sizeDelta that takes more than the anchors give leaves an empty rectangle, not a
    // mirrored one.
    return glm::max((anchorMax_ - anchorMin_) * parentSize + sizeDelta_, glm::vec2(0.0f));
}

Rect RectTransform::rect() const {
    const glm::vec2 s = size();
    // The pivot is the local origin: a 100 x 40 element with a centred pivot starts at (-50, -20).
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void RectTransform::worldCorners(glm::vec3 out[4]) const {
    const Rect r = rect();
    const glm::mat4 m = transform().localToWorldMatrix();
    const glm::vec2 local[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    for (int i = 0; i < 4; ++i) out[i] = glm::vec3(m * glm::vec4(local[i], 0.0f, 1.0f));
}

glm::vec2 RectTransform::anchorReference(glm::vec2 parentSize, glm::vec2 parentPivot) const {
    // The parent's rectangle starts at -pivot * size in its local units; the anchor point
    // is the pivot's share of the anchors' span.
    const glm::vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    // For a parent 800 x 600 with a centred pivot and both anchors at (1, 1), this gives (-400,
    // -300) + (800, 600) = (400, 300), its top-right corner.
    return -parentPivot * parentSize + anchor * parentSize;
}

void RectTransform::place(glm::vec2 parentSize, glm::vec2 parentPivot) {
    const glm::vec2 ref = anchorReference(parentSize, parentPivot);
    Transform& t = transform();
    const glm::vec3 local = t.localPosition();
    if (!placed_) {
        // The first placement uses up the stored offset; from here on the transform holds the
        // position.
        t.setLocalPosition({ref + anchoredPosition_, local.z});
        placed_ = true;
    } else if (ref != reference_) {
        // Shifts by the anchor's movement alone, so moves made through the transform survive. If
        // the anchor goes from 400 to 500, an element at 380 lands at 480 and its offset stays
        // -20.
        t.setLocalPosition({glm::vec2(local) + (ref - reference_), local.z});
    }
    // Must come last, because the shift above needs the previous anchor point.
    reference_ = ref;
}

void RectTransform::registerType() {
    // Registered as properties, so values set by name pass through the setters and trigger a
    // layout as needed.
    engine::registerType<RectTransform>("RectTransform")
        .property<glm::vec2>("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
        .property<glm::vec2>("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
        .property<glm::vec2>("pivot", &RectTransform::pivot, &RectTransform::setPivot)
        .property<glm::vec2>("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition)
        .property<glm::vec2>("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
}

} // namespace engine
