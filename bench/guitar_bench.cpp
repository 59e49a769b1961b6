// The guitar screen's figures: frame cost while ten fingers slide across the strings,
// touch-to-sound latency, cold start (to the first frame, and to the exit) and peak
// memory, each cost also as a ratio to the floor (bench/floor/floor.cpp: a bare program on
// the same libraries doing the same job), measured in the same run, interleaved round by
// round.
//
// Frame cost counts everything the engine and the toy do in a frame (input, touch
// dispatch, ray casts, the keys' presses, routines, tweens, sorting, audio mixing) except
// pixel rasterisation, which the headless software renderer does on the CPU and a phone's
// GPU does in parallel.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/app/app_options.h"
#include "engine/app/application.h"
#include "engine/app/register_engine.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/raster_clock.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scenefile/resource_kinds.h"
#include "engine/skeleton/skeleton_data.h"
#include "engine/text/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "src/game/instrument_key.h"
#include "src/localisation/multilanguage_sounds.h"
#include "src/localisation/spoken_name.h"
#include "src/game/game.h"
#include "src/input/touch_handler.h"
#include "src/register.h"

#include "guitar_fingers.h"
#include "tests/support/allocation_counter.h"


using namespace bench;

namespace {

// Printed before each figure: empty for the guitar, "xylophone " for the xylophone's.
const char* prefix = "";

void touchToSound(const fs::path& dir) {
    constexpr int touchFrame = 100; // after the pop-ins
    // One finger comes down in the middle of string_2 (screen y of the third string), or of
    // the xylophone's bar_3.
    const bool xylophone = Game::startMinigame == "xylophone";
    const double tapX = xylophone ? 810 : 700, tapY = xylophone ? 430 : 500;
    const char* key = xylophone ? "bar_3" : "string_2";
    writeScript(dir / "tap.json",
                nlohmann::json::array({{{"id", 0}, {"startFrame", touchFrame}, {"points", {{tapX, tapY}, {tapX, tapY}}}}}));
    constexpr int frames = touchFrame + 20;
    auto options = baseOptions(frames, dir);
    options.touchScript = dir / "tap.json";

    long long startedInFrame = -1, startSample = -1;
    engine::AudioSource* source = nullptr;
    engine::AudioSystem* audio = nullptr;
    std::vector<float> samples; // copied at the last frame: the world ends with the run
    std::uint64_t keptFrom = 0;
    int period = 0;
    options.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
        if (before) return;
        if (frame == 1) {
            audio = world.findService<engine::AudioSystem>();
            if (audio) audio->setKeepSamples(true);
        }
        if (!source)
            if (auto* o = engine::GameObject::find(key)) source = o->getComponent<engine::AudioSource>();
        if (source && startedInFrame < 0 && source->startFrame() >= 0) {
            startedInFrame = static_cast<long long>(frame);
            startSample = source->startFrame();
        }
        if (frame == frames && audio) {
            samples = audio->renderedSamples();
            keptFrom = audio->keptFromFrame();
            period = audio->periodSamples();
        }
    };
    engine::Application app(std::move(options));
    if (app.run() != 0 || samples.empty() || startSample < 0) {
        std::fprintf(stderr, "bench guitar: the touch-to-sound run failed\n");
        return;
    }
    // The first output sample at or after the source's start that is not silent.
    long long firstSound = -1;
    for (std::size_t i = 0; i < samples.size() / 2; ++i) {
        const long long frame = static_cast<long long>(keptFrom + i);
        if (frame < startSample) continue;
        if (std::abs(samples[2 * i]) > 1e-4f || std::abs(samples[2 * i + 1]) > 1e-4f) {
            firstSound = frame;
            break;
        }
    }
    std::printf("%stouch-to-sound frames: %lld\n", prefix, startedInFrame - touchFrame);
    std::printf("%stouch-to-sound samples: %lld\n", prefix, firstSound < 0 ? -1 : firstSound - startSample);
    std::printf("%saudio period samples: %d\n", prefix, period);
}

