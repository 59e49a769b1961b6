/*
 * Applies three small scene effects by writing directly to renderers and transforms. Sorting
 * values are pushed at start and again when SetLayer is called, so changing the fields alone does
 * not reach the renderer. Placement beyond the view is a single move made on request, while touch
 * following reads the contacts afresh in each update. Each effect leaves its object alone when
 * something it needs is absent.
 */
#include "src/animation/scene_tools.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/contact_road.h"

void SetSortingLayer::registerType() {
    engine::registerType<SetSortingLayer>("SetSortingLayer")
        .field("MyRenderer", &SetSortingLayer::MyRenderer)
        .field("MySortingLayer", &SetSortingLayer::MySortingLayer)
        .field("MySortingOrderInLayer", &SetSortingLayer::MySortingOrderInLayer)
        .method("SetLayer", &SetSortingLayer::SetLayer);
}

void SetSortingLayer::start() { SetLayer(); }

void SetSortingLayer::SetLayer() {
    // An assigned renderer wins; otherwise the one found here is kept in the field, so later calls
    // reuse it.
    if (!MyRenderer) MyRenderer = getComponent<engine::Renderer>();
    engine::Renderer* r = MyRenderer.get();
    if (!r) {
        engine::Log::error("{}: SetSortingLayer has no renderer to configure", name());
        return;
    }
    r->sortingLayerName = MySortingLayer;
    r->sortingOrder = MySortingOrderInLayer;
}

void TakeOutGameObject::registerType() {
    // The registered method is the private right(), which takes a handle, unwraps it and calls the
    // static Right().
    engine::registerType<TakeOutGameObject>("TakeOutGameObject").method("Right", &TakeOutGameObject::right);
}

void TakeOutGameObject::Right(engine::GameObject* obj) {
    if (!obj) return;
    auto* renderer = obj->getComponent<engine::Renderer>();
    engine::Camera* camera = engine::Camera::main();
    if (!renderer || !camera) {
        engine::Log::error("{}: TakeOutGameObject.Right needs a renderer on it and a main camera", obj->name());
        return;
    }
    const float w = renderer->worldBounds().size().x;
    // The view's right edge: the larger x of two opposite screen corners (a turned view
    // swaps them).
    const float r = std::max(camera->screenToWorldPoint({static_cast<float>(engine::Screen::width()),
                                                         static_cast<float>(engine::Screen::height()), 0.0f})
                                 .x,
                             camera->screenToWorldPoint({0.0f, 0.0f, 0.0f}).x);
    const glm::vec3 p = obj->transform().position();
    // With the edge at x = 8 and a renderer 2 wide, x becomes 10: a sprite centred on its position
    // then spans 9 to 11, wholly outside the view.
    obj->transform().setPosition({r + w, p.y, p.z});
}

void TouchFollower::registerType() { engine::registerType<TouchFollower>("TouchFollower"); }

void TouchFollower::update() {
    if (!engine::Camera::main()) return;
    engine::ContactRoad* road = gameObject().world().findService<engine::ContactRoad>();
    if (!road) return;
    // The finger that came down last (fingers come in that order), else the held mouse.
    const engine::Contact* latest = nullptr;
    for (const engine::Contact& c : road->contacts()) {
        if (c.late) continue;
        // A finger replaces whatever was chosen before it, but the mouse is taken only while
        // nothing is chosen: for mouse, finger A, finger B the result is B.
        if (!c.mouse)
            latest = &c;
        else if (!latest && c.phase != engine::TouchPhase::Ended)
            latest = &c;
    }
    if (!latest) return;
    transform().setPosition({latest->world.x, latest->world.y, transform().position().z});
}
