/*
 * Starts the game as a child process and turns what it writes to disk into values that tests can
 * compare. Arguments and a touch script go in; captured output, JSON trace records, float samples,
 * pixels and scene dumps come out. The audio functions work on a loaded recording, while the
 * layout functions start the game themselves to learn where things are on screen. Folders are
 * emptied when requested, so a test asks for its folder once, before writing into it. The parsed
 * string table and the minigame layouts are kept for the life of the process.
 */
#include "e2e_support.h"

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sndfile.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <tuple>

namespace e2e {
namespace fs = std::filesystem;

Run runTinyband(const std::vector<std::string>& args, int timeoutSeconds) {
    return runProgram(TINYBAND_EXE, args, timeoutSeconds);
}

// The child's stdout and stderr share one pipe, which the parent drains until end of file or the
// deadline. Draining while the child runs matters, because a full pipe would block it. Exit code
// 127 also stands for a program that could not be executed.
Run runProgram(const std::string& program, const std::vector<std::string>& args, int timeoutSeconds) {
    Run run;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return run;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        std::string exe = program;
        argv.push_back(exe.data());
        // execv wants writable char pointers, so the strings are copied first. The copy is
        // complete before any pointer is taken and must outlive argv.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buf[4096];
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        // The rest is truncated to whole milliseconds, so less than 1 ms left already counts as
        // expired. Output read so far is kept.
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        // A poll timeout or an interrupting signal both come back here; the next pass recomputes
        // the time left and decides.
        if (::poll(&p, 1, left) <= 0) continue;
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        // Zero means end of file, which arrives only once every write end is closed. That is why
        // the parent closes its own copy before the loop.
        if (n <= 0) break;
        run.output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal, including the SIGKILL at the deadline, has no exit code and
    // reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

fs::path scratchDir(const std::string& name) {
    fs::path dir = fs::path(TB_BINARY_DIR) / "e2e-output" / name;
    // Two callers using the same name would delete each other's files, so names must be unique
    // among tests that run together.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void writeProjectWithoutStreaming(const fs::path& dir) {
    // The toy's resource roots: the built assets, then the sources (where the project is).
    fs::path file = fs::path(TB_ASSETS_BUILD_DIR) / "project.json";
    if (!fs::exists(file)) file = fs::path(TB_SOURCE_DIR) / "assets/project.json";
    auto project = nlohmann::json::parse(std::ifstream(file));
    // Only this setting changes; the rest of the project is carried over as parsed.
    project["audio"]["streamLongerThan"] = 86400;
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // caller starts the game.
    std::ofstream(dir / "project.json") << project.dump(4);
}

bool sameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y) return false;
    return std::string(std::istreambuf_iterator<char>(x), {}) == std::string(std::istreambuf_iterator<char>(y), {});
}

// Expects one JSON value per line. A file that can't be opened gives an empty trace, while a
// malformed line throws.
std::vector<nlohmann::json> readTrace(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
}

std::vector<nlohmann::json> events(const std::vector<nlohmann::json>& trace, const std::string& event,
                                   const std::string& object) {
    std::vector<nlohmann::json> out;
    for (auto& r : trace)
        if (r.value("event", "") == event && (object.empty() || r.value("object", "") == object)) out.push_back(r);
    return out;
}

// Averages the interleaved channels: in stereo, frame 3 is the mean of samples 6 and 7. There is
// no bounds check, so the frame must be below frames().
float Wav::at(std::size_t frame) const {
    float sum = 0;
    for (int c = 0; c < channels; ++c) sum += samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
    return sum / static_cast<float>(channels);
}

Wav readWav(const fs::path& file) {
    Wav wav;
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) return wav;
    wav.rate = info.samplerate;
    wav.channels = info.channels;
    // libsndfile's readf call counts frames, not samples, so the buffer needs frames times
    // channels floats.
    wav.samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_readf_float(f, wav.samples.data(), info.frames);
    sf_close(f);
    return wav;
}

double rms(const Wav& wav, std::size_t from, std::size_t to) {
    // The range is half open and clipped to the recording; an empty one yields 0 before the
    // unsigned subtraction could wrap.
    to = std::min(to, wav.frames());
    if (to <= from) return 0;
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(wav.at(i)) * wav.at(i);
    return std::sqrt(sum / double(to - from));
}

