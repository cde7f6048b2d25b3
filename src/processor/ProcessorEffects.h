#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

#include "parameters/Parameters.h"
#include "voice/OrvikLfo.h"
#include "voice/SharedMidiState.h"

//==============================================================================
/**
    The processor's global effects, run on the device-rate stereo output after
    the voices: host tempo, the processor's own LFOs, the four effect
    destinations of the modulation matrix, the delay, and the reverb with its
    pre-delay and three-band equaliser on the wet signal.

    The effect state (delay lines, reverb, equaliser filters, smoothed mixes,
    LFOs, tempo) belongs to the processor and is reached through references,
    so the effects can run without one. This class holds the working storage
    that the callback needs: cached parameter pointers, the reverb's scratch
    pair and the equaliser's coefficient objects.
*/
class ProcessorEffects
{
public:
    using DelayLine = juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear>;
    static constexpr int numLfos = zelv::params::numLfos;
    static constexpr int numEqFilters = 6; // low shelf L/R, peak L/R, high shelf L/R

    /** The processor members the effects read and change. */
    struct State
    {
        juce::AudioProcessorValueTreeState& parameters;
        juce::Synthesiser& synth; // its newest active voice feeds the voice sources
        const SharedMidiState& midiState;
        const float& reverbSend; // controller 91
        float& tempoBpm;
        std::array<OrvikLfo, numLfos>& lfos;
        float (&lastFxMod)[moddest::numEffectDestinations];
        DelayLine& delayLine;
        juce::Reverb& reverb;
        DelayLine& preDelayLine;
        std::array<juce::dsp::IIR::Filter<float>, numEqFilters>& reverbEq;
        float& smoothedDelayMix;
        float& smoothedReverbMix;
    };

    /** The matrix destinations evaluated here, in the order of `lastFxMod`. */
    enum FxDestination
    {
        delayTime,
        delayFeedback,
        delayMix,
        reverbMix,
        numFxDestinations
    };
    static_assert (numFxDestinations == moddest::numEffectDestinations);

    enum DelayMode
    {
        delayModeMono,
        delayModeStereo,
        delayModePingPong
    };

    enum EqBand
    {
        lowShelf,
        peak,
        highShelf,
        numEqBands
    };

    explicit ProcessorEffects (State state);

    /** Caches parameter pointers, sizes the scratch pair, hands the equaliser
        filters their coefficient objects and clears the effect state for a
        new device rate. Message thread. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Tempo (from the play head, when it gives one), processor LFOs, effect
        modulation, delay and reverb, in place on the first two channels. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples, juce::AudioPlayHead* playHead) noexcept;

    //==============================================================================
    /** One-pole smoother with a 10 ms time constant. */
    static float smoothingCoefficient (double sampleRate) noexcept;

    /** Synced delay time: note length in beats at the tempo (not floored). */
    static double syncedDelaySeconds (int noteIndex, float tempoBpm) noexcept;

    /** Equaliser gain from decibels; at or below -100 dB the band is silent. */
    static float eqGainFromDecibels (float decibels) noexcept;

    /** Writes the three band coefficient sets in place, without allocating. */
    static void computeEqCoefficients (double sampleRate, float lowGain, float midGain, float highGain,
                                       std::array<juce::dsp::IIR::Coefficients<float>::Ptr, numEqBands>& out) noexcept;

    /** Band frequencies, held below the Nyquist frequency. */
    static float eqBandFrequency (int band, double sampleRate) noexcept;

    /** Source values of the last block (index like `modSourceNames()`). */
    const std::array<float, modsrc::count>& getSources() const noexcept { return sources; }

private:
    using Param = std::atomic<float>*;

    struct ModulationRamp
    {
        float from[numFxDestinations] {};
        float to[numFxDestinations] {};
        float step = 1.0f;

        float at (int destination, int sample) const noexcept
        {
            return from[destination] + (float) (sample + 1) * step * (to[destination] - from[destination]);
        }
    };

    void readTempo (juce::AudioPlayHead* playHead) noexcept;
    void stepLfos (int numSamples) noexcept;
    void readNewestVoice() noexcept;
    void evaluateMatrix (int numSamples) noexcept;
    bool isEffectAudible (float& smoothedMix, float mix, int destination, bool sendOn) noexcept;
    void runDelay (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void runReverb (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void reverbPiece (float* left, float* right, int offset, int length, float preDelay, float mix) noexcept;

    juce::Reverb::Parameters reverbSettings() const noexcept;
    static float read (Param p, float fallback) noexcept;

    State state;
    bool prepared = false;

    struct LfoParams
    {
        Param wave = nullptr, depth = nullptr, sync = nullptr, rate = nullptr, note = nullptr;
    };
    struct SlotParams
    {
        Param source = nullptr, dest = nullptr, amount = nullptr;
    };

    std::array<LfoParams, numLfos> lfoParams;
    std::array<SlotParams, zelv::params::numMatrixSlots> slotParams;
    Param delayMixParam = nullptr, delayFeedbackParam = nullptr, delayTimeParam = nullptr, delaySyncParam = nullptr,
          delayNoteParam = nullptr, delayModeParam = nullptr, delayRatioParam = nullptr;
    Param reverbMixParam = nullptr, reverbSizeParam = nullptr, reverbDampParam = nullptr, reverbPreDelayParam = nullptr,
          eqLowParam = nullptr, eqMidParam = nullptr, eqHighParam = nullptr;

    std::array<float, modsrc::count> sources {};
    bool used[numFxDestinations] {};
    ModulationRamp ramp;
    float smoothing = 0.0f;
    double sampleRate = 44100.0;

    juce::AudioBuffer<float> reverbScratch;
    std::array<juce::dsp::IIR::Coefficients<float>::Ptr, numEqBands> eqCoefficients;
};