/// The sound device as it really runs: the mixing callback's measured size and cadence and
/// the output latency that follows (AudioSystem::deviceTiming), on this machine's default
/// audio driver, or SDL's dummy driver where no card opens.
void deviceTiming() {
    for (const char* driver : {"", "dummy"}) {
        if (*driver) ::setenv("SDL_AUDIODRIVER", driver, 1);
        engine::World world;
        auto* audio = world.addSystem<engine::AudioSystem>(engine::AudioOutput::Device, engine::AudioSettings{});
        if (!audio->hasOutput()) continue;
        for (int i = 0; i < 400 && !audio->deviceTiming(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            world.stepFrames(1);
        }
        const auto t = audio->deviceTiming();
        if (!t) break;
        const char* name = SDL_GetCurrentAudioDriver();
        std::printf("audio device driver: %s\n", name ? name : "?");
        std::printf("audio device callback frames: %d\n", t->callbackFrames);
        std::printf("audio device period frames: %d\n", t->periodFrames);
        std::printf("audio device period ms: %.2f\n", t->periodMs);
        std::printf("audio output latency ms: %.1f\n", t->latencyMs);
        return;
    }
    std::fprintf(stderr, "bench guitar: no sound device could be measured\n");
}

/// What a steady frame allocates under the ten sliding fingers (operator new, every thread):
/// allocations and bytes per frame after the warm-up.
void frameAllocations(const fs::path& dir) {
    constexpr int warmup = 60, measured = 600;
    writeScript(dir / "alloc-fingers.json", tenFingers(2, warmup + measured));
    auto options = baseOptions(warmup + measured + 1, dir);
    options.touchScript = dir / "alloc-fingers.json";
    long allocations = -1;
    long long bytes = 0;
    options.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
        if (!before && frame == 1)
            for (auto* handler : world.componentsOf<TouchHandler>()) handler->multitouch = true;
        if (before && frame == warmup + 1) allocation_counter::start();
        if (!before && frame == warmup + measured) {
            allocations = allocation_counter::stop();
            bytes = allocation_counter::bytes();
        }
    };
    engine::Application app(std::move(options));
    if (app.run() != 0 || allocations < 0) {
        std::fprintf(stderr, "bench guitar: the allocation run failed\n");
        return;
    }
    std::printf("%sframe allocations: %.1f\n", prefix, double(allocations) / measured);
    std::printf("%sframe allocated bytes: %.0f\n", prefix, double(bytes) / measured);
}

// ---- The floor's manifest: what the toy's guitar screen holds, read from the loaded screen.

/// The file behind a resource path of a kind, as the resource roots resolve it.
std::string fileOf(const std::string& kind, const std::string& path) {
    std::vector<std::string> extensions;
    if (kind == "sprite" || kind == "texture")
        extensions = {".png"};
    else if (auto e = engine::ResourceKinds::extensions(kind))
        extensions = *e;
    for (const fs::path& root : engine::Resources::roots())
        for (const std::string& ext : extensions) {
            std::error_code ec;
            const fs::path file = root / (path + ext);
            if (fs::is_regular_file(file, ec)) return file.string();
        }
    return {};
}

/// The file of the copy of a picture that the toy draws at this screen's density.
std::string pictureFile(const engine::Texture* texture) {
    if (!texture || texture->copies() == 0) return {};
    return texture->copyFile(texture->chosenCopy());
}

/// A world box as drawn on the screen: [x, y, w, h] in pixels, origin bottom-left.
nlohmann::json screenBox(const engine::Camera& camera, const engine::Bounds& b) {
    glm::vec2 lo(camera.worldToScreenPoint(b.min())), hi(camera.worldToScreenPoint(b.max()));
    const glm::vec2 a = glm::min(lo, hi), z = glm::max(lo, hi);
    return {a.x, a.y, z.x - a.x, z.y - a.y};
}

nlohmann::json rectBox(const engine::Rect& r) { return {r.x, r.y, r.width, r.height}; }

