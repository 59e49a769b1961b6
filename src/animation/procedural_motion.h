#pragma once
// Motion computed every frame, without tweens:
//  - SenoidalAnimation sways its object around its rest position on sine curves in x and y
//    and rocks its z angle, optionally only while a target object is near;
//  - FollowPoints drives its object along way-points at a constant speed, turning it to its
//    heading, around a circuit or restarting from the first point, with a lap callback.
// Both do a constant amount of arithmetic per frame and allocate nothing.

#include <array>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/callback.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class SenoidalAnimation : public engine::Behaviour {
public:
    /// Registered as "SenoidalAnimation" with every public field below.
    static void registerType();

    bool work = true;
    bool sinInX = true;
    float velocityInX = 1.0f; ///< radians per second
    float factorOfX = 1.0f;   ///< world units
    bool sinInY = false;
    float velocityInY = 1.0f;
    float factorOfY = 1.0f;
    bool sinInAngle = false;
    float rps = 1.0f;            ///< radians per second
    float rangeOfAngle = 45.0f;  ///< degrees, the full swing
    bool activeWithDistance = false;
    float minDistance = 5.0f;
    bool startValueWithDistance = false;
    float startValue = 0.0f;
    engine::Handle<engine::GameObject> target;
    float progress = 0.0f; ///< phase time, seconds
    glm::vec3 position{0.0f}; ///< rest position (world), taken on creation

    void awake() override;
    void update() override;

private:
    void step();
    float startAngle_ = 0.0f;
    bool hasCome_ = false;
};

class FollowPoints : public engine::Behaviour {
public:
    /// Registered as "FollowPoints" with "typeTravel", "speed", "followWithAngle",
    /// "playOnAwake", "points", "currentWayPoint", "targetWayPoint" and the methods "Play",
    /// "Stop", "Reset" and "setSpeed".
    static void registerType();

    enum class TypeTravel : int { Circle = 0, Restart = 1 };
    friend constexpr auto enumValues(TypeTravel) { return std::array{TypeTravel::Circle, TypeTravel::Restart}; }

    TypeTravel typeTravel = TypeTravel::Circle;
    float speed = 5.0f; ///< world units per second
    bool followWithAngle = true;
    bool playOnAwake = true;
    std::vector<engine::Handle<engine::GameObject>> points;
    int currentWayPoint = 0;
    engine::Handle<engine::GameObject> targetWayPoint;

    void setOnCompleteCallback(engine::Callback<> callback) { onComplete_ = std::move(callback); }
    void setPoints(std::vector<engine::Handle<engine::GameObject>> newPoints);
    void Play() { isPlay_ = true; }
    void Stop() { isPlay_ = false; }
    /// Back to the initial (x, y) at the original z; target and playing are kept.
    void Reset();
    void setSpeed(float s) { speed = s; }

    bool isPlaying() const { return isPlay_; }
    /// The heading of the last step, degrees.
    float angle() const { return angle_; }

    void awake() override;
    void start() override;
    void update() override;

private:
    void move();

    engine::Callback<> onComplete_;
    glm::vec3 tmpPosition_{0.0f};
    float originalZ_ = 0.0f;
    glm::vec3 direction_{0.0f};
    glm::vec3 originalPosition_{0.0f};
    float angle_ = 0.0f;
    bool isPlay_ = false;
    bool isInit_ = false;
};
