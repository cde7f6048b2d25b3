#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "voice/DistortionADAA.h"
#include "voice/DriftState.h"
#include "voice/FilterBank.h"
#include "voice/Glide.h"
#include "voice/ModMatrix.h"
#include "voice/OrvikLfo.h"
#include "voice/OrvikOscillator.h"
#include "voice/OscillatorBank.h"
#include "voice/SharedMidiState.h"
#include "voice/SmootherSet.h"
#include "voice/VoiceBlockSetup.h"
#include "voice/VoiceEnvelope.h"
#include "voice/VoiceFilter.h"
#include "voice/VoiceParameters.h"

#include <cstdint>
#include <limits>
#include <memory>

//==============================================================================
/** The one sound: every note on every channel. */
class OrviksynthSound : public juce::SynthesiserSound
{
public:
    bool appliesToNote (int) override { return true; }
    bool appliesToChannel (int) override { return true; }
};

//==============================================================================
/**
    One voice: three oscillators of up to eight unison copies, a sub
    oscillator, waveshapers, a state-variable filter, three envelopes, two
    LFOs, drift and the modulation matrix, rendered at the oversampled rate
    into three stereo pairs (main, effect bus A, effect bus B).
*/
class OrviksynthVoice : public juce::SynthesiserVoice
{
public:
    static constexpr int maxUnison = UnisonLayout::maxCopies;
    static constexpr int numOscillators = 3;
    static constexpr int numOscillatorCopies = maxUnison * numOscillators;
    static constexpr int numFilterChannels = FilterBank::numChannels;
    static constexpr int numOutputChannels = 6;

    /** Filter channels: main23 L/R, main1 L/R, bus A L/R, bus B L/R. */
    enum FilterChannel
    {
        main23Left,
        main23Right,
        main1Left,
        main1Right,
        busALeft,
        busARight,
        busBLeft,
        busBRight
    };

    OrviksynthVoice (juce::AudioProcessorValueTreeState& apvts, float& tempoBpm, double& sharedLastFreq, int voiceIndex,
                     SharedMidiState& sharedMidiState);
    ~OrviksynthVoice() override = default;

    //==============================================================================
    bool canPlaySound (juce::SynthesiserSound*) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*,
                    int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;

    using juce::SynthesiserVoice::renderNextBlock;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;

    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Moves the sounding voice to a new note without a new start (mono modes). */
    void legatoTo (int midiNoteNumber, float velocity);

    /** Retunes the voice to a new rate in place; phases and note state continue. */
    void rescaleSampleRate (double newRate);

    static double frequencyOfNote (int midiNoteNumber) noexcept;

    /** The block set-up of the last rendered block. */
    const VoiceBlockSetup& getBlockSetup() const noexcept { return blockSetup; }

    /** The filter cutoff of the last rendered sample, in Hz. */
    float getLastCutoff() const noexcept { return lastCutoff; }

    //==============================================================================
    juce::AudioProcessorValueTreeState& apvts;
    CachedParameter lfoParams[2][lfoparam::count];
    CachedParameter modParams[ModMatrix::numSlots][modparam::count];
    CachedParameter oscParams[numOscillators][oscparam::count];
    CachedParameter plainParams[vparam::count];
    float& tempoBpm;
    const int voiceIndex;
    float bendRatio = 1.0f;
    double noteFreq = 440.0;
    double& sharedLastFreq;
    int pitchWheel = 8192;
    float velocityCurve = 1.0f;
    float velocity = 0.0f;
    SharedMidiState* sharedMidiState;
    int64_t noteStamp = 0;
    bool gate = false;
    float envAmpValue = 0.0f;
    float envFilterValue = 0.0f;
    double ownLastFreq = 0.0;
    float ccVolume = 1.0f;
    float ccExpression = 1.0f;
    float ccPan = 0.0f;
    float ccResonance = 0.0f;
    float ccCutoff = 0.0f;
    float ccAttackScale = 1.0f;
    float ccReleaseScale = 1.0f;
    float smoothCoeff = 0.01f;
    bool firstBlock = true;
    juce::Random random;
    OscillatorBank oscillators;
    bool subRestartOnNote = false;
    OrvikLfo lfos[2];
    DriftState drift;
    VoiceEnvelope ampEnv, osc1Env, filterEnv;
    Glide glide;
    FilterBank filters;

    /** The smoothed gains besides the copies' pans. */
    enum Smoothed
    {
        oscLevel, // + oscillator 0..2
        oscSend = 3, // + oscillator
        subLevel = 6,
        subSend,
        voiceLevel,
        unisonGain,
        numSmoothed
    };
    SmootherSet<numSmoothed> smoothers;
    voicelanes::PanLanes pans[numOscillators];

private:
    struct OutputRouting
    {
        float* channels[numOutputChannels] {};
        float gain = 1.0f;
        bool enabled = false;
    };

    /** Per-sample tracks of one chunk. */
    struct alignas (64) Chunk
    {
        static constexpr int size = voicelanes::maxChunk;
        float pitch[size];
        float pulseWidth[numOscillators][size];
        float smoothed[numSmoothed][size];
        float drive[numOscillators][size];
        float subDrive[size];
        float ampEnv[size], osc1Env[size], filterEnv[size];
        float cutoffExponent[size];
        float lfo[2][size];
        float levelFactor[size];
        float balanceLeft[size], balanceRight[size];
        float sum1Left[size], sum1Right[size], sum23Left[size], sum23Right[size];
        float g[size], h1[size], h2[size], cutoff[size];
        double glideRatio[size];
        float post[size], sub[size];
        alignas (64) float filterIO[size * FilterBank::numChannels];
        OscillatorBank::Tracks tracks;
        bool silent[numOscillators];
        bool steadyPitch;
    };

    void readParameters (VoiceParameterValues&) const noexcept;
    void setUpBlock (int numSamples) noexcept;
    void setUpLfos (const VoiceParameterValues&) noexcept;
    /** Note start stages shared by a new note and a Mono-mode move: sub phase, envelopes, LFOs. */
    void retrigger() noexcept;
    void restartLfos() noexcept;
    void applyBlockSetup() noexcept;
    void setSmoothingTargets() noexcept;
    void sanitiseStates() noexcept;
    void endNote() noexcept;
    int currentLayerChannel() const noexcept;
    OutputRouting routeOutputs (juce::AudioBuffer<float>&, int startSample) const noexcept;

    // The chunk's passes, in order.
    int renderEnvelopes (int numSamples) noexcept;
    void renderModulation (int numSamples) noexcept;
    void renderSmoothing (int numSamples) noexcept;
    void renderOscillators (int numSamples) noexcept;
    void mixCopies (int numSamples) noexcept;
    void renderFilter (int numSamples) noexcept;
    void writeOutput (const OutputRouting&, int offset, int numSamples) noexcept;

    VoiceParameterValues parameterValues;
    ModMatrix matrix;
    VoiceBlockSetup blockSetup;
    VoiceFilter::Coefficients filterCoefficients;
    float lastCutoffExponent = std::numeric_limits<float>::quiet_NaN();
    float lastCutoff = 0.0f;
    bool pansMoving = true;
    uint64_t lastBlockCounter = 0;
    std::unique_ptr<Chunk> chunk;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrviksynthVoice)
};
