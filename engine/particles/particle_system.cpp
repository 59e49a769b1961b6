/*
 * Simulates and draws one burst at a time. play() fills the pool with particles of age 0,
 * lateUpdate() moves and ages them together until the whole burst is cleared, and draw() and
 * worldBounds() derive size and colour from the age. Much of the code relies on all particles
 * having the same age, so the first one can stand for the rest. Particles keep world positions,
 * and the depth is stored once per burst in z_.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_context.h"

namespace engine {

void ParticleSystem::registerType() {
    // The qualifier is needed: inside this member the plain name would find the member itself, not
    // the template.
    engine::registerType<ParticleSystem>("ParticleSystem")
        .inherit<Renderer>()
        .field("burstCount", &ParticleSystem::burstCount)
        .range("burstCount", 0, maxBurstCount)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("speedMin", &ParticleSystem::speedMin)
        .field("speedMax", &ParticleSystem::speedMax)
        .field("direction", &ParticleSystem::direction)
        .field("spread", &ParticleSystem::spread)
        .field("gravity", &ParticleSystem::gravity)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("colorOverLifeStart", &ParticleSystem::colorOverLifeStart)
        .field("colorOverLifeEnd", &ParticleSystem::colorOverLifeEnd)
        .field("sizeOverLifeStart", &ParticleSystem::sizeOverLifeStart)
        .field("sizeOverLifeEnd", &ParticleSystem::sizeOverLifeEnd)
        .field("sprite", &ParticleSystem::sprite)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .method("play", &ParticleSystem::play)
        .method("stop", &ParticleSystem::stop);
}

int ParticleSystem::effectiveBurstCount() {
    // Negative counts become 0. Above the limit, 10001 for instance yields 10000, and the flag is
    // never reset, so each system logs this once.
    if (burstCount <= maxBurstCount) return std::max(0, burstCount);
    if (!burstClampReported_)
        Log::error("particles: object \"{}\": burstCount {} is above the limit; throwing {}", name(), burstCount,
                   maxBurstCount);
    burstClampReported_ = true;
    return maxBurstCount;
}

void ParticleSystem::reservePool() {
    const auto wanted = static_cast<std::size_t>(effectiveBurstCount());
    // The pool only grows; lowering burstCount keeps the larger capacity.
    if (particles_.capacity() < wanted) particles_.reserve(wanted);
}

void ParticleSystem::awake() { reservePool(); }

void ParticleSystem::onEnable() {
    if (playOnAwake) play();
}

// Particles are dropped here, so enabling the system again does not resume an old burst.
void ParticleSystem::onDisable() { stop(); }

void ParticleSystem::play() {
    if (!isActiveAndEnabled()) return;
    reservePool(); // a no-op unless burstCount grew during this very frame
    particles_.clear();
    justPlayed_ = true;
    const glm::vec3 at = transform().position();
    // Kept for the whole burst, so moving the object later does not change the depth of flying
    // particles.
    z_ = at.z;
    // A lifetime of zero or less throws nothing, and isPlaying() then stays false.
    const int count = lifetime > 0.0f ? effectiveBurstCount() : 0;
    // Accepts the two speeds in either order.
    const float lo = std::min(speedMin, speedMax), hi = std::max(speedMin, speedMax);
    // Direction 90 with spread 60 gives angles from 60 to 120 degrees.
    const float halfSpread = std::clamp(spread, 0.0f, 360.0f) * 0.5f;
    for (int i = 0; i < count; ++i) {
        // Each particle draws its angle first and its speed second; swapping or adding draws would
        // change what a seeded run produces.
        const float angle = glm::radians(direction + Random::range(-halfSpread, halfSpread));
        const float speed = Random::range(lo, hi);
        particles_.push_back({glm::vec2(at), glm::vec2(std::cos(angle), std::sin(angle)) * speed, 0.0f});
    }
    if (Trace::enabled()) Trace::emit("particles.play", {{"object", std::string_view(name())}, {"count", count}});
}

void ParticleSystem::stop() {
    particles_.clear();
    justPlayed_ = false;
}

void ParticleSystem::lateUpdate() {
    // Comes before the early return so that an idle system also grows its pool, ahead of the next
    // play().
    reservePool();
    if (particles_.empty()) return;
    // A burst thrown during this frame is first drawn where it was thrown.
    if (justPlayed_) {
        justPlayed_ = false;
        return;
    }
    const float dt = gameObject().world().timeState().deltaTime;
    for (Particle& p : particles_) {
        // Velocity is updated before position. From rest with gravity -10 and a step of 0.1 s,
        // velocity becomes -1 and the particle moves -0.1 in that same step.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    // Every particle of a burst has the same age, so they die together; the tolerance keeps
    // summed frame times (1/60 s sixty times is a hair under 1 s in floats) on time.
    if (particles_.front().age + 1e-5f >= lifetime) particles_.clear();
}

float ParticleSystem::sizeAt(float age) const {
    // Fraction of life spent, held to 0..1; a lifetime of zero or less counts as the end of life
    // and avoids the division. With startSize 0.25 and multipliers from 1 to 3, half-way through
    // gives 0.25 * 2 = 0.5.
    const float t = lifetime > 0.0f ? std::clamp(age / lifetime, 0.0f, 1.0f) : 1.0f;
    return startSize * (sizeOverLifeStart + (sizeOverLifeEnd - sizeOverLifeStart) * t);
}

Color ParticleSystem::colorAt(float age) const {
    const float t = lifetime > 0.0f ? std::clamp(age / lifetime, 0.0f, 1.0f) : 1.0f;
    // Blends each channel on its own, alpha included: the default tint goes from alpha 1 to 0, so
    // at half life the opacity is half that of startColor.
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return {startColor.r * mix(colorOverLifeStart.r, colorOverLifeEnd.r),
            startColor.g * mix(colorOverLifeStart.g, colorOverLifeEnd.g),
            startColor.b * mix(colorOverLifeStart.b, colorOverLifeEnd.b),
            startColor.a * mix(colorOverLifeStart.a, colorOverLifeEnd.a)};
}

void ParticleSystem::draw(RenderContext& context) {
    if (!sprite || particles_.empty()) return;
    const glm::vec2 natural = sprite->worldSize();
    // The larger side is scaled to the particle's size and the aspect ratio is kept: a 2 by 1
    // sprite at size 0.5 gets scale 0.25 and is drawn 0.5 by 0.25. A sprite without extent is
    // skipped, as it would divide by zero.
    const float side = std::max(natural.x, natural.y);
    if (side <= 0.0f) return;
    for (const Particle& p : particles_) {
        const float scale = sizeAt(p.age) / side;
        const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(p.position, z_)),
                                       glm::vec3(scale, scale, 1.0f));
        context.drawSprite(*sprite, m, colorAt(p.age));
    }
}

// Lists the texture whether or not a burst is running.
void ParticleSystem::listTextures(std::vector<Texture*>& out) const {
    if (sprite && sprite->texture()) out.push_back(sprite->texture().get());
}

Bounds ParticleSystem::worldBounds() const {
    // With no particles the box shrinks to a point at the object.
    if (particles_.empty()) return Bounds::at(transform().position());
    // Half extents serve for every particle because they share one age. Without a usable sprite
    // size the particle counts as a square; otherwise the box follows the sprite's proportions as
    // draw() scales them.
    glm::vec2 half(sizeAt(particles_.front().age) * 0.5f);
    if (sprite) {
        const glm::vec2 natural = sprite->worldSize();
        const float side = std::max(natural.x, natural.y);
        if (side > 0.0f) half = natural * (sizeAt(particles_.front().age) / side) * 0.5f;
    }
    glm::vec3 lo(particles_.front().position - half, z_), hi(particles_.front().position + half, z_);
    for (const Particle& p : particles_) {
        lo = glm::min(lo, glm::vec3(p.position - half, z_));
        hi = glm::max(hi, glm::vec3(p.position + half, z_));
    }
    return Bounds::fromMinMax(lo, hi);
}

} // namespace engine
