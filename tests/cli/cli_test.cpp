// The tinyband binary run headless: bad start-ups give one message and status 2, and a
// good run writes the trace, dump, screenshots and audio it promises.

#include <ostream>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include <nlohmann/json.hpp>

#include "run_tinyband.h"

using namespace cli_test;
using json = nlohmann::json;

namespace {

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa". The "[error]" tag it is mostly asked for cannot overlap itself.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

// A touch at the demo's button (world (4.5, 1.5) on the 1920x1080 design screen).
const char* tapScript = R"({"screen": [1920, 1080], "strokes": [
    {"id": 0, "startFrame": 20, "points": [[1410, 690], [1410, 690], [1412, 692]]}]})";

// One start that must fail: the files to write into the work folder first (path and text), the
// arguments to run with, and what the output must say. File names in the arguments are relative to
// that folder.
struct BadStart {
    // Also becomes the last part of the test's name, so it has to be unique in the table and made
    // of letters, digits and underscores, as gtest demands.
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    // Looked for as a part of the output, so it may stop early: "--scene 42: the scene list has"
    // leaves out how many scenes there are, and adding one to the list does not break the case.
    const char* message;
    /// Other modules may log their own reason too (a loader naming a corrupt file).
    bool moreMessages = false;
};
// How gtest names the parameter in its listings (instead of the struct's bytes).
inline void PrintTo(const BadStart& c, std::ostream* os) { *os << c.name; }

// Pastes the objects' JSON unchecked between the brackets of a scene file; several objects are
// passed as one text with commas between them, as RepeatedId does. Template files have the same
// form, so TemplateThatCopiesItself uses it for both of its files.
std::string sceneWith(const char* objects) { return std::string(R"({"format": 1, "objects": [)") + objects + "]}"; }

