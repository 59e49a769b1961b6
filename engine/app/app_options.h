#pragma once
// What the `tinyband` command line asks of the Application (see commandLineHelp()).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class World;

struct AppOptions {
    /// No window and no audio device: the headless display and the loopback audio output,
    /// stepped at a fixed frame time of 1 / fps.
    bool headless = false;
    /// Screen (headless) or window size in pixels; 0: the project's design screen size
    /// headless, a window fitted to the desktop otherwise.
    int screenWidth = 0, screenHeight = 0;
    bool fullscreen = false;
    /// Headless: rasterise every frame, not only those a screenshot reads.
    bool drawEveryFrame = false;
    /// Decode every picture of the start scene before its first frame, shown or hidden (by
    /// default only what a frame draws is decoded, when it is first drawn).
    bool decodeAllPictures = false;
    /// At the end of the run, log the steps of the start-up with their wall times and what
    /// decoding and uploading pictures cost (StartupClock).
    bool timings = false;
    /// Frames per second: headless runs step a fixed frame time of 1 / fps; a window's loop
    /// sleeps to this rate wherever vertical sync does not pace it.
    int fps = 60;
    /// A window's rate at rest (no finger or button down and no input for restAfterSeconds,
    /// so only the screen's ambient motion runs): restFpsFollowsMotion (the default), the
    /// slowest at which that motion looks smooth (RestRate); else frames are due 1 / restFps
    /// apart. Any input wakes the loop at once. 0, or a rate not below fps: never rests.
    /// Headless runs never rest.
    int restFps = restFpsFollowsMotion;
    static constexpr int restFpsFollowsMotion = -1;
    static constexpr double restAfterSeconds = 3.0;
    /// Stop after this many frames; headless runs default to defaultHeadlessFrames.
    std::optional<std::uint64_t> frames;
    static constexpr std::uint64_t defaultHeadlessFrames = 600;
    /// Seed of the shared random generator; headless runs default to 0, window runs to a
    /// seed from the clock.
    std::optional<std::uint32_t> seed;
    /// Start scene: a name or position in the scene list, or a scene file (ends in .json).
    std::string scene;
    /// A start scene built in code instead (the samples, embedding; not a command-line
    /// option): the scene is named `scene`, and the project's scene list is not used for it.
    std::function<void(World& world)> buildScene;
    std::filesystem::path touchScript;
    std::filesystem::path recordAudio;
    /// (frame, file) pairs, frames numbered from 1.
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> screenshots;
    std::vector<std::pair<std::uint64_t, std::filesystem::path>> sceneDumps;
    /// Headless: the screen takes a new size just before that frame (a turned or resized
    /// device), frames numbered from 1.
    struct ScreenChange {
        std::uint64_t frame = 1;
        int width = 0, height = 0;
    };
    std::vector<ScreenChange> screenChanges;
    std::filesystem::path trace;
    /// The settings store file; empty: the user's own store in a window run, a file in a
    /// fresh private temporary folder (removed at exit) in a headless run.
    std::filesystem::path settingsFile;
    /// Resource roots searched before the defaults (--assets, in the order given).
    std::vector<std::filesystem::path> assetRoots;
    /// Resource roots after those: the build's generated assets, then the source assets
    /// (filled in by main from the build's compile definitions).
    std::vector<std::filesystem::path> defaultAssetRoots;
    /// The project settings file, a resource path.
    std::string projectFile = "project.json";
    /// Device language reported to the toy instead of the platform's (a platform language
    /// code, see engine/input/device_language.h).
    std::optional<int> deviceLanguage;
    /// Replace the project settings' network.policyHost, network.probeUrl and
    /// network.probeMarker.
    std::optional<std::string> policyHost, probeUrl, probeMarker;
    bool help = false;
    /// Called around every frame (before = true just before the world steps, false right
    /// after the frame's captures), for benchmarks and embedding; not a command-line option.
    /// A hook that reads the pixels of a headless frame asks for them before it is drawn
    /// (RenderSystem::askToDraw) or sets drawEveryFrame.
    std::function<void(World& world, std::uint64_t frame, bool before)> frameHook;
};

/// Parses the arguments after the program name. false with one message on an unknown
/// option or a malformed value.
bool parseCommandLine(const std::vector<std::string>& args, AppOptions& options, std::string& error);
/// The --help text.
std::string commandLineHelp();

} // namespace engine
