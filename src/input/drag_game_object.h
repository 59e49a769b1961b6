#pragma once
// A touch target that one finger drags: it comes down on the object's collider (this very
// object), and from then on every held frame of that finger moves the object to the finger
// (Pivot) or keeps the offset the finger had from it at the start (Delta). Without a rigid
// body the transform moves; with one, the body is moved in the next physics step, held
// upright and still, and the finger's velocity of the last held frame is kept; on release
// the body's type comes back, its constraints are cleared and the end-of-drag callback gets
// that velocity (the body itself is not thrown: a callback that wants it to fly gives the
// body the velocity, see DragThrow). Other fingers are ignored while it is dragged; the
// finger-id registry, the UI and the object's activity play no part.

#include <array>
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/callback.h"
#include "engine/physics/raycast_hit2d.h"
#include "engine/physics/rigidbody2d.h"
#include "src/input/touch_handler_interface.h"

class DragGameObject : public TouchHandlerInterface {
public:
    /// Registered as "DragGameObject": dragType.
    static void registerType();

    using OnEndDragCallback = engine::Callback<glm::vec2>;
    enum class DragType { Pivot = 0, Delta = 1 };
    friend constexpr auto enumValues(DragType) { return std::array{DragType::Pivot, DragType::Delta}; }

    OnEndDragCallback onEndDragCallback;
    DragType dragType = DragType::Pivot;
    engine::RaycastHit2D touchOn;
    int dragFingerId = -1;
    glm::vec3 positionTemp{0.0f};
    glm::vec2 lastTouchPosition{0.0f};
    /// World units per second, of the last held frame.
    glm::vec2 finalVelocity{0.0f};
    glm::vec2 touchDelta{0.0f};
    engine::RigidbodyType2D rigidbodyType2D = engine::RigidbodyType2D::Dynamic;

    bool isTouch() const { return dragFingerId != -1; }
    /// The scene dump's state: the dragging finger (DragGameObject.dragFingerId, -1: none).
    void dumpState(std::vector<engine::TraceField>& out) const override { out.push_back({"dragFingerId", dragFingerId}); }
    void setOnEndDragCallback(OnEndDragCallback callback) { onEndDragCallback = std::move(callback); }
    engine::Rigidbody2D* body() const { return rigidbody2D.get(); }

    void start() override;
    void onTouchBegan(int touchFingerId, glm::vec2 touchPosition) override;
    void ontouchStationary(int, glm::vec2) override {}
    void onTouchMoved(int, glm::vec2) override {}
    void onTouchEnded(int touchFingerId, glm::vec2 touchPosition) override;
    void onTouchPressed(int touchFingerId, glm::vec2 touchPosition) override;

protected:
    engine::Handle<engine::Rigidbody2D> rigidbody2D;

private:
    glm::vec3 target(glm::vec2 finger) const;
};

/// Gives a dragged body the finger's velocity when it is let go, so a flick throws it.
class DragThrow : public engine::Behaviour {
public:
    /// Registered as "DragThrow": strength, maxSpeed.
    static void registerType();
    /// Multiplies the finger's velocity.
    float strength = 1.0f;
    /// World units per second at most (0: no limit).
    float maxSpeed = 40.0f;
    void start() override;

private:
    void thrown(glm::vec2 velocity);
};
