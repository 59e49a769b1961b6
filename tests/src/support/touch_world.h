#pragma once
// A headless world for touch tests: scripted touches through the real InputSystem, 2D
// physics, and a main camera that maps one screen pixel to one world unit (screen (0, 0)
// is world (0, 0)) on a 200 x 100 screen.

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

    /// Steps one frame whose touch list is `list`.
    void frame(std::vector<Touch> list = {}) {
        touches = std::move(list);
        world.step(1.0 / 60.0);
    }

    engine::World world;
    engine::InputSystem* input = nullptr;
    engine::PhysicsSystem* physics = nullptr;
    engine::Camera* camera = nullptr;
    std::vector<Touch> touches;
};

} // namespace testing_support
