/*
 * Keeps a scroll list snapped to the item nearest the middle of its view. Creation looks up the
 * neighbouring components, subscribes to the touch events and records the items' normal scales.
 * Touch moves then only rescale the items, while a lifted finger, the first frame or a forced
 * choice also glides the content. Both effects run as tweens, and the item is chosen by its
 * position, not by where the finger is.
 */
#include "src/camera/scroll_zoom.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_system.h"
#include "src/input/touch_handler.h"

void ScrollZoom::registerType() {
    engine::registerType<ScrollZoom>("ScrollZoom")
        .field("scrollType", &ScrollZoom::scrollType)
        .field("zoomSize", &ScrollZoom::zoomSize)
        .field("zoomTime", &ScrollZoom::zoomTime)
        .method("forceToCenterOnItem", &ScrollZoom::forceToCenterOnItemOf);
}

void ScrollZoom::awake() {
    scrollRect_ = gameObject().getComponent<engine::ScrollRect>();
    maskTransform_ = gameObject().getComponent<engine::RectTransform>();
    if (scrollRect_) content_ = scrollRect_->content;
    touchHandler_ = gameObject().getComponent<TouchHandler>();
    if (!scrollRect_ || !content_ || !maskTransform_ || !touchHandler_) {
        engine::Log::error("{}: ScrollZoom needs a ScrollRect with a content, a RectTransform and a TouchHandler on "
                           "its object; it does nothing",
                           name());
        return;
    }
    touchHandler_->onTouchEnded(TouchEventCallback(this, &ScrollZoom::touchEnded));
    touchHandler_->onTouchMoved(TouchEventCallback(this, &ScrollZoom::touchMoved));
    panelSizes_.clear();
    // One entry per direct child, with or without a RectTransform, because zoomOnItem() pairs
    // scales with children by index. The children must keep this order.
    for (engine::Transform* item : content_->transform().children()) panelSizes_.push_back(item->localScale());
}

void ScrollZoom::start() {
    // The first centring waits for the layout: while a scene is being built its canvases are
    // not yet enabled, so the items are not where they will be shown.
    if (!content_) return;
    if (auto* ui = gameObject().world().findService<engine::UiSystem>()) ui->layoutIfNeeded();
    defaultPosition();
}

// The view's position need not be its centre, so the centre of its rect is added as an offset:
// position x 100 with a rect starting at 0 and 300 wide gives 250. Callers make sure
// maskTransform_ is set.
glm::vec3 ScrollZoom::middle() const {
    const engine::RectTransform* view = maskTransform_.get();
    const engine::Rect r = view->rect();
    const glm::vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    return view->transform().position() + glm::vec3(centre, 0.0f);
}

engine::RectTransform* ScrollZoom::getCloseItem() const {
    if (!content_ || !maskTransform_) return nullptr;
    const glm::vec3 m = middle();
    engine::RectTransform* chosen = nullptr;
    float best = 0.0f;
    for (engine::Transform* child : content_->transform().children()) {
        auto* item = child->gameObject().getComponent<engine::RectTransform>();
        if (!item) continue;
        const float d = glm::distance(child->position(), m);
        // The strict comparison keeps the earlier child on a tie.
        if (!chosen || d < best) {
            chosen = item;
            best = d;
        }
    }
    return chosen;
}

void ScrollZoom::CenterOnItem(engine::RectTransform& target) {
    engine::Transform& content = content_->transform();
    // Shifting the content carries its children along, so moving it by the item's distance from
    // the middle puts the item there. With the middle at x 400 and the item at 250, the content
    // goes 150 to the right.
    const glm::vec3 delta = middle() - target.transform().position();
    const glm::vec3 now = content.position();
    glm::vec3 p = now + glm::vec3(delta.x, delta.y, 0.0f);
    // An axis that scrollType excludes returns to its current value; ANY passes both tests and
    // moves on both. Depth is kept in each case.
    if (scrollType == ScrollType::X) p.y = now.y;
    if (scrollType == ScrollType::Y) p.x = now.x;
    p.z = now.z;
    engine::tween::moveTo(content, p, animTime);
    if (engine::Trace::enabled())
        engine::Trace::emit("scroll.center", {{"object", std::string_view(name())},
                                              {"item", std::string_view(target.name())},
                                              {"dx", p.x - now.x},
                                              {"dy", p.y - now.y}});
}

// Scales are computed from the recorded ones, not the current ones, so repeated calls during a
// drag do not add up: a normal scale of 1 with factor 1.5 aims at 1.5 each time. A null target
// sends the recorded items back to normal.
void ScrollZoom::zoomOnItem(const engine::RectTransform* target, float scale) {
    std::size_t i = 0;
    for (engine::Transform* child : content_->transform().children()) {
        // Items that came after creation have no normal scale: they are left as they are.
        if (i >= panelSizes_.size()) break;
        const bool zoomed = target && &target->transform() == child;
        engine::tween::scaleTo(*child, zoomed ? panelSizes_[i] * scale : panelSizes_[i], zoomTime);
        ++i;
    }
}

void ScrollZoom::defaultPosition() {
    engine::RectTransform* target = getCloseItem();
    if (!target) return; // an empty list: nothing to centre
    CenterOnItem(*target);
    zoomOnItem(target, zoomSize);
}

// Leaves the content where it is, so that no glide competes with the finger during a drag.
void ScrollZoom::touchMoved(int, glm::vec2) {
    if (!content_) return;
    if (engine::RectTransform* target = getCloseItem()) zoomOnItem(target, zoomSize);
}

void ScrollZoom::touchEnded(int, glm::vec2) {
    if (!content_) return;
    defaultPosition();
}

void ScrollZoom::forceToCenterOnItem(engine::GameObject* target) {
    if (!content_) return;
    engine::RectTransform* item = target ? target->getComponent<engine::RectTransform>() : nullptr;
    // The null test comes first because it also covers a null target. Only direct children
    // qualify, since zoomOnItem() walks no deeper.
    if (!item || target->transform().parent() != &content_->transform()) {
        engine::Log::error("{}: ScrollZoom.forceToCenterOnItem: {} is not an item of the list", name(),
                           target ? target->name() : std::string("nothing"));
        return;
    }
    CenterOnItem(*item);
    zoomOnItem(item, zoomSize);
}
