// Where a sound sits between the speakers: equal power, exact in the middle, gentle from
// the screen, and only for clips that can be placed.
#include "audio_fixture.h"
#include "engine/core/game_object.h"

#include <cmath>

using namespace engine;
using audio_test::AudioTest;

namespace {

constexpr std::size_t kFrame = 800;

using Pan = AudioTest;

/// Right channel of interleaved stereo frames [from, to).
std::vector<float> right(const std::vector<float>& stereo, std::size_t from, std::size_t to) {
    std::vector<float> out;
    to = std::min(to, stereo.size() / 2);
    for (std::size_t f = from; f < to; ++f) out.push_back(stereo[2 * f + 1]);
    return out;
}

double db(double ratio) { return 20.0 * std::log10(ratio); }

// Each place heard as its gains say, with the two channels' powers adding up to the
// middle's (the loudness stays), and the one-speaker sum (L + R) / 2 within 0.7 dB of the
// middle's as far as a screen place reaches.
TEST_F(Pan, EqualPowerPlacesExactInTheMiddle) {
    auto clip = makeClip("sounds/tone", audio_test::sine(1000, 1.0, 0.25f));
    const double level = 0.25 / std::sqrt(2.0);
    struct Case {
        float pan;
        double leftDb, rightDb; ///< expected, against the clip's own level
    };
    const Case cases[] = {{0.0f, 0.0, 0.0}, {-1.0f, 3.01, -200.0}, {1.0f, -200.0, 3.01},
                          {0.5f, -5.33, 2.32}, {-0.5f, 2.32, -5.33}, {3.0f, -200.0, 3.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pan);
        auto* s = makeSource("placed", clip);
        s->pan = c.pan;
        audio->clearRenderedSamples();
        s->play();
        world.stepFrames(4);
        const double l = audio_test::rms(audio_test::left(out(), kFrame, 3 * kFrame));
        const double r = audio_test::rms(right(out(), kFrame, 3 * kFrame));
        EXPECT_NEAR(std::max(db(l / level), -200.0), c.leftDb, 0.02);
        EXPECT_NEAR(std::max(db(r / level), -200.0), c.rightDb, 0.02);
        EXPECT_NEAR((l * l + r * r) / (2 * level * level), 1.0, 5e-3) << "equal power";
        if (std::abs(c.pan) <= AudioSource::kScreenPanSpread) {
            EXPECT_GT(db((l + r) / 2 / level), -0.7) << "one speaker loses little";
        }
        world.destroy(&s->gameObject());
        world.stepFrames(1);
    }
    // The middle is the clip itself on both channels, sample for sample.
    auto* s = makeSource("middle", clip);
    audio->clearRenderedSamples();
    s->play();
    world.stepFrames(2);
    for (std::size_t f = kFrame; f < 2 * kFrame; ++f) ASSERT_EQ(out()[2 * f], out()[2 * f + 1]);
}

TEST_F(Pan, ASoundingNoteMovesWithItsPlaceAndAStereoClipStaysAsItIs) {
    auto* s = makeSource("walker", makeClip("sounds/long", audio_test::constant(0.1f, 2.0)));
    s->play();
    world.stepFrames(2);
    s->pan = -1.0f; // applied at the end of the frame, like the volume
    world.stepFrames(3);
    const auto n = out().size() / 2;
    EXPECT_NEAR(out()[2 * (n - 1)], 0.1f * std::sqrt(2.0f), 1e-3);
    EXPECT_NEAR(out()[2 * (n - 1) + 1], 0.0f, 1e-6);

    // A stereo file plays as it is, whatever the place.
    std::vector<std::int16_t> frames(2 * 48000, static_cast<std::int16_t>(3277)); // 0.1
    auto* wide = makeSource("wide", std::make_shared<AudioClip>("wide", "sounds/wide", std::move(frames), 2, 48000));
    wide->pan = 1.0f;
    s->stop();
    world.stepFrames(2);
    wide->play();
    world.stepFrames(3);
    const auto m = out().size() / 2;
    EXPECT_NEAR(out()[2 * (m - 1)], out()[2 * (m - 1) + 1], 1e-6);
    EXPECT_GT(out()[2 * (m - 1)], 0.05f);
}

TEST_F(Pan, PanFromScreenTakesThePlaceAtEveryPlayGently) {
    // The application says where an object stands; here: x / 10 across the screen.
    audio->setScreenPlace([](const GameObject& o) -> std::optional<float> { return o.transform().position().x / 10.0f; });
    auto* s = makeSource("animal", makeClip("sounds/call", audio_test::sine(500, 0.5)));
    s->panFromScreen = true;
    const struct {
        float x, pan;
    } cases[] = {{-10.0f, -0.5f}, {5.0f, 0.25f}, {30.0f, 0.5f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        s->transform().setPosition({c.x, 0.0f, 0.0f});
        s->play();
        EXPECT_FLOAT_EQ(s->pan, c.pan) << "at x " << c.x;
    }
    // Without a screen place (no camera) the source keeps its own.
    audio->setScreenPlace({});
    s->pan = 0.3f;
    s->play();
    EXPECT_FLOAT_EQ(s->pan, 0.3f);
}

} // namespace
