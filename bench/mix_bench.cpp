// The mix's figures, through the headless (loopback) output, which mixes exactly as the
// sound device does:
//
//  - the loudest play of every minigame (every package with a home button, from the built
//    list; tests/support/loudest_plays.h, placed from the live layout: a new minigame's is a
//    finger on every key at once; one with no play is named on stderr) over the background music and a song: the output's peak level, the master
//    limiter's largest gain reduction, the play's loudness (momentary maximum), the clicks
//    found in it (steps in the waveform: see hf::countClicks) and how much louder it is in
//    stereo than on one speaker (the two channels summed);
//  - every kind of sound alone (each of its clips at volume 1, placed as far to one side as
//    a screen place goes where the kind is placed): the same figures, the worst clip's;
//  - a minute of monkey play on the guitar screen: random fingers come down, slide and lift
//    all over the screen (up to 2400 px/s), every ten seconds all ten fingers strum across
//    the strings, songs start and change, the instrument buttons play;
//  - per clip, how its onset, a stop and a restart compare with the clip's own body above
//    6 kHz.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/app_options.h"
#include "engine/app/application.h"
#include "engine/app/register_engine.h"
#include "engine/app/scene_dump.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/wav_writer.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "src/game/game.h"
#include "src/minigames/guitar/game_controller_guitar.h"
#include "src/register.h"
#include "tests/support/hf_energy.h"
#include "tests/support/loudest_plays.h"
#include "tools/synth/levels.h"
#include "tools/synth/loudness.h"

namespace fs = std::filesystem;

