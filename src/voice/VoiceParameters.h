#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

//==============================================================================
/**
    A parameter's raw value, reached through a pointer cached at construction
    so that the render never looks anything up by ID. Reads are clamped to the
    parameter's range, and a value that is not a number reads as the default,
    so nothing the store holds can push the voice out of its ranges.
*/
struct CachedParameter
{
    const std::atomic<float>* raw = nullptr;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float fallback = 0.0f;

    void attach (juce::AudioProcessorValueTreeState& state, const juce::String& id);

    float get() const noexcept
    {
        if (raw == nullptr)
            return fallback;

        const auto v = raw->load (std::memory_order_relaxed);

        if (! (v >= minimum))
            return v != v ? fallback : minimum;

        return v > maximum ? maximum : v;
    }
};

//==============================================================================
/** The voice's parameters that are not per oscillator, LFO or matrix slot. */
namespace vparam
{
enum Index
{
    voiceMode,
    glideTime,
    stackVoices,
    velocitySens,
    pitchbendUp,
    pitchbendDown,
    level,
    masterTune,
    masterOctave,
    attack,
    decay,
    sustain,
    release,
    osc1AdsrOwn,
    osc1Attack,
    osc1Decay,
    osc1Sustain,
    osc1Release,
    filterType,
    filterSlopeLp,
    filterSlopeHp,
    filterCutoff,
    filterResonance,
    filterEnvAmount,
    filterKeyfollow,
    filterAttack,
    filterDecay,
    filterSustain,
    filterRelease,
    driftRate,
    driftDepth,
    unisonVoices,
    unisonDetune,
    unisonSpread,
    hardSync,
    distType,
    distDrive,
    osc1FxPan,
    subOn,
    subWave,
    subLevel,
    subFix,
    subDistSend,
    subToFilter,
    count
};

/** Parameter IDs, indexed like Index. */
extern const char* const ids[count];
} // namespace vparam

/** Per-LFO parameter suffixes, in table order. */
namespace lfoparam
{
enum Index
{
    sync,
    wave,
    depth,
    delay,
    fadein,
    note,
    rate,
    retrig,
    count
};
extern const char* const suffixes[count];
} // namespace lfoparam

/** Per-oscillator parameter suffixes, in table order. */
namespace oscparam
{
enum Index
{
    wave,
    level,
    pan,
    detune,
    octave,
    semitone,
    pulseWidth,
    distSend,
    count
};
extern const char* const suffixes[count];
} // namespace oscparam

/** Per-slot matrix parameter suffixes. */
namespace modparam
{
enum Index
{
    source,
    dest,
    amount,
    count
};
extern const char* const suffixes[count];
} // namespace modparam

//==============================================================================
/** One block's snapshot of every parameter the voice reads. */
struct VoiceParameterValues
{
    float plain[vparam::count] {};
    float lfo[2][lfoparam::count] {};
    float osc[3][oscparam::count] {};
    float mod[12][modparam::count] {};

    float operator[] (vparam::Index i) const noexcept { return plain[i]; }

    /** A switch is on above 0.5. */
    bool isOn (vparam::Index i) const noexcept { return plain[i] > 0.5f; }

    /** Choice and integer values are truncated toward zero. */
    int truncated (vparam::Index i) const noexcept { return (int) plain[i]; }
};
