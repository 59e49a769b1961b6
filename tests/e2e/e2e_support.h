#pragma once
// Running the real tinyband binary headless and reading what it leaves behind: the trace,
// the recorded audio, screenshots and scene dumps.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace e2e {

struct Run {
    int status = -1;
    std::string output; // stdout and stderr together
};

/// Runs tinyband with the arguments; gives up (status -1) after `timeoutSeconds`.
Run runTinyband(const std::vector<std::string>& args, int timeoutSeconds = 120);
/// Runs another program (a sample) the same way.
Run runProgram(const std::string& exe, const std::vector<std::string>& args, int timeoutSeconds = 120);

/// A fresh folder for one test's files.
std::filesystem::path scratchDir(const std::string& name);
/// Writes into `dir` a copy of the built project settings in which no sound clip is
/// streamed (every clip decoded whole); `--assets dir` runs the toy with it.
void writeProjectWithoutStreaming(const std::filesystem::path& dir);
/// Whether two files hold the same bytes (both must exist).
bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b);

std::vector<nlohmann::json> readTrace(const std::filesystem::path& file);
/// Trace records of one event kind, optionally for one object.
std::vector<nlohmann::json> events(const std::vector<nlohmann::json>& trace, const std::string& event,
                                   const std::string& object = {});

struct Wav {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
    std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    /// Mono mix of one frame.
    float at(std::size_t frame) const;
};
Wav readWav(const std::filesystem::path& file);
/// Frames at which a new note starts (to within 10 ms): the level of its high frequencies
/// jumps well above the level just before it.
std::vector<std::size_t> onsets(const Wav& wav, float minJumpDb = 6.0f, double minGapSeconds = 0.05);
/// Dominant frequency between two frames (autocorrelation), in Hz.
double dominantFrequency(const Wav& wav, std::size_t from, std::size_t to, double minHz = 60, double maxHz = 2000);
/// RMS level of a range of frames.
double rms(const Wav& wav, std::size_t from, std::size_t to);

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // top row first
    /// Pixel at (x, y) with the origin at the bottom-left.
    glm::u8vec4 at(int x, int y) const;
};
Image readPng(const std::filesystem::path& file);

/// One finger: a list of screen points (bottom-left origin), one per frame from startFrame.
struct Stroke {
    int id = 0;
    int startFrame = 0;
    std::vector<glm::vec2> points;
    bool cancel = false;
    bool mouse = false;
    /// Where the finger lifts, when not at its last point (it slides and lifts in one frame).
    std::optional<glm::vec2> liftAt = std::nullopt;
};
void writeTouchScript(const std::filesystem::path& file, glm::ivec2 screen, const std::vector<Stroke>& strokes);
/// Points from a to b in `frames` equal steps (both ends included).
std::vector<glm::vec2> line(glm::vec2 a, glm::vec2 b, int frames);

/// The object of a scene dump with that name (null json if none).
nlohmann::json findObject(const nlohmann::json& dump, const std::string& name);
/// Centre of the first collider (or renderer) rectangle of an object in a dump.
glm::vec2 centreOf(const nlohmann::json& object, const char* what = "colliders");

/// The live layout of the game screen opened on `minigame` (`--minigame`) at `screen`, once
/// its pop-in is over: a scene dump of frame 99, made by one run per minigame and screen and
/// kept for the rest of the test program. Throws when the run fails.
const nlohmann::json& minigameLayout(const std::string& minigame, glm::ivec2 screen);
/// Centre of the first collider of `object` in that layout; throws when it has none.
glm::vec2 touchPoint(const std::string& minigame, const std::string& object, glm::ivec2 screen);

} // namespace e2e

namespace e2e {

/// The grown-ups' corner of the game screen, opened as a grown-up does: two quick taps on its
/// button, then the keys of the gate's question, whose words are read from a scene dump and
/// mapped to digits through the string table of `language`. Every run goes through `args`
/// (the game screen headless, with its own --settings and --seed, no --frames). The first tap
/// comes by default once the corner button has slid in (about 1.6 s after the screen opens).
struct CornerOpening {
    std::vector<Stroke> taps; // the double tap and the three keys
    int gateFrame = 0;        // the gate rests (dumped in gateDump)
    int panelFrame = 0;       // the corner panel rests
    nlohmann::json gateDump;
    std::vector<int> digits;  // the question
    std::string error;        // what went wrong, empty on success
};
CornerOpening openGrownUpsCorner(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                 glm::ivec2 screen, int language, int firstTap = 100,
                                 std::vector<Stroke> before = {});

/// The digit a gate word stands for in `language` (the string table's "numbers"; -1 if none).
int digitOfWord(const std::string& word, int language);
/// Centre of a UI element's rectangle (uiRect) in a dump.
glm::vec2 uiCentreOf(const nlohmann::json& object);

} // namespace e2e