std::vector<std::size_t> onsets(const Wav& wav, float minJumpDb, double minGapSeconds) {
    // A plucked or struck note starts with a burst of high frequencies, which stands out
    // even over notes that still ring: compare the level of the signal's first difference
    // in 10 ms windows with the quietest of the 60 ms before.
    const std::size_t win = static_cast<std::size_t>(wav.rate / 100);
    std::vector<double> level;
    // Starts at 1 because each difference needs the sample before it. A partial window at the end
    // is dropped.
    for (std::size_t i = 1; i + win <= wav.frames(); i += win) {
        double sum = 0;
        for (std::size_t k = i; k < i + win; ++k) {
            const double d = double(wav.at(k)) - wav.at(k - 1);
            sum += d * d;
        }
        level.push_back(std::sqrt(sum / double(win)) + 1e-9);
    }
    std::vector<std::size_t> out;
    const std::size_t gap = static_cast<std::size_t>(minGapSeconds * wav.rate);
    // Decibels to an amplitude ratio: 6 dB gives about 2, so the level must roughly double.
    const double ratio = std::pow(10.0, minJumpDb / 20.0);
    for (std::size_t w = 1; w < level.size(); ++w) {
        double before = level[w - 1];
        // The bound k <= w keeps the look-back inside the recording for the first windows.
        for (std::size_t k = 2; k <= 6 && k <= w; ++k) before = std::min(before, level[w - k]);
        // The absolute floor stops tiny rises out of near silence from counting as notes.
        if (level[w] > 0.005 && level[w] > before * ratio) {
            const std::size_t frame = w * win;
            // The gap runs from the last accepted onset, so an attack rising over several windows
            // is reported once. At 48000 Hz, 0.05 s is 2400 frames, or five windows.
            if (out.empty() || frame - out.back() >= gap) out.push_back(frame);
        }
    }
    return out;
}

// Tries each whole-sample lag and takes the one where the signal best matches itself shifted. At
// 48000 Hz the default limits give lags 24 to 800; a 440 Hz tone peaks at lag 109 and reads as
// 440.4 Hz. Returns 0 if no lag correlates positively.
double dominantFrequency(const Wav& wav, std::size_t from, std::size_t to, double minHz, double maxHz) {
    to = std::min(to, wav.frames());
    std::vector<double> x;
    for (std::size_t i = from; i < to; ++i) x.push_back(wav.at(i));
    const int minLag = static_cast<int>(wav.rate / maxHz), maxLag = static_cast<int>(wav.rate / minHz);
    double best = 0;
    int bestLag = 0;
    // Lags stay below half the range, so a short range raises the lowest frequency that can be
    // found.
    for (int lag = minLag; lag <= maxLag && lag < static_cast<int>(x.size()) / 2; ++lag) {
        double s = 0;
        for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < x.size(); ++i) s += x[i] * x[i + static_cast<std::size_t>(lag)];
        // Longer lags sum fewer products, which favours the true period over its multiples.
        if (s > best) best = s, bestLag = lag;
    }
    return bestLag ? double(wav.rate) / bestLag : 0;
}

glm::u8vec4 Image::at(int x, int y) const {
    // Rows are stored from the top, so in a 540 pixel high image y = 0 reads row 539.
    const int row = height - 1 - y;
    const std::size_t i = (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image readPng(const fs::path& file) {
    Image img;
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) return img;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0); // bytes R, G, B, A
    SDL_FreeSurface(raw);
    img.width = s->w;
    img.height = s->h;
    img.rgba.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4);
    // Copies row by row because a surface's pitch may exceed width times 4, while rgba is tightly
    // packed.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(img.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->w) * 4,
                    static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch),
                    static_cast<std::size_t>(s->w) * 4);
    SDL_FreeSurface(s);
    return img;
}

void writeTouchScript(const fs::path& file, glm::ivec2 screen, const std::vector<Stroke>& strokes) {
    nlohmann::json doc;
    doc["screen"] = {screen.x, screen.y};
    // Set explicitly so that an empty stroke list is written as [] and not as null.
    doc["strokes"] = nlohmann::json::array();
    for (auto& s : strokes) {
        nlohmann::json j;
        j["id"] = s.id;
        j["startFrame"] = s.startFrame;
        j["points"] = nlohmann::json::array();
        for (auto& p : s.points) j["points"].push_back({p.x, p.y});
        j["cancel"] = s.cancel;
        if (s.mouse) j["mouse"] = true;
        if (s.liftAt) j["liftAt"] = {s.liftAt->x, s.liftAt->y};
        doc["strokes"].push_back(j);
    }
    std::ofstream(file) << doc.dump(1);
}

std::vector<glm::vec2> line(glm::vec2 a, glm::vec2 b, int frames) {
    std::vector<glm::vec2> out;
    // With three frames the points lie at 0, 1/2 and 1 of the way; a single frame gives just a,
    // avoiding a division by zero.
    for (int i = 0; i < frames; ++i) out.push_back(a + (b - a) * (frames > 1 ? float(i) / float(frames - 1) : 0.0f));
    return out;
}

nlohmann::json findObject(const nlohmann::json& dump, const std::string& name) {
    for (auto& o : dump.at("objects"))
        if (o.value("name", "") == name) return o;
    return {};
}

