#pragma once
// Turns a UI scroll list into a snapping carousel. Sits on the object that carries the
// scroll view (ScrollRect) and a TouchHandler: while a finger moves, the item nearest the
// middle of the view grows to zoomSize times its normal scale and the others shrink back;
// when the finger lifts, the content glides (0.15 s) so that the nearest item sits exactly
// in the middle. The items are the content's direct children, in child order; their normal
// scales are taken on creation, and the list first centres its nearest item just before its
// first frame, once the layout has placed the items. Any touch the dispatcher passes on counts, also one outside
// the list. For a clean glide give the ScrollRect no inertia and no elastic edges
// ("inertia": false, "movementType": 0), so that only the glide moves the content once the
// finger is up.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class RectTransform;
class ScrollRect;
} // namespace engine
class TouchHandler;

class ScrollZoom : public engine::Behaviour {
public:
    enum class ScrollType { X = 0, Y = 1, ANY = 2 };
    friend constexpr auto enumValues(ScrollType) { return std::array{ScrollType::X, ScrollType::Y, ScrollType::ANY}; }

    /// Registered as "ScrollZoom": fields "scrollType", "zoomSize", "zoomTime"; method
    /// "forceToCenterOnItem" (argument: the item's object).
    static void registerType();

    /// Axes along which centring moves the content.
    ScrollType scrollType = ScrollType::X;
    /// Factor applied to the nearest item's normal scale.
    float zoomSize = 0.0f;
    /// Duration of every scale change, seconds.
    float zoomTime = 0.0f;
    /// Duration of the centring glide, seconds.
    static constexpr float animTime = 0.15f;

    /// Centres the item whose object is `target` and zooms it. An object that is not an
    /// item of the list is refused (logged).
    void forceToCenterOnItem(engine::GameObject* target);

    /// The item nearest the middle of the view (ties: the earlier child), or nullptr.
    engine::RectTransform* getCloseItem() const;

    void awake() override;
    void start() override;
    /// forceToCenterOnItem for editor-wired events (their argument is an object reference).
    void forceToCenterOnItemOf(engine::Handle<engine::GameObject> target) { forceToCenterOnItem(target.get()); }

private:
    void touchMoved(int touchFingerId, glm::vec2 touchPosition);
    void touchEnded(int touchFingerId, glm::vec2 touchPosition);
    glm::vec3 middle() const;
    void CenterOnItem(engine::RectTransform& target);
    void zoomOnItem(const engine::RectTransform* target, float scale);
    void defaultPosition();

    engine::Handle<engine::ScrollRect> scrollRect_;
    engine::Handle<engine::RectTransform> maskTransform_;
    engine::Handle<engine::RectTransform> content_;
    engine::Handle<TouchHandler> touchHandler_;
    std::vector<glm::vec3> panelSizes_;
};
