#pragma once
// Scrolls a background sprite across the screen at a constant speed and wraps it round:
// either the object itself (simple) or a row of copies that tiles the view without a gap
// (complete). The view is the main camera's, measured on creation.
//
// States: INIT after creation, MOVE (before the first frame with autoplay, or by play())
// and STOP (by stop(), or by a wrap when autorestart is off). Only MOVE scrolls.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

namespace Helpers {

class Parallax : public engine::Behaviour {
public:
    enum class ParallaxOrientation { X = 0, Y = 1 };
    friend constexpr auto enumValues(ParallaxOrientation) {
        return std::array{ParallaxOrientation::X, ParallaxOrientation::Y};
    }
    enum class ParallaxType { simple = 0, complete = 1 };
    friend constexpr auto enumValues(ParallaxType) {
        return std::array{ParallaxType::simple, ParallaxType::complete};
    }
    static constexpr int INIT = 0, STOP = 1, MOVE = 2;

    /// Registered as "Parallax": the editor-set fields below; methods "setInitPosition",
    /// "setVelocity", "stop", "play".
    static void registerType();

    ParallaxOrientation parallaxOrientation = ParallaxOrientation::X;
    ParallaxType parallaxType = ParallaxType::simple;
    /// World units per second.
    float velocity = 1.0f;
    /// Scroll towards +x / +y instead of -x / -y.
    bool reverse = false;
    bool autoplay = true;
    /// When off, the first wrap stops the scrolling.
    bool autorestart = true;

    /// Puts this object where a wrapped tile 0 would go.
    void setInitPosition();
    void setVelocity(float v) { velocity = v; }
    void stop() { state_ = STOP; }
    void play() { state_ = MOVE; }
    int getState() const { return state_; }

    // What the creation step measured (world units).
    int quantity() const { return quantity_; }
    float originPosition() const { return originPosition_; }
    float limitPosition() const { return limitPosition_; }
    float width() const { return width_; }
    float height() const { return height_; }
    /// The copies (type complete), in index order.
    const std::vector<engine::Handle<engine::GameObject>>& tiles() const { return tiles_; }

    void awake() override;
    void start() override;
    void update() override;

private:
    bool onX() const { return parallaxOrientation == ParallaxOrientation::X; }
    float size() const { return onX() ? width_ : height_; }
    float& axis(glm::vec3& v) const { return onX() ? v.x : v.y; }
    void move(engine::GameObject& tile, int index);
    void wrap(engine::GameObject& tile, int index);

    int state_ = INIT;
    bool measured_ = false;
    float screenWidth_ = 0.0f, screenHeight_ = 0.0f;
    float width_ = 0.0f, height_ = 0.0f;
    glm::vec2 pointA_{0.0f}, pointB_{0.0f};
    int quantity_ = 0;
    float originPosition_ = 0.0f, limitPosition_ = 0.0f;
    int direction_ = -1;
    glm::vec3 tmpPosition_{0.0f};
    std::vector<engine::Handle<engine::GameObject>> tiles_;
};

} // namespace Helpers
