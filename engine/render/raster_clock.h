#pragma once
// Time spent in pixel rasterisation (the renderer's clear, fill, geometry and present
// calls) during the current frame, so that benchmarks can tell the engine's own work from
// the cost of filling pixels, which a phone's GPU does instead of the software renderer.

#include <chrono>

namespace engine {

class RasterClock {
public:
    /// Seconds of rasterisation since the last reset (the render system resets it at the
    /// start of each frame's drawing).
    static double seconds() { return total(); }
    static void reset() { total() = 0; }

    /// Adds the lifetime of the scope to the total.
    class Scope {
    public:
        Scope() : start_(std::chrono::steady_clock::now()) {}
        ~Scope() { total() += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::chrono::steady_clock::time_point start_;
    };

private:
    static double& total() {
        thread_local double t = 0;
        return t;
    }
};

} // namespace engine
