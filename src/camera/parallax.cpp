/*
 * Measures the sprite and the main camera's view on creation, then scrolls along one axis and
 * sends whatever passes the far limit back to the entering side. The creation step derives the
 * tile count and the two turning points, start builds the row of copies for the complete type, and
 * each update moves either the object itself or the copies in index order. Moving and wrapping
 * share one scratch position, and nothing scrolls until the measuring has succeeded and the state
 * is MOVE.
 */
#include "src/camera/parallax.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace Helpers {

void Parallax::registerType() {
    engine::registerType<Parallax>("Parallax")
        .field("parallaxOrientation", &Parallax::parallaxOrientation)
        .field("parallaxType", &Parallax::parallaxType)
        .field("velocity", &Parallax::velocity)
        .field("reverse", &Parallax::reverse)
        .field("autoplay", &Parallax::autoplay)
        .field("autorestart", &Parallax::autorestart)
        .method("setInitPosition", &Parallax::setInitPosition)
        .method("setVelocity", &Parallax::setVelocity)
        .method("stop", &Parallax::stop)
        .method("play", &Parallax::play);
}

// Without a renderer both sizes stay 0. An early return leaves measured_ false, which keeps
// update() and setInitPosition() idle even after play().
void Parallax::awake() {
    if (const auto* renderer = gameObject().getComponent<engine::Renderer>()) {
        const glm::vec3 s = renderer->worldBounds().size();
        width_ = s.x;
        height_ = s.y;
    }
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        engine::Log::error("{}: Parallax: no main camera to measure the view with; it will not scroll", name());
        return;
    }
    const glm::vec3 b = camera->screenToWorldPoint(
        {static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()), 0.0f});
    const glm::vec3 a = camera->screenToWorldPoint({0.0f, 0.0f, 0.0f});
    // Corner to corner of the screen; a turned view swaps which screen corner is which.
    pointA_ = glm::min(glm::vec2(a), glm::vec2(b));
    pointB_ = glm::max(glm::vec2(a), glm::vec2(b));
    screenWidth_ = pointB_.x - pointA_.x;
    screenHeight_ = pointB_.y - pointA_.y;
    direction_ = reverse ? 1 : -1;
    switch (parallaxOrientation) {
    case ParallaxOrientation::X:
        // One tile more than covers the view, because one can be partly out on each side. With a
        // view from -8 to 8 and tiles 5 wide, ceil(16 / 5) + 1 gives 5. A zero width would divide
        // by zero, so it counts as one tile.
        quantity_ = width_ > 0.0f ? static_cast<int>(std::ceil(screenWidth_ / width_)) + 1 : 1;
        // Both points lie half a tile outside the view, so the jump happens out of sight: in the
        // same example a tile enters at 10.5 and leaves at -10.5, or the other way round with
        // reverse.
        originPosition_ = reverse ? pointA_.x - width_ / 2 : pointB_.x + width_ / 2;
        limitPosition_ = reverse ? pointB_.x + width_ / 2 : pointA_.x - width_ / 2;
        break;
    case ParallaxOrientation::Y:
        quantity_ = height_ > 0.0f ? static_cast<int>(std::ceil(screenHeight_ / height_)) + 1 : 1;
        originPosition_ = reverse ? pointA_.y - height_ / 2 : pointB_.y + height_ / 2;
        limitPosition_ = reverse ? pointB_.y + height_ / 2 : pointA_.y - height_ / 2;
        break;
    default:
        engine::Log::error("Select orientation");
        return;
    }
    measured_ = true;
}

