// The soak: the real toy, headless, played by a random crowd of fingers for a number of
// touch events: taps, holds, swipes, up to ten fingers at once, mouse strokes, cancels and
// focus loss, across every scene of the project and every minigame of the game screen,
// with scene changes while fingers are down. Run under the sanitizers (scripts/soak), a
// run is clean when it ends with status 0 and no sanitizer report.
//
//   tinyband_soak [--events N] [--seed N] [--screen WxH]
//
// Prints "name: value" lines: events, frames, scene changes, minigame changes, and the
// memory at ten thousand events and at the end (peak resident set, and the live heap as
// the allocator counts it where a sanitizer runtime says so).

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>
#include <sys/resource.h>

#include "engine/app/app_options.h"
#include "engine/app/application.h"
#include "engine/app/register_engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "src/register.h"

#if defined(__SANITIZE_ADDRESS__) || defined(TB_SOAK_ASAN)
// Part of the address sanitizer's runtime: the bytes the program holds now.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define TB_SOAK_HEAP 1
#endif

namespace {

double peakResidentMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double liveHeapMb() {
#ifdef TB_SOAK_HEAP
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
    return -1.0;
#endif
}

// One finger's plan: where it goes and for how long.
struct Finger {
    enum class Kind { Tap, Hold, Swipe };
    int id = 0;
    Kind kind = Kind::Tap;
    int age = 0, length = 1;
    glm::vec2 at{0.0f}, step{0.0f};
    bool cancel = false;
};

class Crowd {
public:
    Crowd(std::uint32_t seed, int width, int height) : rng_(seed), w_(width), h_(height) {}

    // This frame's touches; counts every reported touch as an event.
    void touches(std::vector<engine::Touch>& out) {
        // New fingers come down now and then, up to ten at once.
        if (fingers_.size() < 10 && chance(fingers_.empty() ? 0.6 : 0.25)) start();
        for (std::size_t i = 0; i < fingers_.size();) {
            Finger& f = fingers_[i];
            engine::Touch t;
            t.fingerId = f.id;
            if (f.age == 0) {
                t.phase = engine::TouchPhase::Began;
            } else if (f.age >= f.length) {
                t.phase = f.cancel ? engine::TouchPhase::Canceled : engine::TouchPhase::Ended;
            } else if (f.kind == Finger::Kind::Swipe) {
                f.at += f.step;
                t.phase = engine::TouchPhase::Moved;
            } else {
                t.phase = engine::TouchPhase::Stationary;
            }
            t.position = glm::clamp(f.at, glm::vec2(0.0f), glm::vec2(static_cast<float>(w_ - 1), static_cast<float>(h_ - 1)));
            out.push_back(t);
            ++events;
            if (f.age++ >= f.length) {
                freeIds_.push_back(f.id);
                fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }

    // A mouse stroke now and then: pressed, dragged, released.
    void mouse(engine::InputSystem& input) {
        if (mouseLeft_ == 0 && chance(0.01)) {
            mouseLeft_ = range(1, 40);
            mouseAt_ = point();
            input.injectMouse(true, mouseAt_);
            ++events;
        } else if (mouseLeft_ > 0) {
            if (--mouseLeft_ == 0) {
                input.injectMouse(false, mouseAt_);
            } else {
                mouseAt_ += glm::vec2(static_cast<float>(range(-20, 20)), static_cast<float>(range(-20, 20)));
                input.injectMouse(true, mouseAt_);
            }
            ++events;
        }
    }

    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }
    int range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    std::mt19937& rng() { return rng_; }

    std::uint64_t events = 0;

private:
    glm::vec2 point() {
        return {static_cast<float>(range(0, w_ - 1)), static_cast<float>(range(0, h_ - 1))};
    }
    void start() {
        Finger f;
        if (freeIds_.empty()) {
            f.id = nextId_++;
        } else {
            f.id = freeIds_.back();
            freeIds_.pop_back();
        }
        const int kind = range(0, 2);
        f.kind = static_cast<Finger::Kind>(kind);
        f.length = f.kind == Finger::Kind::Tap ? range(1, 3) : range(5, 90);
        f.at = point();
        if (f.kind == Finger::Kind::Swipe)
            f.step = {static_cast<float>(range(-40, 40)), static_cast<float>(range(-40, 40))};
        f.cancel = chance(0.1);
        fingers_.push_back(f);
    }

    std::mt19937 rng_;
    int w_, h_;
    std::vector<Finger> fingers_;
    std::vector<int> freeIds_;
    int nextId_ = 0;
    int mouseLeft_ = 0;
    glm::vec2 mouseAt_{0.0f};
};

bool parseUnsigned(const char* text, unsigned long long& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end;
}

// Calls Game.selectGame(index) on the game screen's selector, if this scene has one.
bool selectMinigame(engine::World& world, int index) {
    const engine::TypeInfo* type = engine::TypeRegistry::instance().find("Game");
    const engine::MethodInfo* method = type ? type->method("selectGame") : nullptr;
    if (!method) return false;
    for (engine::GameObject* o : world.objects())
        for (auto& c : o->components())
            if (c->alive() && engine::TypeRegistry::instance().find(*c) == type) {
                engine::Value v(index);
                method->call(*c, &v);
                return true;
            }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    unsigned long long events = 1000000, seed = 1;
    int width = 480, height = 270;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--events" && i + 1 < argc && parseUnsigned(argv[i + 1], events) && events > 0) {
            ++i;
        } else if (a == "--seed" && i + 1 < argc && parseUnsigned(argv[i + 1], seed)) {
            ++i;
        } else if (a == "--screen" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 &&
                   width > 0 && height > 0) {
            ++i;
        } else {
            std::fprintf(stderr, "usage: tinyband_soak [--events N] [--seed N] [--screen WxH]\n");
            return 2;
        }
    }

