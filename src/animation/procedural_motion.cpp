/*
 * Moves objects by code, frame by frame, in two independent ways. SenoidalAnimation adds sine
 * offsets to the pose its object had at awake, optionally only while a target is near.
 * FollowPoints walks its object from way-point to way-point at constant speed: awake() records the
 * starting place, start() puts the object on the first point, and update() calls move() while
 * playing. Both write world positions.
 */
#include "src/animation/procedural_motion.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

// SenoidalAnimation ---------------------------------------------------------------------------

void SenoidalAnimation::registerType() {
    engine::registerType<SenoidalAnimation>("SenoidalAnimation")
        .field("work", &SenoidalAnimation::work)
        .field("sinInX", &SenoidalAnimation::sinInX)
        .field("velocityInX", &SenoidalAnimation::velocityInX)
        .field("factorOfX", &SenoidalAnimation::factorOfX)
        .field("sinInY", &SenoidalAnimation::sinInY)
        .field("velocityInY", &SenoidalAnimation::velocityInY)
        .field("factorOfY", &SenoidalAnimation::factorOfY)
        .field("sinInAngle", &SenoidalAnimation::sinInAngle)
        .field("rps", &SenoidalAnimation::rps)
        .field("rangeOfAngle", &SenoidalAnimation::rangeOfAngle)
        .field("activeWithDistance", &SenoidalAnimation::activeWithDistance)
        .field("minDistance", &SenoidalAnimation::minDistance)
        .field("startValueWithDistance", &SenoidalAnimation::startValueWithDistance)
        .field("startValue", &SenoidalAnimation::startValue)
        .field("target", &SenoidalAnimation::target)
        .field("progress", &SenoidalAnimation::progress);
}

void SenoidalAnimation::awake() {
    // Each step adds its offsets to this fixed place instead of the current one, so they never
    // build up, and a position set by other code is overwritten.
    position = transform().position();
    startAngle_ = transform().eulerAngles().z;
}

void SenoidalAnimation::update() {
    if (!work) return;
    engine::GameObject* t = target.get();
    if (!activeWithDistance || !t) {
        step();
        return;
    }
    const glm::vec2 d = glm::vec2(transform().position()) - glm::vec2(t->transform().position());
    // Out of range the object freezes in mid-swing; clearing hasCome_ lets the next approach begin
    // at startValue again.
    if (glm::length(d) >= minDistance) {
        hasCome_ = false;
        return;
    }
    if (startValueWithDistance && !hasCome_) {
        progress = startValue;
        hasCome_ = true;
    }
    step();
}

void SenoidalAnimation::step() {
    progress += engine::Time::deltaTime();
    // progress counts seconds and velocity is radians per second: velocityInX 2 with factorOfX 0.5
    // sways 0.5 units to each side about every 3.14 s.
    const float ox = sinInX ? std::sin(progress * velocityInX) * factorOfX : 0.0f;
    const float oy = sinInY ? std::sin(progress * velocityInY) * factorOfY : 0.0f;
    // rangeOfAngle is the whole swing, so 30 turns 15 degrees each way around the starting angle.
    if (sinInAngle)
        transform().setEulerAngles({0.0f, 0.0f, startAngle_ + rangeOfAngle * 0.5f * std::sin(progress * rps)});
    transform().setPosition(position + glm::vec3(ox, oy, 0.0f));
}

// FollowPoints ----------------------------------------------------------------------------------

void FollowPoints::registerType() {
    engine::registerType<FollowPoints>("FollowPoints")
        .field("typeTravel", &FollowPoints::typeTravel)
        .field("speed", &FollowPoints::speed)
        .field("followWithAngle", &FollowPoints::followWithAngle)
        .field("playOnAwake", &FollowPoints::playOnAwake)
        .field("points", &FollowPoints::points)
        .field("currentWayPoint", &FollowPoints::currentWayPoint)
        .field("targetWayPoint", &FollowPoints::targetWayPoint)
        .method("Play", &FollowPoints::Play)
        .method("Stop", &FollowPoints::Stop)
        .method("Reset", &FollowPoints::Reset)
        .method("setSpeed", &FollowPoints::setSpeed);
}

