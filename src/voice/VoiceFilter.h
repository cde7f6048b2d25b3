#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

//==============================================================================
/**
    Trapezoidal (zero-delay-feedback) state-variable filter: 12 dB per octave
    from one stage, 24 dB from a second stage with fixed Butterworth damping.
    One set of coefficients per sample serves every channel of a voice.
*/
namespace VoiceFilter
{
constexpr float secondStageDamping = 1.4142135f;
constexpr float minCutoffHz = 20.0f;
constexpr float maxCutoffHz = 20000.0f;

/** Highest cutoff as a fraction of the rate; keeps tan() finite and positive
        at low voice rates. */
constexpr double maxCutoffFraction = 0.45;

/** Damping k from the resonance Q: 10 below Q 0.1, else 1 / min (Q, 4). */
inline float dampingFor (float q) noexcept { return q < 0.1f ? 10.0f : 1.0f / std::min (q, 4.0f); }

/** The cutoff range at a rate: 20..20000 Hz, always below the Nyquist limit. */
inline float maxCutoffFor (double sampleRate) noexcept
{
    return (float) std::min ((double) maxCutoffHz, maxCutoffFraction * sampleRate);
}

inline float minCutoffFor (double sampleRate) noexcept { return std::min (minCutoffHz, maxCutoffFor (sampleRate)); }

struct Coefficients
{
    float g = 0.0f; // tan (pi fc / sr)
    float h1 = 1.0f; // stage 1: 1 / (1 + k g + g^2)
    float h2 = 1.0f; // stage 2: 1 / (1 + sqrt2 g + g^2)
    float k = 1.0f;

    /** fc must already lie within the range of the rate. */
    static Coefficients make (float fc, double sampleRate, float damping) noexcept
    {
        Coefficients c;
        c.g = (float) std::tan (juce::MathConstants<double>::pi * (double) fc / sampleRate);
        c.k = damping;
        c.h1 = 1.0f / (1.0f + damping * c.g + c.g * c.g);
        c.h2 = 1.0f / (1.0f + secondStageDamping * c.g + c.g * c.g);
        return c;
    }
};

/** One stage over the states s[0], s[1]; returns the low-pass or high-pass output. */
template <bool highPass>
inline float processStage (float x, float damping, float g, float h, float* s) noexcept
{
    const auto hp = (x - (damping + g) * s[0] - s[1]) * h;
    const auto bp = g * hp + s[0];
    const auto lp = g * bp + s[1];
    s[0] = g * hp + bp;
    s[1] = g * bp + lp;
    return highPass ? hp : lp;
}

/** One channel: stage 1 with the resonance, then at 24 dB the fixed second
        stage. state points at the channel's {s1, s2} of stage 1 then stage 2. */
template <bool highPass, bool twoStages>
inline float processChannel (float x, const Coefficients& c, float* state) noexcept
{
    auto y = processStage<highPass> (x, c.k, c.g, c.h1, state);

    if constexpr (twoStages)
        y = processStage<highPass> (y, secondStageDamping, c.g, c.h2, state + 2);

    return y;
}

/** The form the voice calls per sample: filter type and slope are chosen at run time. */
inline float processChannel (float x, const Coefficients& c, float* state, bool highPass, bool twoStages) noexcept
{
    if (highPass)
        return twoStages ? processChannel<true, true> (x, c, state) : processChannel<true, false> (x, c, state);

    return twoStages ? processChannel<false, true> (x, c, state) : processChannel<false, false> (x, c, state);
}
} // namespace VoiceFilter
