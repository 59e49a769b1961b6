#include "tools/synth/voices.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

/// Two-pole band-pass resonator (constant 0 dB peak gain), used for the guitar body and the shaker.
class Resonator {
public:
    Resonator(double centreHz, double q)
    {
        double w = kTwoPi * centreHz / kSampleRate;
        double alpha = std::sin(w) / (2.0 * q);
        double a0 = 1.0 + alpha;
        b0_ = alpha / a0;
        b2_ = -alpha / a0;
        a1_ = -2.0 * std::cos(w) / a0;
        a2_ = (1.0 - alpha) / a0;
    }

    double process(double x)
    {
        double y = b0_ * x + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

/// Applies a release after `dampAfter` seconds: the level falls exponentially with time constant `tau`.
void applyRelease(Samples& out, double dampAfter, double tau)
{
    std::size_t start = samplesFor(dampAfter);
    for (std::size_t i = start; i < out.size(); ++i) {
        double t = static_cast<double>(i - start) / kSampleRate;
        out[i] = static_cast<float>(out[i] * std::exp(-t / tau));
    }
}

Samples renderPluck(const NoteSpec& spec)
{
    Samples out(samplesFor(spec.seconds), 0.0f);
    if (out.empty()) return out;

    const double f0 = std::clamp(spec.frequency, 20.0, kSampleRate / 8.0);
    const double period = kSampleRate / f0; // loop length in samples
    // Loop: a delay line of `length` samples, a symmetric 3-tap lowpass (1 sample of delay) and
    // an all-pass for the fractional rest, so the string is in tune at any pitch.
    const auto length = static_cast<std::size_t>(std::floor(period - 1.0 - 0.1));
    const double fraction = period - 1.0 - static_cast<double>(length);
    const double allpass = (1.0 - fraction) / (1.0 + fraction);
    // Lowpass weights: low notes keep a little more brightness, high notes mellow quickly.
    const double tap = f0 < 200.0 ? 0.18 : 0.22;
    const double w0 = kTwoPi * f0 / kSampleRate;
    const double lowpassAtF0 = (1.0 - 2.0 * tap) + 2.0 * tap * std::cos(w0);

    auto loopGainFor = [&](double t60) {
        double perPeriod = std::pow(10.0, -3.0 / (t60 * f0)); // fundamental falls 60 dB in t60
        return std::min(perPeriod / lowpassAtF0, 0.99999);
    };
    const double decay = spec.decaySeconds.value_or(naturalPluckDecay(f0));
    const double ringGain = loopGainFor(decay);
    const double dampGain = loopGainFor(std::min(decay, 0.22));

    // Excitation: the string's shape when the finger lets go (a triangle peaking at the picking
    // point, about 1/5 along) plus a little softened noise for texture. The triangle keeps the
    // tone and level alike from string to string; noise alone varies a lot with the seed.
    Noise noise(spec.seed);
    std::vector<double> line(length);
    const std::size_t pickOffset = std::max<std::size_t>(1, length / 5);
    double smooth = 0.0;
    double mean = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double x = static_cast<double>(i);
        const double shape = i < pickOffset ? x / static_cast<double>(pickOffset)
                                            : (static_cast<double>(length) - x) / static_cast<double>(length - pickOffset);
        smooth += 0.3 * (noise.next() - smooth);
        line[i] = 0.8 * shape + 0.6 * smooth;
        mean += line[i];
    }
    mean /= static_cast<double>(length);
    for (auto& v : line) v -= mean; // no DC trapped in the loop

    // Guitar body: a few broad resonances that colour the attack and the low end.
    Resonator body[3] = {{105.0, 6.0}, {215.0, 7.0}, {410.0, 5.0}};
    const double bodyMix[3] = {0.35, 0.25, 0.15};

    // The pick itself: a few milliseconds of bright noise right at the start.
    Noise pickNoise(spec.seed * 2654435761u + 7u);
    const std::size_t dampStart = spec.dampAfter ? samplesFor(*spec.dampAfter) : out.size();

    std::size_t index = 0;
    double prev1 = 0.0, prev2 = 0.0, apIn = 0.0, apOut = 0.0, pick = 0.0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double v = line[index];
        const double filtered = tap * v + (1.0 - 2.0 * tap) * prev1 + tap * prev2;
        prev2 = prev1;
        prev1 = v;
        const double shifted = allpass * filtered + apIn - allpass * apOut;
        apIn = filtered;
        apOut = shifted;
        line[index] = (n < dampStart ? ringGain : dampGain) * shifted;
        index = index + 1 == length ? 0 : index + 1;

        double s = v;
        for (int r = 0; r < 3; ++r) s += bodyMix[r] * body[r].process(v);
        const double t = static_cast<double>(n) / kSampleRate;
        if (t < 0.02) {
            pick += 0.5 * (pickNoise.next() - pick);
            s += 0.22 * pick * std::exp(-t / 0.002);
        }
        out[n] = static_cast<float>(s);
    }
    return out;
}

