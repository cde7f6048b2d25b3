#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "voice/DistortionADAA.h"
#include "voice/DriftState.h"
#include "voice/ModMatrix.h"
#include "voice/OrvikLfo.h"
#include "voice/OrvikOscillator.h"
#include "voice/SharedMidiState.h"
#include "voice/VoiceBlockSetup.h"
#include "voice/VoiceEnvelope.h"
#include "voice/VoiceFilter.h"
#include "voice/VoiceParameters.h"

#include <cstdint>
#include <limits>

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
    static constexpr int subShaperIndex = numOscillatorCopies;
    static constexpr int numFilterChannels = 8;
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
    double glideOctaves = 0.0;
    double glideStep = 0.0;
    float ccVolume = 1.0f;
    float ccExpression = 1.0f;
    float ccPan = 0.0f;
    float ccResonance = 0.0f;
    float ccCutoff = 0.0f;
    float ccAttackScale = 1.0f;
    float ccReleaseScale = 1.0f;
    float smoothCoeff = 0.01f;
    bool firstBlock = true;
    float smoothOscLevel[numOscillators] {};
    float smoothOscSend[numOscillators] {};
    float smoothPanL[maxUnison][numOscillators] {};
    float smoothPanR[maxUnison][numOscillators] {};
    float smoothSubLevel = 0.0f;
    float smoothSubSend = 0.0f;
    float smoothLevel = 0.0f;
    float smoothUnisonGain = 1.0f;
    juce::Random random;
    OrvikOscillator oscillators[numOscillatorCopies];
    DistortionADAA shapers[numOscillatorCopies + 1];
    OrvikOscillator subOsc;
    OrvikLfo lfos[2];
    DriftState drift;
    VoiceEnvelope ampEnv, osc1Env, filterEnv;
    float svfState[numFilterChannels][2][2] {};

private:
    struct OutputRouting
    {
        float* channels[numOutputChannels] {};
        float gain = 1.0f;
        bool enabled = false;
    };

    void readParameters (VoiceParameterValues&) const noexcept;
    void setUpBlock (int numSamples) noexcept;
    void setUpLfos (const VoiceParameterValues&) noexcept;
    /** Note start stages shared by a new note and a Mono-mode move: sub phase, envelopes, LFOs. */
    void retrigger() noexcept;
    void restartLfos() noexcept;
    void applyBlockSetup() noexcept;
    bool smoothTowardsTargets (int copies) noexcept;
    void snapToTargets (int copies) noexcept;
    void clearFilterChannels (int first, int count) noexcept;
    void sanitiseStates() noexcept;
    void endNote() noexcept;
    int currentLayerChannel() const noexcept;
    OutputRouting routeOutputs (juce::AudioBuffer<float>&, int startSample) const noexcept;
    void setGlideFrom (double originFreq, double targetFreq, double glideSeconds) noexcept;

    VoiceParameterValues parameterValues;
    ModMatrix matrix;
    VoiceBlockSetup blockSetup;
    VoiceFilter::Coefficients filterCoefficients;
    float lastCutoffExponent = std::numeric_limits<float>::quiet_NaN();
    float lastCutoff = 0.0f;

    // Block targets of the smoothed values.
    float targetPanL[maxUnison][numOscillators] {};
    float targetPanR[maxUnison][numOscillators] {};
    float targetLevel = 0.0f;
    bool smoothing = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrviksynthVoice)
};