/// Every picture and clip that the screen's live objects hold through their fields (sprites,
/// skeletons, clips, fonts) and the words they say, where each picture is drawn when `withDraws`, the keys with their
/// notes, the other touch targets and the sparkles. Called on the first frame (what it draws)
/// and once the pop-ins are done (what the screen shows after them); entries merge by file.
class Manifest {
public:
    void collect(engine::World& world, bool withDraws) {
        const engine::Camera* camera = engine::Camera::main();
        if (!camera) return;
        const float pixelsPerUnit = static_cast<float>(screenH) / (2.0f * camera->orthographicSize);
        engine::UiSystem* ui = world.findService<engine::UiSystem>();
        if (ui) ui->layoutIfNeeded();
        if (withDraws) keys_ = targets_ = nlohmann::json::array();
        if (auto* audio = world.findService<engine::AudioSystem>()) {
            sampleRate_ = audio->sampleRate();
            periodFrames_ = audio->periodSamples();
        }
        for (engine::GameObject* o : world.objects()) {
            if (!o->activeInHierarchy()) continue;
            for (const auto& c : o->components()) {
                if (!c->alive()) continue;
                const engine::TypeInfo* type = engine::TypeRegistry::instance().find(*c);
                if (!type) continue;
                const bool drawn = withDraws && c->isActiveAndEnabled();
                for (const engine::FieldInfo* f : type->allFields()) {
                    std::vector<std::string> paths;
                    const engine::Value v = f->get(*c);
                    if (auto* r = v.as<engine::ResourcePath>()) paths.push_back(r->path);
                    if (auto* list = v.as<engine::Value::List>())
                        for (const engine::Value& e : *list)
                            if (auto* r = e.as<engine::ResourcePath>()) paths.push_back(r->path);
                    for (const std::string& path : paths)
                        if (!path.empty()) resource(world, *o, *c, *f, path, drawn, *camera, pixelsPerUnit, ui);
                }
                if (auto* label = dynamic_cast<const engine::Label*>(c.get()); label && drawn && !label->text.empty()) {
                    const auto* rt = o->getComponent<engine::RectTransform>();
                    auto box = ui && rt ? ui->screenRect(*rt) : std::nullopt;
                    const std::string font = fileOf("font", label->font ? label->font->resourcePath() : engine::Font::mainPath);
                    if (box && !font.empty())
                        labels_.push_back({{"font", font}, {"size", label->fontSize}, {"text", label->text}, {"rect", rectBox(*box)}});
                }
                // A name the screen says: the word the sound table gives in the current language.
                if (auto* name = dynamic_cast<const SpokenName*>(c.get()); name && Model::MultilanguageSounds::instance) {
                    try {
                        if (auto word = Model::MultilanguageSounds::instance->getSound(name->group, name->index))
                            clip(word->resourcePath(), false, false, 1.0f);
                    } catch (const std::out_of_range&) {
                    }
                }
                if (auto* p = dynamic_cast<const engine::ParticleSystem*>(c.get()))
                    particles_ = {{"burstCount", p->burstCount}, {"lifetime", p->lifetime}, {"speedMin", p->speedMin},
                                  {"speedMax", p->speedMax}, {"gravity", p->gravity.y},
                                  {"sizePixels", p->startSize * pixelsPerUnit}};
                if (!withDraws) continue;
                if (auto* key = dynamic_cast<const InstrumentKey*>(c.get())) {
                    auto* collider = o->getComponent<engine::Collider2D>();
                    if (collider && key->touchAudio)
                        keys_.push_back({{"rect", screenBox(*camera, collider->worldBounds())},
                                         {"clip", clip(key->touchAudio->resourcePath(), false, false, 1.0f)}});
                } else if (auto* collider = dynamic_cast<const engine::Collider2D*>(c.get()); collider && collider->isActiveAndEnabled()) {
                    if (!o->getComponent<InstrumentKey>()) targets_.push_back(screenBox(*camera, collider->worldBounds()));
                }
            }
        }
    }

