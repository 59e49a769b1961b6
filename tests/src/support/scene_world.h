#pragma once
// A world for scene and audio component tests: the loopback audio output (real mixing, no
// sound card), a private settings file, a trace recorder, clips made in code, and a scene
// list of scenes built in code so that scene changes run through the real scene manager.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/app/services.h"
#include "engine/app/register_engine.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/data/settings.h"
#include "engine/tween/tween_system.h"
#include "src/register.h"

namespace testing_support {

/// A mono tone of `seconds` at 48 kHz (loud enough to see in the mix).
inline std::shared_ptr<engine::AudioClip> tone(const std::string& name, float seconds, float hz = 330.0f) {
    const int rate = 48000;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * 3.14159265358979 * hz * double(i) / rate));
    return std::make_shared<engine::AudioClip>(name, "test/" + name, std::move(samples), 1, rate);
}

/// Trace records as "event key=value ..." strings, in order.
class TraceRecorder {
public:
    TraceRecorder() {
        engine::Trace::setSink([this](std::string_view event, std::initializer_list<engine::TraceField> fields) {
            Record r{std::string(event), {}};
            for (const auto& f : fields) {
                std::string v;
                if (auto* s = std::get_if<std::string_view>(&f.value)) v = *s;
                else if (auto* b = std::get_if<bool>(&f.value)) v = *b ? "true" : "false";
                else if (auto* i = std::get_if<long long>(&f.value)) v = std::to_string(*i);
                else v = std::to_string(std::get<double>(f.value));
                r.fields.emplace_back(std::string(f.key), v);
            }
            records.push_back(std::move(r));
        });
    }
    ~TraceRecorder() { engine::Trace::setSink({}); }

    struct Record {
        std::string event;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string operator[](const std::string& key) const {
            for (auto& [k, v] : fields)
                if (k == key) return v;
            return {};
        }
    };
    std::vector<Record> of(const std::string& event) const {
        std::vector<Record> out;
        for (auto& r : records)
            if (r.event == event) out.push_back(r);
        return out;
    }
    std::vector<Record> records;
};

class SceneWorld : public ::testing::Test {
protected:
    static constexpr double dt = 1.0 / 60.0;

    void SetUp() override {
        // Copies of objects and scene files go through the registry.
        engine::registerEngineTypes();
        registerSystemTypes();
        settingsFile = std::filesystem::temp_directory_path() /
                       ("tb-scene-world-" + std::to_string(::getpid()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::filesystem::remove(settingsFile);
        makeWorld();
    }
    void TearDown() override {
        world.reset();
        std::filesystem::remove(settingsFile);
    }

    /// A fresh world (a restart of the app), keeping the settings file.
    void makeWorld() {
        world.reset();
        world = std::make_unique<engine::World>();
        engine::ServiceOptions services;
        services.input = services.physics = services.ui = false;
        services.audio = engine::AudioOutput::Loopback;
        services.settingsFile = settingsFile;
        audio = engine::addDefaultServices(*world, std::move(services)).audio;
    }
    /// The world's stored settings (on settingsFile).
    engine::Settings& settings() { return world->service<engine::Settings>(); }

    /// Scenes built in code, by name; a scene change runs the real scene manager.
    void sceneList(std::vector<std::pair<std::string, std::function<void(engine::World&)>>> scenes) {
        std::vector<engine::SceneInfo> list;
        for (auto& [name, build] : scenes) list.push_back({name, {}, build});
        world->scenes().setSceneList(std::move(list));
    }
    std::string activeScene() const {
        const engine::SceneInfo* s = world->scenes().activeScene();
        return s ? s->name : std::string();
    }
    void step(int frames = 1) { world->stepFrames(frames, dt); }
    /// Steps until `seconds` of game time have passed (to within a frame).
    void run(double seconds) { step(static_cast<int>(std::lround(seconds / dt))); }

    std::filesystem::path settingsFile;
    std::unique_ptr<engine::World> world;
    engine::AudioSystem* audio = nullptr;
};

} // namespace testing_support
