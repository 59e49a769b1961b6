/*
 * Moves an object with the finger that grabbed it and hands the finger's speed on at release.
 * dragFingerId ties the three touch handlers together: began sets it, pressed and ended ignore
 * other ids, and ended resets it to -1. The following happens in onTouchPressed, so the object
 * needs a dispatcher that delivers pressed events. DragThrow plugs into the end-of-drag callback
 * and turns that speed into body velocity.
 */
#include "src/input/drag_game_object.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "src/input/touch_game_object.h"
#include "src/input/touch_hit.h"

void DragGameObject::registerType() {
    engine::registerType<DragGameObject>("DragGameObject")
        .inherit<TouchHandlerInterface>()
        .field("dragType", &DragGameObject::dragType);
}

void DragGameObject::start() {
    TouchHandlerInterface::start();
    // The body and its type are read once here; release puts this recorded type back, so a type
    // set later in play lasts until the next drag ends.
    rigidbody2D = getComponent<engine::Rigidbody2D>();
    if (auto* rb = rigidbody2D.get()) rigidbodyType2D = rb->bodyType;
}

glm::vec3 DragGameObject::target(glm::vec2 finger) const {
    glm::vec3 p{finger, transform().position().z};
    // With the object at (5, 3) and a touch at (4, 1), touchDelta is (1, 2), so a finger at (6, 2)
    // gives (7, 4); Pivot gives (6, 2) itself. The object's own z is kept.
    if (dragType == DragType::Delta) p += glm::vec3(touchDelta, 0.0f);
    return p;
}

void DragGameObject::onTouchBegan(int fingerId, glm::vec2 position) {
    touchOn = touch::pointQuery(position);
    if (!touch::isOnObject(touchOn, gameObject()) || dragFingerId != -1) return;
    dragFingerId = fingerId;
    if (auto* rb = rigidbody2D.get()) {
        rb->setConstraints(engine::RigidbodyConstraints2D::FreezeRotation);
        rb->setAngularVelocity(0.0f);
        rb->setRotation(0.0f);
        rb->setVelocity({0.0f, 0.0f});
        lastTouchPosition = position;
    }
    if (dragType == DragType::Delta) touchDelta = glm::vec2(transform().position()) - position;
}

void DragGameObject::onTouchPressed(int fingerId, glm::vec2 position) {
    if (fingerId != dragFingerId || dragFingerId == -1) return;
    positionTemp = target(position);
    auto* rb = rigidbody2D.get();
    if (!rb) {
        transform().setPosition(positionTemp);
        return;
    }
    // The move waits for the physics step, and zeroing the velocity keeps earlier momentum from
    // adding to it.
    rb->movePosition(glm::vec2(positionTemp));
    rb->setVelocity({0.0f, 0.0f});
    // A finger that moved 0.5 units in a 0.02 s frame gives 25 units per second.
    const float dt = engine::Time::deltaTime();
    // A frame of no time (a paused game) keeps the last velocity rather than dividing by 0.
    if (dt > 0.0f) finalVelocity = (position - lastTouchPosition) / dt;
    lastTouchPosition = position;
}

void DragGameObject::onTouchEnded(int fingerId, glm::vec2 position) {
    if (fingerId != dragFingerId || dragFingerId == -1) return;
    positionTemp = target(position);
    if (auto* rb = rigidbody2D.get()) {
        rb->movePosition(glm::vec2(positionTemp));
        rb->setBodyType(rigidbodyType2D);
        rb->setConstraints(engine::RigidbodyConstraints2D::None);
        // Called after the type and constraints are set, so a velocity given here acts on the
        // released body. dragFingerId is still set, so isTouch() reads true inside the callback.
        if (onEndDragCallback) onEndDragCallback(finalVelocity);
    } else {
        transform().setPosition(positionTemp);
    }
    dragFingerId = -1;
}

void DragThrow::registerType() {
    engine::registerType<DragThrow>("DragThrow")
        .field("strength", &DragThrow::strength)
        .field("maxSpeed", &DragThrow::maxSpeed);
}

void DragThrow::start() {
    auto* drag = getComponent<DragGameObject>();
    if (!drag) {
        engine::Log::error("{}: DragThrow needs a DragGameObject on the same object", name());
        return;
    }
    // The drag object holds a single end callback, so this replaces one set earlier.
    drag->setOnEndDragCallback({this, &DragThrow::thrown});
}

void DragThrow::thrown(glm::vec2 velocity) {
    auto* drag = getComponent<DragGameObject>();
    engine::Rigidbody2D* rb = drag ? drag->body() : nullptr;
    if (!rb) return;
    glm::vec2 v = velocity * strength;
    const float speed = glm::length(v);
    // With strength 1 and maxSpeed 40, (30, 40) has speed 50 and is scaled by 0.8 to (24, 32),
    // keeping its direction. The division is reached only when speed exceeds a positive limit, so
    // it is never by zero.
    if (maxSpeed > 0.0f && speed > maxSpeed) v *= maxSpeed / speed;
    rb->setVelocity(v);
}
