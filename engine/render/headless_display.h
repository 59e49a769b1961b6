#pragma once
// A display without a window: SDL's software renderer drawing into a picture in memory.
// Needs no video device (works with SDL_VIDEODRIVER=dummy); deterministic, for tests,
// benchmarks and headless runs.

#include <memory>

#include "engine/render/display.h"

struct SDL_Surface;

namespace engine {

class HeadlessDisplay final : public Display {
public:
    /// A w x h pixel display; nullptr (logged) when the size is not positive or the
    /// renderer cannot be made.
    static std::unique_ptr<HeadlessDisplay> create(int width, int height);
    ~HeadlessDisplay() override;

    bool headless() const override { return true; }
    void beginFrame() override;
    /// Replaces the picture with an empty one of the new size (ignored when not positive).
    void handleResize(int w, int h) override;
    void present() override;
    bool readPixels(Screenshot& out) override;
    /// The picture drawn into (RGBA32), owned by the display.
    SDL_Surface* surface() const { return surface_; }

private:
    HeadlessDisplay() = default;
    bool build(int w, int h);
    void release();

    SDL_Surface* surface_ = nullptr;
};

} // namespace engine