    nlohmann::json json() const {
        nlohmann::json pictures = nlohmann::json::array(), clips = nlohmann::json::array();
        for (const auto& [file, draws] : pictures_) pictures.push_back({{"file", file}, {"draws", draws}});
        for (const auto& c : clips_) clips.push_back(c);
        return {{"screen", {screenW, screenH}}, {"sampleRate", sampleRate_}, {"periodFrames", periodFrames_}, {"pictures", pictures},
                {"labels", labels_}, {"clips", clips}, {"keys", keys_}, {"targets", targets_}, {"particles", particles_}};
    }

    std::size_t pictureCount() const { return pictures_.size(); }
    std::size_t clipCount() const { return clips_.size(); }

private:
    void resource(engine::World&, engine::GameObject& o, engine::Component& c, const engine::FieldInfo& f,
                  const std::string& path, bool drawn, const engine::Camera& camera, float pixelsPerUnit,
                  engine::UiSystem* ui) {
        const std::string& kind = f.refType;
        if (kind == "sprite" || kind == "texture") {
            std::shared_ptr<engine::Texture> texture;
            if (kind == "sprite") {
                if (auto sprite = engine::Sprite::load(path)) texture = sprite->texture();
            } else {
                texture = engine::Texture::load(path);
            }
            const std::string file = pictureFile(texture.get());
            if (file.empty()) return;
            nlohmann::json& draws = picture(file);
            if (!drawn || f.name != "sprite") return;
            if (dynamic_cast<engine::ParticleSystem*>(&c)) return; // no sparkle is out at the first frame
            if (auto* r = dynamic_cast<engine::Renderer*>(&c)) {
                draws.push_back(screenBox(camera, r->worldBounds()));
            } else if (auto* rt = o.getComponent<engine::RectTransform>(); rt && ui) {
                if (auto box = ui->screenRect(*rt)) draws.push_back(rectBox(*box));
            }
        } else if (kind == "skeleton") {
            auto data = engine::SkeletonData::load(path);
            if (!data) return;
            auto* r = dynamic_cast<engine::Renderer*>(&c);
            for (const engine::SlotData& slot : data->slots()) {
                if (!slot.sprite || !slot.sprite->texture()) continue;
                const std::string file = pictureFile(slot.sprite->texture().get());
                if (file.empty()) continue;
                nlohmann::json& draws = picture(file);
                if (!drawn || !r) continue;
                // Each part at its drawn size, in the middle of the skeleton's box.
                const engine::Bounds b = r->worldBounds();
                const glm::vec2 mid(camera.worldToScreenPoint(b.center));
                const float scale = pixelsPerUnit / slot.sprite->pixelsPerUnit();
                const float w = slot.sprite->rect().width * scale, h = slot.sprite->rect().height * scale;
                draws.push_back({mid.x - w / 2, mid.y - h / 2, w, h});
            }
        } else if (kind == "sound clip") {
            auto* source = dynamic_cast<engine::AudioSource*>(&c);
            const bool playing = drawn && source && f.name == "clip" && source->isPlaying();
            clip(path, playing, source && source->loop, source ? source->volume : 1.0f);
        }
    }

    nlohmann::json& picture(const std::string& file) {
        auto [it, added] = pictures_.try_emplace(file, nlohmann::json::array());
        return it->second;
    }

    /// The clip's index in the list (added once per file; a later sighting may mark it playing).
    int clip(const std::string& path, bool playing, bool loop, float volume) {
        const std::string file = fileOf("sound clip", path);
        for (std::size_t i = 0; i < clips_.size(); ++i)
            if (clips_[i]["file"] == file) {
                if (playing) clips_[i].update({{"playing", true}, {"loop", loop}, {"volume", volume}});
                return static_cast<int>(i);
            }
        auto loaded = engine::AudioClip::load(path);
        // The clips the toy streams (songs, music) are streamed by the floor too.
        const bool isLong = loaded && loaded->streamed();
        clips_.push_back({{"file", file}, {"long", isLong}, {"playing", playing}, {"loop", loop}, {"volume", volume}});
        return static_cast<int>(clips_.size() - 1);
    }

