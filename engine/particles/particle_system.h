#pragma once
// Particle bursts: play() throws `burstCount` particles from the object's current world
// position; they fly in world space (they do not follow the object afterwards), fall with
// `gravity`, change colour and size over their life and vanish after `lifetime` seconds of
// game time. Drawn as sprites in the renderer's sorting layer and order.
//
// The particles live in a pool sized to burstCount when the system is created (and again
// at the end of any frame in which burstCount grew), so play() allocates nothing. Random
// draws come from engine::Random: a seeded run repeats exactly.

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class ParticleSystem : public Renderer {
public:
    struct Particle {
        glm::vec2 position{0.0f}; // world units
        glm::vec2 velocity{0.0f}; // world units per second
        float age = 0.0f;         // seconds
    };

    /// Registered as "ParticleSystem" with the fields below and those of "Renderer".
    static void registerType();

    /// Particles thrown by each play(), 0..maxBurstCount (scene files are refused outside
    /// that; a larger value set in code throws maxBurstCount, logged once).
    int burstCount = 20;
    static constexpr int maxBurstCount = 10000;
    /// Seconds each particle lives.
    float lifetime = 1.0f;
    /// Initial speed range, world units per second (drawn uniformly per particle).
    float speedMin = 1.0f;
    float speedMax = 3.0f;
    /// Centre of the throw, degrees counter-clockwise from +x in world space (90 = up).
    float direction = 90.0f;
    /// Full width of the throw around `direction`, degrees (360 = every way).
    float spread = 360.0f;
    /// Acceleration, world units per second squared.
    glm::vec2 gravity{0.0f, 0.0f};
    /// Size of a new particle in world units: the larger side of the sprite as drawn.
    float startSize = 0.25f;
    /// Colour of a new particle (alpha is its opacity).
    Color startColor = Color::white();
    /// Tint multiplied with startColor, going from the first to the second over the life.
    Color colorOverLifeStart = Color::white();
    Color colorOverLifeEnd = {1.0f, 1.0f, 1.0f, 0.0f};
    /// Size multiplier, going from the first to the second over the life.
    float sizeOverLifeStart = 1.0f;
    float sizeOverLifeEnd = 1.0f;
    /// The picture of each particle; without one the burst runs but draws nothing.
    std::shared_ptr<Sprite> sprite;
    /// Plays a burst whenever the system becomes enabled and active.
    bool playOnAwake = false;

    /// Throws a new burst from the transform's current world position, ending the previous
    /// one. Allocates nothing.
    void play();
    /// Removes every particle at once.
    void stop();
    /// True from play() until the last particle of the burst has died.
    bool isPlaying() const { return !particles_.empty(); }
    /// The living particles of the current burst (all of the same age).
    const std::vector<Particle>& particles() const { return particles_; }
    /// Current world size and colour of a particle of the given age.
    float sizeAt(float age) const;
    Color colorAt(float age) const;

    void draw(RenderContext& context) override;
    void listTextures(std::vector<Texture*>& out) const override;
    Bounds worldBounds() const override;

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

private:
    void reservePool();
    int effectiveBurstCount();

    std::vector<Particle> particles_;
    float z_ = 0.0f;
    bool justPlayed_ = false;
    bool burstClampReported_ = false;
};

} // namespace engine
