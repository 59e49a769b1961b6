#pragma once
// The project settings file (assets/project.json): the scene list, sorting layers, tags,
// layers, the design screen size and the audio latency. Read once at start-up; the app
// applies it to the scene manager, the sorting layers and the audio service.
// The format is described in docs/scene-format.md.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene_manager.h"
#include "engine/scenefile/scene_document.h"

namespace engine {

struct ProjectSettings {
    /// In list order; each path is a resource path of a scene file ("scenes/demo.json").
    std::vector<SceneInfo> scenes;
    /// Drawing order, back to front.
    std::vector<std::string> sortingLayers{"Default"};
    std::vector<std::string> tags;
    /// Layer names by layer number (0..31); empty names are unused layers.
    std::vector<std::string> layers{"Default"};
    int designWidth = 1920, designHeight = 1080;
    /// Audio device latency: frames per mixing period (0: the audio service's own default).
    int audioPeriodFrames = 0;
    /// Sound clips longer than this many seconds are streamed from their files instead of
    /// decoded whole ("audio": {"streamLongerThan": 8}; negative: the audio module's default).
    double audioStreamLongerThan = -1.0;
    /// Background HTTP requests: whole-request time-out in seconds and the largest body
    /// accepted, in bytes ("network": {"timeoutSeconds", "bodyCapBytes"}).
    double httpTimeoutSeconds = 10.0;
    std::size_t httpBodyCapBytes = 1u << 20;
    /// The publisher's web server that the privacy policy is fetched from ("http://host:port";
    /// empty: none, the viewer shows its no-network panel), and the connectivity probe's page
    /// and marker (empty: the probe's own defaults).
    std::string policyHost, probeUrl, probeMarker;
};

/// The names the project's scene files are checked against (its tags, layers and sorting
/// layers).
SceneRules sceneRulesOf(const ProjectSettings& project);

/// Reads and checks the settings file at a resource path ("project.json") or an absolute
/// path. Every scene of the list must exist. nullopt with one message in `error` otherwise.
std::optional<ProjectSettings> loadProjectSettings(const std::string& path, std::string& error);
/// As loadProjectSettings, from text; `file` names it in messages.
std::optional<ProjectSettings> parseProjectSettings(std::string_view text, const std::string& file,
                                                    std::string& error);

} // namespace engine
