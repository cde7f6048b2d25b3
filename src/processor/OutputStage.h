#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>

//==============================================================================
/**
    The last stages of the audio callback: the oversampling-switch fades, the
    fixed output gain with its soft limiter, and the peak meters.
*/
namespace OutputStage
{
constexpr float outputGain = 0.5f;
constexpr float limiterThreshold = 0.891f;
// Exactly 1 - threshold in single precision, so the ceiling is exactly 1.
constexpr float limiterRange = 1.0f - limiterThreshold;

/** Gain and soft limiter for one sample: linear up to the threshold, then a
    tanh knee towards 1. Anything that is not a number leaves as silence. */
inline float limit (float x) noexcept
{
    const float y = outputGain * x;
    if (! (y == y))
        return 0.0f;

    const float magnitude = std::abs (y);
    if (magnitude <= limiterThreshold)
        return y;

    return std::copysign (limiterThreshold + limiterRange * std::tanh ((magnitude - limiterThreshold) / limiterRange),
                          y);
}

/** Applies limit() to the first numSamples of every channel. */
void applyGainAndLimiter (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

/** Largest magnitude of a channel over the block; 0 for a buffer marked silent. */
float blockPeak (const juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept;

/** Stores the block peak when it is above the meter's value; only the reader resets it. */
inline void raiseMeter (std::atomic<float>& meter, float peak) noexcept
{
    if (peak > meter.load (std::memory_order_relaxed))
        meter.store (peak, std::memory_order_relaxed);
}

/** Fade length of an oversampling switch: 5 ms at the device rate (halves to
    even), kept within 1..numSamples. */
int switchFadeLength (double sampleRate, int numSamples) noexcept;

/** Multiplies every channel by a fade-in over the first fadeLength samples
    and/or a fade-out over the last fadeLength samples. */
void applySwitchFades (juce::AudioBuffer<float>& buffer, int numSamples, int fadeLength, bool fadeIn,
                       bool fadeOut) noexcept;
} // namespace OutputStage