void FollowPoints::awake() {
    tmpPosition_ = originalPosition_ = transform().position();
    originalZ_ = tmpPosition_.z;
    // A currentWayPoint set beforehand is dropped: the walk begins at the first point.
    currentWayPoint = 0;
    isPlay_ = playOnAwake;
}

void FollowPoints::start() {
    if (points.size() >= 2) {
        targetWayPoint = points[static_cast<std::size_t>(currentWayPoint)];
        // This takes the point's z too; the first move() puts originalZ_ back.
        if (engine::GameObject* p = targetWayPoint.get()) transform().setPosition(p->transform().position());
    } else {
        // One point makes no path. setPoints() does not switch playing on again.
        isPlay_ = false;
    }
}

void FollowPoints::update() {
    if (points.size() >= 2 && isPlay_) move();
}

void FollowPoints::move() {
    engine::GameObject* target = targetWayPoint.get();
    if (!target) return; // a destroyed way-point: wait where we are
    engine::Transform& self = transform();
    const float dt = engine::Time::deltaTime();
    const glm::vec3 here = self.position();
    const glm::vec3 there = target->transform().position();
    direction_ = there - here;
    if (followWithAngle) {
        angle_ = std::atan2(direction_.y, direction_.x) * 57.29578f;
        const glm::quat aim = glm::angleAxis(glm::radians(angle_), glm::vec3(0, 0, 1));
        // Each frame covers 16 * dt of the remaining turn, about 27% at 60 frames per second; the
        // cap at 1 stops a long frame from turning past the aim.
        self.setRotation(glm::slerp(self.rotation(), aim, std::min(16.0f * dt, 1.0f)));
    }
    // Move towards, landing exactly on the target when it is closer than one step.
    const glm::vec2 from(here), to(there);
    const glm::vec2 delta = to - from;
    const float dist = glm::length(delta);
    const float maxStep = speed * dt;
    // With speed 3 and dt 0.1 a step is 0.3, so a target 0.2 away is reached exactly. The test for
    // zero keeps the division defined.
    const glm::vec2 p = (dist <= maxStep || dist == 0.0f) ? to : from + delta / dist * maxStep;
    tmpPosition_ = glm::vec3(p, originalZ_);
    self.setPosition(tmpPosition_);

    const glm::vec2 left = to - p;
    // Compares squared lengths: arrival means within 0.00001 units, with z ignored.
    if (glm::dot(left, left) < 1e-10f) {
        ++currentWayPoint;
        if (currentWayPoint == static_cast<int>(points.size())) {
            currentWayPoint = 0;
            // Called with the index already back at 0 and the object still on the last point,
            // before any jump to the first.
            if (onComplete_) onComplete_();
            // Restart jumps to the first point; otherwise the object walks back to it from the
            // last one.
            if (typeTravel == TypeTravel::Restart) {
                if (engine::GameObject* first = points[0].get()) {
                    tmpPosition_ = glm::vec3(glm::vec2(first->transform().position()), originalZ_);
                    self.setPosition(tmpPosition_);
                }
            }
        }
        // The lap callback may have replaced the points.
        if (currentWayPoint < static_cast<int>(points.size()))
            targetWayPoint = points[static_cast<std::size_t>(currentWayPoint)];
    }
}

void FollowPoints::setPoints(std::vector<engine::Handle<engine::GameObject>> newPoints) {
    points = std::move(newPoints);
    // Only the first call records the place Reset() returns to, and does so before the jump to the
    // first point below.
    if (!isInit_) {
        tmpPosition_ = originalPosition_ = transform().position();
        originalZ_ = tmpPosition_.z;
        isInit_ = true;
    }
    // A shorter list is stored but leaves index, target and position alone; update() then stands
    // still.
    if (points.size() < 2) return;
    currentWayPoint = 0;
    targetWayPoint = points[0];
    if (engine::GameObject* first = points[0].get()) {
        tmpPosition_ = glm::vec3(glm::vec2(first->transform().position()), originalZ_);
        transform().setPosition(tmpPosition_);
    }
}

// Only the position goes back: the target way-point and the playing state stay, so a playing
// walker sets off again towards the same point.
void FollowPoints::Reset() {
    transform().setPosition({originalPosition_.x, originalPosition_.y, originalZ_});
}
