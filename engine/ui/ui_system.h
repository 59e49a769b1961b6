#pragma once
// The UI service: lays out every canvas, turns the frame's touches and the mouse into
// pointer events (pointer_events.h), answers UI ray casts and draws the canvases.
//
// Frame: in the input phase (after the InputSystem has read this frame's touches, before
// any component's start or update) the layout is brought up to date and every pointer's
// events are sent; in the render phase, after the world's cameras and before the GUI pass,
// every canvas is drawn, in increasing sortingOrder. Labels (engine/text) on objects with
// a RectTransform under a canvas are placed and drawn with their canvas, in tree order; a
// Label elsewhere keeps drawing itself on the GUI pass.
//
// The pointers are the contact road's contacts (contact_road.h): one per finger (its finger
// id) and one for the primary mouse button (PointerEventData::mouseId), each with its own
// pressed, hovered and dragged objects. While the input is held (InputSystem::hold),
// pointers that are down let go without a click and no new one is taken; a late end after
// the hold counts as a cancel.
//
// The element under a pointer is found by a UI ray cast when it comes down and whenever it
// moves out of the region in which the last cast's answer holds (inside the element it hit
// and outside every element above it, with the elements unchanged); moving within that
// region, or staying still, costs one hit test. Where no element is, the object under the
// pointer is the contact's collider (the road's one point query for that contact).

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/input/touch.h"
#include "engine/render/rect.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class Canvas;
class ContactRoad;
struct Contact;
class GameObject;
class Graphic;
class Label;
class RectTransform;
class RenderContext;
class Texture;
class World;

class UiSystem : public System {
public:
    UiSystem();
    ~UiSystem() override;

    /// Pixels a pressed pointer must move before it drags (and stops being a click).
    float dragThreshold = 10.0f;

    void beginFrame() override;
    void render() override;

    /// One element hit by a UI ray cast.
    struct Hit {
        GameObject* object = nullptr;
        Graphic* graphic = nullptr;
        Canvas* canvas = nullptr;
    };
    /// Every ray-cast target (an enabled Graphic with raycastTarget, active, on an enabled
    /// canvas, inside every mask above it) whose rectangle holds the screen point (pixels,
    /// origin bottom-left), topmost first. `out` is cleared first.
    void raycastAll(glm::vec2 screenPoint, std::vector<Hit>& out);
    /// Whether any ray-cast target lies under the screen point.
    bool isPointerOverUi(glm::vec2 screenPoint);
    /// The topmost object under a screen point: a UI ray-cast target, or else the object
    /// of the 2D collider there (through the main camera); nullptr when neither.
    GameObject* objectAt(glm::vec2 screenPoint);

    /// The element's screen rectangle (pixels, origin bottom-left; the box around its
    /// corners), or nothing when it is not below an enabled, active canvas.
    std::optional<Rect> screenRect(const RectTransform& element);
    /// A screen point in the element's own units (relative to its pivot).
    glm::vec2 screenToLocal(const RectTransform& element, glm::vec2 screenPoint);

    /// Lays out every canvas whose rectangles, settings or screen changed since its last
    /// layout; costs a few comparisons when nothing did.
    void layoutIfNeeded();
    /// Layouts done so far (every canvas counts once per layout).
    unsigned long long layoutCount() const { return layouts_; }

    /// The state of a pointer that is down (nullptr when it is not).
    const PointerEventData* pointer(int pointerId) const;
    /// Full UI ray casts made to route pointers so far (tests, benchmarks).
    unsigned long long pointerRaycasts() const { return pointerRaycasts_; }

    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);

private:
    struct Element {
        GameObject* object;
        RectTransform* rect;
        Graphic* graphic;
        Label* label;
        Canvas* canvas;
        glm::mat4 toWorld;
        Rect clip;
        bool clipped;
        mutable bool haveLocal = false; // toLocal is worked out on the first hit test
        mutable glm::mat4 toLocal{1.0f};
    };
    struct PointerState {
        PointerEventData data;
        Handle<GameObject> dragCandidate;
        std::vector<Handle<GameObject>> hovered; // the element under it and its ancestors
        std::vector<Handle<GameObject>> wasHovered; // what hovered held before the latest move (kept for its room)
        bool active = false;
        // Where the last UI ray cast's answer holds (see elementUnder): an open box around
        // the point it was made at, the elements' stamp then, and the element it hit.
        glm::vec2 castLo{0.0f}, castHi{0.0f};
        std::uint64_t castStamp = 0; // 0: no cast yet
        int castElement = -1;        // index into elements_, -1 for none
    };

    void sortCanvases();
    void layout(Canvas& canvas);
    void buildElements();
    void collect(Canvas& canvas, GameObject& object, const Rect* clip, bool drawable);
    bool hits(const Element& e, glm::vec2 screenPoint) const;
    void placeLabel(Canvas& canvas, Label& label, const RectTransform& rect);
    void drawLabel(RenderContext& context, const Element& e, const glm::mat4& toTarget);
    GameObject* topmost(glm::vec2 screenPoint);
    /// The topmost ray-cast target under the pointer's contact (see the region above).
    GameObject* elementUnder(PointerState& p, glm::vec2 screenPoint);
    /// Shrinks the open box [lo, hi] around `p` so that it keeps out of the element.
    void keepOut(const Element& e, glm::vec2 p, glm::vec2& lo, glm::vec2& hi) const;
    /// The element under the contact, or else the object of its collider.
    GameObject* objectUnder(PointerState& p, Contact& c, ContactRoad& road);

    void processPointers();
    PointerState& state(int id);
    void pointerDown(PointerState& p, Contact& c, ContactRoad& road);
    void pointerMove(PointerState& p, Contact& c, ContactRoad& road);
    void pointerUp(PointerState& p, Contact* c, ContactRoad* road);
    void hover(PointerState& p, GameObject* over);

    std::vector<Canvas*> canvases_;
    bool canvasesSorted_ = false;
    std::vector<Element> elements_;
    std::uint64_t elementsStamp_ = 1; // changes whenever a rebuilt list differs
    std::uint64_t elementsHash_ = 0;
    std::vector<Texture*> toDecode_;
    std::vector<PointerState> pointers_;
    std::vector<Handle<GameObject>> chainScratch_;
    unsigned long long layouts_ = 0;
    unsigned long long pointerRaycasts_ = 0;
};

} // namespace engine
