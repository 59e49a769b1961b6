#pragma once
// A private resource root for localisation tests: files written into a fresh temporary
// folder that becomes the only resource root (and holds the settings file), restored at
// the end. Also a world with an input service whose device language the test chooses.

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/wav_writer.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/data/settings.h"
#include "engine/input/device_language.h"
#include "engine/input/input_system.h"
#include "src/localisation/multilanguage_manager.h"
#include "src/localisation/multilanguage_sounds.h"
#include "src/localisation/multilanguage_strings.h"

namespace testing_support {

class AssetFolder {
public:
    AssetFolder() : previousRoots_(engine::Resources::roots()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tb-loc-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        engine::Resources::setRoots({root_});
        engine::AudioClip::clearCache();
    }
    ~AssetFolder() {
        engine::Resources::setRoots(previousRoots_);
        engine::AudioClip::clearCache();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    AssetFolder(const AssetFolder&) = delete;
    AssetFolder& operator=(const AssetFolder&) = delete;

    void write(const std::string& path, const std::string& text) const {
        std::filesystem::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path, std::ios::binary) << text;
    }
    /// A short tone as a 16-bit WAV (resource path + ".wav").
    void wav(const std::string& path, float frequency = 440.0f) const {
        std::filesystem::create_directories((root_ / path).parent_path());
        engine::WavWriter w;
        w.open(root_ / (path + ".wav"), 48000, 1, engine::WavSampleFormat::Pcm16);
        std::vector<float> samples(4800);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.3f * std::sin(6.2831853f * frequency * static_cast<float>(i) / 48000.0f);
        w.write(samples.data(), samples.size());
    }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::vector<std::filesystem::path> previousRoots_;
};

/// A world with an input service reporting `deviceLanguage` and stored settings of its own
/// (in memory); the localisation services of an earlier world are gone.
struct LocalisationWorld {
    explicit LocalisationWorld(int deviceLanguage = engine::DeviceLanguage::english) {
        Model::MultilanguageSounds::reset();
        Model::MultilanguageStrings::reset();
        input = world.addSystem<engine::InputSystem>();
        input->setDeviceLanguageOverride(deviceLanguage);
        settings = world.addService<engine::Settings>();
    }
    ~LocalisationWorld() {
        Model::MultilanguageSounds::reset();
        Model::MultilanguageStrings::reset();
    }
    engine::World world;
    engine::InputSystem* input = nullptr;
    engine::Settings* settings = nullptr;
};

/// A catalogue of the given languages, each a list of (key, text).
inline std::string catalogue(const std::vector<std::vector<std::pair<std::string, std::string>>>& languages) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<languages>\n";
    for (const auto& l : languages) {
        xml += "  <language>\n";
        for (const auto& [k, v] : l) xml += "    <" + k + ">" + v + "</" + k + ">\n";
        xml += "  </language>\n";
    }
    return xml + "</languages>\n";
}

} // namespace testing_support
