/*
 * Turns generated samples into sound files in a temporary folder per test, loads them by resource
 * path, and measures what a world's loopback output rendered. A test makes a clip, hands it to a
 * source, plays it and steps the world; the output then collects in out() and goes to the
 * measuring helpers. SetUp changes the resource root and empties the clip cache before the test
 * body, since both outlive a single test.
 */
#pragma once
// Test clips written on the fly (no dependency on the content build) and a world with a
// headless audio output whose every rendered sample is kept.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "engine/app/services.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/data/resources.h"

namespace audio_test {

/// Writes mono samples as a file (WAV 16-bit unless another format is given).
inline void writeSound(const std::filesystem::path& file, const std::vector<float>& mono, int rate = 48000,
                       int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    std::filesystem::create_directories(file.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* sf = sf_open(file.c_str(), SFM_WRITE, &info);
    // A failed ASSERT returns from this helper only; the calling test carries on and meets the
    // missing file itself.
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    sf_writef_float(sf, mono.data(), static_cast<sf_count_t>(mono.size()));
    sf_close(sf);
}

// The length is cut to whole samples: 0.5 s at 44100 Hz gives 22050. The phase starts at zero, so
// the first sample is 0 and firstSound finds the tone one frame after its start.
inline std::vector<float> sine(double hz, double seconds, float amplitude = 0.5f, int rate = 48000) {
    std::vector<float> out(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return out;
}

inline std::vector<float> constant(float value, double seconds, int rate = 48000) {
    return std::vector<float>(static_cast<std::size_t>(seconds * rate), value);
}

/// Left channel of interleaved stereo frames [from, to).
inline std::vector<float> left(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    std::vector<float> out;
    // A range past the end comes back shorter or empty instead of reading outside the buffer.
    to = std::min(to, stereo.size() / 2);
    for (std::size_t f = from; f < to; ++f) out.push_back(stereo[2 * f]);
    return out;
}

inline double rms(const std::vector<float>& xs) {
    double sum = 0;
    for (float x : xs) sum += static_cast<double>(x) * x;
    return xs.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(xs.size()));
}

/// Frequency from the rising zero crossings of a signal sampled at `rate`.
inline double frequency(const std::vector<float>& xs, int rate = 48000) {
    std::vector<double> crossings;
    // Each rising crossing is placed between its two samples by linear interpolation: -0.1
    // followed by 0.3 crosses 0.1 / 0.4 = 0.25 of a sample after the first.
    for (std::size_t i = 1; i < xs.size(); ++i)
        if (xs[i - 1] < 0 && xs[i] >= 0)
            crossings.push_back(static_cast<double>(i - 1) + xs[i - 1] / static_cast<double>(xs[i - 1] - xs[i]));
    if (crossings.size() < 2) return 0;
    // n crossings enclose n - 1 cycles: 11 of them spread over 1200 samples at 48000 Hz give 48000
    // * 10 / 1200 = 400 Hz.
    return rate * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
}

/// Index of the first frame whose left sample is louder than the threshold, or -1.
inline long firstSound(const std::vector<float>& stereo, float threshold = 1e-4f) {
    // Sound on either channel ends the search. The index counts from the start of the given
    // buffer, which is not the output's frame 0 once samples have been cleared.
    for (std::size_t f = 0; f < stereo.size() / 2; ++f)
        if (std::fabs(stereo[2 * f]) > threshold || std::fabs(stereo[2 * f + 1]) > threshold)
            return static_cast<long>(f);
    return -1;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("tinyband-audio-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        engine::Resources::setRoots({dir});
        // Tests reuse paths such as sounds/a with different samples, so a clip cached by an
        // earlier test must not come back here.
        engine::AudioClip::clearCache();
        engine::ServiceOptions services;
        services.input = services.physics = services.tweens = services.ui = false;
        services.audio = engine::AudioOutput::Loopback;
        audio = engine::addDefaultServices(world, std::move(services)).audio;
        ASSERT_TRUE(audio->hasOutput()) << "the loopback output must open here";
        audio->setKeepSamples(true);
    }
    void TearDown() override {
        engine::AudioClip::clearCache();
        std::filesystem::remove_all(dir);
    }

    std::shared_ptr<engine::AudioClip> makeClip(const std::string& path, const std::vector<float>& samples) {
        writeSound(dir / (path + ".wav"), samples);
        return engine::AudioClip::load(path);
    }

    engine::AudioSource* makeSource(const std::string& name, std::shared_ptr<engine::AudioClip> clip) {
        auto* s = world.createObject(name)->addComponent<engine::AudioSource>();
        s->playOnAwake = false;
        s->clip = std::move(clip);
        return s;
    }

    // The live buffer, not a copy: stepping appends to it and clearRenderedSamples empties it,
    // after which index 0 is the first frame rendered since.
    const std::vector<float>& out() const { return audio->renderedSamples(); }

    std::filesystem::path dir;
    engine::World world;
    engine::AudioSystem* audio = nullptr;
};

} // namespace audio_test