Samples renderBell(const NoteSpec& spec)
{
    struct Partial {
        double ratio, amplitude, decay;
    };
    // A warm, toy-like bell: a hum below, the strike tone with a slightly detuned twin for shimmer,
    // and a few inharmonic upper partials that fade fast.
    static constexpr Partial kPartials[] = {
        {0.5, 0.22, 1.8},  {1.0, 1.0, 1.3},   {1.0025, 0.35, 1.1}, {2.0, 0.40, 0.8},
        {2.76, 0.22, 0.45}, {4.07, 0.12, 0.28}, {5.40, 0.06, 0.18},
    };
    Samples out(samplesFor(spec.seconds), 0.0f);
    for (const auto& p : kPartials) {
        const double f = spec.frequency * p.ratio;
        if (f >= kSampleRate * 0.45) continue;
        const double w = kTwoPi * f / kSampleRate;
        for (std::size_t n = 0; n < out.size(); ++n) {
            const double t = static_cast<double>(n) / kSampleRate;
            out[n] += static_cast<float>(p.amplitude * std::exp(-t / p.decay) * std::cos(w * static_cast<double>(n)));
        }
    }
    // A 1.5 ms strike ramp from a third of full level: audible at once, without a hard click.
    const std::size_t ramp = samplesFor(0.0015);
    for (std::size_t n = 0; n < std::min(ramp, out.size()); ++n)
        out[n] *= static_cast<float>(0.33 + 0.67 * static_cast<double>(n) / static_cast<double>(ramp));
    for (auto& s : out) s *= 0.6f;
    if (spec.dampAfter) applyRelease(out, *spec.dampAfter, 0.35);
    return out;
}

Samples renderBar(const NoteSpec& spec)
{
    struct Partial {
        double ratio, amplitude, decay;
    };
    // A small xylophone bar under a soft mallet: the note rings a little, its overtones (the
    // bending modes of a free bar, not whole multiples) are gone within a tenth of a second,
    // which is what makes it sound wooden rather than like a bell.
    static constexpr Partial kPartials[] = {
        {1.0, 1.0, 0.32}, {2.0, 0.10, 0.16}, {2.76, 0.30, 0.09}, {5.40, 0.10, 0.045}, {8.93, 0.03, 0.025},
    };
    Samples out(samplesFor(spec.seconds), 0.0f);
    for (const auto& p : kPartials) {
        const double f = spec.frequency * p.ratio;
        if (f >= kSampleRate * 0.45) continue;
        const double w = kTwoPi * f / kSampleRate;
        for (std::size_t n = 0; n < out.size(); ++n) {
            const double t = static_cast<double>(n) / kSampleRate;
            out[n] += static_cast<float>(p.amplitude * std::exp(-t / p.decay) * std::sin(w * static_cast<double>(n) + 1.2));
        }
    }
    // The mallet's knock: a few milliseconds of bright noise, what makes each stroke stand
    // out over the bars still ringing.
    Noise noise(spec.seed);
    double lp = 0.0;
    for (std::size_t n = 0; n < std::min(samplesFor(0.025), out.size()); ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        lp += 0.8 * (noise.next() - lp);
        out[n] += static_cast<float>(0.9 * lp * std::exp(-t / 0.004));
    }
    for (auto& s : out) s *= 0.7f;
    if (spec.dampAfter) applyRelease(out, *spec.dampAfter, 0.05);
    return out;
}

