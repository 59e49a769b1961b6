/*
 * Gives the physics tests a world with a running physics system, and helpers that place objects,
 * add boxes and name what lies at a point. Physics2D's functions take no world, so the helpers
 * depend on the system set up here.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/app/services.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/circle_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/polygon_collider2d.h"
#include "engine/physics/rigidbody2d.h"

namespace tbtest {

class PhysicsFixture : public ::testing::Test {
protected:
    engine::GameObject* object(const char* name, glm::vec2 position = {0, 0}, engine::Transform* parent = nullptr) {
        engine::GameObject* o = world.createObject(name, parent);
        // The position is local: below a parent it is relative to that parent.
        o->transform().setLocalPosition({position, 0});
        return o;
    }
    engine::BoxCollider2D* box(const char* name, glm::vec2 position, glm::vec2 size = {1, 1},
                               engine::Transform* parent = nullptr) {
        auto* c = object(name, position, parent)->addComponent<engine::BoxCollider2D>();
        c->size = size;
        // The size is set after the collider was added, so a sync lets queries see it without a
        // frame.
        engine::Physics2D::syncTransforms();
        return c;
    }
    /// Name of the hit's object at a point ("" for none).
    static std::string at(glm::vec2 p) {
        engine::RaycastHit2D hit = engine::Physics2D::raycast(p, {0, 0});
        return hit ? hit.gameObject()->name() : "";
    }

    // Must stay above physics, whose initialiser uses it: members are initialised in order of
    // declaration.
    engine::World world;
    engine::PhysicsSystem* physics = engine::addDefaultServices(world, [] {
                                         engine::ServiceOptions o;
                                         o.input = o.tweens = o.ui = false;
                                         return o;
                                     }()).physics;
};

} // namespace tbtest