// Rectangles are x, y, width, height: [100, 200, 40, 20] has its centre at (120, 210). An absent
// or empty list throws.
glm::vec2 centreOf(const nlohmann::json& object, const char* what) {
    auto& r = object.at(what).at(0);
    return {r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
}

const nlohmann::json& minigameLayout(const std::string& minigame, glm::ivec2 screen) {
    static std::map<std::tuple<std::string, int, int>, nlohmann::json> cache;
    const auto key = std::tuple{minigame, screen.x, screen.y};
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    const std::string size = std::to_string(screen.x) + "x" + std::to_string(screen.y);
    // The process id keeps test programs running side by side from wiping each other's folder.
    auto dir = scratchDir("layout-" + minigame + "-" + size + "-" + std::to_string(::getpid()));
    auto run = runTinyband({"--headless", "--scene", "game", "--minigame", minigame, "--screen", size, "--frames", "100",
                            "--seed", "1", "--settings", (dir / "settings.json").string(), "--dump-scene",
                            "99:" + (dir / "dump.json").string()});
    if (run.status != 0) throw std::runtime_error("layout run of " + minigame + " failed: " + run.output);
    nlohmann::json dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
    fs::remove_all(dir);
    // Reached only on success, so a failed run is tried again on the next call. Map entries don't
    // move, so returned references survive later insertions.
    return cache[key] = std::move(dump);
}

glm::vec2 touchPoint(const std::string& minigame, const std::string& object, glm::ivec2 screen) {
    auto o = findObject(minigameLayout(minigame, screen), object);
    if (o.is_null() || o.at("colliders").empty()) throw std::runtime_error("no touchable " + object + " on " + minigame);
    return centreOf(o);
}

} // namespace e2e

namespace e2e {

// uiRect is a single rectangle, not a list of them as with colliders.
glm::vec2 uiCentreOf(const nlohmann::json& object) {
    const auto& r = object.at("uiRect");
    return {r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
}

int digitOfWord(const std::string& word, int language) {
    static const nlohmann::json table =
        nlohmann::json::parse(std::ifstream(fs::path(TB_SOURCE_DIR) / "assets/Game/multilanguage-strings.json"));
    const auto& block = table.at("laguages").at(static_cast<std::size_t>(language));
    for (const auto& group : block.at("stringsGroups"))
        if (group.at("nameID") == "numbers") {
            const auto& words = group.at("strings");
            // A word's position in the list is its digit, so the table must run from zero upwards.
            // The match is exact, including case.
            for (std::size_t i = 0; i < words.size(); ++i)
                if (words[i].get<std::string>() == word) return static_cast<int>(i);
        }
    return -1;
}

// Plays the game twice, first to find the button and then to read the gate, and leaves the final
// run to the caller. That run must use the same args and the returned taps, or the gate may ask
// something else. With firstTap 100 the taps fall at 100 and 108, the gate is dumped at 153, the
// keys follow at 155, 161 and 167, and panelFrame is 218.
CornerOpening openGrownUpsCorner(const fs::path& dir, const std::vector<std::string>& args, glm::ivec2 screen,
                                 int language, int firstTap, std::vector<Stroke> before) {
    CornerOpening c;
    auto runTo = [&](int frames, const std::vector<Stroke>& taps, const fs::path& dump) {
        writeTouchScript(dir / "corner-taps.json", screen, taps);
        auto a = args;
        a.insert(a.end(), {"--frames", std::to_string(frames), "--touch-script", (dir / "corner-taps.json").string(),
                           "--dump-scene", std::to_string(frames) + ":" + dump.string()});
        Run r = runTinyband(a);
        if (r.status != 0) c.error = r.output;
        return r.status == 0 ? nlohmann::json::parse(std::ifstream(dump)) : nlohmann::json();
    };
    auto layout = runTo(firstTap, before, dir / "corner-layout.json");
    if (!c.error.empty()) return c;
    const nlohmann::json button = findObject(layout, "GrownUpsCorner");
    if (button.is_null() || !button.contains("uiRect")) {
        c.error = "no GrownUpsCorner on the screen";
        return c;
    }
    const glm::vec2 corner = uiCentreOf(button);
    // The earlier strokes are replayed too, so the second run reaches the first tap in the state
    // the layout was read from.
    c.taps = before;
    c.taps.push_back({0, firstTap, {corner}});
    c.taps.push_back({0, firstTap + 8, {corner}});
    c.gateFrame = firstTap + 8 + 45;
    c.gateDump = runTo(c.gateFrame, c.taps, dir / "corner-gate.json");
    if (!c.error.empty()) return c;
    int frame = c.gateFrame + 2;
    for (int i = 0; i < 3; ++i) {
        std::string word = findObject(c.gateDump, "GateWord_" + std::to_string(i)).value("text", "");
        // A word may be shown with a comma after it, which would defeat the exact lookup: "three,"
        // becomes "three".
        if (!word.empty() && word.back() == ',') word.pop_back();
        const int d = digitOfWord(word, language);
        if (d < 0) {
            c.error = "the gate shows \"" + word + "\", not a number word of language " + std::to_string(language);
            return c;
        }
        c.digits.push_back(d);
        c.taps.push_back({0, frame, {uiCentreOf(findObject(c.gateDump, "GateKey_" + std::to_string(d)))}});
        frame += 6;
    }
    c.panelFrame = frame + 45;
    return c;
}

} // namespace e2e
