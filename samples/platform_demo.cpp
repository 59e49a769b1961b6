// The platform demo: a small scene built in code that uses every platform service — sprites
// in sorting layers, two cameras, labels and a GUI-pass bar (render_scene.cpp), plus a
// collider that a point query finds, a sound and a particle burst. Every second the "Bell"
// asks the physics point query what lies under its centre; when it finds itself it plays
// its tone and bursts. In a window it plays with sound until closed; headless it draws N
// frames into memory, mixes the sound into the loopback buffer and can save both.
//
//   platform_demo [--headless] [--size WxH] [--frames N] [--screenshot file.png]
//                 [--record-audio file.wav] [--fullscreen]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/app/services.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/input/input_system.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/box_collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/physics/physics_system.h"
#include "engine/render/headless_display.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/window_display.h"
#include "render_scene.h"

namespace {

// Zero width or height and frames of -1 mean "not given". main() then picks 1280x720 and 90 frames
// for a headless run, while a window gets the zeros as they are and runs until it is closed.
struct Args {
    bool headless = false, fullscreen = false, help = false;
    int width = 0, height = 0;
    long frames = -1;
    std::string screenshot, recordAudio;
};

// Fills `a` from the command line and returns false on the first argument it can't use. An option
// that needs a value but comes last fails its `&& value` test and drops through to the final else,
// so it is refused like an unknown one.
bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else if (arg == "--headless") {
            a.headless = true;
        } else if (arg == "--fullscreen") {
            a.fullscreen = true;
        } else if (arg == "--size" && value) {
            // Both numbers must be read and be positive: "640x360" passes, "640" reads one number
            // and fails. Refusing zero keeps it free to mean "not given".
            if (std::sscanf(value, "%dx%d", &a.width, &a.height) != 2 || a.width <= 0 || a.height <= 0) return false;
            ++i;
        } else if (arg == "--frames" && value) {
            char* end = nullptr;
            a.frames = std::strtol(value, &end, 10);
            // Text left after the number ("12a") is refused, and so are negative counts, which
            // keeps -1 for "not given". Zero is accepted and runs no frames.
            if (*end || a.frames < 0) return false;
            ++i;
        } else if (arg == "--screenshot" && value) {
            a.screenshot = argv[++i];
        } else if (arg == "--record-audio" && value) {
            a.recordAudio = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// Every second: a point query at the object's centre; if it finds this object, play the
// tone and the burst.
class Bell : public engine::Behaviour {
public:
    // Counts down by the frame time and does nothing until the time is used up. The sound and the
    // burst are looked up at each ring, and either may be absent.
    void update() override {
        next_ -= engine::Time::deltaTime();
        if (next_ > 0) return;
        // Set afresh rather than added to, so the overshoot is dropped: the gap is one second plus
        // up to a frame, and a long frame rings once instead of catching up.
        next_ = 1.0f;
        const glm::vec2 at(transform().position());
        // A ray of zero direction tests just the point. If the query returns another object's
        // collider, this ring is skipped and tried again a second later.
        const engine::RaycastHit2D hit = engine::Physics2D::raycast(at, glm::vec2(0.0f));
        if (!hit || hit.gameObject() != &gameObject()) return;
        if (!reported_) engine::Log::info("demo: the point query at ({}, {}) finds \"{}\"", at.x, at.y, name());
        reported_ = true;
        if (auto* s = getComponent<engine::AudioSource>()) s->play();
        if (auto* p = getComponent<engine::ParticleSystem>()) p->play();
    }

private:
    // The short first wait lets a default headless run (90 frames of 1/60 s, so 1.5 s) ring twice,
    // near 0.2 s and 1.2 s.
    float next_ = 0.2f;
    bool reported_ = false;
};

void buildPlatformPieces(engine::World& world) {
    engine::GameObject* bell = world.createObject("Bell");
    bell->transform().setLocalPosition({3.2f, -1.6f, 0});
    auto* sprite = bell->addComponent<engine::SpriteRenderer>();
    sprite->setSprite(engine::Sprite::load("sprites/test/white"));
    sprite->setColor({0.35f, 0.8f, 0.45f, 1});
    sprite->sortingLayerName = "Foreground";
    bell->transform().setLocalScale({8, 8, 1});
    bell->addComponent<engine::BoxCollider2D>()->size = {0.16f, 0.16f};
    auto* tone = bell->addComponent<engine::AudioSource>();
    // The tone should sound only when Bell has found itself, not as soon as the scene starts.
    tone->playOnAwake = false;
    tone->volume = 0.6f;
    tone->clip = engine::AudioClip::load("sounds/test/sine_440");
    auto* burst = bell->addComponent<engine::ParticleSystem>();
    burst->sprite = engine::Sprite::load("sprites/particles/sparkle");
    burst->burstCount = 30;
    burst->startSize = 0.45f; // world units: thrown particles live in world space
    burst->speedMin = 1.5f;
    burst->speedMax = 3.5f;
    burst->startColor = {1, 0.9f, 0.35f, 1};
    burst->sortingLayerName = "Foreground";
    burst->sortingOrder = 5;
    bell->addComponent<Bell>();
}

} // namespace

// Exit codes: 2 for a bad command line, 1 when the display, the recording or the screenshot fails,
// 0 otherwise, including --help.
int main(int argc, char** argv) {
    Args args;
    static const char* usage = "usage: platform_demo [--headless] [--size WxH] [--frames N] [--screenshot file.png] "
                               "[--record-audio file.wav] [--fullscreen] [--help]\n";
    if (!parse(argc, argv, args)) {
        std::fputs(usage, stderr);
        return 2;
    }
    if (args.help) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Must come before buildPlatformPieces(), which loads its sprites and its sound through these
    // roots.
    engine::Resources::setRoots({TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR});

    engine::World world;
    std::unique_ptr<engine::Display> display;
    if (args.headless) {
        display = engine::HeadlessDisplay::create(args.width ? args.width : 1280, args.height ? args.height : 720);
    } else {
        engine::WindowDisplay::Options options;
        options.title = "Tinyband platform demo";
        options.width = args.width;
        options.height = args.height;
        options.fullscreen = args.fullscreen;
        display = engine::WindowDisplay::create(options);
    }
    if (!display) return 1;
    // Ownership of the display moves into the services below, so a plain pointer is kept for the
    // resize handler.
    engine::Display* shown = display.get();
    engine::ServiceOptions services;
    // A headless run asks for no input service, hence the null check before the resize handler is
    // set. The loop reads `input` only on its window path.
    services.input = !args.headless;
    services.display = std::move(display);
    services.audio = args.headless ? engine::AudioOutput::Loopback : engine::AudioOutput::Device;
    engine::Services made = engine::addDefaultServices(world, std::move(services));
    auto* input = made.input;
    if (input) input->setResizeHandler([shown](int w, int h) { shown->handleResize(w, h); });
    auto* render = made.render;
    auto* audio = made.audio;
    // Started before the scene exists and before the first step, so the file holds the sound from
    // the first frame on.
    if (!args.recordAudio.empty() && !audio->startRecording(args.recordAudio)) return 1;
    // The peak worked out after the loop needs the mixed samples to be kept.
    if (args.headless) audio->setKeepSamples(true);

    demo::useRenderDemoLayers();
    demo::buildRenderDemo(world);
    buildPlatformPieces(world);

    // A count from the command line wins, even zero; -1 here means no limit.
    const long frames = args.frames >= 0 ? args.frames : (args.headless ? 90 : -1);
    auto last = std::chrono::steady_clock::now();
    for (long frame = 0; frames < 0 || frame < frames; ++frame) {
        if (args.headless) {
            // A fixed step makes the simulated time depend on the frame count alone, not on how
            // fast the machine draws.
            world.step(1.0 / 60.0);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        // The cap stops a stall, such as a dragged window, from becoming one huge step: after 2 s
        // away the world moves on by 0.1 s.
        world.step(std::min(std::chrono::duration<double>(now - last).count(), 0.1));
        last = now;
        if (input->quitRequested()) break;
    }
    if (args.headless) {
        float peak = 0;
        for (float s : audio->renderedSamples()) peak = std::max(peak, std::abs(s));
        // Samples are interleaved in pairs, so half their number is reported. The 1e-6 floor keeps
        // the logarithm finite: silence gives -120 dBFS, a peak of 0.5 about -6.
        engine::Log::info("demo: {} frames, {} sound samples mixed, peak {:.1f} dBFS", frames,
                          audio->renderedSamples().size() / 2, 20 * std::log10(std::max(peak, 1e-6f)));
    }
    // Saved after the loop, so it shows the last frame drawn.
    if (!args.screenshot.empty() && !render->saveScreenshot(args.screenshot)) return 1;
    return 0;
}
