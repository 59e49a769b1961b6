/*
 * Turns the program's arguments into an AppOptions record, or into one error message for the user,
 * and holds the text shown for --help. The parser walks the arguments once: it splits a
 * "--name=value" argument, finds the option's branch, and lets that branch fetch and check its
 * value through small lambdas and the strict number, size and frame helpers. The first problem
 * ends the walk with false and a message. Rules that involve two options wait until the walk is
 * over. Files named by options are not opened here; their paths are just stored.
 */
#include "engine/app/app_options.h"

#include <charconv>

#include <fmt/format.h>

#include "engine/input/device_language.h"

namespace engine {
namespace {

// Strict parse of a whole string into a number within min..max, both ends included. `out` is
// written only on success, so a default already in it survives a bad value.
template <class T>
bool parseNumber(std::string_view text, T& out, T min, T max) {
    if (text.empty()) return false;
    T v{};
    // from_chars skips no spaces and takes no leading plus sign, and a minus only for signed
    // types. It stops at the first character that does not fit: "60fps" yields 60 with ptr at the
    // "f", so the comparison with the end of the text below rejects it. A number too large for T
    // comes back as an error in ec.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || v < min || v > max) return false;
    out = v;
    return true;
}

// Splits at the first x of either case: "1920x1080" gives "1920" and "1080". A second x stays in
// the height's text and makes it fail, as in "10x20x30". The width is stored before the height is
// parsed, so w and h count only when the result is true.
bool parseSize(std::string_view text, int& w, int& h) {
    auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    return parseNumber(text.substr(0, x), w, 1, 16384) && parseNumber(text.substr(x + 1), h, 1, 16384);
}

// Splits at the first colon, so the file name may hold more of them: "30:a:b.png" is frame 30 and
// file "a:b.png". An empty file name is refused.
bool parseFrameFile(std::string_view text, std::pair<std::uint64_t, std::filesystem::path>& out) {
    auto colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 >= text.size()) return false;
    std::uint64_t frame = 0;
    // The type is spelled out because the bounds 1 and 1ull << 40 have different types, from which
    // T could not be deduced. Frames count from 1, so 0 is out of range.
    if (!parseNumber<std::uint64_t>(text.substr(0, colon), frame, 1, 1ull << 40)) return false;
    out = {frame, std::filesystem::path(std::string(text.substr(colon + 1)))};
    return true;
}

} // namespace

std::string commandLineHelp() {
    // A raw string, printed with its line breaks as typed; a closing parenthesis directly followed
    // by a quote would end it. The defaults and ranges quoted here are plain text, so a change to
    // the parser below needs the same change here.
    return R"(Usage: tinyband [options]

Runs the toy: opens a window and plays the project's scene list from position 0.

Options:
  --help                      Show this text and exit.
  --headless                  No window and no audio device: draw into memory, mix audio
                              into a buffer, step at a fixed frame time (1 / --fps).
  --screen WxH                Screen size in pixels (default: the project's design size,
                              1920x1080; window runs fit the window to the desktop).
  --resize FRAME:WxH          Headless: the screen takes the new size just before that
                              frame, as when a device is turned (repeatable).
  --fullscreen                Window runs: fill the screen.
  --draw-every-frame          Headless: rasterise every frame (by default only the frames
                              a --screenshot saves are; everything else is the same).
  --decode-all-pictures       Decode every picture of the start scene before its first
                              frame, shown or hidden (by default a picture is decoded
                              when it is first drawn; what is drawn is the same).
  --timings                   At the end, log the start-up's steps with their times and
                              the cost of decoding and uploading pictures.
  --fps N                     Frame rate (default 60): headless, the fixed frame time is
                              1 / N; in a window, the rate the loop sleeps to wherever
                              vertical sync does not pace it.
  --rest-fps auto|N           In a window, the frame rate at rest: with no finger down
                              and no input for 3 s only the screen's ambient motion runs,
                              drawn at the slowest rate at which it looks smooth (auto, the
                              default) or at N frames a second; a touch brings the full
                              rate back at once. 0: never rest.
  --frames N                  Stop after N frames (headless default: 600).
  --seed N                    Seed of the shared random generator (headless default: 0).
  --scene NAME|POSITION|FILE.json
                              Start with this scene instead of position 0: a name or a
                              position in the scene list, or a scene file.
  --touch-script FILE         Play a touch script (fingers and mouse strokes; frames count
                              from 1).
  --record-audio FILE.wav     Headless: write every rendered sample (48 kHz stereo, 32-bit
                              float WAV).
  --screenshot FRAME:FILE.png Save that frame after it is drawn (repeatable).
  --dump-scene FRAME:FILE.json
                              Write every live scene object of that frame with the screen
                              rectangles of its renderers, colliders and UI element, and
                              the text of its label (repeatable).
  --trace FILE                Write engine and toy events, one JSON object per line
                              (every event and its fields: docs/trace.md).
  --assets DIR                Look for resources in DIR first (repeatable).
  --settings FILE             Keep stored settings in FILE (default: the user's settings in
                              a window run, a fresh temporary file in a headless run).
  --device-language en|es|pt|CODE
                              Report this device language instead of the platform's (a
                              language name or a platform language code: 10 English,
                              34 Spanish, 28 Portuguese).
  --policy-host URL           Fetch the privacy policy from URL/assets/privacy-policy.txt
                              (default: the project settings' network.policyHost).
  --probe-url URL             The page the connectivity probe fetches before the policy
                              (default: the policy's own address).
  --probe-marker TEXT         The text the probe looks for in the page's first 80 characters.

Exit status: 0 when the run ends normally; 1 when a device or an output file failed
during the run; 2 for bad options or bad files at start-up.
)";
}

