/*
 * Draws random numbers and points by shaping the output of a generator. The static Random calls
 * forward to the RandomGenerator service of the current world, so seeding and drawing there act on
 * the same sequence.
 */
#include "engine/core/random.h"

#include "engine/core/world.h"

namespace engine {

int RandomGenerator::range(int lo, int hi) {
    // An empty or reversed range gives lo without advancing the generator; otherwise hi is
    // excluded, so range(0, 3) gives 0, 1 or 2.
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi - 1)(generator_);
}

float RandomGenerator::range(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    return lo + (hi - lo) * value();
}

float RandomGenerator::value() {
    // 24 random bits give every float step in [0, 1], both ends included.
    return static_cast<float>(generator_() >> 8) / static_cast<float>((1u << 24) - 1);
}

glm::vec3 RandomGenerator::insideUnitSphere() {
    for (;;) {
        glm::vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        // Points outside the sphere are redrawn, not scaled inwards, which keeps the distribution
        // even: (0.9, 0.9, 0) has squared length 1.62 and is rejected.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec2 RandomGenerator::insideUnitCircle() {
    for (;;) {
        glm::vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

namespace {
RandomGenerator& current() { return World::current().service<RandomGenerator>(); }
} // namespace

void Random::seed(std::uint32_t s) { current().seed(s); }
int Random::range(int lo, int hi) { return current().range(lo, hi); }
float Random::range(float lo, float hi) { return current().range(lo, hi); }
float Random::value() { return current().value(); }
glm::vec3 Random::insideUnitSphere() { return current().insideUnitSphere(); }
glm::vec2 Random::insideUnitCircle() { return current().insideUnitCircle(); }

} // namespace engine
