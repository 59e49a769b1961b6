#pragma once
// Private to the tween engine: the curve formulas, inline so that the per-frame loop of the
// tween system evaluates them without a call. ease.h gives the public entry point.

#include <algorithm>
#include <cmath>

#include "engine/tween/ease.h"

namespace engine::ease_detail {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;

// cos(πx) for x in 0..0.5, to float precision: the series in z = (πx)² up to z⁶ (the
// first term left out is below 1e-8 there), summed in a tree rather than one long chain so
// that the evaluations of consecutive tweens overlap in the processor.
inline float cosPiHalfRange(float x) {
    const float z = (kPi * x) * (kPi * x);
    const float z2 = z * z;
    const float z4 = z2 * z2;
    const float low = 1.0f - 0.5f * z;
    const float mid = 1.0f / 24.0f - (1.0f / 720.0f) * z;
    const float high = (1.0f / 40320.0f - (1.0f / 3628800.0f) * z) + (1.0f / 479001600.0f) * z2;
    return low + z2 * mid + z4 * high;
}

// cos(πx) for x in 0..1. The sine curves only ever need this range; the library cosine
// spends most of its time on reducing arbitrary arguments.
inline float cosPi(float x) { return x <= 0.5f ? cosPiHalfRange(x) : -cosPiHalfRange(1.0f - x); }

inline float inOutQuad(float tau) {
    const float u = 2.0f * tau;
    if (u < 1.0f) return 0.5f * u * u;
    return -0.5f * ((u - 1.0f) * (u - 3.0f) - 1.0f);
}

inline float outBounce(float tau) {
    constexpr float k = 7.5625f;
    if (tau < 1.0f / 2.75f) return k * tau * tau;
    if (tau < 2.0f / 2.75f) {
        tau -= 1.5f / 2.75f;
        return k * tau * tau + 0.75f;
    }
    if (tau < 2.5f / 2.75f) {
        tau -= 2.25f / 2.75f;
        return k * tau * tau + 0.9375f;
    }
    tau -= 2.625f / 2.75f;
    return k * tau * tau + 0.984375f;
}

inline float inBounce(float tau) { return 1.0f - outBounce(1.0f - tau); }

// Elastic: the period and the phase shift are in seconds, like the duration, so a custom
// period keeps its length whatever the duration.
struct ElasticShape {
    float a, period, shift;
};

inline ElasticShape elasticShape(float amplitude, float period, float duration, float defaultShare) {
    ElasticShape s{amplitude, period, 0.0f};
    if (s.period == 0.0f) s.period = duration * defaultShare;
    if (s.a < 1.0f) {
        s.a = 1.0f;
        s.shift = s.period / 4.0f;
    } else {
        s.shift = s.period / kTwoPi * std::asin(1.0f / s.a);
    }
    return s;
}

inline float elastic(Ease ease, float t, float d, float amplitude, float period) {
    const float tau = t / d;
    if (t == 0.0f) return 0.0f;
    if (ease == Ease::InOutElastic) {
        const float u = 2.0f * tau;
        if (u >= 2.0f) return 1.0f;
        const ElasticShape s = elasticShape(amplitude, period, d, 0.45f);
        const float v = u - 1.0f;
        const float wave = std::sin((v * d - s.shift) * kTwoPi / s.period);
        if (u < 1.0f) return -0.5f * s.a * std::exp2(10.0f * v) * wave;
        return 0.5f * s.a * std::exp2(-10.0f * v) * wave + 1.0f;
    }
    if (tau >= 1.0f) return 1.0f;
    const ElasticShape s = elasticShape(amplitude, period, d, 0.3f);
    if (ease == Ease::InElastic) {
        const float w = tau - 1.0f;
        return -s.a * std::exp2(10.0f * w) * std::sin((w * d - s.shift) * kTwoPi / s.period);
    }
    return s.a * std::exp2(-10.0f * tau) * std::sin((tau * d - s.shift) * kTwoPi / s.period) + 1.0f;
}

// Flashes: N rising and falling steps across the cycle, each shaped by the base curve;
// the period weights the steps over time.
inline float flash(Ease ease, float t, float d, float overshoot, float period) {
    float n = std::trunc(overshoot);
    if (n < 1.0f) n = 1.0f; // zero flashes would divide by zero; one is the nearest meaning
    const float step = d / n;
    const float k = std::clamp(std::ceil(t / d * n), 0.0f, n);
    const float q = t - step * (k - 1.0f);
    const bool odd = std::fmod(k, 2.0f) != 0.0f;
    const float x = std::clamp(odd ? q / step : (step - q) / step, 0.0f, 1.0f);
    float r = x;
    switch (ease) {
    case Ease::InFlash: r = x * x; break;
    case Ease::OutFlash: r = x * (2.0f - x); break;
    case Ease::InOutFlash: r = inOutQuad(x); break;
    default: break;
    }
    if (period == 0.0f) return r;

    const bool nEven = std::fmod(n, 2.0f) == 0.0f;
    const float kk = ((odd && nEven) || (!odd && !nEven)) ? k + 1.0f : k;
    float weighted, offset = 0.0f;
    if (period > 0.0f) {
        offset = n - std::trunc(n); // the count is whole, so this share is 0 ...
        if (!nEven) offset = 1.0f - offset; // ... and the odd counts lift by a full step
        offset = offset * kk / n;
        weighted = r * (n - kk) / n;
    } else {
        period = -period;
        weighted = r * kk / n;
    }
    return std::min(1.0f, r + (weighted - r) * period + offset);
}

inline float evaluate(Ease ease, float t, float d, float overshoot, float period) {
    if (!(d > 0.0f)) return 1.0f;
    t = std::clamp(t, 0.0f, d);
    const float tau = t / d;
    switch (ease) {
    case Ease::Linear: return tau;
    case Ease::InSine: return 1.0f - cosPi(0.5f * tau);
    case Ease::OutSine: return cosPi(0.5f * (1.0f - tau));
    case Ease::InOutSine: return -0.5f * (cosPi(tau) - 1.0f);
    case Ease::InQuad: return tau * tau;
    case Ease::Unset:
    case Ease::OutQuad: return -tau * (tau - 2.0f);
    case Ease::InOutQuad: return inOutQuad(tau);
    case Ease::InCubic: return tau * tau * tau;
    case Ease::OutCubic: {
        const float w = tau - 1.0f;
        return w * w * w + 1.0f;
    }
    case Ease::InOutCubic: {
        const float u = 2.0f * tau;
        if (u < 1.0f) return 0.5f * u * u * u;
        const float w = u - 2.0f;
        return 0.5f * (w * w * w + 2.0f);
    }
    case Ease::InQuart: return tau * tau * tau * tau;
    case Ease::OutQuart: {
        const float w = tau - 1.0f;
        return 1.0f - w * w * w * w;
    }
    case Ease::InOutQuart: {
        const float u = 2.0f * tau;
        if (u < 1.0f) return 0.5f * u * u * u * u;
        const float w = u - 2.0f;
        return -0.5f * (w * w * w * w - 2.0f);
    }
    case Ease::InQuint: return tau * tau * tau * tau * tau;
    case Ease::OutQuint: {
        const float w = tau - 1.0f;
        return w * w * w * w * w + 1.0f;
    }
    case Ease::InOutQuint: {
        const float u = 2.0f * tau;
        if (u < 1.0f) return 0.5f * u * u * u * u * u;
        const float w = u - 2.0f;
        return 0.5f * (w * w * w * w * w + 2.0f);
    }
    case Ease::InExpo: return t == 0.0f ? 0.0f : std::exp2(10.0f * (tau - 1.0f));
    case Ease::OutExpo: return t == d ? 1.0f : 1.0f - std::exp2(-10.0f * tau);
    case Ease::InOutExpo: {
        if (t == 0.0f) return 0.0f;
        if (t == d) return 1.0f;
        const float u = 2.0f * tau;
        if (u < 1.0f) return 0.5f * std::exp2(10.0f * (u - 1.0f));
        return 0.5f * (2.0f - std::exp2(-10.0f * (u - 1.0f)));
    }
    case Ease::InCirc: return 1.0f - std::sqrt(std::max(0.0f, 1.0f - tau * tau));
    case Ease::OutCirc: {
        const float w = tau - 1.0f;
        return std::sqrt(std::max(0.0f, 1.0f - w * w));
    }
    case Ease::InOutCirc: {
        const float u = 2.0f * tau;
        if (u < 1.0f) return -0.5f * (std::sqrt(std::max(0.0f, 1.0f - u * u)) - 1.0f);
        const float w = u - 2.0f;
        return 0.5f * (std::sqrt(std::max(0.0f, 1.0f - w * w)) + 1.0f);
    }
    case Ease::InElastic:
    case Ease::OutElastic:
    case Ease::InOutElastic: return elastic(ease, t, d, overshoot, period);
    case Ease::InBack: {
        const float s = overshoot;
        return tau * tau * ((s + 1.0f) * tau - s);
    }
    case Ease::OutBack: {
        const float s = overshoot;
        const float w = tau - 1.0f;
        return w * w * ((s + 1.0f) * w + s) + 1.0f;
    }
    case Ease::InOutBack: {
        const float s = overshoot * 1.525f;
        const float u = 2.0f * tau;
        if (u < 1.0f) return 0.5f * (u * u * ((s + 1.0f) * u - s));
        const float w = u - 2.0f;
        return 0.5f * (w * w * ((s + 1.0f) * w + s) + 2.0f);
    }
    case Ease::InBounce: return inBounce(tau);
    case Ease::OutBounce: return outBounce(tau);
    case Ease::InOutBounce:
        if (tau < 0.5f) return 0.5f * inBounce(2.0f * tau);
        return 0.5f * outBounce(2.0f * tau - 1.0f) + 0.5f;
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash: return flash(ease, t, d, overshoot, period);
    }
    return -tau * (tau - 2.0f);
}

} // namespace engine::ease_detail
