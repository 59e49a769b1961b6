// The soak: the real toy, headless, played by a random crowd of fingers for a number of
// touch events: taps, holds, swipes, up to ten fingers at once, mouse strokes, cancels and
// focus loss, across every scene of the project and every minigame of the game screen,
// with scene changes while fingers are down. Run under the sanitizers (scripts/soak), a
// run is clean when it ends with status 0 and no sanitizer report.
//
//   tinyband_soak [--events N] [--seed N] [--screen WxH] [--check-visits] [--peak-by-change]
//
// The crowd is made up as it plays (at most ten fingers and a mouse stroke are held at a
// time), so a run of ten thousand events and one of a million hold the same script. Every
// run opens with a tour: each scene of the list in turn, then on the game screen each
// minigame, one a second, before the changes turn random; a short run has then seen every
// scene and minigame a long one sees, and their memory compares like with like.
// --check-visits makes a run that has not seen them all fail.
//
// Prints "name: value" lines: events, frames, scene changes, minigame changes, scenes and
// minigames visited, the peak resident set at ten thousand events and at the end, the
// memory at ten thousand events, at each power of ten after it and at the end (peak and
// current resident set, and the live and mapped heap as the allocator counts them where a
// sanitizer runtime says so), and the live heap in each scene (and minigame) at its first
// visit after the tour and at its last. --peak-by-change also prints the peak resident set
// in the second after each kind of change (scene A to scene B, minigame to minigame),
// measured with the kernel's high-water mark reset every second.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include "engine/app/app_options.h"
#include "engine/app/application.h"
#include "engine/app/register_engine.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "src/game/game.h"
#include "src/register.h"

#if defined(__SANITIZE_ADDRESS__) || defined(TB_SOAK_ASAN)
// Part of the address sanitizer's runtime: the bytes the program holds now; the bytes the
// allocator has mapped for the heap (held, free in its lists and quarantined); a report of
// the live heap by allocation site (TB_SOAK_PROFILE=1 prints one at the end).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" std::size_t __sanitizer_get_heap_size();
extern "C" void __sanitizer_print_memory_profile(std::size_t top_percent, std::size_t max_contexts);
#define TB_SOAK_HEAP 1
#endif

namespace {

double peakResidentMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// A "Name:   123 kB" line of /proc/self/status, in MB (-1 when missing).
double statusMb(const char* name) {
    std::ifstream status("/proc/self/status");
    const std::size_t n = std::strlen(name);
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':')
            return std::atof(line.c_str() + n + 1) / 1024.0;
    return -1.0;
}

// The bytes the program holds now, and the bytes the allocator has taken from the system
// for the heap (held, and free in its lists).
double liveHeapMb() {
#ifdef TB_SOAK_HEAP
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
#endif
}

double mappedHeapMb() {
#ifdef TB_SOAK_HEAP
    return static_cast<double>(__sanitizer_get_heap_size()) / (1024.0 * 1024.0);
#else
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.arena + m.hblkhd) / (1024.0 * 1024.0);
#endif
}

struct Memory {
    std::uint64_t events = 0;
    double peak = -1, resident = -1, files = -1, live = -1, mapped = -1;
    static Memory now(std::uint64_t events, double peak) {
        return {events, peak, statusMb("VmRSS"), statusMb("RssFile"), liveHeapMb(), mappedHeapMb()};
    }
};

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

