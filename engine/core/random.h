#pragma once
// The shared random number generator. Every world has its own (World adds one when it is
// made), seeded with the same number, so that a run or a test repeats, and a second world
// (a test after another) starts from the same sequence instead of where the last left off.
// The app seeds it from --seed (or, in a window without one, from the device).

#include <cstdint>
#include <random>

#include <glm/glm.hpp>

namespace engine {

/// A world's generator (`world.service<RandomGenerator>()`).
class RandomGenerator {
public:
    static constexpr std::uint32_t defaultSeed = 0x7ab5eedu;

    explicit RandomGenerator(std::uint32_t seed = defaultSeed) : generator_(seed) {}

    void seed(std::uint32_t seed) { generator_.seed(seed); }
    /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range
    /// is empty.
    int range(int minInclusive, int maxExclusive);
    /// Uniform float in [min, max].
    float range(float min, float max);
    /// Uniform float in [0, 1].
    float value();
    /// Uniform point inside the unit sphere.
    glm::vec3 insideUnitSphere();
    glm::vec2 insideUnitCircle();

private:
    std::mt19937 generator_;
};

/// The current world's generator, by the names component code calls statically. Without a
/// world these throw (as World::current() does).
class Random {
public:
    static void seed(std::uint32_t seed);
    static int range(int minInclusive, int maxExclusive);
    static float range(float min, float max);
    static float value();
    static glm::vec3 insideUnitSphere();
    static glm::vec2 insideUnitCircle();
};

} // namespace engine