// `args` must not include the program's own name, since parsing starts at index 0 and a plain word
// is an unknown option. Options are stored as they are met: when a single-valued one is repeated
// the last wins, while repeatable ones append to their lists. On false, `o` may already hold the
// options before the bad one.
bool parseCommandLine(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        // Optional rather than an empty string, to tell "--trace=" (a value that is empty) from
        // "--trace" (the value is the next argument).
        std::optional<std::string> inlineValue;
        if (auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // For options without a value: fails on any inline one, even an empty one as in
        // "--headless=".
        auto flag = [&]() {
            if (inlineValue) {
                error = fmt::format("{} takes no value", name);
                return false;
            }
            return true;
        };
        std::string value;
        // Fetches the option's value into `value`. Without an inline value it consumes the next
        // argument, whatever that looks like, and moves the loop's own index so the value is not
        // then read as an option.
        auto takeValue = [&]() {
            if (inlineValue) {
                value = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) {
                error = fmt::format("{} needs a value", name);
                return false;
            }
            value = args[++i];
            return true;
        };
        // Returns false in every case, so a branch can set the message and leave with a single
        // return. It quotes `value`, so it belongs after takeValue.
        auto bad = [&](std::string_view expected) {
            error = fmt::format("{} {}: expects {}", name, value, expected);
            return false;
        };

        // Parsing goes on after --help, so a bad option later on the line is still reported as an
        // error.
        if (name == "--help" || name == "-h") {
            if (!flag()) return false;
            o.help = true;
        } else if (name == "--headless") {
            if (!flag()) return false;
            o.headless = true;
        } else if (name == "--fullscreen") {
            if (!flag()) return false;
            o.fullscreen = true;
        } else if (name == "--draw-every-frame") {
            if (!flag()) return false;
            o.drawEveryFrame = true;
        } else if (name == "--decode-all-pictures") {
            if (!flag()) return false;
            o.decodeAllPictures = true;
        } else if (name == "--timings") {
            if (!flag()) return false;
            o.timings = true;
        } else if (name == "--screen") {
            if (!takeValue()) return false;
            if (!parseSize(value, o.screenWidth, o.screenHeight)) return bad("WIDTHxHEIGHT, e.g. 1920x1080");
        } else if (name == "--resize") {
            if (!takeValue()) return false;
            AppOptions::ScreenChange change;
            auto colon = value.find(':');
            // For "60:1080x1920" the colon is at 2: "60" becomes the frame and "1080x1920" goes to
            // parseSize. The missing colon is tested first, because npos + 1 wraps to 0 and would
            // hand the whole text to parseSize.
            if (colon == std::string::npos ||
                !parseNumber<std::uint64_t>(std::string_view(value).substr(0, colon), change.frame, 1, 1ull << 40) ||
                !parseSize(std::string_view(value).substr(colon + 1), change.width, change.height))
                return bad("FRAME:WIDTHxHEIGHT, e.g. 60:1080x1920");
            // Changes are kept in the order given, neither sorted by frame nor merged when two
            // name the same frame.
            o.screenChanges.push_back(change);
        } else if (name == "--fps") {
            if (!takeValue()) return false;
            // Zero is excluded because the fixed frame time is 1 / N.
            if (!parseNumber(value, o.fps, 1, 1000)) return bad("a frame rate 1..1000");
        } else if (name == "--rest-fps") {
            if (!takeValue()) return false;
            // The word is tested before the number parse, which would refuse it. Here 0 is a valid
            // rate, unlike for --fps, and means never rest.
            if (value == "auto")
                o.restFps = AppOptions::restFpsFollowsMotion;
            else if (!parseNumber(value, o.restFps, 0, 1000))
                return bad("auto or a frame rate 0..1000");
        } else if (name == "--frames") {
            if (!takeValue()) return false;
            // parseNumber writes through a reference to exactly the type named in the call, hence
            // the local variable.
            std::uint64_t n = 0;
            if (!parseNumber<std::uint64_t>(value, n, 1, 1ull << 40)) return bad("a number of frames (1 or more)");
            o.frames = n;
        } else if (name == "--seed") {
            if (!takeValue()) return false;
            std::uint32_t s = 0;
            // The unsigned type does part of the checking: "-1" is refused because no minus is
            // accepted, and 4294967296 because it overflows 32 bits.
            if (!parseNumber<std::uint32_t>(value, s, 0, UINT32_MAX)) return bad("an integer 0..4294967295");
            o.seed = s;
        } else if (name == "--scene") {
            if (!takeValue()) return false;
            // Stored as plain text; whether it is a name, a position or a file is not decided
            // here.
            if (value.empty()) return bad("a scene name, position or file");
            o.scene = value;
        } else if (name == "--touch-script") {
            if (!takeValue()) return false;
            if (value.empty()) return bad("a file");
            o.touchScript = value;
        } else if (name == "--record-audio") {
            if (!takeValue()) return false;
            if (value.empty()) return bad("a WAV file");
            o.recordAudio = value;
        } else if (name == "--screenshot" || name == "--dump-scene") {
            if (!takeValue()) return false;
            std::pair<std::uint64_t, std::filesystem::path> item;
            // Both options share the FRAME:FILE form and differ just in the list the pair is added
            // to.
            if (!parseFrameFile(value, item)) return bad("FRAME:FILE, e.g. 30:shot.png (frames count from 1)");
            (name == "--screenshot" ? o.screenshots : o.sceneDumps).push_back(std::move(item));
        } else if (name == "--trace") {
            if (!takeValue()) return false;
            if (value.empty()) return bad("a file");
            o.trace = value;
        } else if (name == "--assets") {
            if (!takeValue()) return false;
            if (value.empty()) return bad("a folder");
            o.assetRoots.emplace_back(value);
        } else if (name == "--settings") {
            if (!takeValue()) return false;
            if (value.empty()) return bad("a file");
            o.settingsFile = value;
        } else if (name == "--device-language") {
            if (!takeValue()) return false;
            auto code = DeviceLanguage::parse(value);
            if (!code) return bad("en, es, pt or a platform language code");
            o.deviceLanguage = code;
        } else if (name == "--policy-host" || name == "--probe-url") {
            if (!takeValue()) return false;
            if (!value.starts_with("http://") && !value.starts_with("https://"))
                return bad("an http:// or https:// address");
            (name == "--policy-host" ? o.policyHost : o.probeUrl) = value;
        } else if (name == "--probe-marker") {
            if (!takeValue()) return false;
            o.probeMarker = value;
        } else {
            // Shows the argument as typed, with any "=value" part that was cut from `name`. No
            // value has been taken in this branch, so `i` still points at the option.
            error = fmt::format("unknown option \"{}\" (see --help)", args[i]);
            return false;
        }
    }
    // Checked after the loop so that the order does not matter: "--resize 60:1080x1920 --headless"
    // is as good as the reverse.
    if (!o.screenChanges.empty() && !o.headless) {
        error = "--resize needs --headless (a window takes the size the desktop gives it)";
        return false;
    }
    if (!o.recordAudio.empty() && !o.headless) {
        error = "--record-audio needs --headless (window runs play through the sound device)";
        return false;
    }
    return true;
}

} // namespace engine