// The game screen's minigame selector, if this scene has one.
Game* findGame(engine::World& world) {
    for (Game* g : world.componentsOf<Game>())
        if (g->alive() && g->gameObject().alive()) return g;
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    unsigned long long events = 1000000, seed = 1;
    int width = 480, height = 270;
    bool checkVisits = false, peakByChange = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--events" && i + 1 < argc && parseUnsigned(argv[i + 1], events) && events > 0) {
            ++i;
        } else if (a == "--seed" && i + 1 < argc && parseUnsigned(argv[i + 1], seed)) {
            ++i;
        } else if (a == "--screen" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 &&
                   width > 0 && height > 0) {
            ++i;
        } else if (a == "--check-visits") {
            checkVisits = true;
        } else if (a == "--peak-by-change") {
            peakByChange = true;
        } else {
            std::fprintf(stderr, "usage: tinyband_soak [--events N] [--seed N] [--screen WxH] [--check-visits] "
                                 "[--peak-by-change]\n");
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

    // The tour: what has been seen, and what was asked for (a scene or minigame that is
    // refused is not asked for again, so a broken one cannot hold the tour up).
    std::set<std::string> scenesSeen, scenesAsked;
    std::set<int> minigamesSeen, minigamesAsked;
    int sceneCount = 0, gameScene = -1, minigameCount = -1;
    bool toured = false;
    std::size_t scenesAt10k = 0, minigamesAt10k = 0;

    // The peak resident set: the kernel's, or with --peak-by-change the highest of the
    // seconds' high-water marks (the kernel's own is reset every second then).
    double peakSeen = 0;
    auto peakMb = [&] { return peakByChange ? std::max(peakSeen, statusMb("VmHWM")) : peakResidentMb(); };
    std::map<std::string, std::pair<double, int>> peakByChangeKind; // highest, times
    std::string changeKind;

    double peakAt10k = -1;
    auto markTenThousand = [&] {
        peakAt10k = peakMb();
        scenesAt10k = scenesSeen.size();
        minigamesAt10k = minigamesSeen.size();
    };
    std::vector<Memory> memory; // at 10,000 events, at each power of ten after it, at the end
    std::uint64_t nextMark = 10000;
    struct Visits {
        double afterTour = -1, last = -1;
    };
    std::map<std::string, Visits> heapByPlace;
    bool quitting = false;

    options.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
        if (!before) return;
        frames = frame;
        auto* input = world.findService<engine::InputSystem>();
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

        engine::SceneManager& scenes = world.scenes();
        sceneCount = scenes.sceneCount();
        Game* game = findGame(world);
        const std::string scene = scenes.activeScene() ? scenes.activeScene()->name : std::string();
        if (!scene.empty()) scenesSeen.insert(scene);
        if (game) {
            gameScene = scenes.activeSceneIndex();
            minigameCount = game->transform().childCount();
            if (game->actualGameController()) minigamesSeen.insert(Game::game);
        }
        const std::string place = game ? scene + " (minigame " + std::to_string(Game::game) + ")" : scene;

        // The live heap half a second into each second, per scene and minigame: its first
        // value after the tour and its latest, compared, tell growth over time from one
        // place simply holding more than another.
        if (frame % 60 == 30 && !place.empty() && toured) {
            auto& h = heapByPlace[place];
            const double now = liveHeapMb();
            if (h.afterTour < 0) h.afterTour = now;
            h.last = now;
        }

        if (frame % 60 == 0 && peakByChange) {
            const double second = statusMb("VmHWM");
            peakSeen = std::max(peakSeen, second);
            if (!changeKind.empty()) {
                auto& k = peakByChangeKind[changeKind];
                k.first = std::max(k.first, second);
                ++k.second;
            }
            std::ofstream("/proc/self/clear_refs") << "5"; // the high-water mark starts again from now
        }

        // Another scene, or another minigame, every second, fingers down or not: the tour
        // first (every scene in list order, then every minigame), then at random.
        if (frame % 60 == 0) {
            int unseenScene = -1, unseenMinigame = -1;
            for (int i = 0; i < sceneCount && unseenScene < 0; ++i) {
                const std::string& name = scenes.sceneList()[static_cast<std::size_t>(i)].name;
                if (!scenesSeen.count(name) && !scenesAsked.count(name)) unseenScene = i;
            }
            for (int i = 0; i < minigameCount && unseenMinigame < 0; ++i)
                if (!minigamesSeen.count(i) && !minigamesAsked.count(i)) unseenMinigame = i;
            toured = unseenScene < 0 && (unseenMinigame < 0 || gameScene < 0);
            const int minigameBefore = Game::game;
            const bool wasSwitching = game && game->switching();
            int toScene = -1, toMinigame = -2;
            if (unseenScene >= 0) {
                scenesAsked.insert(scenes.sceneList()[static_cast<std::size_t>(unseenScene)].name);
                toScene = unseenScene;
            } else if (unseenMinigame >= 0 && game) {
                if (!game->switching()) { // a switch behind the curtain is still under way
                    minigamesAsked.insert(unseenMinigame);
                    toMinigame = unseenMinigame;
                }
            } else if (unseenMinigame >= 0 && gameScene >= 0) {
                toScene = gameScene;
            } else if (crowd.chance(0.5) && sceneCount > 0) {
                toScene = crowd.range(0, sceneCount - 1);
            } else if (game) {
                toMinigame = crowd.range(-1, minigameCount - 1); // -1 is refused (logged)
            }
            if (toMinigame != -2) game->switchGame(toMinigame);
            if (toScene >= 0 && scenes.loadScene(toScene)) ++sceneChanges;
            // A switch goes behind the game screen's curtain, as the toy's own buttons do:
            // the minigame changes when it has closed.
            const bool switched = game && (Game::game != minigameBefore || (game->switching() && !wasSwitching));
            if (switched) ++minigameChanges;
            if (peakByChange) {
                changeKind = place + " -> ";
                if (toScene >= 0 && scenes.changePending())
                    changeKind += scenes.sceneList()[static_cast<std::size_t>(toScene)].name;
                else if (switched)
                    changeKind += "minigame " + std::to_string(toMinigame);
                else
                    changeKind += "no change";
            }
        }

        if (crowd.events >= nextMark && crowd.events < events) {
            if (nextMark == 10000) markTenThousand();
            memory.push_back(Memory::now(nextMark, peakMb()));
            while (nextMark <= crowd.events) nextMark *= 10;
        }
        if (crowd.events >= events && !quitting) {
            quitting = true;
            if (peakAt10k < 0) markTenThousand(); // a run of 10,000 events or fewer: its end is the mark
            memory.push_back(Memory::now(crowd.events, peakMb()));
#ifdef TB_SOAK_HEAP
            if (std::getenv("TB_SOAK_PROFILE")) __sanitizer_print_memory_profile(95, 40);
#endif
            engine::Application::current()->quit();
        }
    };

    engine::Application app(std::move(options));
    const int status = app.run();
    const auto of = [](std::size_t n, int total) { return std::to_string(n) + " of " + std::to_string(std::max(total, 0)); };
    std::printf("soak events: %llu\n", static_cast<unsigned long long>(crowd.events));
    std::printf("soak frames: %llu\n", static_cast<unsigned long long>(frames));
    std::printf("soak scene changes: %llu\n", static_cast<unsigned long long>(sceneChanges));
    std::printf("soak minigame changes: %llu\n", static_cast<unsigned long long>(minigameChanges));
    std::printf("soak scenes visited at 10000 events: %s\n", of(scenesAt10k, sceneCount).c_str());
    std::printf("soak minigames visited at 10000 events: %s\n", of(minigamesAt10k, minigameCount).c_str());
    std::printf("soak scenes visited: %s\n", of(scenesSeen.size(), sceneCount).c_str());
    std::printf("soak minigames visited: %s\n", of(minigamesSeen.size(), minigameCount).c_str());
    std::printf("peak memory at 10000 events MB: %.1f\n", peakAt10k);
    std::printf("peak memory at the end MB: %.1f\n", peakMb());
    for (const Memory& m : memory) {
        std::printf("memory at %llu events MB: peak %.1f, resident %.1f (files %.1f)",
                    static_cast<unsigned long long>(m.events), m.peak, m.resident, m.files);
        std::printf(", live heap %.1f, mapped heap %.1f", m.live, m.mapped);
        std::printf("\n");
    }
    for (const auto& [place, v] : heapByPlace)
        std::printf("live heap in %s MB: after the tour %.1f, last visit %.1f\n", place.c_str(), v.afterTour, v.last);
    for (const auto& [kind, k] : peakByChangeKind)
        std::printf("peak in the second after %s MB: %.1f (%d times)\n", kind.c_str(), k.first, k.second);
    std::printf("soak exit status: %d\n", status);
    if (status != 0) std::fprintf(stderr, "soak: the toy ended with status %d: %s\n", status, firstError.c_str());
    const bool allSeen = static_cast<int>(scenesSeen.size()) >= sceneCount &&
                         (minigameCount < 0 || static_cast<int>(minigamesSeen.size()) >= minigameCount);
    if (checkVisits && !allSeen) {
        std::fprintf(stderr, "soak: the run did not visit every scene and minigame (scenes %s, minigames %s)\n",
                     of(scenesSeen.size(), sceneCount).c_str(), of(minigamesSeen.size(), minigameCount).c_str());
        return status != 0 ? status : 1;
    }
    return status;
}
