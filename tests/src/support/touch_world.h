#pragma once
// A headless world for touch tests: scripted touches through the real InputSystem, 2D
// physics, and a main camera that maps one screen pixel to one world unit (screen (0, 0)
// is world (0, 0)) on a 200 x 100 screen, and the UI service with a canvas of one unit per
// pixel for panels that lie over the world.

#include <cstdint>
#include <string>
#include <vector>


#include "engine/core/screen.h"
#include "engine/app/services.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace testing_support {

using engine::Touch;
using engine::TouchPhase;

inline Touch touchAt(int id, glm::vec2 p, TouchPhase phase) { return Touch{id, p, phase}; }

class TouchWorld {
public:
    TouchWorld() {
        engine::ServiceOptions options;
        options.gravity = glm::vec2(0.0f);
        options.screenWidth = 200;
        options.screenHeight = 100;
        engine::Services services = engine::addDefaultServices(world, std::move(options));
        input = services.input;
        input->setDesktopDevelopmentRun(false);
        input->setTouchProvider([this](std::uint64_t, std::vector<Touch>& out) { out = touches; });
        physics = services.physics;
        ui = services.ui;
        engine::GameObject* cam = world.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({100.0f, 50.0f, -10.0f});
        camera = cam->addComponent<engine::Camera>();
        camera->orthographicSize = 50.0f;
    }

    /// A static box of `size` world units centred at `centre`.
    engine::GameObject* box(const std::string& name, glm::vec2 centre, glm::vec2 size = {10.0f, 10.0f},
                            engine::Transform* parent = nullptr) {
        engine::GameObject* o = world.createObject(name, parent);
        o->transform().setPosition({centre, 0.0f});
        o->addComponent<engine::BoxCollider2D>()->size = size;
        return o;
    }

    /// A UI panel (an Image, a ray-cast target) covering the screen rectangle from
    /// `bottomLeft`, of `size` pixels, on a screen-space canvas made on first use.
    engine::Image* uiPanel(const std::string& name, glm::vec2 bottomLeft, glm::vec2 size) {
        if (!canvas) {
            canvas = world.createObject("Canvas")->addComponent<engine::Canvas>();
            canvas->scaleMode = engine::CanvasScaleMode::ConstantPixelSize;
        }
        engine::GameObject* o = world.createObject(name, &canvas->transform());
        auto* rt = o->addComponent<engine::RectTransform>();
        rt->setAnchorMin({0, 0});
        rt->setAnchorMax({0, 0});
        rt->setPivot({0, 0});
        rt->setSizeDelta(size);
        rt->setAnchoredPosition(bottomLeft);
        return o->addComponent<engine::Image>();
    }

    /// Steps one frame whose touch list is `list`.
    void frame(std::vector<Touch> list = {}) {
        touches = std::move(list);
        world.step(1.0 / 60.0);
    }

    engine::World world;
    engine::InputSystem* input = nullptr;
    engine::PhysicsSystem* physics = nullptr;
    engine::Camera* camera = nullptr;
    engine::UiSystem* ui = nullptr;
    engine::Canvas* canvas = nullptr;
    std::vector<Touch> touches;
};

} // namespace testing_support
