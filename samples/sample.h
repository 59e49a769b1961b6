#pragma once
// What every topic sample shares. A sample's main() hands runSample() the function that
// builds its scene in code; runSample() runs it as the toy runs: in a window with sound
// until it is closed, or --headless for --frames N frames, with every option of the toy's
// command line (--screenshot, --record-audio, --trace, --dump-scene, --touch-script,
// --screen; `sample_<topic> --help` lists them). The tests run every sample headless.
//
// The samples use the toy's project settings (sorting layers "Background", "Default",
// "Foreground", "UI"; a 1920x1080 design screen) and its built pictures and sounds.

#include <functional>
#include <string>

#include "engine/core/color.h"

namespace engine {
class Camera;
class World;
} // namespace engine

namespace samples {

/// Runs the sample named `name` (its start scene is called so in the trace): `build`
/// makes the scene's objects when the scene loads. Returns the exit status.
int runSample(int argc, char** argv, const std::string& name, std::function<void(engine::World&)> build);

/// Runs a sample whose scene is a scene file (a path on disk), after `registerTypes` has
/// registered the sample's own component types.
int runSampleFile(int argc, char** argv, const std::string& sceneFile, const std::function<void()>& registerTypes);

/// The main camera most samples start with: tagged "MainCamera", looking at the origin,
/// 5.4 world units above and below it (a 1080-pixel-high screen shows 100 pixels per
/// unit, the density the pictures are drawn at).
engine::Camera& addMainCamera(engine::World& world, engine::Color background = {0.55f, 0.8f, 0.95f, 1});

} // namespace samples