    std::map<std::string, nlohmann::json> pictures_;
    std::vector<nlohmann::json> clips_;
    int sampleRate_ = 48000, periodFrames_ = 256; // the toy's mixer, read from the loaded screen
    nlohmann::json labels_ = nlohmann::json::array(), keys_ = nlohmann::json::array(),
                   targets_ = nlohmann::json::array(), particles_ = nlohmann::json::object();
};

/// Runs the guitar screen in process until its pop-ins are done and writes the floor's
/// manifest: with the music on (as a cold start has it) or off (as the frame-cost runs).
bool writeManifest(const fs::path& dir, const fs::path& file, bool music) {
    constexpr int settled = 120;
    auto options = baseOptions(settled, dir);
    options.settingsFile = dir / (music ? "manifest-music.json" : "manifest-quiet.json");
    std::ofstream(options.settingsFile) << (music ? "{}" : R"({"music_model_config": 0})");
    Manifest manifest;
    options.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
        if (before) return;
        if (frame == 1) manifest.collect(world, true);
        if (frame == settled) manifest.collect(world, false);
    };
    engine::Application app(std::move(options));
    if (app.run() != 0 || manifest.pictureCount() == 0) {
        std::fprintf(stderr, "bench guitar: the run that lists the floor's pictures and clips failed\n");
        return false;
    }
    std::ofstream(file) << manifest.json().dump(1);
    return true;
}

// ---- Cold start, peak memory and the floor's frame cost: child processes.

struct ChildRun {
    bool ok = false;
    double ms = 0;          // from the fork to the exit
    double firstFrameMs = -1; // from the fork to the first frame, where the child tells it
    long peakKb = 0;
};

// Child processes are started by a launcher forked at the very start of main, while this
// process is still small: a child's peak memory counts the memory of the process it was
// forked from, and forking a large process takes longer too.
int launcherRequests = -1, launcherAnswers = -1;

bool writeAll(int fd, const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t n) {
    auto* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

/// When the child's first frame was there, in ms from `start`: the floor prints the moment
/// on the monotonic clock, the toy (with --timings) its first mark's and the first frame's
/// distance from it. -1 when the output tells neither.
double firstFrameMs(const std::string& out, Clock::time_point start) {
    std::ifstream in(out);
    const double startMs = std::chrono::duration<double, std::milli>(start.time_since_epoch()).count();
    double firstMark = -1, frameAfterMark = -1, floorFrame = -1;
    for (std::string line; std::getline(in, line);) {
        double v = 0;
        if (std::sscanf(line.c_str(), "floor: first frame at %lf", &v) == 1) floorFrame = v;
        if (std::sscanf(line.c_str(), "[info] timing: first mark at %lf", &v) == 1) firstMark = v;
        if (line.find("first frame: GUI pass, overlay, present") != std::string::npos &&
            std::sscanf(line.c_str(), "[info] timing: %lf", &v) == 1 && frameAfterMark < 0)
            frameAfterMark = v;
    }
    if (floorFrame >= 0) return floorFrame - startMs;
    if (firstMark >= 0 && frameAfterMark >= 0) return firstMark + frameAfterMark - startMs;
    return -1;
}

ChildRun spawnAndWait(const std::vector<std::string>& argv, const std::string& out) {
    ChildRun run;
    const auto start = Clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int devnull = ::open("/dev/null", O_WRONLY);
        int fd = out.empty() ? devnull : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!out.empty()) run.firstFrameMs = firstFrameMs(out, start);
    return run;
}

/// Requests are the arguments and the output file, each a length and its bytes; the answer
/// is a ChildRun.
[[noreturn]] void launcherLoop(int requests, int answers) {
    for (;;) {
        std::uint32_t count = 0;
        if (!readAll(requests, &count, sizeof count)) ::_exit(0);
        std::vector<std::string> parts(count);
        for (std::string& part : parts) {
            std::uint32_t n = 0;
            if (!readAll(requests, &n, sizeof n)) ::_exit(0);
            part.resize(n);
            if (n && !readAll(requests, part.data(), n)) ::_exit(0);
        }
        const std::string out = parts.back();
        parts.pop_back();
        const ChildRun run = spawnAndWait(parts, out);
        if (!writeAll(answers, &run, sizeof run)) ::_exit(0);
    }
}

