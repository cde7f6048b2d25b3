#pragma once

#include <juce_core/juce_core.h>

//==============================================================================
/**
    Slow, smooth random wander of pitch, level and cutoff: three value-noise
    channels, each gliding from one random target to the next on a smoothstep
    curve. Seeded per voice, so every run wanders the same way.

    Channel 0 drives pitch, 1 level, 2 cutoff. Advanced once per block.
*/
struct DriftState
{
    static constexpr int numChannels = 3;
    static constexpr int pitchChannel = 0;
    static constexpr int levelChannel = 1;
    static constexpr int cutoffChannel = 2;

    /** Below this depth the drift is off. */
    static constexpr float activeThreshold = 0.001f;

    /** Most targets drawn per channel in one block; more would all be overwritten. */
    static constexpr int maxDrawsPerBlock = 16;

    /** Seed of a voice's generator. */
    static juce::int64 seedForVoice (int voiceIndex) noexcept { return (juce::int64) voiceIndex * 7919 + 24301; }

    explicit DriftState (int voiceIndex = 0) noexcept;

    /** Reseeds the generator for a voice index; the channel state is kept. */
    void setVoiceIndex (int voiceIndex) noexcept;

    /** Re-prime at a new rate: targets from 0 towards fresh random ones at random phases. */
    void prepare (double newSampleRate) noexcept;

    /** Sets only the rate (in-place rescale). */
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    /** Block update from "drift_rate", "drift_depth" and the block length. */
    void update (float driftRate, float driftDepth, int numSamples) noexcept;

    //==============================================================================
    bool isActive() const noexcept { return depth >= activeThreshold; }

    /** Smoothstep value of a channel, -1..1. */
    float channelValue (int channel) const noexcept;

    /** Factor on the master frequency ratio (up to about 12 cents either way); 1 when off. */
    double getPitchFactor() const noexcept;

    /** Factor on the output gain, 0.85..1.15; 1 when off. */
    float getLevelFactor() const noexcept;

    /** Cutoff offset in octaves, -0.5..0.5; 0 when off. */
    float getCutoffOffset() const noexcept;

    /** The Drift modulation source: depth x the pitch channel; 0 when off. */
    float getModulationValue() const noexcept;

    //==============================================================================
    double sampleRate = 0.0;
    float rate = 0.5f;
    float depth = 0.0f;
    float prev[numChannels] {};
    float next[numChannels] {};
    double phase[numChannels] {};
    juce::Random rngState;
};
