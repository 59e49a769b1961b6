#pragma once
// A 2D rigid body: the colliders on its object and below it (up to the next rigid body)
// move with it. Dynamic bodies are moved by the simulation, which writes their position
// and rotation back to the transform after every physics step; kinematic bodies move by
// their velocity; static bodies stay. Moving the transform from code moves the body too
// (at the next sync: the physics step, the next query, or Physics2D::syncTransforms()).

#include <array>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/physics/affine2d.h"

class b2Body;

namespace engine {

class PhysicsSystem;

/// Stored in scene data as 0, 1, 2.
enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };
constexpr auto enumValues(RigidbodyType2D) {
    return std::array{RigidbodyType2D::Dynamic, RigidbodyType2D::Kinematic, RigidbodyType2D::Static};
}
/// Bit flags; only the rotation can be frozen.
enum class RigidbodyConstraints2D { None = 0, FreezeRotation = 4 };
constexpr auto enumValues(RigidbodyConstraints2D) {
    return std::array{RigidbodyConstraints2D::None, RigidbodyConstraints2D::FreezeRotation};
}

class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    /// Multiplies the world's gravity for this body.
    float gravityScale = 1.0f;
    /// Kilograms; the colliders' areas only place the centre of mass.
    float mass = 1.0f;
    /// Velocity damping per second (linear, angular).
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotation = false;

    Rigidbody2D();
    ~Rigidbody2D() override;
    static void registerType();

    void onEnable() override;
    void onDisable() override;

    void setBodyType(RigidbodyType2D type);
    RigidbodyConstraints2D constraints() const;
    void setConstraints(RigidbodyConstraints2D constraints);

    /// World units per second.
    glm::vec2 velocity() const;
    void setVelocity(glm::vec2 velocity);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    /// World position (x, y) and rotation about z in degrees; setting them moves the
    /// transform and the body at once.
    glm::vec2 position() const;
    void setPosition(glm::vec2 position);
    float rotation() const;
    void setRotation(float degrees);
    /// Moves the body to `position` in the next physics step (a frame without a step waits
    /// for the next one). The velocity is left as it is.
    void movePosition(glm::vec2 position);

private:
    friend class PhysicsSystem;
    PhysicsSystem* system_ = nullptr;
    b2Body* body_ = nullptr;
    detail::Affine2D syncedPose_;   // transform pose the body was last placed at / wrote back
    glm::vec2 pendingVelocity_{0.0f};
    float pendingAngularVelocity_ = 0.0f; // degrees per second
    std::optional<glm::vec2> moveTarget_;
    // Field values the body was last given, so that edits made from code or data apply.
    RigidbodyType2D appliedType_ = RigidbodyType2D::Dynamic;
    float appliedGravityScale_ = 0, appliedMass_ = 0, appliedLinearDrag_ = 0, appliedAngularDrag_ = 0;
    bool appliedFreezeRotation_ = false;
};

} // namespace engine