void Parallax::start() {
    tmpPosition_ = transform().position();
    if (parallaxType == ParallaxType::complete && measured_) {
        tiles_.assign(static_cast<std::size_t>(quantity_), {});
        engine::World& world = gameObject().world();
        for (int i = 0; i < quantity_; ++i) {
            // The row runs from the entering edge towards the limit: 10.5, 5.5, 0.5, -4.5, -9.5
            // for five tiles of 5 moving left. The last index is therefore the first to wrap. Only
            // the scrolling axis is replaced, so the copies keep this object's other coordinates.
            axis(tmpPosition_) = originPosition_ + size() * static_cast<float>(direction_) * static_cast<float>(i);
            engine::GameObject* copy = world.instantiate(gameObject());
            copy->transform().setPosition(tmpPosition_);
            copy->transform().setRotation(transform().rotation());
            // Only this object drives the row.
            if (auto* own = copy->getComponent<Parallax>()) world.destroy(own);
            tiles_[static_cast<std::size_t>(i)] = copy;
        }
        // Comes after the loop so that the copies are taken before this object's own renderer is
        // switched off.
        if (auto* renderer = gameObject().getComponent<engine::Renderer>()) renderer->setEnabled(false);
    }
    if (engine::Trace::enabled())
        engine::Trace::emit("parallax.start", {{"object", std::string_view(name())},
                                               {"tiles", quantity_},
                                               {"origin", originPosition_},
                                               {"limit", limitPosition_}});
    if (autoplay) state_ = MOVE;
}

void Parallax::update() {
    if (state_ != MOVE || !measured_) return;
    if (parallaxType == ParallaxType::simple) {
        move(gameObject(), 0);
        return;
    }
    // Ascending order matters: wrap() uses it to tell which neighbours have already moved this
    // frame. A handle whose object is gone is skipped.
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (engine::GameObject* tile = tiles_[i].get()) move(*tile, static_cast<int>(i));
}

void Parallax::move(engine::GameObject& tile, int index) {
    tmpPosition_ = tile.transform().position();
    const float c = axis(tmpPosition_);
    // On X a tile exactly on the limit wraps; on Y it has to be past it.
    bool left;
    if (onX())
        left = reverse ? c >= limitPosition_ : c <= limitPosition_;
    else
        left = reverse ? c > limitPosition_ : c < limitPosition_;
    if (left) wrap(tile, index);
    // Adds to the position wrap() left in tmpPosition_, so a wrapped tile still makes this frame's
    // step.
    axis(tmpPosition_) += velocity * engine::Time::deltaTime() * static_cast<float>(direction_);
    tile.transform().setPosition(tmpPosition_);
}

void Parallax::wrap(engine::GameObject& tile, int index) {
    tmpPosition_ = tile.transform().position();
    if (parallaxType == ParallaxType::simple) {
        axis(tmpPosition_) = originPosition_;
    } else {
        // Tile i queues behind tile i + 1 and the last one behind tile 0, which is the rear of the
        // row at that moment.
        const std::size_t n = static_cast<std::size_t>(index) + 1 < tiles_.size() ? static_cast<std::size_t>(index) + 1 : 0;
        glm::vec3 rear = n < tiles_.size() && tiles_[n] ? tiles_[n]->transform().position() : tmpPosition_;
        // Measuring from the neighbour keeps the spacing however far the tile overshot the limit:
        // moving left with tile 0 at 9.5 and size 5, the new place is 14.5.
        float behind = axis(rear) - size() * static_cast<float>(direction_);
        // Tile n has already made this frame's step when it comes earlier in the row (the
        // last tile wrapping behind tile 0): go one step back too, so that the step this
        // tile makes next leaves exactly one tile size between them. Without it the row
        // would shrink by one step per round and open a gap at the entering edge.
        if (static_cast<int>(n) < index && state_ == MOVE)
            behind -= velocity * engine::Time::deltaTime() * static_cast<float>(direction_);
        axis(tmpPosition_) = behind;
    }
    tile.transform().setPosition(tmpPosition_);
    if (!autorestart) state_ = STOP;
}

void Parallax::setInitPosition() {
    // Goes through wrap(), so with autorestart off this also sets STOP.
    if (measured_) wrap(gameObject(), 0);
}

} // namespace Helpers