void startLauncher() {
    int toLauncher[2], fromLauncher[2];
    if (::pipe(toLauncher) != 0 || ::pipe(fromLauncher) != 0) return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(toLauncher[1]);
        ::close(fromLauncher[0]);
        launcherLoop(toLauncher[0], fromLauncher[1]);
    }
    ::close(toLauncher[0]);
    ::close(fromLauncher[1]);
    if (pid < 0) return;
    launcherRequests = toLauncher[1];
    launcherAnswers = fromLauncher[0];
}

ChildRun runChild(const std::vector<std::string>& argv, const fs::path& out = {}) {
    if (launcherRequests < 0) return spawnAndWait(argv, out.string());
    std::vector<std::string> parts = argv;
    parts.push_back(out.string());
    const auto count = static_cast<std::uint32_t>(parts.size());
    bool ok = writeAll(launcherRequests, &count, sizeof count);
    for (const std::string& part : parts) {
        const auto n = static_cast<std::uint32_t>(part.size());
        ok = ok && writeAll(launcherRequests, &n, sizeof n) && writeAll(launcherRequests, part.data(), n);
    }
    ChildRun run;
    if (!ok || !readAll(launcherAnswers, &run, sizeof run)) return {};
    return run;
}

/// The toy's cold start: `tinyband --headless --scene game --minigame guitar --frames 1
/// --draw-every-frame` (every picture and clip it loads, the music started, the first frame
/// drawn in pixels, as a window shows it), from the fork to its first frame (its --timings
/// tell when) and to its exit.
ChildRun toyColdStart(const fs::path& dir) {
    const fs::path settings = dir / "cold-settings.json"; // never written: a first start, music on
    return runChild({TINYBAND_EXE, "--headless", "--scene", "game", "--minigame", "guitar", "--frames", "1",
                     "--draw-every-frame", "--timings", "--settings", settings.string()},
                    dir / "cold-toy.log");
}

ChildRun floorColdStart(const fs::path& dir, const fs::path& manifest) {
    return runChild({FLOOR_EXE, manifest.string(), "cold"}, dir / "cold-floor.log");
}

/// The floor's frame cost on the same fingers as frameCost (its own frame times, read back).
FrameFigures floorFrameCost(const fs::path& dir, const fs::path& manifest) {
    constexpr int warmup = 60, measured = 600;
    writeScript(dir / "floor-fingers.json", tenFingers(2, warmup + measured));
    const fs::path times = dir / "floor-times.txt";
    if (!runChild({FLOOR_EXE, manifest.string(), "frames", (dir / "floor-fingers.json").string(), times.string()}).ok) {
        std::fprintf(stderr, "bench guitar: the floor's frame-cost run failed\n");
        return {};
    }
    std::ifstream in(times);
    std::vector<double> all;
    for (double t; in >> t;) all.push_back(t);
    if (all.size() <= static_cast<std::size_t>(warmup + 1)) return {};
    // The same frames as the toy's figure: after the warm-up.
    std::vector<double> kept(all.begin() + warmup + 1, all.end());
    return {percentile(kept, 0.5) / frameBudget, percentile(kept, 0.99) / frameBudget};
}

double median(std::vector<double> v) { return v.empty() ? -1 : percentile(std::move(v), 0.5); }

void printRatio(const char* name, double ours, double floor) {
    if (ours > 0 && floor > 0) std::printf("%s ratio (ours/floor): %.2f\n", name, ours / floor);
}

} // namespace

