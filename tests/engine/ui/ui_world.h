/*
 * Drives an engine world one sixtieth of a second at a time with touches that a test supplies. The
 * constructor adds the services and hooks a touch provider to the input; frame() then stores a
 * list in `touches` and steps the world, during which the provider copies that list out. Tests
 * build a tree of elements below a canvas with the helper methods, play frames or whole strokes,
 * and read the outcome from the services or from a list that PointerLog components write to.
 */
#pragma once
// A headless world for UI tests: scripted touches through the real InputSystem, 2D
// physics, the UI service, optionally a render system drawing into memory, and a main
// camera that maps one screen pixel to one world unit (screen (0, 0) is world (0, 0)).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/services.h"
#include "engine/core/screen.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/render/headless_display.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace uitest {

using engine::Touch;
using engine::TouchPhase;

inline Touch touch(int id, glm::vec2 p, TouchPhase phase) { return Touch{id, p, phase}; }

// The defaults give a 100 x 100 element centred in its parent. `size` is a size delta, added to
// the span between the anchors: with anchors at x 0 and 1, a width of -40 means the parent's width
// less 40.
struct Placement {
    glm::vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    glm::vec2 position{0.0f}, size{100.0f, 100.0f};
};

class UiWorld {
public:
    explicit UiWorld(int w = 400, int h = 200, bool draw = false) {
        engine::ServiceOptions options;
        options.gravity = glm::vec2(0.0f);
        options.tweens = false;
        options.screenWidth = w;
        options.screenHeight = h;
        if (draw) options.display = engine::HeadlessDisplay::create(w, h);
        engine::Services services = engine::addDefaultServices(world, std::move(options));
        input = services.input;
        input->setDesktopDevelopmentRun(false);
        // The provider captures `this`, so a UiWorld must stay where it was constructed. It copies
        // `touches` without clearing it, so stepping the world directly would report the last list
        // again.
        input->setTouchProvider([this](std::uint64_t, std::vector<Touch>& out) { out = touches; });
        physics = services.physics;
        render = services.render;
        ui = services.ui;
        engine::GameObject* cam = world.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({w * 0.5f, h * 0.5f, -10.0f});
        camera = cam->addComponent<engine::Camera>();
        // Half the view's height: for 400 x 200 the camera sits at (200, 100) and sees 100 units
        // up and down, which is world y 0 to 200.
        camera->orthographicSize = h * 0.5f;
    }

    /// A screen-space canvas of one unit per pixel (ConstantPixelSize).
    engine::Canvas* canvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        auto* c = world.createObject(name)->addComponent<engine::Canvas>();
        c->scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
        c->sortingOrder = sortingOrder;
        return c;
    }
    engine::RectTransform* element(const std::string& name, engine::Component& parent, const Placement& p) {
        engine::GameObject* o = world.createObject(name, &parent.transform());
        auto* rt = o->addComponent<engine::RectTransform>();
        rt->setAnchorMin(p.anchorMin);
        rt->setAnchorMax(p.anchorMax);
        rt->setPivot(p.pivot);
        rt->setSizeDelta(p.size);
        // Set last, so that the offset is measured from the anchors and pivot chosen above.
        rt->setAnchoredPosition(p.position);
        return rt;
    }
    /// An element placed by its bottom-left corner in its parent's bottom-left-anchored units.
    engine::Image* image(const std::string& name, engine::Component& parent, glm::vec2 bottomLeft, glm::vec2 size) {
        Placement p;
        // Equal anchors leave no span to stretch over, so `size` is the real size: (100, 50) with
        // 200 x 100 covers x 100 to 300 and y 50 to 150 of the parent.
        p.anchorMin = p.anchorMax = p.pivot = {0, 0};
        p.position = bottomLeft;
        p.size = size;
        return element(name, parent, p)->gameObject().addComponent<engine::Image>();
    }
    engine::Button* button(const std::string& name, engine::Component& parent, glm::vec2 bottomLeft, glm::vec2 size) {
        return image(name, parent, bottomLeft, size)->gameObject().addComponent<engine::Button>();
    }
    /// A static box collider of `size` world units centred at `centre`.
    engine::GameObject* box(const std::string& name, glm::vec2 centre, glm::vec2 size = {20.0f, 20.0f}) {
        engine::GameObject* o = world.createObject(name);
        o->transform().setPosition({centre, 0.0f});
        o->addComponent<engine::BoxCollider2D>()->size = size;
        return o;
    }
    /// The middle of an element's screen rectangle.
    glm::vec2 centre(const engine::Component& c) {
        auto r = ui->screenRect(*c.gameObject().getComponent<engine::RectTransform>());
        // Without a screen rectangle the result is (-1, -1), a point off the screen. The
        // component's object must have a RectTransform, as it is dereferenced unchecked.
        return r ? glm::vec2(r->x + r->width * 0.5f, r->y + r->height * 0.5f) : glm::vec2(-1.0f);
    }

    // An empty list means that no finger is reported in this frame.
    void frame(std::vector<Touch> list = {}) {
        touches = std::move(list);
        world.step(1.0 / 60.0);
    }
    /// One finger: down at the first point, moving through the rest, lifted at the last.
    void stroke(int id, const std::vector<glm::vec2>& points) {
        // Needs at least one point. Lifting takes a frame of its own at the last point, so two
        // points play three frames: began, moved, ended. A repeated point is sent as stationary.
        frame({touch(id, points.front(), TouchPhase::Began)});
        for (std::size_t i = 1; i < points.size(); ++i)
            frame({touch(id, points[i], points[i] == points[i - 1] ? TouchPhase::Stationary : TouchPhase::Moved)});
        frame({touch(id, points.back(), TouchPhase::Ended)});
    }

    engine::World world;
    engine::InputSystem* input = nullptr;
    engine::PhysicsSystem* physics = nullptr;
    engine::RenderSystem* render = nullptr;
    engine::UiSystem* ui = nullptr;
    engine::Camera* camera = nullptr;
    std::vector<Touch> touches;
};

/// Logs every pointer event it gets as "<object>.<event>(<pointer>)".
class PointerLog : public engine::Behaviour,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler,
                   public engine::PointerClickHandler,
                   public engine::PointerEnterHandler,
                   public engine::PointerExitHandler,
                   public engine::BeginDragHandler,
                   public engine::DragHandler,
                   public engine::EndDragHandler {
public:
    // Not owned; null turns logging off. Several components may share one list, which then shows
    // the order of events across objects.
    std::vector<std::string>* log = nullptr;
    void onPointerDown(engine::PointerEventData& d) override { add("down", d); }
    void onPointerUp(engine::PointerEventData& d) override { add("up", d); }
    void onPointerClick(engine::PointerEventData& d) override { add("click", d); }
    void onPointerEnter(engine::PointerEventData& d) override { add("enter", d); }
    void onPointerExit(engine::PointerEventData& d) override { add("exit", d); }
    void onBeginDrag(engine::PointerEventData& d) override { add("beginDrag", d); }
    void onDrag(engine::PointerEventData& d) override { add("drag", d); }
    void onEndDrag(engine::PointerEventData& d) override { add("endDrag", d); }

private:
    void add(const char* what, const engine::PointerEventData& d) {
        // A press by pointer 0 on an object named "item1" adds "item1.down(0)".
        if (log) log->push_back(name() + "." + what + "(" + std::to_string(d.pointerId) + ")");
    }
};

} // namespace uitest