namespace {

constexpr int W = 1920, H = 1080, lead = 100, playFrames = 60 * 60;

engine::AppOptions options(std::uint64_t frames, const fs::path& dir) {
    engine::AppOptions o;
    o.headless = true;
    o.screenWidth = W;
    o.screenHeight = H;
    o.frames = frames;
    o.seed = 1;
    o.settingsFile = dir / "settings.json";
    o.defaultAssetRoots = {TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR};
    return o;
}

// The strings' band on screen (pixels, bottom-left origin), read from the live scene.
struct Band {
    float left = 0, right = W, bottom = 0, top = H;
};

Band stringsBand(const fs::path& dir) {
    auto o = options(2, dir);
    const fs::path dump = dir / "layout.json";
    o.sceneDumps.push_back({2, dump});
    engine::Application app(std::move(o));
    Band band{W, 0, H, 0};
    if (app.run() != 0) return Band{};
    std::ifstream in(dump);
    const auto doc = nlohmann::json::parse(in);
    for (const auto& object : doc.at("objects")) {
        if (object.value("name", "").rfind("string_", 0) != 0 || !object.contains("colliders")) continue;
        for (const auto& r : object.at("colliders")) {
            band.left = std::min(band.left, r[0].get<float>());
            band.bottom = std::min(band.bottom, r[1].get<float>());
            band.right = std::max(band.right, r[0].get<float>() + r[2].get<float>());
            band.top = std::max(band.top, r[1].get<float>() + r[3].get<float>());
        }
    }
    return band;
}

nlohmann::json monkeyStrokes(const Band& band) {
    std::mt19937 rng(7);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    nlohmann::json strokes = nlohmann::json::array();
    // Ten fingers, each coming down, sliding and lifting again and again anywhere.
    for (int finger = 0; finger < 10; ++finger) {
        int frame = lead + int(uniform(0, 60));
        while (frame < lead + playFrames) {
            const int length = int(uniform(6, 90));
            double x = uniform(0, W), y = uniform(0, H);
            const double speed = uniform(0, 40), angle = uniform(0, 2 * M_PI); // up to 2400 px/s
            nlohmann::json points = nlohmann::json::array();
            for (int i = 0; i < length; ++i) {
                points.push_back({std::clamp(x, 0.0, double(W - 1)), std::clamp(y, 0.0, double(H - 1))});
                x += speed * std::cos(angle);
                y += speed * std::sin(angle);
            }
            strokes.push_back({{"id", finger}, {"startFrame", frame}, {"points", points}});
            frame += length + int(uniform(3, 120));
        }
    }
    // Every ten seconds a ten-finger strum down and up across all six strings (ids 20-29).
    for (int at = lead + 300; at < lead + playFrames - 60; at += 600) {
        for (int f = 0; f < 10; ++f) {
            nlohmann::json points = nlohmann::json::array();
            const double x = band.left + (band.right - band.left) * (0.1 + 0.08 * f);
            for (int i = 0; i < 50; ++i) {
                const double phase = (i + 2 * f) * 2 * M_PI / 25.0; // down and up in 0.4 s
                points.push_back({x, band.bottom + (band.top - band.bottom) * (0.5 + 0.55 * std::sin(phase))});
            }
            strokes.push_back({{"id", 20 + f}, {"startFrame", at}, {"points", points}});
        }
    }
    return strokes;
}

void monkeyPlay(const fs::path& dir, const fs::path& keep) {
    const Band band = stringsBand(dir);
    nlohmann::json doc;
    doc["screen"] = {W, H};
    doc["strokes"] = monkeyStrokes(band);
    std::ofstream(dir / "monkey.json") << doc.dump();

    const int frames = lead + playFrames;
    auto o = options(frames, dir);
    o.touchScript = dir / "monkey.json";
    if (!keep.empty()) {
        fs::create_directories(keep);
        o.trace = keep / "trace.jsonl";
    }
    std::mt19937 rng(11);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    int nextSong = lead + 30, nextInstrument = lead + 10;
    std::vector<float> samples;
    float maxReduction = 0;
    unsigned long long limited = 0;
    o.frameHook = [&](engine::World& world, std::uint64_t frame, bool before) {
        if (before) return;
        auto* audio = world.findService<engine::AudioSystem>();
        if (frame == 1 && audio) audio->setKeepSamples(true);
        GameControllerGuitar* guitar = nullptr;
        if (auto* g = engine::GameObject::find("Guitar")) guitar = g->getComponent<GameControllerGuitar>();
        if (guitar && int(frame) >= nextSong) {
            guitar->playMusic(pick(3));
            nextSong += 180 + pick(300);
        }
        if (guitar && int(frame) >= nextInstrument) {
            guitar->playInstrument(pick(3));
            nextInstrument += 15 + pick(75);
        }
        if (int(frame) == frames && audio) {
            samples = audio->renderedSamples();
            maxReduction = audio->limiter().maxReductionDb();
            limited = audio->limiter().limitedFrames();
        }
    };
    engine::Application app(std::move(o));
    if (app.run() != 0 || samples.empty()) {
        std::fprintf(stderr, "bench mix: the monkey run failed\n");
        return;
    }
    std::vector<float> mono(samples.size() / 2);
    float peak = 0;
    for (std::size_t i = 0; i < mono.size(); ++i) {
        mono[i] = samples[2 * i];
        peak = std::max({peak, std::abs(samples[2 * i]), std::abs(samples[2 * i + 1])});
    }
    std::printf("monkey peak dBFS: %.2f\n", peak > 0 ? 20 * std::log10(peak) : -200.0);
    std::printf("monkey limiter max reduction dB: %.2f\n", maxReduction);
    std::printf("monkey limiter active share: %.4f\n", double(limited) / double(mono.size()));
    std::vector<long> where;
    std::printf("monkey clicks: %d\n", hf::countClicks(mono, 48000, 16.0, &where));
    std::fflush(stdout);
    if (!keep.empty()) {
        // The play's sound and its touches, to listen to and look at.
        fs::create_directories(keep);
        fs::copy_file(dir / "monkey.json", keep / "monkey.json", fs::copy_options::overwrite_existing);
        engine::WavWriter wav;
        if (wav.open(keep / "monkey.wav", 48000, 2)) {
            wav.write(samples.data(), samples.size() / 2);
            wav.close();
        }
        std::ofstream list(keep / "clicks.txt");
        for (long at : where) list << double(at) / 48000.0 << "\n";
    }
}

// What a stretch of stereo output measures.
struct Figures {
    double peakDbfs = -200, loudness = synth::kSilenceLufs, monoLoss = 0;
    int clicks = 0;
};

Figures measure(const std::vector<float>& stereo, std::size_t from, std::size_t to, bool integrated) {
    Figures f;
    to = std::min(to, stereo.size() / 2);
    if (to <= from) return f;
    const std::size_t n = to - from;
    const float* p = stereo.data() + 2 * from;
    std::vector<float> left(n), right(n), folded(n);
    float peak = 0;
    for (std::size_t i = 0; i < n; ++i) {
        left[i] = p[2 * i];
        right[i] = p[2 * i + 1];
        folded[i] = (left[i] + right[i]) / 2; // one speaker
        peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    }
    f.peakDbfs = peak > 0 ? 20 * std::log10(peak) : -200.0;
    const auto wide = synth::measureLoudness(p, n, 2, 48000);
    const auto one = synth::measureLoudness(folded.data(), n, 1, 48000);
    f.loudness = integrated ? wide.integrated : wide.momentaryMax;
    f.monoLoss = f.loudness - (integrated ? one.integrated : one.momentaryMax);
    f.clicks = hf::countClicks(left, 48000) + hf::countClicks(right, 48000);
    return f;
}

void print(const std::string& what, const Figures& f, double reduction) {
    std::printf("%s peak dBFS: %.2f\n", what.c_str(), f.peakDbfs);
    std::printf("%s limiter max reduction dB: %.2f\n", what.c_str(), reduction);
    std::printf("%s loudness LUFS: %.1f\n", what.c_str(), f.loudness);
    std::printf("%s clicks: %d\n", what.c_str(), f.clicks);
    std::printf("%s stereo/mono difference dB: %.2f\n", what.c_str(), f.monoLoss);
}

// Every minigame a child can open: of the built list of packages, those whose manifest gives
// a home button (the home screen itself has none), in minigame order.
std::vector<std::string> playableMinigames() {
    std::vector<std::pair<int, std::string>> found;
    const fs::path built = TB_ASSETS_BUILD_DIR;
    try {
        const auto list = nlohmann::json::parse(std::ifstream(built / "minigames/packages.json"));
        for (const auto& name : list.at("packages")) {
            const auto manifest =
                nlohmann::json::parse(std::ifstream(built / "minigames" / name.get<std::string>() / "minigame.json"));
            if (manifest.contains("homeButton")) found.emplace_back(manifest.at("order").get<int>(), name.get<std::string>());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench mix: the built list of minigame packages cannot be read: %s\n", e.what());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [order, name] : found) out.push_back(std::move(name));
    return out;
}

// The loudest play of every minigame over the music, with a song started on the guitar's song
// source a second before it.
void loudestPlays(const fs::path& dir, const fs::path& keep) {
    const std::vector<std::string> minigames = playableMinigames();
    for (const auto& minigame : minigames) {
        // Where everything is at the play's frame: after the pop-ins, and in the parade at the
        // first moment all three animals are on the screen.
        int frame = 150;
        nlohmann::json layout;
        {
            auto o = options(600, dir);
            o.scene = "game";
            Game::startMinigame = minigame;
            std::vector<int> frames = {150};
            if (minigame == "runner") frames = {300, 360, 420, 480, 540, 600};
            for (int f : frames) o.sceneDumps.push_back({static_cast<std::uint64_t>(f), dir / (std::to_string(f) + ".json")});
            o.frames = static_cast<std::uint64_t>(frames.back());
            engine::Application app(std::move(o));
            if (app.run() != 0) continue;
            for (int f : frames) {
                layout = nlohmann::json::parse(std::ifstream(dir / (std::to_string(f) + ".json")));
                frame = f;
                if (minigame != "runner" || loudest::animalsInView(layout, W)) break;
            }
        }
        const nlohmann::json strokes = loudest::strokes(minigame, layout, frame);
        if (strokes.empty()) {
            std::fprintf(stderr, "bench mix: no loudest play for %s in its layout\n", minigame.c_str());
            continue;
        }
        nlohmann::json script;
        script["screen"] = {W, H};
        script["strokes"] = strokes;
        std::ofstream(dir / "loudest.json") << script.dump();

        const int songFrame = frame - 60, frames = frame + loudest::kPlayFrames + 180;
        auto o = options(static_cast<std::uint64_t>(frames), dir);
        o.scene = "game";
        Game::startMinigame = minigame;
        o.touchScript = dir / "loudest.json";
        if (!keep.empty()) {
            fs::create_directories(keep);
            o.trace = keep / (minigame + ".jsonl");
            fs::copy_file(dir / "loudest.json", keep / (minigame + ".json"), fs::copy_options::overwrite_existing);
        }
        std::vector<float> samples;
        std::uint64_t from = 0, to = 0;
        float reduction = 0;
        o.frameHook = [&](engine::World& world, std::uint64_t f, bool before) {
            if (before) return;
            auto* audio = world.findService<engine::AudioSystem>();
            if (!audio) return;
            if (int(f) == songFrame) {
                audio->setKeepSamples(true);
                if (auto* music = engine::GameObject::find("MusicSource"))
                    if (auto* source = music->getComponent<engine::AudioSource>()) {
                        source->clip = engine::AudioClip::load("sounds/guitar/song_1");
                        source->play();
                    }
            }
            if (int(f) == frame) from = audio->renderedFrames() - audio->keptFromFrame();
            if (int(f) == frames) {
                to = audio->renderedFrames() - audio->keptFromFrame();
                samples = audio->renderedSamples();
                reduction = audio->limiter().maxReductionDb();
            }
        };
        engine::Application app(std::move(o));
        if (app.run() != 0 || samples.empty()) {
            std::fprintf(stderr, "bench mix: the loudest play of %s failed\n", minigame.c_str());
            continue;
        }
        print(minigame, measure(samples, from, to, false), reduction);
        if (!keep.empty()) {
            engine::WavWriter wav;
            if (wav.open(keep / (minigame + ".wav"), 48000, 2)) {
                wav.write(samples.data(), samples.size() / 2);
                wav.close();
            }
        }
    }
}

// Every kind of sound alone: each clip played at volume 1, placed kinds at the widest
// screen place; the worst clip's figures (loudest, highest peak, most clicks, largest
// stereo/mono difference).
void kinds() {
    struct Kind {
        synth::LevelKind kind;
        bool placed;
        std::vector<std::string> clips;
    };
    const std::vector<Kind> kinds = {
        {synth::LevelKind::Instrument, true,
         {"sounds/guitar/string_0", "sounds/guitar/string_3", "sounds/guitar/string_5", "sounds/xylophone/bar_0",
          "sounds/xylophone/bar_7", "sounds/runner/lamb", "sounds/runner/bear", "sounds/guitar/instrument_1"}},
        {synth::LevelKind::Percussion, true,
         {"sounds/runner/pad_0", "sounds/runner/pad_2", "sounds/runner/pad_3", "sounds/guitar/instrument_0",
          "sounds/guitar/instrument_2", "sounds/drums/kick", "sounds/drums/snare", "sounds/drums/crash"}},
        {synth::LevelKind::Speech, false,
         {"Game/MultilangSounds/ENG/instruments/guitar", "Game/MultilangSounds/SPA/try_again",
          "Game/MultilangSounds/POR/instruments/guitar", "Game/MultilangSounds/POR/welcome",
          "Game/MultilangSounds/SPA/drums/drum_kit"}},
        {synth::LevelKind::Interface, false,
         {"sounds/ui/pop", "sounds/ui/go", "sounds/ui/panel_in", "sounds/ui/open", "sounds/puzzle/snap"}},
        {synth::LevelKind::Song, false, {"sounds/guitar/song_0", "sounds/guitar/song_1", "sounds/guitar/song_2"}},
        {synth::LevelKind::Music, false, {"sounds/music/lullaby", "sounds/music/meadow"}},
    };
    engine::Resources::setRoots({TB_ASSETS_BUILD_DIR});
    for (const auto& k : kinds) {
        const auto& target = synth::levelTarget(k.kind);
        Figures worst;
        float reduction = 0;
        for (const auto& path : k.clips) {
            engine::World world;
            auto* audio = world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
            auto clip = engine::AudioClip::load(path);
            if (!audio->hasOutput() || !clip) continue;
            auto* s = world.createObject("probe")->addComponent<engine::AudioSource>();
            s->playOnAwake = false;
            s->clip = clip;
            s->pan = k.placed ? engine::AudioSource::kScreenPanSpread : 0.0f;
            world.stepFrames(1);
            audio->setKeepSamples(true);
            s->play();
            world.stepFrames(static_cast<int>(std::ceil((clip->length() + 0.5) * 60)));
            const Figures f = measure(audio->renderedSamples(), 0, audio->renderedSamples().size() / 2, target.integrated);
            worst.peakDbfs = std::max(worst.peakDbfs, f.peakDbfs);
            worst.loudness = std::max(worst.loudness, f.loudness);
            worst.monoLoss = std::max(worst.monoLoss, f.monoLoss);
            worst.clicks += f.clicks;
            reduction = std::max(reduction, audio->limiter().maxReductionDb());
        }
        std::printf("%s target LUFS: %.0f\n", std::string(target.name).c_str(), target.lufs);
        print(std::string(target.name), worst, reduction);
    }
}

// Per clip: onset (from silence), a stop 0.2 s in, a restart 0.2 s in, each in dB against
// the loudest 2 ms of the clip's own body above 6 kHz (0 or less: no click).
void perClip() {
    engine::Resources::setRoots({TB_ASSETS_BUILD_DIR});
    engine::World world;
    auto* audio = world.addSystem<engine::AudioSystem>(engine::AudioOutput::Loopback);
    if (!audio->hasOutput()) return;
    const char* clips[] = {"guitar/string_0",     "guitar/string_1",     "guitar/string_2",     "guitar/string_3",
                           "guitar/string_4",     "guitar/string_5",     "guitar/instrument_0", "guitar/instrument_1",
                           "guitar/instrument_2", "guitar/song_0",       "guitar/song_1",       "guitar/song_2",
                           "ui/pop"};
    const long w = 96, body = 4800;
    for (const char* name : clips) {
        auto clip = engine::AudioClip::load(std::string("sounds/") + name);
        if (!clip) continue;
        auto* s = world.createObject("probe")->addComponent<engine::AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        world.stepFrames(2);
        audio->setKeepSamples(false);
        audio->setKeepSamples(true);
        const auto from = static_cast<long>(audio->keptFromFrame());
        s->play();
        const long onset = static_cast<long>(s->startFrame()) - from;
        world.stepFrames(12);
        const long stop = static_cast<long>(audio->renderedFrames()) - from;
        s->stop();
        world.stepFrames(6);
        s->play();
        world.stepFrames(12);
        const long restart = static_cast<long>(audio->renderedFrames()) - from;
        s->play();
        world.stepFrames(8);
        s->stop();
        world.stepFrames(2);
        std::vector<float> mono;
        const auto& out = audio->renderedSamples();
        for (std::size_t i = 0; i < out.size() / 2; ++i) mono.push_back(out[2 * i]);
        const auto h = hf::highPass(mono);
        const auto around = [&](long at) { return hf::energy(h, at - w / 2, w); };
        const auto bodyAfter = [&](long at) { return hf::maxEnergy(h, at + w, at + body, w); };
        std::printf("%s onset/stop/restart dB: %.1f %.1f %.1f\n", name, hf::ratioDb(around(onset), bodyAfter(onset)),
                    hf::ratioDb(hf::maxEnergy(h, stop - w / 2, stop + audio->mixStepFrames() + w, w),
                                hf::maxEnergy(h, stop - body, stop, w)),
                    hf::ratioDb(around(restart), bodyAfter(restart)));
        world.destroy(&s->gameObject());
        world.stepFrames(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    // --keep DIR: also write each play's sound (<minigame>.wav from a second before the loudest
    // play, monkey.wav), its touches, its trace and the monkey's clicks' times.
    fs::path keep;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--keep") keep = argv[i + 1];
    engine::Log::setEcho(false);
    engine::registerEngineTypes();
    registerSystemTypes();
    const fs::path dir = fs::temp_directory_path() / ("tinyband-bench-mix-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    loudestPlays(dir, keep);
    kinds();
    Game::startMinigame.clear();
    monkeyPlay(dir, keep);
    perClip();
    fs::remove_all(dir);
    return 0;
}