int main() {
    startLauncher();
    engine::Log::setEcho(false);
    engine::registerEngineTypes();
    registerSystemTypes();
    const fs::path dir = fs::temp_directory_path() / ("tinyband-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Game::startMinigame = "guitar";
    const fs::path coldManifest = dir / "floor-cold.json", frameManifest = dir / "floor-frames.json";
    const bool haveFloor = writeManifest(dir, coldManifest, true) && writeManifest(dir, frameManifest, false);

    // Frame cost: the toy and the floor in turn, three rounds; medians.
    constexpr int frameRounds = 3;
    std::vector<double> p50, p99, floorP50, floorP99;
    for (int round = 0; round < frameRounds; ++round) {
        const FrameFigures ours = frameCost(dir);
        if (ours.p99 >= 0) {
            p50.push_back(ours.p50);
            p99.push_back(ours.p99);
        }
        if (!haveFloor) continue;
        const FrameFigures floor = floorFrameCost(dir, frameManifest);
        if (floor.p99 >= 0) {
            floorP50.push_back(floor.p50);
            floorP99.push_back(floor.p99);
        }
    }
    if (!p99.empty()) {
        std::printf("frame p50 fraction: %.4f\n", median(p50));
        std::printf("frame p99 fraction: %.4f\n", median(p99));
        std::printf("frame p99 ms: %.3f\n", median(p99) * frameBudget * 1000.0);
    }
    if (!floorP99.empty()) {
        std::printf("floor frame p50 fraction: %.4f\n", median(floorP50));
        std::printf("floor frame p99 fraction: %.4f\n", median(floorP99));
        std::printf("floor frame p99 ms: %.3f\n", median(floorP99) * frameBudget * 1000.0);
    }
    printRatio("frame p99", median(p99), median(floorP99));
    frameAllocations(dir);
    std::fflush(stdout);
    touchToSound(dir);
    deviceTiming();

    // Cold start and peak memory: the toy and the floor in turn, nine rounds, the order
    // swapped every round; medians.
    constexpr int coldRounds = 9;
    std::vector<double> ms, mb, floorMs, floorMb, exitMs, floorExitMs;
    bool failed = false;
    for (int round = 0; round < coldRounds && !failed; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool toyTurn = (round + turn) % 2 == 0;
            if (!toyTurn && !haveFloor) continue;
            const ChildRun run = toyTurn ? toyColdStart(dir) : floorColdStart(dir, coldManifest);
            if (!run.ok || run.firstFrameMs < 0) {
                std::fprintf(stderr, "bench guitar: %s failed\n", toyTurn ? "the toy's cold start" : "the floor's cold start");
                failed = true;
                break;
            }
            (toyTurn ? ms : floorMs).push_back(run.firstFrameMs);
            (toyTurn ? exitMs : floorExitMs).push_back(run.ms);
            (toyTurn ? mb : floorMb).push_back(double(run.peakKb) / 1024.0);
        }
    }
    if (!ms.empty()) {
        std::printf("cold start ms: %.1f\n", median(ms));
        std::printf("exit ms: %.1f\n", median(exitMs));
        std::printf("peak memory MB: %.1f\n", median(mb));
    }
    if (!floorMs.empty()) {
        std::printf("floor cold start ms: %.1f\n", median(floorMs));
        std::printf("floor exit ms: %.1f\n", median(floorExitMs));
        std::printf("floor peak memory MB: %.1f\n", median(floorMb));
    }
    printRatio("cold start", median(ms), median(floorMs));
    printRatio("exit", median(exitMs), median(floorExitMs));
    printRatio("peak memory", median(mb), median(floorMb));
    std::fflush(stdout);

    Game::startMinigame = "xylophone";
    prefix = "xylophone ";
    const FrameFigures xylophone = frameCost(dir);
    if (xylophone.p99 >= 0) {
        std::printf("xylophone frame p50 fraction: %.4f\n", xylophone.p50);
        std::printf("xylophone frame p99 fraction: %.4f\n", xylophone.p99);
    }
    touchToSound(dir);
    if (!std::getenv("TB_BENCH_KEEP")) fs::remove_all(dir);
    if (launcherRequests >= 0) ::close(launcherRequests); // the launcher ends when its pipe closes
    return 0;
}