Samples renderDrum(const NoteSpec& spec)
{
    Samples out(samplesFor(spec.seconds), 0.0f);
    Noise noise(spec.seed);
    double phase = 0.0, phase2 = 0.0, lp = 0.0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        // The skin's pitch drops quickly from about three times the note to the note.
        const double f = spec.frequency * (1.0 + 2.0 * std::exp(-t / 0.035));
        const double tone = std::cos(phase) * std::exp(-t / 0.28) + 0.25 * std::cos(phase2) * std::exp(-t / 0.12);
        phase += kTwoPi * f / kSampleRate;
        phase2 += kTwoPi * 1.52 * f / kSampleRate;
        lp += 0.35 * (noise.next() - lp);
        const double hit = 0.6 * lp * std::exp(-t / 0.03);
        // Gentle saturation adds overtones that small phone speakers can still play.
        out[n] = static_cast<float>(std::tanh(1.6 * (tone + hit)) / std::tanh(1.6));
    }
    if (spec.dampAfter) applyRelease(out, *spec.dampAfter, 0.06);
    return out;
}

Samples renderShaker(const NoteSpec& spec)
{
    Samples out(samplesFor(spec.seconds), 0.0f);
    Noise noise(spec.seed);
    Noise grains(spec.seed ^ 0xA5A5A5A5u);
    Resonator band(6200.0, 0.9);
    Resonator air(9500.0, 1.4);
    double grain = 1.0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        // Seeds hitting the shell: the level flickers every quarter millisecond.
        if (n % 12 == 0) grain = 0.55 + 0.45 * std::abs(grains.next());
        const double attack = t < 0.006 ? 0.4 + 0.6 * t / 0.006 : 1.0;
        const double env = attack * std::exp(-t / 0.05);
        // The flicker drives the shell's resonances rather than following them, so its
        // steps come out rounded instead of as sharp edges on the noise.
        const double x = grain * noise.next();
        out[n] = static_cast<float>(2.2 * env * (band.process(x) + 0.5 * air.process(x)));
    }
    if (spec.dampAfter) applyRelease(out, *spec.dampAfter, 0.03);
    return out;
}

Samples renderPop(const NoteSpec& spec)
{
    Samples out(samplesFor(spec.seconds), 0.0f);
    const double length = std::max(spec.seconds, 1e-3);
    double phase = 0.0;
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / kSampleRate;
        const double f = spec.frequency * std::pow(2.0, 1.5 * std::min(t / (0.6 * length), 1.0));
        const double attack = t < 0.004 ? 0.45 + 0.55 * t / 0.004 : 1.0;
        const double env = attack * std::exp(-t / (0.3 * length));
        out[n] = static_cast<float>(env * (std::cos(phase) + 0.12 * std::cos(2.0 * phase)));
        phase += kTwoPi * f / kSampleRate;
    }
    return out;
}

Samples renderSine(const NoteSpec& spec)
{
    Samples out(samplesFor(spec.seconds), 0.0f);
    const double w = kTwoPi * spec.frequency / kSampleRate;
    for (std::size_t n = 0; n < out.size(); ++n) out[n] = static_cast<float>(std::cos(w * static_cast<double>(n)));
    return out;
}

} // namespace

std::optional<Voice> parseVoice(std::string_view name)
{
    if (name == "pluck") return Voice::Pluck;
    if (name == "bell") return Voice::Bell;
    if (name == "bar") return Voice::Bar;
    if (name == "drum") return Voice::Drum;
    if (name == "shaker") return Voice::Shaker;
    if (name == "pop") return Voice::Pop;
    if (name == "sine") return Voice::Sine;
    return std::nullopt;
}

std::string_view voiceNames()
{
    return "pluck, bell, bar, drum, shaker, pop, sine";
}

double naturalPluckDecay(double frequency)
{
    // The fundamental rings about 4.5 s at C3 and about 3.3 s two octaves up; the upper
    // harmonics die much sooner through the loop's lowpass, as on a nylon-strung guitar.
    double octavesAboveC3 = std::log2(std::max(frequency, 20.0) / 130.81);
    return std::clamp(4.5 - 0.6 * octavesAboveC3, 0.8, 6.0);
}

Samples renderNote(Voice voice, const NoteSpec& spec)
{
    switch (voice) {
    case Voice::Pluck: return renderPluck(spec);
    case Voice::Bell: return renderBell(spec);
    case Voice::Bar: return renderBar(spec);
    case Voice::Drum: return renderDrum(spec);
    case Voice::Shaker: return renderShaker(spec);
    case Voice::Pop: return renderPop(spec);
    case Voice::Sine: return renderSine(spec);
    }
    return {};
}

} // namespace synth
