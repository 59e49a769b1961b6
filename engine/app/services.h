#pragma once
// One place that assembles a world's engine services, in the frame order they need (input,
// physics, tweens, rendering, UI, audio) with the state every world carries (the render lists:
// sorting layers, cameras, renderers; the stored settings, the analytics sink and the HTTP
// rules; the random generator comes with every world). The app, the platform demo, the benchmarks and the
// test fixtures all build their worlds with it, so a world is never missing a piece that a
// component would otherwise have to make up on the spot.
//
//   engine::World world;
//   engine::ServiceOptions options;
//   options.display = engine::HeadlessDisplay::create(1920, 1080);
//   options.audio = engine::AudioOutput::Loopback;
//   engine::Services services = engine::addDefaultServices(world, std::move(options));

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_settings.h"
#include "engine/audio/audio_system.h"
#include "engine/net/http_request.h"
#include "engine/render/display.h"

namespace engine {

class Analytics;
class ContactRoad;
class InputSystem;
class PhysicsSystem;
class RenderLists;
class RenderSystem;
class Settings;
class TweenSystem;
class UiSystem;
class World;

struct ServiceOptions {
    /// Platform input (touches, mouse, window events) and the contact road that hands it on.
    bool input = true;
    /// 2D physics, with this gravity (world units per second squared).
    bool physics = true;
    glm::vec2 gravity{0.0f, -9.81f};
    /// Tweens.
    bool tweens = true;
    /// The UI (canvases, pointer events); drawn only with a display.
    bool ui = true;
    /// What the render system draws into (a window or a headless surface); nullptr: no
    /// render system, nothing is drawn.
    std::unique_ptr<Display> display;
    /// The sound output; none: no audio system (sources are accepted and silent).
    std::optional<AudioOutput> audio;
    AudioSettings audioSettings;
    std::string audioDevice;
    /// Screen size in pixels when there is no display (a display sets its own).
    int screenWidth = 1920, screenHeight = 1080;
    /// The project's sorting layers, back to front (empty: only "Default").
    std::vector<std::string> sortingLayers;
    /// The stored settings' file; empty: a store kept in memory for the world's life, which
    /// touches no file (so a test or a tool never reads or writes the user's settings).
    std::filesystem::path settingsFile;
    /// What background HTTP requests made without settings of their own use.
    HttpSettings http;
};

/// What addDefaultServices added (nullptr for what the options left out).
struct Services {
    InputSystem* input = nullptr;
    ContactRoad* contacts = nullptr;
    PhysicsSystem* physics = nullptr;
    TweenSystem* tweens = nullptr;
    RenderSystem* render = nullptr;
    UiSystem* ui = nullptr;
    AudioSystem* audio = nullptr;
    RenderLists* renderLists = nullptr;
    Settings* settings = nullptr;
    Analytics* analytics = nullptr;
    HttpSettings* http = nullptr;
};

/// Adds the services to a world that has none of them yet (a second assembly of the same
/// world is a bug of ours and asserted) and makes the screen size the display's.
Services addDefaultServices(World& world, ServiceOptions options = {});

} // namespace engine
