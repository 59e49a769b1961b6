#include "tools/synth/finishing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using synth::Samples;

TEST(Finishing, TrimsLeadingSilenceNormalisesAndFadesOut)
{
    // 100 samples of near-silence, then a 1 kHz tone at 0.25 for a tenth of a second.
    Samples s(100, 0.0001f);
    for (int i = 0; i < 4800; ++i) s.push_back(0.25f * static_cast<float>(std::cos(2.0 * 3.14159265 * 1000.0 * i / 48000.0)));
    synth::finish(s, {-3.0, 10.0, 0.0, 0.0});

    ASSERT_EQ(s.size(), 4800u);
    EXPECT_NEAR(s[0], std::pow(10.0, -3.0 / 20.0), 1e-5) << "without an attack it starts on the tone's first peak";
    EXPECT_NEAR(synth::peakOf(s), std::pow(10.0, -3.0 / 20.0), 1e-5);
    EXPECT_EQ(s.back(), 0.0f);
    EXPECT_LT(std::abs(s[s.size() - 240]), 0.71f * 0.55f) << "halfway through the 10 ms fade";
    EXPECT_GT(std::abs(s[s.size() - 481]) + std::abs(s[s.size() - 482]), 0.1f) << "untouched before the fade";
}

// A 2 ms spike of 1.0 ahead of a long 0.25 tone: a 12 dB limit takes the spike down to the tone's
// level, so after normalising the tone comes out 12 dB louder at the same peak.
TEST(Finishing, LimiterLetsTheSustainComeUpWithoutOvershoot)
{
    Samples source;
    for (int i = 0; i < 96; ++i) source.push_back(i % 2 ? -1.0f : 1.0f);
    for (int i = 0; i < 48000; ++i) source.push_back(0.25f * static_cast<float>(std::sin(2.0 * 3.14159265 * 220.0 * i / 48000.0 + 1.0)));

    Samples plain = source, limited = source;
    synth::finish(plain, {-3.0, 0.0, 0.0});
    synth::finish(limited, {-3.0, 0.0, 12.0});

    const float ceiling = static_cast<float>(std::pow(10.0, -3.0 / 20.0));
    EXPECT_NEAR(synth::peakOf(limited), ceiling, 1e-5);
    auto level = [](const Samples& s) { return synth::peakOf(Samples(s.begin() + 24000, s.end())); };
    EXPECT_NEAR(20.0 * std::log10(level(limited) / level(plain)), 12.0, 0.5)
        << "the spike is limited to the tone's level; the tone itself is not touched";
    EXPECT_EQ(limited.size(), plain.size());
}

// The default attack: the clip rises from practically zero to the sound within 1.5 ms,
// smoothly (every step small), and is untouched after it.
TEST(Finishing, StartsFromZeroWithAShortAttack)
{
    Samples s;
    for (int i = 0; i < 4800; ++i) s.push_back(0.5f * static_cast<float>(std::cos(2.0 * 3.14159265 * 200.0 * i / 48000.0)));
    const Samples plain = s;
    synth::finish(s, {-3.0, 10.0});
    const float peak = static_cast<float>(std::pow(10.0, -3.0 / 20.0));
    ASSERT_EQ(s.size(), 4800u);
    EXPECT_LT(std::abs(s[0]), 1e-3f * peak) << "starts at zero";
    for (std::size_t i = 1; i < 72; ++i) EXPECT_LT(std::abs(s[i] - s[i - 1]), 0.04f * peak) << "no step at " << i;
    const float gain = peak / 0.5f;
    EXPECT_NEAR(s[72], plain[72] * gain, 1e-5) << "untouched after 1.5 ms";
    EXPECT_NEAR(s[36], plain[36] * gain * 0.5f, 0.02f) << "half way up half way through";
}

TEST(Finishing, KeepsSilenceSilentAndEmptyEmpty)
{
    Samples silent(480, 0.0f);
    synth::finish(silent, {});
    EXPECT_EQ(silent, Samples(480, 0.0f));
    Samples empty;
    synth::finish(empty, {});
    EXPECT_TRUE(empty.empty());
}

TEST(Finishing, FadeLongerThanTheClipCoversItWhole)
{
    Samples s(48, 1.0f);
    synth::finish(s, {-3.0, 1000.0, 0.0, 0.0});
    ASSERT_EQ(s.size(), 48u);
    EXPECT_EQ(s.back(), 0.0f);
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_LE(s[i], s[i - 1]);
}

TEST(Finishing, Pcm16RoundsAndClampsWithoutWrapping)
{
    const auto pcm = synth::toPcm16({0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.7f, -3.0f, 0.6f / 32767.0f, 0.4f / 32767.0f});
    const std::vector<std::int16_t> expected{0, 16384, -16384, 32767, -32767, 32767, -32767, 1, 0};
    EXPECT_EQ(pcm, expected);
}

} // namespace
