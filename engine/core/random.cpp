/*
 * Draws every value from one shared Mersenne Twister, so a seed fixes the sequence and each draw
 * shifts the later ones.
 */
#include "engine/core/random.h"

#include <random>

namespace engine {
namespace {
std::mt19937& generator() {
    static std::mt19937 g(0x7ab5eedu);
    return g;
}
} // namespace

void Random::seed(std::uint32_t s) { generator().seed(s); }

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // The distribution includes both ends, hence hi - 1: range(0, 3) gives 0, 1 or 2.
    return std::uniform_int_distribution<int>(lo, hi - 1)(generator());
}

float Random::range(float lo, float hi) {
    if (hi < lo) std::swap(lo, hi);
    return lo + (hi - lo) * value();
}

float Random::value() {
    // 24 random bits give every float step in [0, 1], both ends included.
    return static_cast<float>(generator()() >> 8) / static_cast<float>((1u << 24) - 1);
}

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        // Points of the enclosing cube are redrawn until one falls inside the sphere, which keeps
        // the density even.
        glm::vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec2 Random::insideUnitCircle() {
    for (;;) {
        glm::vec2 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

} // namespace engine
