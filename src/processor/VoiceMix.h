#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

//==============================================================================
/**
    Sums the voices' three stereo pairs into one pair at the oversampled rate,
    with a soft saturation per channel and a slight stereo widening.
*/
namespace VoiceMix
{
constexpr float saturationAmount = 0.3f;
constexpr float stereoWidth = 1.12f;

/** Mixes the first numSamples of the six work channels into left and right.
    A non-finite sum leaves as silence, so it never reaches the down-sampler. */
void mixWorkBuffer (const juce::AudioBuffer<float>& work, float* left, float* right, int numSamples) noexcept;
} // namespace VoiceMix
