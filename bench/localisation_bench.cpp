// Start-up cost of the languages: reading and parsing the text catalogue into its three
// dictionaries, building the string table, building the sound table (every spoken word's
// file found and its header read: a word is decoded when it is first said), and the whole
// app-model start-up that a first start runs (all of the above plus the shared touch
// dispatcher). Each figure is the median of repeated runs on the real assets; the sound
// table's clips are read afresh each time (the clip cache is dropped).

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"
#include "engine/data/settings.h"
#include "src/app/main_model.h"
#include "src/localisation/multilanguage_manager.h"
#include "src/localisation/multilanguage_sounds.h"
#include "src/localisation/multilanguage_strings.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 31;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double msOf(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main() {
    engine::Log::setEcho(false);
    engine::Resources::setRoots({TB_ASSETS_BUILD_DIR, TB_ASSETS_SOURCE_DIR});
    std::string pattern = (std::filesystem::temp_directory_path() / "tb-bench-XXXXXX").string();
    const std::filesystem::path dir = ::mkdtemp(pattern.data());
    const std::filesystem::path settings = dir / "settings.json"; // never the user's own settings

    std::vector<double> catalogue, strings, sounds, startUp;
    int words = 0; // clips in the sound table, every language
    for (int i = 0; i < kRuns; ++i) {
        {
            engine::World world;
            world.addService<engine::Settings>(settings);
            Model::MultilanguageManager::Init();
            Model::MultilanguageManager& m = *Model::MultilanguageManager::instance;
            catalogue.push_back(msOf([&] { m.loadData(); }));
            Model::MultilanguageStrings::reset();
            strings.push_back(msOf([] { Model::MultilanguageStrings::Init(); }));
            Model::MultilanguageSounds::reset();
            engine::AudioClip::clearCache();
            sounds.push_back(msOf([] { Model::MultilanguageSounds::Init(); }));
            words = Model::MultilanguageSounds::instance ? Model::MultilanguageSounds::instance->loadedClips() : 0;
            Model::MultilanguageSounds::reset();
            Model::MultilanguageStrings::reset();
        }
        {
            // A first start: no stored language, nothing loaded yet.
            std::filesystem::remove(settings);
            engine::AudioClip::clearCache();
            engine::World world;
            world.addService<engine::Settings>(settings);
            startUp.push_back(msOf([&] { world.createObject("MainModel")->addComponent<MainModel>(); }));
            Model::MultilanguageSounds::reset();
            Model::MultilanguageStrings::reset();
        }
    }
    std::filesystem::remove_all(dir);
    std::printf("catalogue load ms: %.3f\n", median(catalogue));
    std::printf("string table load ms: %.3f\n", median(strings));
    std::printf("sound table load ms (%d spoken words): %.3f\n", words, median(sounds));
    std::printf("first-start app model ms: %.3f\n", median(startUp));
    return 0;
}
