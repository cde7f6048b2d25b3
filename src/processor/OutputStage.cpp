/*
 * Block-level helpers for the end of the audio path. They apply limit() across channels, read a
 * peak for the meters, and work out and apply the gain ramps used when the oversampling factor
 * changes. Each function first clamps numSamples to the buffer's length, so a caller's larger
 * count never reads past the channel data.
 */
#include "processor/OutputStage.h"

#include <algorithm>

namespace OutputStage
{
void applyGainAndLimiter (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    numSamples = juce::jlimit (0, buffer.getNumSamples(), numSamples);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        float* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < numSamples; ++i)
            samples[i] = limit (samples[i]);
    }
}

float blockPeak (const juce::AudioBuffer<float>& buffer, int channel, int numSamples) noexcept
{
    // A buffer flagged as cleared reads as 0 without a scan, and so does a channel index past the
    // buffer's last channel.
    if (channel >= buffer.getNumChannels() || buffer.hasBeenCleared())
        return 0.0f;

    const auto range = buffer.findMinMax (channel, 0, juce::jlimit (0, buffer.getNumSamples(), numSamples));
    return std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
}

int switchFadeLength (double sampleRate, int numSamples) noexcept
{
    // 5 ms at the rate, rounded to nearest under the default rounding mode, where halves go to
    // even: 44100 Hz gives 220.5, which becomes 220. A non-finite rate gives 1.
    const double nominal = std::isfinite (sampleRate) ? std::nearbyint (sampleRate * 0.005) : 1.0;
    const int upper = std::max (numSamples, 1);
    // Clamped to 1..numSamples: a 64-sample block at 48000 Hz gets 64 instead of 240.
    return (int) juce::jlimit (1.0, (double) upper, nominal);
}

void applySwitchFades (juce::AudioBuffer<float>& buffer, int numSamples, int fadeLength, bool fadeIn,
                       bool fadeOut) noexcept
{
    numSamples = juce::jlimit (0, buffer.getNumSamples(), numSamples);
    if (numSamples == 0 || fadeLength < 1 || ! (fadeIn || fadeOut))
        return;

    const float length = (float) fadeLength;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        float* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            float gain = 1.0f;
            // The fade-in gain is i/fadeLength, so it starts at 0. The fade-out mirrors it and
            // reaches 0 on the last sample. In a block shorter than twice the fade, both gains
            // apply and multiply.
            if (fadeIn && i < fadeLength)
                gain *= (float) i / length;
            if (fadeOut && i >= numSamples - fadeLength)
                gain *= (float) (numSamples - 1 - i) / length;
            samples[i] *= gain;
        }
    }
}
} // namespace OutputStage