    engine::registerEngineTypes();
    registerSystemTypes();
    engine::Log::setEcho(false); // the toy's own messages (refused minigames ...) are expected
    std::string firstError;
    engine::Log::addSink([&](engine::LogLevel level, std::string_view message) {
        if (level == engine::LogLevel::Error && firstError.empty()) firstError = message;
    });
    engine::AppOptions options;
    options.headless = true;
    options.screenWidth = width;
    options.screenHeight = height;
    options.frames = 1ull << 40;
    options.defaultAssetRoots = {TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR};

    Crowd crowd(static_cast<std::uint32_t>(seed), width, height);
    std::uint64_t sceneChanges = 0, minigameChanges = 0, frames = 0;
    double peakAt10k = -1, heapAt10k = -1, heapAtEnd = -1;
    struct Visits {
        double first = -1, last = -1;
    };
    std::map<std::string, Visits> heapByScene;
    bool quitting = false;
    options.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
        if (!before) return;
        frames = frame;
        auto* input = world.system<engine::InputSystem>();
        if (frame == 1)
            input->setTouchProvider([&](std::uint64_t, std::vector<engine::Touch>& out) { crowd.touches(out); });
        crowd.mouse(*input);
        // The window loses and regains focus now and then.
        if (crowd.chance(0.002)) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = crowd.chance(0.5) ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
            SDL_PushEvent(&e);
        }
        // The live heap half a second into each scene, per scene: the first and the latest
        // visit compared tell growth from one scene simply holding more than another.
        if (frame % 60 == 30 && world.scenes().activeScene()) {
            auto& h = heapByScene[world.scenes().activeScene()->name];
            const double now = liveHeapMb();
            if (h.first < 0) h.first = now;
            h.last = now;
        }
        // Another scene, or another minigame, every second, fingers down or not.
        if (frame % 60 == 0) {
            const int scenes = world.scenes().sceneCount();
            if (crowd.chance(0.5) && scenes > 0) {
                world.scenes().loadScene(crowd.range(0, scenes - 1));
                ++sceneChanges;
            } else if (selectMinigame(world, crowd.range(-1, 4))) {
                ++minigameChanges;
            }
        }
        if (peakAt10k < 0 && crowd.events >= 10000) {
            peakAt10k = peakResidentMb();
            heapAt10k = liveHeapMb();
        }
        if (crowd.events >= events && !quitting) {
            quitting = true;
            heapAtEnd = liveHeapMb();
            engine::Application::current()->quit();
        }
    };

    engine::Application app(std::move(options));
    const int status = app.run();
    std::printf("soak events: %llu\n", static_cast<unsigned long long>(crowd.events));
    std::printf("soak frames: %llu\n", static_cast<unsigned long long>(frames));
    std::printf("soak scene changes: %llu\n", static_cast<unsigned long long>(sceneChanges));
    std::printf("soak minigame changes: %llu\n", static_cast<unsigned long long>(minigameChanges));
    std::printf("peak memory at 10000 events MB: %.1f\n", peakAt10k);
    std::printf("peak memory at the end MB: %.1f\n", peakResidentMb());
    if (heapAt10k >= 0) {
        std::printf("live heap at 10000 events MB: %.1f\n", heapAt10k);
        std::printf("live heap at the end MB: %.1f\n", heapAtEnd);
        for (const auto& [scene, v] : heapByScene)
            std::printf("live heap in scene %s MB: first visit %.1f, last visit %.1f\n", scene.c_str(), v.first, v.last);
    }
    std::printf("soak exit status: %d\n", status);
    if (status != 0) std::fprintf(stderr, "soak: the toy ended with status %d: %s\n", status, firstError.c_str());
    return status;
}
