#pragma once
// The shared random number generator. Seedable for deterministic runs and tests.

#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

class Random {
public:
    static void seed(std::uint32_t seed);
    /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range
    /// is empty.
    static int range(int minInclusive, int maxExclusive);
    /// Uniform float in [min, max].
    static float range(float min, float max);
    /// Uniform float in [0, 1].
    static float value();
    /// Uniform point inside the unit sphere.
    static glm::vec3 insideUnitSphere();
    static glm::vec2 insideUnitCircle();
};

} // namespace engine
