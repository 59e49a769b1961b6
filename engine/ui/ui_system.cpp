/*
 * Turns a set of canvases into one flat, back-to-front list of elements, and uses that list for
 * drawing, ray casts and pointer events alike. Layout comes first, because the list copies each
 * element's world matrix; sorting comes next, because list order is draw order and hit testing
 * walks it backwards. A stamp that moves when the list's hit-relevant content differs lets a
 * pointer reuse its last cast. Contacts from the road then drive hover, press, drag and click
 * events, which are sent through handler interfaces found on the object or its ancestors. Handlers
 * may destroy objects midway, so liveness is checked again between steps.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/render_context.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/text/label.h"
#include "engine/ui/canvas.h"
#include "engine/ui/contact_road.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Reads p[0] before looping, so n must be at least 1. Corners (10,20), (30,20), (30,40), (10,40)
// give {10, 20, 20, 20}.
Rect boxAround(const glm::vec2* p, int n) {
    glm::vec2 lo = p[0], hi = p[0];
    for (int i = 1; i < n; ++i) lo = glm::min(lo, p[i]), hi = glm::max(hi, p[i]);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Rectangles that do not meet give a zero size, not a negative one: x spans 0..10 and 20..30 give
// x0 = 20, x1 = 10 and a width of max(0, -10) = 0.
Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

/// A world point of a canvas as screen pixels.
glm::vec2 toScreen(const Canvas& canvas, const glm::vec3& world) {
    // layout() puts a screen-space canvas's root at the middle of the screen and scales it to
    // pixels, so world x and y already are screen pixels.
    if (canvas.renderMode == CanvasRenderMode::ScreenSpace) return glm::vec2(world);
    const Camera* cam = Camera::main();
    return cam ? glm::vec2(cam->worldToScreenPoint(world)) : glm::vec2(world);
}

/// A screen point as a world point of a canvas (on the canvas's plane for world space).
glm::vec3 toWorld(const Canvas& canvas, glm::vec2 screen) {
    if (canvas.renderMode == CanvasRenderMode::ScreenSpace) return {screen, 0.0f};
    const Camera* cam = Camera::main();
    if (!cam) return {screen, 0.0f};
    // The canvas's own depth as the camera sees it is handed back to the unprojection, so the
    // point lands at the canvas's distance.
    const float depth = cam->worldToScreenPoint(canvas.transform().position()).z;
    return cam->screenToWorldPoint({screen, depth});
}

bool usable(const Behaviour* b) { return b && b->alive() && b->isActiveAndEnabled(); }

/// The components of type H on one object that take events (enabled and active).
template <class H>
void handlersOn(GameObject& object, std::vector<std::pair<Component*, H*>>& out) {
    out.clear();
    for (auto& c : object.components()) {
        if (!c->alive()) continue;
        // The handler interface is reached by a cast from the component, so both pointers are
        // kept: the component for liveness checks and guarding, the interface for the call.
        auto* h = dynamic_cast<H*>(c.get());
        if (!h || !c->isActiveAndEnabled()) continue;
        out.emplace_back(c.get(), h);
    }
}

// Applies the same filter as handlersOn but stops at the first match and fills no list.
template <class H>
bool hasHandler(GameObject& object) {
    for (auto& c : object.components())
        if (c->alive() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
    return false;
}

/// Sends an event to every handler of type H on the object. False when there is none.
template <class H, class F>
bool sendTo(GameObject* object, const char* what, F&& call) {
    if (!object || !object->alive()) return false;
    // The handlers are gathered before any is called, so a call that adds or removes components
    // does not disturb the iteration.
    std::vector<std::pair<Component*, H*>> handlers;
    handlersOn<H>(*object, handlers);
    for (auto& [component, handler] : handlers) {
        // An earlier handler in this same loop may have destroyed this one.
        if (!component->alive()) continue;
        object->world().guarded(component, what, [&, h = handler] { call(*h); });
    }
    // Tells whether handlers were found, not whether they ran: one that was skipped as dead still
    // counts.
    return !handlers.empty();
}

/// The nearest object, from `object` upwards, with a handler of type H.
template <class H>
GameObject* findUpwards(GameObject* object) {
    // The search starts at the object itself, and a null object gives null, so callers can pass a
    // missed hit straight in.
    for (GameObject* o = object; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (o->alive() && hasHandler<H>(*o)) return o;
    return nullptr;
}

// An object with any one of the three drag interfaces stops the climb, so begin, drag and end
// events all go to that single object even if an ancestor implements more of them.
GameObject* findDragTarget(GameObject* object) {
    for (GameObject* o = object; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (o->alive() && (hasHandler<BeginDragHandler>(*o) || hasHandler<DragHandler>(*o) || hasHandler<EndDragHandler>(*o)))
            return o;
    return nullptr;
}

} // namespace

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

void UiSystem::addCanvas(Canvas& canvas) {
    // Adding a canvas twice keeps one entry; a second would draw its elements twice.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
    canvasesSorted_ = false;
}

// Erasing keeps the order of the rest, so canvasesSorted_ can stay as it is.
void UiSystem::removeCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }

void UiSystem::sortCanvases() {
    // sortingOrder is a plain field: check the order every time, sort only when it is off.
    auto before = [](const Canvas* a, const Canvas* b) {
        // A lower order comes earlier and so lies further back. Equal orders fall back to the
        // serial, which keeps the result independent of the order of registration.
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->serial() < b->serial();
    };
    if (!canvasesSorted_ || !std::is_sorted(canvases_.begin(), canvases_.end(), before))
        std::stable_sort(canvases_.begin(), canvases_.end(), before);
    canvasesSorted_ = true;
}

// Layout ------------------------------------------------------------------------------------

void UiSystem::layoutIfNeeded() {
    for (Canvas* canvas : canvases_)
        if (canvas->alive() && canvas->isRootCanvas()) layout(*canvas);
}

void UiSystem::layout(Canvas& canvas) {
    const int w = Screen::width(), h = Screen::height();
    const float scale = canvas.renderMode == CanvasRenderMode::ScreenSpace ? canvas.scaleFor(w, h) : 1.0f;
    const bool turned = canvas.renderMode == CanvasRenderMode::ScreenSpace && canvas.quarterTurn;
    // Everything the layout depends on, gathered for one comparison. The generation is shared by
    // all canvases, so when it moves, each root canvas is laid out again.
    Canvas::Applied now{RectTransform::generation(), w, h, scale, canvas.renderMode, turned};
    const Canvas::Applied& was = canvas.applied_;
    if (now.generation == was.generation && now.width == was.width && now.height == was.height &&
        now.scale == was.scale && now.mode == was.mode && now.turned == was.turned)
        return;
    RectTransform& root = canvas.rectTransform();
    if (canvas.renderMode == CanvasRenderMode::ScreenSpace) {
        // The root is centred with a pivot of 0.5, so its rectangle covers the screen exactly once
        // the scale is applied.
        Transform& t = canvas.transform();
        t.setPosition({static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f, 0.0f});
        // Turned as a turned camera turns its view: the canvas's right down the screen.
        t.setRotation(turned ? glm::angleAxis(glm::radians(-90.0f), glm::vec3(0.0f, 0.0f, 1.0f))
                             : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        t.setLocalScale({scale, scale, 1.0f});
        root.sizeDriven_ = true;
        const float across = static_cast<float>(turned ? h : w), up = static_cast<float>(turned ? w : h);
        // Sizes are in canvas units. At 1920x1080 and scale 2 the root is 960x540, which the local
        // scale brings back to 1920x1080. On a turned canvas the two screen sides swap before the
        // division.
        root.drivenSize_ = {across / scale, up / scale};
        root.pivot_ = {0.5f, 0.5f};
    } else {
        root.sizeDriven_ = false;
    }
    // Every element below, active or not (an element activated later is in place at once).
    struct Walk {
        static void children(const RectTransform& parent) {
            const glm::vec2 size = parent.size(), pivot = parent.pivot();
            for (Transform* child : parent.transform().children()) {
                auto* rt = child->gameObject().getComponent<RectTransform>();
                // A child without a RectTransform ends the walk on its branch: nothing below it is
                // placed.
                if (!rt) continue;
                // Parents are placed before their children, because the recursion reads the size
                // and pivot this call has just settled.
                rt->place(size, pivot);
                children(*rt);
            }
        }
    };
    Walk::children(root);
    // Stores the generation read before the placing, so a change that happens during it still
    // shows up in the next comparison.
    canvas.applied_ = now;
    ++layouts_;
}

// Elements ----------------------------------------------------------------------------------

void UiSystem::buildElements() {
    layoutIfNeeded();
    sortCanvases();
    elements_.clear();
    for (Canvas* canvas : canvases_) {
        // A nested canvas is reached through its root's tree; starting from it as well would list
        // its elements twice.
        if (!canvas->alive() || !canvas->isRootCanvas()) continue;
        // A disabled canvas draws nothing, but its labels still belong to it (they do not
        // fall back to drawing themselves).
        collect(*canvas, canvas->gameObject(), nullptr, canvas->isActiveAndEnabled());
    }
    // What the pointers' regions depend on: a list that differs in any of it gets a new stamp.
    std::uint64_t h = 1469598103934665603ull;
    // Folds in one byte at a time, by xor and then multiply, so the order of the elements affects
    // the result as well as their content.
    auto mix = [&h](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    const int screen[2] = {Screen::width(), Screen::height()};
    mix(screen, sizeof screen);
    for (const Element& e : elements_) {
        // Only what can change a hit is mixed in. A new colour or text, for instance, leaves the
        // stamp alone and the pointers' cached casts stay usable.
        const bool target = e.graphic && e.graphic->raycastTarget;
        const Rect r = e.rect->rect();
        mix(&e.object, sizeof e.object);
        mix(&target, sizeof target);
        mix(&e.toWorld, sizeof e.toWorld);
        mix(&r, sizeof r);
        mix(&e.clipped, sizeof e.clipped);
        if (e.clipped) mix(&e.clip, sizeof e.clip);
    }
    if (h != elementsHash_) {
        elementsHash_ = h;
        // The stamp starts at 1 and only grows, so the 0 in a fresh PointerState cannot match it.
        ++elementsStamp_;
    }
}

// Walks the tree parent first and siblings in order, so children end up above their parent. An
// inactive object, or one without a RectTransform, cuts off its whole subtree.
void UiSystem::collect(Canvas& canvas, GameObject& object, const Rect* clip, bool drawable) {
    if (!object.alive() || !object.activeInHierarchy()) return;
    auto* rt = object.getComponent<RectTransform>();
    if (!rt) return;
    const RectTransform::Parts& parts = rt->parts();
    Graphic* graphic = parts.graphic;
    Label* label = parts.label;
    // Placed before the drawable test, so labels of a disabled canvas are still marked as the
    // canvas's own.
    if (label) placeLabel(canvas, *label, *rt);
    // Only usable parts are stored, so later passes can take a non-null graphic or label as one
    // that was enabled when the list was built.
    if (drawable && (usable(graphic) || usable(label)))
        elements_.push_back({&object, rt, usable(graphic) ? graphic : nullptr, usable(label) ? label : nullptr,
                             &canvas, object.transform().localToWorldMatrix(), clip ? *clip : Rect{}, clip != nullptr});
    Rect childClip;
    const Rect* below = clip;
    // A mask clips what is below it, not its own element, which was pushed above with the
    // inherited clip.
    if (RectMask* mask = parts.mask; usable(mask)) {
        glm::vec3 corners[4];
        rt->worldCorners(corners);
        glm::vec2 screen[4];
        for (int i = 0; i < 4; ++i) screen[i] = toScreen(canvas, corners[i]);
        // The clip is an upright box: a rotated mask clips to the box around its corners.
        childClip = boxAround(screen, 4);
        if (clip) childClip = intersect(childClip, *clip);
        // Points into this stack frame, which outlives the recursion below; elements copy the
        // rectangle rather than keep the pointer.
        below = &childClip;
    }
    for (Transform* child : object.transform().children()) collect(canvas, child->gameObject(), below, drawable);
}

void UiSystem::placeLabel(Canvas& canvas, Label& label, const RectTransform& rect) {
    // The label lays its text out in pixels at the canvas's scale, inside the element's
    // screen box; drawLabel maps that back into the element's own units.
    label.placeOnCanvas(Time::frameCount());
    // The floor keeps drawLabel's division by pixelScale away from zero.
    const float ppu = std::max(1e-4f, canvas.pixelsPerUnit());
    glm::vec3 corners[4];
    rect.worldCorners(corners);
    glm::vec2 screen[4];
    for (int i = 0; i < 4; ++i) screen[i] = toScreen(canvas, corners[i]);
    const glm::vec2 size = rect.size();
    label.pixelScale = ppu;
    label.screenPosition = boxAround(screen, 4).position();
    // Taken from the element's own size rather than from the screen box, which grows when the
    // element is rotated. An element of 200x50 at 1.5 pixels per unit gives 300x75.
    label.screenSize = size * ppu;
}

bool UiSystem::hits(const Element& e, glm::vec2 p) const {
    // The clip is in screen pixels, so it can reject a point before any matrix is inverted.
    if (e.clipped && !e.clip.contains(p)) return false;
    // The inverse is worked out once per element and kept. It cannot go stale, since rebuilding
    // the list makes new elements.
    if (!e.haveLocal) {
        e.toLocal = glm::inverse(e.toWorld);
        e.haveLocal = true;
    }
    const glm::vec3 world = toWorld(*e.canvas, p);
    const glm::vec2 local(e.toLocal * glm::vec4(world, 1.0f));
    const Rect r = e.rect->rect();
    // Testing in the element's own space handles rotation and scale; points on the edges count as
    // inside.
    return local.x >= r.x && local.x <= r.xMax() && local.y >= r.y && local.y <= r.yMax();
}

void UiSystem::raycastAll(glm::vec2 p, std::vector<Hit>& out) {
    out.clear();
    buildElements();
    // The list runs back to front, so walking it in reverse gives the topmost element first.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if (it->graphic && it->graphic->raycastTarget && hits(*it, p)) out.push_back({it->object, it->graphic, it->canvas});
}

bool UiSystem::isPointerOverUi(glm::vec2 p) {
    buildElements();
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if (it->graphic && it->graphic->raycastTarget && hits(*it, p)) return true;
    return false;
}

// Searches elements_ as it stands, so the caller must have built the list. UI wins over colliders,
// which are asked only when no element is hit.
GameObject* UiSystem::topmost(glm::vec2 p) {
    // Handlers may destroy elements between two pointers of a frame: those no longer count.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
        if (it->graphic && it->graphic->alive() && it->graphic->raycastTarget && hits(*it, p)) return it->object;
    if (const Camera* cam = Camera::main()) {
        const glm::vec3 w = cam->screenToWorldPoint({p, 0.0f});
        // A ray with no direction asks for the collider at the point itself.
        RaycastHit2D hit = Physics2D::raycast(glm::vec2(w), glm::vec2(0.0f));
        if (hit.collider) return &hit.collider->gameObject();
    }
    return nullptr;
}

GameObject* UiSystem::objectAt(glm::vec2 p) {
    buildElements();
    return topmost(p);
}

std::optional<Rect> UiSystem::screenRect(const RectTransform& element) {
    Canvas* canvas = element.canvas();
    // Climbs from a nested canvas to its root, because layout and render mode are taken from the
    // root.
    while (canvas && !canvas->isRootCanvas()) {
        Transform* up = canvas->transform().parent();
        canvas = up ? up->gameObject().getComponentInParent<Canvas>() : nullptr;
    }
    if (!canvas || !canvas->isActiveAndEnabled()) return std::nullopt;
    // Brings this one canvas up to date, so the answer also holds after changes made earlier in
    // the frame.
    layout(*canvas);
    glm::vec3 corners[4];
    element.worldCorners(corners);
    glm::vec2 screen[4];
    for (int i = 0; i < 4; ++i) screen[i] = toScreen(*canvas, corners[i]);
    return boxAround(screen, 4);
}

glm::vec2 UiSystem::screenToLocal(const RectTransform& element, glm::vec2 screenPoint) {
    Canvas* canvas = element.canvas();
    const glm::vec3 world = canvas ? toWorld(*canvas, screenPoint) : glm::vec3(screenPoint, 0.0f);
    return glm::vec2(element.transform().inverseTransformPoint(world));
}

// Pointers ----------------------------------------------------------------------------------

const PointerEventData* UiSystem::pointer(int id) const {
    // The address returned points into pointers_, so it holds only until state() adds an entry for
    // a new id.
    for (auto& p : pointers_)
        if (p.active && p.data.pointerId == id) return &p.data;
    return nullptr;
}

// Finds an entry by id whether it is active or not. Entries are not removed, so a returning finger
// reuses its lists' room.
UiSystem::PointerState& UiSystem::state(int id) {
    for (auto& p : pointers_)
        if (p.data.pointerId == id) return p;
    pointers_.emplace_back();
    pointers_.back().data.pointerId = id;
    return pointers_.back();
}

void UiSystem::beginFrame() {
    layoutIfNeeded();
    processPointers();
}

void UiSystem::processPointers() {
    World* world = World::currentOrNull();
    ContactRoad* road = world ? world->findService<ContactRoad>() : nullptr;
    if (!road) return;
    const bool anyActive = std::any_of(pointers_.begin(), pointers_.end(), [](auto& p) { return p.active; });
    if (road->held()) {
        // Nothing answers while the input is held: a pointer that is down lets go without a
        // click, and new ones are not taken until the hold ends.
        for (auto& p : pointers_)
            if (p.active) pointerUp(p, nullptr, nullptr);
        return;
    }
    // With no contact and no pointer down, the rebuild of the element list is skipped.
    if (road->contacts().empty() && !anyActive) return;
    buildElements();
    for (Contact& c : road->contactsToResolve()) {
        // Looked up afresh for each contact, since adding an entry may move the others in memory.
        PointerState& p = state(c.id);
        switch (c.phase) {
        case TouchPhase::Began:
            // A press that never saw its end is cancelled first, so its pressed, dragged and
            // hovered objects get their closing events before the state is reused.
            if (p.active) pointerUp(p, nullptr, nullptr);
            pointerDown(p, c, *road);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            // A still finger is handled like a moving one, because elements may have moved beneath
            // it. A contact whose start was not taken is ignored.
            if (p.active) pointerMove(p, c, *road);
            break;
        case TouchPhase::Ended:
            // A late end comes after a hold, on a screen that may have changed: no click.
            if (p.active) pointerUp(p, &c, c.late ? nullptr : road);
            break;
        case TouchPhase::Canceled:
            if (p.active) pointerUp(p, &c, nullptr);
            break;
        }
    }
}

void UiSystem::keepOut(const Element& e, glm::vec2 p, glm::vec2& lo, glm::vec2& hi) const {
    // Only screen-space elements have a fixed screen box; near any other, every move casts.
    if (e.canvas->renderMode != CanvasRenderMode::ScreenSpace) {
        // An empty open box contains no point, so elementUnder's region test fails next time and
        // casts again.
        lo = hi = p;
        return;
    }
    const Rect r = e.rect->rect();
    const glm::vec2 corners[4] = {{r.x, r.y}, {r.xMax(), r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}};
    glm::vec2 screen[4];
    for (int i = 0; i < 4; ++i) screen[i] = glm::vec2(e.toWorld * glm::vec4(corners[i], 0.0f, 1.0f));
    Rect box = boxAround(screen, 4);
    // The clipped-away part cannot be hit, so only the visible part has to be kept out.
    if (e.clipped) box = intersect(box, e.clip);
    // A margin for the rounding of the element's own hit test.
    constexpr float margin = 0.05f;
    const glm::vec2 a{box.x - margin, box.y - margin}, b{box.xMax() + margin, box.yMax() + margin};
    // Of the sides of the box that `p` lies beyond, keep the one that leaves the largest box.
    glm::vec2 bestLo = p, bestHi = p;
    // Below zero, so that even a candidate with no area is taken over none.
    float best = -1.0f;
    auto consider = [&](glm::vec2 l, glm::vec2 h) {
        const float area = (h.x - l.x) * (h.y - l.y);
        if (area > best) best = area, bestLo = l, bestHi = h;
    };
    // Each candidate cuts the region at one side of the element. In a region from (-1,-1) to
    // (801,601), with the widened box spanning (100,100) to (300,200) and p at (50,50), cutting at
    // the left side leaves 101x602 = 60802 and cutting at the bottom leaves 802x101 = 81002, so
    // hi.y becomes 100.
    if (p.x <= a.x) consider(lo, {std::min(hi.x, a.x), hi.y});
    if (p.x >= b.x) consider({std::max(lo.x, b.x), lo.y}, hi);
    if (p.y <= a.y) consider(lo, {hi.x, std::min(hi.y, a.y)});
    if (p.y >= b.y) consider({lo.x, std::max(lo.y, b.y)}, hi);
    lo = bestLo; // inside the box (a rotated or clipped-away corner): no region at all
    hi = bestHi;
}

// Returns the object rather than the list entry, so a handler that causes a rebuild leaves the
// caller with no reference into elements_.
GameObject* UiSystem::elementUnder(PointerState& p, glm::vec2 at) {
    // The comparisons are strict because the box is open: a point exactly on a side may already
    // touch the element kept out there.
    if (p.castStamp == elementsStamp_ && at.x > p.castLo.x && at.x < p.castHi.x && at.y > p.castLo.y &&
        at.y < p.castHi.y) {
        // A miss is remembered too: throughout the region no target lies under the point, so no
        // hit test is needed.
        if (p.castElement < 0) return nullptr;
        const Element& e = elements_[static_cast<std::size_t>(p.castElement)];
        // The region only rules out the elements above the one that was hit, so leaving that
        // element has to be tested here. If the test fails, a full cast follows.
        if (e.graphic && e.graphic->alive() && e.graphic->raycastTarget && hits(e, at)) return e.object;
    }
    ++pointerRaycasts_;
    // Starts one pixel beyond the screen on each side, so points on the screen's edge pass the
    // strict comparisons.
    glm::vec2 lo{-1.0f, -1.0f}, hi{static_cast<float>(Screen::width()) + 1.0f, static_cast<float>(Screen::height()) + 1.0f};
    int found = -1;
    for (int i = static_cast<int>(elements_.size()) - 1; i >= 0; --i) {
        const Element& e = elements_[static_cast<std::size_t>(i)];
        // Handlers may destroy elements between two pointers of a frame: those no longer count.
        if (!e.graphic || !e.graphic->alive() || !e.graphic->raycastTarget) continue;
        if (hits(e, at)) {
            found = i;
            break;
        }
        // Each element passed over lies above the eventual hit, so the region must avoid it. Those
        // below the hit cannot change the answer and are not looked at.
        keepOut(e, at, lo, hi);
    }
    p.castLo = lo;
    p.castHi = hi;
    p.castStamp = elementsStamp_;
    p.castElement = found;
    return found < 0 ? nullptr : elements_[static_cast<std::size_t>(found)].object;
}

GameObject* UiSystem::objectUnder(PointerState& p, Contact& c, ContactRoad& road) {
    GameObject* element = elementUnder(p, c.screen);
    // Written on a miss as well, so the contact does not keep an element from an earlier frame.
    c.uiElement = element;
    if (element) return element;
    if (!Camera::main()) return nullptr;
    const RaycastHit2D& hit = road.hit(c);
    return hit.collider ? &hit.collider->gameObject() : nullptr;
}

void UiSystem::hover(PointerState& p, GameObject* over) {
    auto& next = chainScratch_;
    next.clear();
    // The chain runs from the object up to the root; a null object gives an empty chain, which
    // makes everything hovered so far get its exit.
    for (GameObject* o = over; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        next.emplace_back(o);
    auto contains = [](const std::vector<Handle<GameObject>>& list, GameObject* o) {
        return std::any_of(list.begin(), list.end(), [o](const Handle<GameObject>& r) { return r.get() == o; });
    };
    // The two lists swap places, so neither is allocated again once they have room.
    std::swap(p.wasHovered, p.hovered);
    p.hovered.assign(next.begin(), next.end());
    const std::vector<Handle<GameObject>>& old = p.wasHovered;
    // Exits go first, innermost object outwards. Moving between two children of one panel sends an
    // exit to the first and an enter to the second; the panel is in both chains and hears nothing.
    for (auto& r : old)
        if (GameObject* o = r.get(); o && !contains(next, o))
            sendTo<PointerExitHandler>(o, "onPointerExit", [&](PointerExitHandler& h) { h.onPointerExit(p.data); });
    // Enters run the other way, from the outermost ancestor in, so a parent is entered before its
    // child.
    for (auto it = next.rbegin(); it != next.rend(); ++it)
        if (GameObject* o = it->get(); o && !contains(old, o))
            sendTo<PointerEnterHandler>(o, "onPointerEnter", [&](PointerEnterHandler& h) { h.onPointerEnter(p.data); });
}

void UiSystem::pointerDown(PointerState& p, Contact& c, ContactRoad& road) {
    const glm::vec2 position = c.screen;
    p.active = true;
    p.data.position = position;
    p.data.pressPosition = position;
    p.data.delta = {0.0f, 0.0f};
    p.data.dragging = false;
    p.data.pointerDrag.reset();
    p.data.eligibleForClick = true;
    p.castStamp = 0; // a new finger: its first cast starts afresh
    GameObject* hit = objectUnder(p, c, road);
    p.data.pointerCurrent = hit;
    hover(p, hit);
    // A press belongs to the nearest object that handles it. With no such object, the nearest
    // click handler is recorded instead, so a widget that only handles clicks can still match on
    // release.
    GameObject* pressed = findUpwards<PointerDownHandler>(hit);
    if (pressed)
        sendTo<PointerDownHandler>(pressed, "onPointerDown", [&](PointerDownHandler& h) { h.onPointerDown(p.data); });
    else
        pressed = findUpwards<PointerClickHandler>(hit);
    // Recorded after onPointerDown has been sent, so the handler does not yet see itself as
    // pointerPress.
    p.data.pointerPress = pressed;
    // Fixed at the press: a later drag goes to what was under the pointer then, not to what it has
    // since moved over.
    p.dragCandidate = findDragTarget(hit);
}

void UiSystem::pointerMove(PointerState& p, Contact& c, ContactRoad& road) {
    const glm::vec2 position = c.screen;
    // Must come before the position is overwritten, as it is the step since the last event.
    p.data.delta = position - p.data.position;
    p.data.position = position;
    GameObject* hit = objectUnder(p, c, road);
    p.data.pointerCurrent = hit;
    hover(p, hit);
    // Measured from the press position, so many small steps add up. Pressed at (100,100) and now
    // at (106,108), the distance is 10, which meets the default threshold.
    if (!p.data.dragging && p.dragCandidate &&
        glm::length(position - p.data.pressPosition) >= dragThreshold) {
        GameObject* target = p.dragCandidate.get();
        p.data.dragging = true;
        p.data.pointerDrag = target;
        // Stays off until the next press, so dragging back to the start does not produce a click.
        p.data.eligibleForClick = false;
        // The drag takes the pointer over: a pressed widget elsewhere lets go.
        if (GameObject* pressed = p.data.pointerPress.get(); pressed && pressed != target) {
            sendTo<PointerUpHandler>(pressed, "onPointerUp", [&](PointerUpHandler& h) { h.onPointerUp(p.data); });
            // Cleared so that pointerUp does not send this widget a second onPointerUp.
            p.data.pointerPress.reset();
        }
        sendTo<BeginDragHandler>(target, "onBeginDrag", [&](BeginDragHandler& h) { h.onBeginDrag(p.data); });
    }
    // The move that starts a drag also sends its first onDrag, right after onBeginDrag; a pointer
    // that stays still sends none.
    if (p.data.dragging && p.data.delta != glm::vec2(0.0f))
        sendTo<DragHandler>(p.data.pointerDrag.get(), "onDrag", [&](DragHandler& h) { h.onDrag(p.data); });
}

// Without a contact (a hold began) the pointer lets go where it was; without the road (a
// hold, a cancel, a late end) it lets go without a click.
void UiSystem::pointerUp(PointerState& p, Contact* c, ContactRoad* road) {
    const glm::vec2 position = c ? c->screen : p.data.position;
    // A road implies a contact: the cast below dereferences both when the pointer is not
    // cancelled.
    const bool canceled = road == nullptr;
    p.data.delta = position - p.data.position;
    p.data.position = position;
    GameObject* hit = canceled ? nullptr : objectUnder(p, *c, *road);
    p.data.pointerCurrent = hit;
    if (GameObject* pressed = p.data.pointerPress.get()) {
        sendTo<PointerUpHandler>(pressed, "onPointerUp", [&](PointerUpHandler& h) { h.onPointerUp(p.data); });
        // The release must resolve to the same click handler as the press, so pressing a button's
        // icon and releasing on its text still clicks. The liveness check is there because
        // onPointerUp may have destroyed the object.
        if (!canceled && p.data.eligibleForClick && pressed->alive() && findUpwards<PointerClickHandler>(hit) == pressed)
            sendTo<PointerClickHandler>(pressed, "onPointerClick", [&](PointerClickHandler& h) { h.onPointerClick(p.data); });
    }
    // Sent for a cancelled pointer too, so each drag that began gets its end.
    if (p.data.dragging)
        sendTo<EndDragHandler>(p.data.pointerDrag.get(), "onEndDrag", [&](EndDragHandler& h) { h.onEndDrag(p.data); });
    hover(p, nullptr);
    // State is cleared only after the events, so their handlers can still read what was pressed
    // and dragged.
    p.active = false;
    p.data.dragging = false;
    p.data.pointerPress.reset();
    p.data.pointerDrag.reset();
    p.dragCandidate.reset();
}

// Drawing -----------------------------------------------------------------------------------

void UiSystem::render() {
    World* world = World::currentOrNull();
    RenderSystem* rs = world ? world->findService<RenderSystem>() : nullptr;
    // Done before the early return, so labels are placed with their canvas even in a frame that
    // draws nothing.
    buildElements();
    if (!rs || !rs->display() || !rs->display()->renderer() || !rs->drawingFrame()) return;
    Display& d = *rs->display();
    SDL_Renderer* sdl = d.renderer();
    DrawList& list = rs->drawList();
    RenderContext context(list, sdl, d.rendererId(), d.width(), d.height());
    const float targetH = static_cast<float>(d.height());
    glm::mat4 flip(1.0f);
    // UI space has y going up and the target has it going down, so y becomes height - y: at a
    // height of 1080, 1000 becomes 80.
    flip[1][1] = -1.0f;
    flip[3][1] = targetH;
    const Camera* camera = Camera::main();
    // UI pictures follow the art's convention of the world's: at a canvas scale of 1 (its
    // reference screen), 100 px per unit. The densest canvas decides for the pass.
    const float worldDensity = Texture::screenDensity();
    float uiDensity = 0.0f;
    for (const Element& e : elements_)
        uiDensity = std::max(uiDensity, e.canvas->renderMode == CanvasRenderMode::ScreenSpace
                                            ? 100.0f * e.canvas->scaleFor(d.width(), d.height())
                                            : worldDensity);
    // With no elements the density stays at 0 and the world's setting is left in place.
    if (uiDensity > 0) Texture::setScreenDensity(uiDensity);
    struct Restore {
        float density;
        // Restores the world's density on each way out, including the early return below.
        ~Restore() { Texture::setScreenDensity(density); }
    } restore{worldDensity};
    // The frame's pictures together, on several threads, before any is drawn.
    toDecode_.clear();
    for (const Element& e : elements_)
        if (e.graphic) e.graphic->listTextures(toDecode_);
    Texture::decodeAll(toDecode_, Texture::decodeThreads(), sdl, d.rendererId());
    toDecode_.clear();
    // A frame nobody reads places nothing (its pictures are decoded above all the same).
    if (!rs->rasterisingFrame()) return;
    bool clipOn = false;
    Rect clipNow;
    for (const Element& e : elements_) {
        const bool screen = e.canvas->renderMode == CanvasRenderMode::ScreenSpace;
        if (!screen && !camera) continue;
        // The clip is set only when it differs from the one in force, so neighbours under the same
        // mask share it.
        if (e.clipped != clipOn || (e.clipped && !(e.clip == clipNow))) {
            if (e.clipped) {
                // The edges are rounded, not the size, so clips that share an edge meet without a
                // gap: x = 10.4 with width 20.3 gives edges 10 and 31, a width of 21.
                const int x0 = static_cast<int>(std::lround(e.clip.x)), x1 = static_cast<int>(std::lround(e.clip.xMax()));
                const int y0 = static_cast<int>(std::lround(e.clip.y)), y1 = static_cast<int>(std::lround(e.clip.yMax()));
                // SDL measures from the top, so the rectangle starts at the flipped upper edge: at
                // a height of 1080, y from 100 to 300 becomes y = 780 with height 200.
                SDL_Rect r{x0, d.height() - y1, std::max(0, x1 - x0), std::max(0, y1 - y0)};
                list.setClip(&r);
            } else {
                list.setClip(nullptr);
            }
            clipOn = e.clipped;
            clipNow = e.clip;
        }
        context.setCamera(screen ? nullptr : camera);
        // Screen-space elements have no camera to map them, so the flip is built into their
        // matrix.
        const glm::mat4 m = screen ? flip * e.toWorld : e.toWorld;
        if (e.graphic) world->guarded(e.graphic, "draw", [&] { e.graphic->drawUi(context, m); });
        // Drawn after the graphic, so a label on the same object lies on top of it.
        if (e.label) world->guarded(e.label, "draw", [&] { drawLabel(context, e, m); });
    }
    // Leaves no clip behind for whatever is added to the draw list next.
    if (clipOn) list.setClip(nullptr);
}

void UiSystem::drawLabel(RenderContext& context, const Element& e, const glm::mat4& toTarget) {
    Label& label = *e.label;
    if (label.text.empty() || label.color().a <= 0) return;
    const float ppu = label.pixelScale;
    const Rect r = e.rect->rect();
    const Rect text = label.textRect();
    const auto& tex = label.block().texture();
    if (!tex) return;
    // Turns the text's pixel offset inside the screen box into element units. With r.x = -100,
    // text.x = 460, a box starting at 400 and ppu = 2, the left edge is -100 + 60 / 2 = -70.
    const glm::vec2 lo{r.x + (text.x - label.screenPosition.x) / ppu, r.y + (text.y - label.screenPosition.y) / ppu};
    const glm::vec2 hi = lo + glm::vec2(text.width, text.height) / ppu;
    // Only the label's alpha is passed on; the other channels stay white, so the texture keeps its
    // own colours.
    context.drawTexture(*tex, {}, lo, hi, toTarget, Color{1, 1, 1, label.color().a});
}

} // namespace engine