// The table behind BadStartUp: wrong options first, then files that cannot be read or hold wrong
// values. A message about a file names the place from the outside in, such as file, object,
// component and field, and the cases pin that whole path. RecordingInAWindow is the one that
// leaves out "--headless", as its absence is what it tests.
std::vector<BadStart> badStarts() {
    return {
        {"UnknownOption", {}, {"--headless", "--bogus"}, R"(unknown option "--bogus")"},
        {"MalformedScreen", {}, {"--headless", "--screen", "100"}, "--screen 100: expects WIDTHxHEIGHT"},
        {"ZeroFps", {}, {"--headless", "--fps", "0"}, "--fps 0: expects a frame rate"},
        {"FramesNotANumber", {}, {"--headless", "--frames", "ten"}, "--frames ten: expects a number of frames"},
        {"NegativeSeed", {}, {"--headless", "--seed", "-1"}, "--seed -1: expects an integer"},
        {"ScreenshotWithoutFrame", {}, {"--headless", "--screenshot", "shot.png"}, "--screenshot shot.png: expects FRAME:FILE"},
        {"MissingValue", {}, {"--headless", "--frames"}, "--frames needs a value"},
        {"UnknownDeviceLanguage", {}, {"--headless", "--device-language", "en!"},
         "--device-language en!: expects en, es, pt or a platform language code"},
        {"PolicyHostNotHttp", {}, {"--headless", "--policy-host", "file:///etc"},
         "--policy-host file:///etc: expects an http:// or https:// address"},
        {"RecordingInAWindow", {}, {"--record-audio", "a.wav"}, "--record-audio needs --headless"},
        {"ScreenshotAfterTheEnd", {}, {"--headless", "--frames", "5", "--screenshot", "9:s.png"},
         "s.png: frame 9 is after the last frame of the run (5)"},
        {"UnknownSceneName", {}, {"--headless", "--scene", "nowhere"}, "--scene nowhere: no scene of that name in the scene list"},
        {"SceneOutOfList", {}, {"--headless", "--scene", "42"}, "--scene 42: the scene list has"},
        {"MissingAssetsFolder", {}, {"--headless", "--assets", "no/such/folder"}, "--assets no/such/folder: no such folder"},
        {"SceneNotJson", {{"bad.json", R"({"format": 1, "objects": [})"}}, {"--headless", "--scene", "bad.json"},
         "bad.json: not valid JSON: parse error at line 1"},
        {"UnknownComponentType", {{"s.json", sceneWith(R"({"id": 1, "name": "a", "components": [{"type": "Nope"}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "a": unknown component type "Nope")"},
        {"UnknownField", {{"s.json", sceneWith(R"({"id": 1, "name": "cam", "components": [{"type": "Camera", "fields": {"orthoSize": 3}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "cam": Camera has no field "orthoSize")"},
        {"WrongKind", {{"s.json", sceneWith(R"({"id": 1, "name": "cam", "components": [{"type": "Camera", "fields": {"orthographicSize": "big"}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "cam": Camera.orthographicSize: expects a number, not text)"},
        {"MissingClip", {{"s.json", sceneWith(R"({"id": 1, "name": "string_3", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/guitar/E9"}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "string_3": AudioSource.clip: no sound clip "sounds/guitar/E9")"},
        {"MissingReference", {{"s.json", sceneWith(R"({"id": 1, "name": "t", "components": [{"type": "TapTrigger", "fields": {"onTap": [{"target": 5, "component": "AudioSource", "method": "play"}]}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "t": TapTrigger.onTap[0]: target: no object with id 5 in the file)"},
        {"RepeatedId", {{"s.json", sceneWith(R"({"id": 1, "name": "a"}, {"id": 1, "name": "b"})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "b": id 1 is already used by object "a")"},
        {"ProjectNamesAMissingScene",
         {{"proj/project.json", R"({"format": 1, "scenes": [{"name": "game", "path": "scenes/nothere.json"}]})"}},
         {"--headless", "--assets", "proj"}, R"(project.json: scene "game": no scene file "scenes/nothere.json")"},
        {"BadTouchScript", {{"touch.json", R"({"screen": [1920, 1080], "strokes": [{"id": 0, "points": [[1, 2]]}]})"}},
         {"--headless", "--touch-script", "touch.json"}, "touch.json: strokes[0]: startFrame: expects a frame number"},
        {"TouchScriptNotJson", {{"touch.json", "[1, 2"}}, {"--headless", "--touch-script", "touch.json"},
         "touch.json: not valid JSON"},
        {"MissingTouchScript", {}, {"--headless", "--touch-script", "gone.json"}, "gone.json: cannot be read"},
        {"BrokenSkeleton",
         {{"more/skeletons/critter.json", R"({"format": 1, "bones": [{"name": "root"}, {"name": "arm", "parent": "leg"}]})"},
          {"s.json", sceneWith(R"({"id": 1, "name": "critter", "components": [{"type": "SkeletonAnimation", "fields": {"skeletonData": "skeletons/critter"}}]})")}},
         {"--headless", "--assets", "more", "--scene", "s.json"},
         R"(s.json: object "critter": SkeletonAnimation.skeletonData: skeletons/critter.json: bones[1].parent: no bone "leg")"},
        // Enumerations outside their sets and numbers beyond their limits, each named.
        {"CanvasRenderModeOutsideItsSet", {{"s.json", sceneWith(R"({"id": 1, "name": "c", "components": [{"type": "Canvas", "fields": {"renderMode": -1}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "c": Canvas.renderMode: -1 is not one of 0, 1)"},
        {"ScrollMovementTypeOutsideItsSet", {{"s.json", sceneWith(R"({"id": 1, "name": "s", "components": [{"type": "ScrollRect", "fields": {"movementType": 1000000000}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "s": ScrollRect.movementType: 1000000000 is not one of 0, 1, 2)"},
        {"ParallaxTypeOutsideItsSet", {{"s.json", sceneWith(R"({"id": 1, "name": "p", "components": [{"type": "Parallax", "fields": {"parallaxType": 2}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "p": Parallax.parallaxType: 2 is not one of 0, 1)"},
        {"CameraClearFlagsOutsideItsSet", {{"s.json", sceneWith(R"({"id": 1, "name": "cam", "components": [{"type": "Camera", "fields": {"clearFlags": 3}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "cam": Camera.clearFlags: 3 is not one of 0, 1, 2)"},
        {"ImageTypeOutsideItsSet", {{"s.json", sceneWith(R"({"id": 1, "name": "i", "components": [{"type": "Image", "fields": {"imageType": 7}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "i": Image.imageType: 7 is not one of 0, 1)"},
        {"ButtonWorldTypeOutsideItsSet", {{"s.json", sceneWith(R"({"id": 1, "name": "b", "components": [{"type": "ButtonWorld", "fields": {"type": -2}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "b": ButtonWorld.type: -2 is not one of 0, 1, 2, 3)"},
        {"BodyTypeOutsideItsSet", {{"s.json", sceneWith(R"({"id": 1, "name": "r", "components": [{"type": "Rigidbody2D", "fields": {"bodyType": 3}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "r": Rigidbody2D.bodyType: 3 is not one of 0, 1, 2)"},
        {"AspectRatioOfZero", {{"s.json", sceneWith(R"({"id": 1, "name": "cam", "components": [{"type": "CameraRatio", "fields": {"_wantedAspectRatio": 0}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "cam": CameraRatio._wantedAspectRatio: 0 is not in 0.1..10)"},
        {"AspectRatioBeyondAnInt", {{"s.json", sceneWith(R"({"id": 1, "name": "cam", "components": [{"type": "CameraRatio", "fields": {"_wantedAspectRatio": 3.4e38}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "cam": CameraRatio._wantedAspectRatio: 3.4e+38 is not in 0.1..10)"},
        {"LabelScreenSizeBeyondAnInt", {{"s.json", sceneWith(R"({"id": 1, "name": "l", "components": [{"type": "Label", "fields": {"screenSize": [3.4e38, 50]}}]})")}},
         {"--headless", "--scene", "s.json"}, R"(s.json: object "l": Label.screenSize: 3.4e+38 is not in 0..100000)"},
        {"TemplateThatCopiesItself",
         {{"more/templates/loop.json", sceneWith(R"({"id": 1, "name": "l", "template": "templates/loop"})")},
          {"s.json", sceneWith(R"({"id": 1, "name": "a", "template": "templates/loop"})")}},
         {"--headless", "--assets", "more", "--scene", "s.json"},
         R"(s.json: object "a": template: templates/loop.json: object "l": template: a template cannot copy itself (templates/loop -> templates/loop))"},
        // A resource that exists but does not load is found only when the scene is built,
        // in the first frame: still a bad file at start-up.
        {"CorruptSprite",
         {{"more/sprites/broken.png", "not a picture"},
          {"s.json", sceneWith(R"({"id": 1, "name": "a", "components": [{"type": "SpriteRenderer", "fields": {"sprite": "sprites/broken"}}]})")}},
         {"--headless", "--assets", "more", "--scene", "s.json"}, R"(s.json: object "a": SpriteRenderer.sprite: no sprite "sprites/broken")",
         true},
    };
}

// Keeps no state: what a case needs is in its parameter, and the test makes its own work folder.
class BadStartUp : public ::testing::TestWithParam<BadStart> {};

// The message alone is not enough: the "[error]" tags in the output are counted as well, so a
// start that gives the right reason and then logs a second error fails here. Only a case with
// moreMessages may have more than one, and it still needs at least one.
TEST_P(BadStartUp, ExitsWithStatusTwoAndOneMessage) {
    WorkDir dir;
    // The files have to be in place before the binary runs, as the arguments point at them.
    for (auto& [file, text] : GetParam().files) dir.write(file, text);
    // A copy, as the parameter is const and the frame limit may be added to it. MissingValue shows
    // why the search is needed: its arguments end in a bare "--frames", and anything appended
    // there would be taken as the missing value.
    std::vector<std::string> args = GetParam().args;
    // Keep runs that would start short; cases about --frames set it themselves.
    if (std::find(args.begin(), args.end(), "--frames") == args.end()) args.insert(args.end(), {"--frames", "3"});
    // The output goes into the failure text of each check below, since the binary's own words are
    // the quickest way to see what it did instead.
    RunResult r = runTinyband(args, dir.path());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
    if (GetParam().moreMessages)
        EXPECT_GE(count(r.output, "[error]"), 1u) << r.output;
    else
        EXPECT_EQ(count(r.output, "[error]"), 1u) << r.output;
}

// The last argument names each instance after its case, which gives
// Cases/BadStartUp.ExitsWithStatusTwoAndOneMessage/ZeroFps; a single case can so be picked with
// --gtest_filter. Without it gtest would number the cases, and the numbers would shift whenever
// one is inserted.
INSTANTIATE_TEST_SUITE_P(Cases, BadStartUp, ::testing::ValuesIn(badStarts()),
                         [](const auto& info) { return std::string(info.param.name); });

// The list is kept by hand, so a new option is checked only once its name is added here. Asking
// for help is a good run, with status 0, not the 2 of a wrong option.
TEST(CommandLine, HelpListsEveryOption) {
    WorkDir dir;
    RunResult r = runTinyband({"--help"}, dir.path());
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--headless", "--screen", "--fps", "--frames", "--seed", "--scene", "--touch-script",
                               "--record-audio", "--screenshot", "--dump-scene", "--trace", "--assets", "--settings",
                               "--fullscreen", "--draw-every-frame", "--decode-all-pictures", "--timings", "--device-language", "--policy-host", "--probe-url",
                               "--probe-marker"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

// The trace holds one JSON object per line. A line that is not valid JSON makes json::parse throw,
// which fails the calling test, so a half-written record does not pass unseen.
std::vector<json> readTrace(const WorkDir& dir, const std::string& file) {
    std::vector<json> records;
    std::istringstream in(dir.read(file));
    for (std::string line; std::getline(in, line);) records.push_back(json::parse(line));
    return records;
}

// Returns the first record of that event, or nullptr when there is none. The pointer leads into
// `records`, so the vector must outlive it and stay unchanged. Each record needs an "event" key,
// because operator[] on a const json object may not be asked for a missing one.
const json* findEvent(const std::vector<json>& records, const std::string& event) {
    for (auto& r : records)
        if (r["event"] == event) return &r;
    return nullptr;
}

/// The float samples of a 32-bit float stereo WAV file (empty when the header is wrong).
std::vector<float> wavSamples(const std::string& bytes, int& rate, int& channels) {
    std::vector<float> out;
    // A WAV file opens with "RIFF", a four-byte size and "WAVE", twelve bytes in all; the chunks
    // follow from there.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return out;
    std::size_t pos = 12;
    int format = 0;
    // Each chunk is a four-byte name, a four-byte size and then the body, so the walk ends when
    // fewer than the eight header bytes are left.
    while (pos + 8 <= bytes.size()) {
        std::uint32_t size;
        // Copied out because a chunk may start at an address not aligned for the type. The bytes
        // are taken in the machine's order, which must be little-endian as the file is.
        std::memcpy(&size, bytes.data() + pos + 4, 4);
        const std::string id = bytes.substr(pos, 4);
        if (id == "fmt ") {
            std::uint16_t f, ch;
            std::uint32_t r;
            // The offsets count from the chunk's start, past its eight header bytes: the format
            // code at 8, the channel count at 10 and the sample rate at 12.
            std::memcpy(&f, bytes.data() + pos + 8, 2);
            std::memcpy(&ch, bytes.data() + pos + 10, 2);
            std::memcpy(&r, bytes.data() + pos + 12, 4);
            // The code is kept for the data chunk: 3 stands for floating point and 0xFFFE for the
            // extensible form. As it starts at 0, a data chunk that comes before its "fmt " is
            // passed over.
            format = f, channels = ch, rate = static_cast<int>(r);
        } else if (id == "data" && (format == 3 || format == 0xFFFE)) {
            // Takes the smaller of the size the header claims and the bytes really there, so a
            // file cut short does not lead to reading past its end. Dividing by 4 drops an
            // incomplete last sample: 10 bytes give 2 floats.
            out.resize(std::min<std::size_t>(size, bytes.size() - pos - 8) / 4);
            std::memcpy(out.data(), bytes.data() + pos + 8, out.size() * 4);
            return out;
        }
        // Chunk bodies are padded to an even length, and the padding is not part of the size: a
        // body of 5 bytes moves the position on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    // Reached when no float data chunk was found. `rate` and `channels` may have been set by then,
    // so only the empty result tells that the file was not usable.
    return out;
}

// One run writes all the outputs, and the checks tie them to a single tap at frame 20: the trace
// has the sound start there, the recording turns from silence to sound there, and the dump and the
// screenshot are taken ten frames later.
TEST(HeadlessRun, TheDemoWritesTraceDumpScreenshotAndAudio) {
    WorkDir dir;
    // The fixture the README's demo commands use.
    RunResult r = runTinyband({"--headless", "--frames", "60", "--touch-script", TB_CLI_FIXTURES "/demo_tap.json",
                               "--trace", "out/trace.jsonl",
                               "--dump-scene", "30:out/dump.json", "--screenshot", "30:out/shot.png", "--record-audio",
                               "out/audio.wav", "--scene", "demo"},
                              dir.path());
    // Stops the test here on failure, since the output files read below would not be there to
    // judge.
    ASSERT_EQ(r.status, 0) << r.output;

    auto trace = readTrace(dir, "out/trace.jsonl");
    ASSERT_FALSE(trace.empty());
    for (auto& rec : trace) {
        EXPECT_TRUE(rec.contains("frame") && rec.contains("t") && rec.contains("event")) << rec.dump();
    }
    // The scene's own creation steps (its camera fit, its app model starting the languages)
    // may trace before the load is reported.
    const json* loaded = findEvent(trace, "scene.loaded");
    // An ASSERT, as the pointer is dereferenced on the next line; the lookups further down are
    // guarded in the same way.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ((*loaded)["name"], "demo");
    EXPECT_EQ((*loaded)["frame"], 1);
    const json* play = findEvent(trace, "audio.play");
    ASSERT_NE(play, nullptr) << "the tap on the button plays the beep";
    EXPECT_EQ((*play)["frame"], 20);
    // Compared with a tolerance because 20/60 has no exact binary value; it also pins the default
    // rate of 60 frames a second, as the command line sets none.
    EXPECT_NEAR((*play)["t"].get<double>(), 20.0 / 60.0, 1e-6) << "game time of frame 20";
    EXPECT_EQ((*play)["object"], "Beep");
    EXPECT_FALSE((*play)["clip"].get<std::string>().empty());
    EXPECT_FLOAT_EQ((*play)["pitch"].get<float>(), 1.0f);
    EXPECT_FLOAT_EQ((*play)["volume"].get<float>(), 0.8f);

    json dump = json::parse(dir.read("out/dump.json"));
    EXPECT_EQ(dump["frame"], 30);
    EXPECT_EQ(dump["screen"], json::array({1920, 1080}));
    const json* button = nullptr;
    std::vector<std::string> paths;
    // Gathers the paths and picks out the button in one pass. The pointer leads into `dump`, which
    // is not changed afterwards.
    for (auto& o : dump["objects"]) {
        paths.push_back(o["path"]);
        if (o["name"] == "Button") button = &o;
    }
    // A path joins the names from the parent down, so this also checks that the beep is a child of
    // the button.
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Button/Beep"), paths.end());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ((*button)["active"], true);
    // The arrays are compared as a whole, so the order of the components counts too.
    EXPECT_EQ((*button)["components"], json::array({"SpriteRenderer", "BoxCollider2D", "TapTrigger"}));
    // 2.88 units across at 100 px per unit, centred on (4.5, 1.5) units from the centre.
    const json rect = json::array({1266.0, 546.0, 288.0, 288.0});
    ASSERT_EQ((*button)["renderers"].size(), 1u);
    ASSERT_EQ((*button)["colliders"].size(), 1u);
    // The order is left, top, width and height in pixels. The centre lies at x = 960 + 450 = 1410
    // and, as y runs down the screen, at y = 540 - 150 = 690; taking off half of 288 gives 1266
    // and 546. Picture and collider must cover the same square, to within half a pixel.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR((*button)["renderers"][0][i].get<double>(), rect[i].get<double>(), 0.5);
        EXPECT_NEAR((*button)["colliders"][0][i].get<double>(), rect[i].get<double>(), 0.5);
    }

    const std::string png = dir.read("out/shot.png");
    // The header fields read below end at byte 23, so this size has to be sure before they are
    // indexed.
    ASSERT_GT(png.size(), 24u);
    // The first byte of a PNG signature is not a letter; the name follows it.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG stores its numbers with the highest byte first. The casts matter where char is signed:
    // 1920 is 0x0780, and its last byte, 0x80, would otherwise turn negative and spoil the sum.
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // In a PNG the signature takes 8 bytes, and the first chunk's length and name another 8, so
    // the width is at byte 16 and the height at 20.
    EXPECT_EQ(be32(16), 1920);
    EXPECT_EQ(be32(20), 1080);

    int rate = 0, channels = 0;
    auto samples = wavSamples(dir.read("out/audio.wav"), rate, channels);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(channels, 2);
    // At 48000 samples a second a frame of 1/60 s holds 800, each for two channels: 60 * 800 * 2 =
    // 96000 floats.
    ASSERT_EQ(samples.size(), 60u * 800u * 2u) << "every rendered sample of 60 frames at 60 fps";
    float before = 0, after = 0;
    // Frames count from 1, so the first 19 fill the indices below 19 * 1600 = 30400 and frame 20
    // the next 1600. The loudest sample of each part is kept: the first must be exactly zero, the
    // second clearly audible.
    for (std::size_t i = 0; i < 19u * 800u * 2u; ++i) before = std::max(before, std::abs(samples[i]));
    for (std::size_t i = 19u * 800u * 2u; i < 20u * 800u * 2u; ++i) after = std::max(after, std::abs(samples[i]));
    EXPECT_EQ(before, 0.0f) << "silent before the tap";
    EXPECT_GT(after, 0.1f) << "the beep sounds from the frame of the tap";
}

// Headless runs rasterise only the frames a screenshot saves: the trace, the dump, the
// audio and the screenshots themselves are those of a run that draws every frame.
TEST(HeadlessRun, DrawingOnlyTheReadFramesChangesNothingThatIsWritten) {
    // First index: 0 for the run that draws only what is saved, 1 for the one that draws each
    // frame. Second index: the file, in the order of `files`.
    std::string outputs[2][4];
    const char* files[4] = {"trace.jsonl", "dump.json", "shot.png", "audio.wav"};
    for (int every = 0; every < 2; ++every) {
        WorkDir dir;
        // The dump and the picture are taken at frame 25, after the fixture's tap, so they depend
        // on what happened in the frames that the first run does not draw.
        std::vector<std::string> args = {"--headless", "--frames", "40", "--touch-script", TB_CLI_FIXTURES "/demo_tap.json",
                                         "--trace", "trace.jsonl", "--dump-scene", "25:dump.json", "--screenshot",
                                         "25:shot.png", "--record-audio", "audio.wav", "--scene", "demo"};
        // The one difference between the two runs; a further one would make the comparison below
        // meaningless.
        if (every) args.push_back("--draw-every-frame");
        RunResult r = runTinyband(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.output;
        for (int i = 0; i < 4; ++i) outputs[every][i] = dir.read(files[i]);
    }
    for (int i = 0; i < 4; ++i) {
        // Needed beside the comparison, because two empty outputs would be equal as well.
        EXPECT_FALSE(outputs[0][i].empty()) << files[i];
        // The comparison is wrapped in EXPECT_TRUE so that a failure names the file instead of
        // printing whole pictures and recordings.
        EXPECT_TRUE(outputs[0][i] == outputs[1][i]) << files[i] << " differs with --draw-every-frame";
    }
}

// In a window the loop sleeps to the frame rate wherever vertical sync does not hold it
// back (the dummy video driver's renderer returns at once), so an idle screen never spins;
// the sound device's thread mixes on meanwhile.
TEST(WindowRun, TheLoopSleepsToTheFrameRateAndTheSoundFlows) {
    // Runs without "--headless", so it needs a display, real or dummy. Only a failed run that says
    // no display could be opened is skipped; a failure for another reason still fails the test.
    WorkDir dir;
    RunResult r = runTinyband({"--frames", "30", "--fps", "60", "--scene", "demo", "--trace", "trace.jsonl"}, dir.path());
    if (r.status != 0 && r.output.find("no display could be opened") != std::string::npos)
        GTEST_SKIP() << "no window can be opened here";
    ASSERT_EQ(r.status, 0) << r.output;
    auto trace = readTrace(dir, "trace.jsonl");
    // One record sums up the loop: its frames and rate, the time it took, how much of that it
    // slept, and the sound frames handed to the device.
    const json* pacing = findEvent(trace, "loop.pacing");
    ASSERT_NE(pacing, nullptr);
    EXPECT_EQ((*pacing)["frames"], 30);
    EXPECT_EQ((*pacing)["fps"], 60);
    // At least 29 periods (a spinning loop does the 30 frames in a fraction of that), and
    // frames that slept.
    EXPECT_GE((*pacing)["seconds"].get<double>(), 29.0 / 60.0);
    // The total time alone would also be met by a loop that waits busily, so sleeping is checked
    // on its own.
    EXPECT_GT((*pacing)["sleptFrames"].get<int>(), 0);
    EXPECT_GT((*pacing)["sleptSeconds"].get<double>(), 0.0);
    // The device was fed the whole time (at 48 kHz; its thread wakes once per period).
    if (r.output.find("running silent") == std::string::npos) {
        // At least half of what the device plays in that time: a run of 0.5 s must have handed
        // over more than 12000 sound frames. Left out when the output says that the run is silent,
        // as there is no device to feed then.
        EXPECT_GT((*pacing)["audioFrames"].get<double>(), 0.5 * 48000.0 * (*pacing)["seconds"].get<double>());
    }
}

// A window left alone rests after a few seconds (only ambient motion runs: frames at the
// rest rate, by default the slowest its motion needs, the least where nothing moves); one
// that is being played never does. A frame whose picture is on the screen already is not
// drawn: the demo left alone shows one picture.
TEST(WindowRun, AWindowLeftAloneRestsAndOneBeingPlayedDoesNot) {
    WorkDir dir;
    dir.write("tap.json", tapScript);
    // `args` must begin with "--frames" and its number, because the loop below reads the expected
    // count from the second entry.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool rests;
    };
    // 240 frames at 60 a second last at least 4 s, past the 3 s after which a window rests;
    // 190 frames, the last ten at the least rest rate (5 a second), as long.
    const Case cases[] = {
        {"left alone, resting at 30 a second", {"--frames", "240", "--rest-fps", "30"}, true},
        {"left alone, resting at what its motion needs", {"--frames", "190"}, true},
        {"played", {"--frames", "240", "--touch-script", "tap.json"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // What the cases share; their own arguments are added after it. The cases also share the
        // folder, so each run writes trace.jsonl anew and it has to be read before the next one.
        std::vector<std::string> args = {"--fps", "60", "--scene", "demo", "--trace", "trace.jsonl"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = runTinyband(args, dir.path());
        if (r.status != 0 && r.output.find("no display could be opened") != std::string::npos)
            GTEST_SKIP() << "no window can be opened here";
        ASSERT_EQ(r.status, 0) << r.output;
        const auto trace = readTrace(dir, "trace.jsonl");
        const json* pacing = findEvent(trace, "loop.pacing");
        ASSERT_NE(pacing, nullptr);
        // Taken from the case's own arguments, so the count is written down in just one place.
        const int frames = std::stoi(c.args[1]);
        EXPECT_EQ((*pacing)["frames"], frames);
        // A skipped frame still counts as a frame of the loop: it ran, but its picture was on the
        // screen already. The two counts must therefore add up to the whole run.
        EXPECT_EQ((*pacing)["drawnFrames"].get<int>() + (*pacing)["skippedFrames"].get<int>(), frames)
            << "every frame drawn or kept";
        const json* rest = findEvent(trace, "loop.rest");
        // The played window must show neither resting frames nor a "loop.rest" record; the checks
        // after this branch need that record, hence the continue.
        if (!c.rests) {
            EXPECT_EQ((*pacing)["restFrames"], 0);
            EXPECT_EQ(rest, nullptr);
            continue;
        }
        EXPECT_GT((*pacing)["restFrames"].get<int>(), 0);
        EXPECT_GT((*pacing)["restSeconds"].get<double>(), 0.0);
        ASSERT_NE(rest, nullptr);
        EXPECT_TRUE((*rest)["resting"].get<bool>());
        // Asks for more than half as many skipped frames as resting ones: with 40 at rest, at
        // least 21 must have been skipped.
        EXPECT_GT((*pacing)["skippedFrames"].get<int>(), (*pacing)["restFrames"].get<int>() / 2)
            << "the demo does not move at rest";
        // Two arguments mean that "--rest-fps" was not given, so the rate is the loop's own choice
        // and can be checked. A new resting case with only a frame count ends up here as well.
        if (c.args.size() == 2) {
            EXPECT_EQ((*rest)["fps"], 5) << "nothing moves: the least rate";
            EXPECT_EQ((*rest)["by"], "nothing");
            EXPECT_NE(r.output.find("window: resting at 5 frames a second"), std::string::npos) << r.output;
        }
    }
}

// The sound must start at the very frame where the script's stroke starts, which shows that the
// press landed on the button at once, by touch and by mouse alike.
TEST(HeadlessRun, TouchScriptsScaleToTheScreenAndMouseStrokesPressTheButton) {
    WorkDir dir;
    dir.write("tap.json", tapScript);
    // Both points lie inside the button's square, which spans x 1266 to 1554 and y 546 to 834, so
    // the small movement does not leave it.
    dir.write("mouse.json", R"({"screen": [1920, 1080], "strokes": [
        {"mouse": true, "startFrame": 12, "points": [[1410, 690], [1420, 700]]}]})");
    // Script, screen and the stroke's start frame. On the half-size screen the point (1410, 690)
    // has to arrive as (705, 345); used unscaled, it would miss the button.
    for (auto [script, screen, frame] : {std::tuple{"tap.json", "960x540", 20}, std::tuple{"mouse.json", "1920x1080", 12}}) {
        RunResult r = runTinyband({"--headless", "--scene", "demo", "--frames", "25", "--screen", screen, "--touch-script", script,
                                   "--trace", "trace.jsonl", "--dump-scene", "1:dump.json"},
                                  dir.path());
        ASSERT_EQ(r.status, 0) << r.output;
        auto trace = readTrace(dir, "trace.jsonl");
        const json* play = findEvent(trace, "audio.play");
        ASSERT_NE(play, nullptr) << script;
        EXPECT_EQ((*play)["frame"], frame) << script;
        // stoi stops at the "x", so "960x540" gives the width 960; this confirms that the run
        // really used the smaller screen.
        EXPECT_EQ(json::parse(dir.read("dump.json"))["screen"][0], std::stoi(screen)) << script;
    }
}

TEST(HeadlessRun, TwoRunsWithTheSameSeedGiveTheSameSamplesAndPixels) {
    // Both runs write the same file names in this folder, so each output is read into memory
    // before the next run replaces it.
    WorkDir dir;
    std::string audio[2], picture[2];
    for (int i = 0; i < 2; ++i) {
        RunResult r = runTinyband({"--headless", "--scene", "demo", "--frames", "30", "--seed", "7", "--touch-script",
                                   TB_CLI_FIXTURES "/demo_tap.json", "--record-audio", "a.wav", "--screenshot",
                                   "28:s.png"},
                                  dir.path());
        ASSERT_EQ(r.status, 0) << r.output;
        audio[i] = dir.read("a.wav");
        picture[i] = dir.read("s.png");
    }
    // Compare the samples: the file's header carries a time stamp.
    int rate = 0, channels = 0;
    auto first = wavSamples(audio[0], rate, channels), second = wavSamples(audio[1], rate, channels);
    // 30 frames of 800 samples for two channels are 48000 floats. The size is checked first
    // because two unreadable files would both give an empty list and compare equal.
    EXPECT_EQ(first.size(), 30u * 800u * 2u);
    EXPECT_TRUE(first == second) << "the recorded audio differs between runs";
    // Unlike the sound, the pictures are compared byte for byte as files, so their encoding must
    // repeat as well as their pixels. Frame 28 is soon after the tap, while its burst can still be
    // seen.
    EXPECT_TRUE(picture[0] == picture[1]) << "the particle burst differs between runs";
}

TEST(HeadlessRun, TimingsListTheStartUpStepsInOrderAndThePictureCosts) {
    WorkDir dir;
    RunResult r = runTinyband({"--headless", "--frames", "2", "--scene", "demo", "--timings"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.output;
    // Each search starts where the last step was found, which is what checks the order: a step
    // printed too early lies before this position and is not found.
    std::size_t at = 0;
    for (const char* step : {"run begins", "display open", "audio output open", "scene file read", "scene resources loaded",
                             "scene change applied", "first frame: drawn", "world torn down", "pictures decoded: "}) {
        const std::size_t found = r.output.find(step, at);
        EXPECT_NE(found, std::string::npos) << step << " (in order) in:\n" << r.output;
        // A missing step leaves the position alone, so the steps after it are still looked for and
        // one gap does not hide the rest.
        if (found != std::string::npos) at = found;
    }
    // The same run without "--timings" must not print a single timing line.
    EXPECT_EQ(runTinyband({"--headless", "--frames", "2", "--scene", "demo"}, dir.path()).output.find("timing:"),
              std::string::npos)
        << "only when asked for";
}

// Each case counts the output lines that speak of a language. A start that ends up in English for
// want of a better match has one, and a start in Spanish, in asked-for English or from a stored
// setting has none.
TEST(HeadlessRun, TheDeviceLanguageIsMentionedOnlyWhenItLeavesTheToyInEnglish) {
    // Only a first start asks the device; the stored language decides every later one.
    struct Case {
        const char* what;
        const char* stored; // settings file text, or nullptr for a first start
        std::vector<std::string> device;
        // How many lines of the output may contain "language": one for the notice, otherwise zero.
        std::size_t lines;
    } cases[] = {
        {"first start, the platform names none", nullptr, {}, 1},
        {"first start in French", nullptr, {"--device-language", "fr"}, 1},
        {"first start in Spanish", nullptr, {"--device-language", "es"}, 0},
        {"first start in English", nullptr, {"--device-language", "en"}, 0},
        {"stored language", R"({"LENGUAGE": 1})", {}, 0},
    };
    for (const Case& c : cases) {
        WorkDir dir;
        // Without a stored text no settings file is written, and that is what makes the run a
        // first start.
        if (c.stored) dir.write("settings.json", c.stored);
        // The settings file is named even where it does not exist, so the run looks in the work
        // folder and not at settings left elsewhere on the machine.
        std::vector<std::string> args = {"--headless", "--frames", "2", "--settings", (dir.path() / "settings.json").string()};
        args.insert(args.end(), c.device.begin(), c.device.end());
        // A desktop with no locale set: the platform names no language.
        RunResult r = runTinyband(args, dir.path(), [] {
            for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) ::unsetenv(name);
        });
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.output;
        std::size_t lines = 0;
        std::istringstream log(r.output);
        // Adds 1 for a line that contains the word, however often it does. The search is
        // case-sensitive and looks for any mention, so a reworded notice would still be counted
        // where none is wanted.
        for (std::string line; std::getline(log, line);) lines += line.find("language") != std::string::npos;
        EXPECT_EQ(lines, c.lines) << c.what << ": " << r.output;
        if (c.lines) {
            // The exact text is checked only where a notice is due. It is tagged as information,
            // as the start is a good one and the status stays 0.
            EXPECT_EQ(count(r.output, "[info] languages: first start, and the device's language is none the toy starts in"), 1u)
                << r.output;
        }
    }
}

// The message comes from drawing, not from reading the scene file, which shows that what is logged
// in the middle of a run reaches the trace too.
TEST(HeadlessRun, LogMessagesOfTheRunAreTraced) {
    WorkDir dir;
    // A label too wide for one text picture: cut, with a message when it is first drawn.
    dir.write("s.json", sceneWith(R"({"id": 1, "name": "cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"id": 2, "name": "wide", "components": [{"type": "Label", "fields": {"text": "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
         "fontSize": 512, "wordWrap": false}}]})"));
    RunResult r = runTinyband({"--headless", "--frames", "3", "--scene", "s.json", "--trace", "trace.jsonl"}, dir.path());
    // The cut label is logged as an error, yet the run goes on and ends with status 0: it is not a
    // bad start.
    ASSERT_EQ(r.status, 0) << r.output;
    auto trace = readTrace(dir, "trace.jsonl");
    // Finds the first logged message, so the scene is kept to a camera and the label, with nothing
    // else that might log before it.
    const json* log = findEvent(trace, "log");
    ASSERT_NE(log, nullptr) << r.output;
    EXPECT_EQ((*log)["level"], "error");
    EXPECT_NE((*log)["message"].get<std::string>().find("text picture"), std::string::npos);
    // Frames count from 1, so the record belongs to a running frame and not to the time before the
    // first.
    EXPECT_GE((*log)["frame"].get<int>(), 1);
}

} // namespace
