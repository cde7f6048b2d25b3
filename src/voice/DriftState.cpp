/*
 * Runs a voice's drift from a seeded generator of targets in -1..1. Once per block, update
 * advances each channel's phase by a rate mapped exponentially to hertz and draws a new target on
 * each wrap. The getters read the smoothstep glide between the previous and next target, scaled by
 * depth. update leaves the state unchanged until a sample rate above 0 is set and the depth
 * reaches the threshold.
 */
#include "voice/DriftState.h"

#include <cmath>

DriftState::DriftState (int voiceIndex) noexcept : rngState (seedForVoice (voiceIndex)) {}

void DriftState::setVoiceIndex (int voiceIndex) noexcept { rngState.setSeed (seedForVoice (voiceIndex)); }

void DriftState::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;

    for (int c = 0; c < numChannels; ++c)
    {
        prev[c] = 0.0f;
        // Each channel starts from 0 at a random phase, so the first glide leaves from no offset
        // and the channels do not wrap in step.
        next[c] = 2.0f * rngState.nextFloat() - 1.0f;
        phase[c] = (double) rngState.nextFloat();
    }
}

void DriftState::update (float driftRate, float driftDepth, int numSamples) noexcept
{
    rate = driftRate;
    depth = driftDepth;

    if (! isActive() || ! (sampleRate > 0.0) || numSamples <= 0)
        return;

    // A rate of 0..1 maps to 0.1..4 Hz; for example, 0.5 gives 0.1 x sqrt 40, about 0.63 Hz.
    const auto hz = 0.1 * std::pow (40.0, (double) juce::jlimit (0.0f, 1.0f, rate));
    const auto step = (double) numSamples * hz / sampleRate;

    for (int c = 0; c < numChannels; ++c)
    {
        phase[c] += step;

        if (! (phase[c] >= 1.0))
            continue;

        // Only the last two targets survive a block, so a huge step draws a
        // bounded number of them instead of looping for ever.
        const auto wraps = std::floor (phase[c]);
        phase[c] -= wraps;

        // A phase that is no longer finite (inf minus inf gives NaN) restarts at 0.
        if (! (phase[c] >= 0.0 && phase[c] < 1.0))
            phase[c] = 0.0;

        const auto draws = wraps < (double) maxDrawsPerBlock ? (int) wraps : maxDrawsPerBlock;

        for (int i = 0; i < draws; ++i)
        {
            prev[c] = next[c];
            next[c] = 2.0f * rngState.nextFloat() - 1.0f;
        }
    }
}

float DriftState::channelValue (int channel) const noexcept
{
    jassert (juce::isPositiveAndBelow (channel, numChannels));
    const auto p = (float) phase[channel];
    // Smoothstep 3p^2 - 2p^3 has zero slope at p = 0 and p = 1, so a glide leaves and reaches each
    // target without a kink; p = 0.5 gives s = 0.5.
    const auto s = p * p * (3.0f - 2.0f * p);
    return prev[channel] + (next[channel] - prev[channel]) * s;
}

double DriftState::getPitchFactor() const noexcept
{
    if (! isActive())
        return 1.0;

    // 0.000578 is close to ln 2 / 1200, the linear slope of 2^(cents / 1200), so depth 1 at
    // channel value 1 gives 12 cents, a factor of about 1.0069.
    return 1.0 + 0.000578 * (12.0 * (double) (depth * channelValue (pitchChannel)));
}

float DriftState::getLevelFactor() const noexcept
{
    return isActive() ? 1.0f + 0.15f * depth * channelValue (levelChannel) : 1.0f;
}

float DriftState::getCutoffOffset() const noexcept
{
    return isActive() ? 0.5f * depth * channelValue (cutoffChannel) : 0.0f;
}

float DriftState::getModulationValue() const noexcept
{
    return isActive() ? depth * channelValue (pitchChannel) : 0.0f;
}
