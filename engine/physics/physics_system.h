#pragma once
// The 2D physics service: one physics world per engine world, stepped at a fixed rate.
// Each frame's game time is accumulated and consumed in fixed steps (1/50 s by default), so
// a frame runs zero, one or more steps. Before the steps, colliders and bodies are brought
// in line with their transforms; after each step dynamic and kinematic bodies write their
// pose back to their transforms.
//
// Colliders and rigid bodies join when enabled and leave when disabled; the service must
// be added to the world before they are enabled.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/system.h"
#include "engine/physics/raycast_hit2d.h"
#include "engine/physics/shape_piece.h"

class b2World;
class b2Body;

namespace engine {

class Collider2D;
class Component;
class Rigidbody2D;

class PhysicsSystem : public System {
public:
    static constexpr float defaultFixedDeltaTime = 1.0f / 50.0f;
    /// At most this many steps per frame; longer frames drop the rest of their time, so a
    /// stall never snowballs.
    static constexpr int maxStepsPerFrame = 8;

    explicit PhysicsSystem(glm::vec2 gravity = {0.0f, -9.81f});
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    void fixedUpdate() override;
    void afterUpdate() override { stale_ = true; }
    void endFrame() override { stale_ = true; }

    /// Seconds of game time per physics step.
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(float seconds);
    glm::vec2 gravity() const;
    void setGravity(glm::vec2 gravity);
    /// Physics steps taken so far.
    std::uint64_t stepCount() const { return stepCount_; }
    /// Runs one physics step now (sync, step, write back), outside the frame's accumulator.
    void step();

    /// Brings every collider and body in line with its transform now.
    void syncTransforms();
    /// Syncs when something may have moved since the last sync (see Physics2D).
    void syncIfStale() {
        if (stale_) syncTransforms();
    }

    /// See Physics2D::raycast; syncs first if stale.
    RaycastHit2D raycast(glm::vec2 origin, glm::vec2 direction, float distance, int layerMask);
    Collider2D* overlapPoint(glm::vec2 point, int layerMask);
    /// Point queries (overlapPoint, zero-length and starting-point tests of raycast) that
    /// reached the physics engine.
    std::uint64_t pointQueriesRun() const { return pointQueriesRun_; }
    /// Changes whenever a query could answer differently: a collider or body joins, leaves,
    /// or is moved by a sync, or a step moves bodies. An answer stays good while the revision
    /// is the same (the contact road keeps each finger's hit so). Layers are read at query
    /// time: a layer changed in code shows in answers found after that.
    std::uint64_t revision() const { return revision_; }

    /// The service of the component's world, or nullptr (logged once per world).
    static PhysicsSystem* of(const Component& component);

    /// Goes up whenever a rigid body is made, destroyed, joins or leaves a physics world:
    /// while it stays the same, and a collider's transform chain does not change, the
    /// collider's nearest rigid body is the one found before.
    static std::uint64_t rigidbodyCensus() { return census().load(std::memory_order_relaxed); }
    static void rigidbodiesChanged() { census().fetch_add(1, std::memory_order_relaxed); }

private:
    friend class Collider2D;
    friend class Rigidbody2D;

    void add(Collider2D& c);
    void remove(Collider2D& c);
    void add(Rigidbody2D& rb);
    void remove(Rigidbody2D& rb);
    b2Body* ensureBody(Rigidbody2D& rb);

    void syncBody(Rigidbody2D& rb);
    void applyBodyFields(Rigidbody2D& rb);
    /// Rebuilds the collider's fixtures where its shape, trigger flag, carrying body or
    /// pose changed; a collider whose transform chain did not change is skipped after a
    /// few comparisons.
    void syncCollider(Collider2D& c);
    void detach(Collider2D& c);
    void writeBack(Rigidbody2D& rb);
    void applyMass(Rigidbody2D& rb);
    void stepOnce();
    Collider2D* pointQuery(glm::vec2 point, int layerMask);
    void changed() { ++revision_; }
    b2Body* carrier(const Collider2D& c) const;
    Rigidbody2D* nearestBody(Collider2D& c);
    static std::atomic<std::uint64_t>& census() {
        static std::atomic<std::uint64_t> c{1};
        return c;
    }

    std::unique_ptr<b2World> world_;
    std::vector<Collider2D*> colliders_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<ShapePiece> scratch_; // pieces mapped into a body's frame (kept to avoid reallocating)
    double accumulator_ = 0.0;
    float fixedDeltaTime_ = defaultFixedDeltaTime;
    std::uint64_t stepCount_ = 0;
    bool stale_ = true;
    std::uint64_t pointQueriesRun_ = 0;
    std::uint64_t revision_ = 1;
};

} // namespace engine
