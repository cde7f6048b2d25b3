#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

class OrviksynthAudioProcessor;

//==============================================================================
/**
    The processor's global effects, run on the device-rate stereo output after
    the voices: host tempo, the processor's own LFOs, the four effect
    destinations of the modulation matrix, the delay, and the reverb with its
    pre-delay and three-band equaliser on the wet signal.

    The effect state (delay lines, reverb, equaliser filters, smoothed mixes,
    LFOs) belongs to the processor; this class holds the working storage that
    the callback needs: cached parameter pointers, the reverb's scratch pair
    and the equaliser's coefficient objects.
*/
class ProcessorEffects
{
public:
    static constexpr int numSources = 11;
    static constexpr int numMatrixSlots = 12;

    enum Source
    {
        sourceNone,
        sourceLfo1,
        sourceLfo2,
        sourceEnvAmp,
        sourceEnvFilter,
        sourceVelocity,
        sourceAftertouch,
        sourceModWheel,
        sourceKeyTrack,
        sourceGate,
        sourceDrift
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

    ProcessorEffects();

    /** Caches parameter pointers, sizes the scratch pair and hands the
        equaliser filters their coefficient objects. Message thread. */
    void prepare (OrviksynthAudioProcessor& processor);

    /** Tempo, processor LFOs, effect modulation, delay and reverb, in place on
        the first two channels. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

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

    /** Source values of the last block (index like `modSourceNames`). */
    const std::array<float, numSources>& getSources() const noexcept { return sources; }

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

    void readTempo() noexcept;
    void stepLfos (int numSamples) noexcept;
    void readNewestVoice() noexcept;
    void evaluateMatrix (int numSamples) noexcept;
    bool isEffectAudible (float& smoothedMix, float mix, int destination, bool sendOn) noexcept;
    void runDelay (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void runReverb (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void reverbPiece (float* left, float* right, int offset, int length, float preDelay, float mix) noexcept;

    juce::Reverb::Parameters reverbSettings() const noexcept;
    static float read (Param p, float fallback) noexcept;

    OrviksynthAudioProcessor* owner = nullptr;

    struct LfoParams
    {
        Param wave = nullptr, depth = nullptr, sync = nullptr, rate = nullptr, note = nullptr;
    };
    struct SlotParams
    {
        Param source = nullptr, dest = nullptr, amount = nullptr;
    };

    std::array<LfoParams, 2> lfoParams;
    std::array<SlotParams, numMatrixSlots> slotParams;
    Param delayMixParam = nullptr, delayFeedbackParam = nullptr, delayTimeParam = nullptr, delaySyncParam = nullptr,
          delayNoteParam = nullptr, delayModeParam = nullptr, delayRatioParam = nullptr;
    Param reverbMixParam = nullptr, reverbSizeParam = nullptr, reverbDampParam = nullptr, reverbPreDelayParam = nullptr,
          eqLowParam = nullptr, eqMidParam = nullptr, eqHighParam = nullptr;

    std::array<float, numSources> sources {};
    bool used[numFxDestinations] {};
    ModulationRamp ramp;
    float smoothing = 0.0f;
    double sampleRate = 44100.0;

    juce::AudioBuffer<float> reverbScratch;
    std::array<juce::dsp::IIR::Coefficients<float>::Ptr, numEqBands> eqCoefficients;
};
