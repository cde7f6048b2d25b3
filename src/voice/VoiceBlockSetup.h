#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "parameters/VoiceMode.h"
#include "voice/ModMatrix.h"
#include "voice/OrvikOscillator.h"
#include "voice/VoiceParameters.h"

#include <array>

//==============================================================================
/** What the block set-up needs to know about the voice besides its parameters. */
struct VoiceBlockContext
{
    ModSources sources {}; // block source values
    double sampleRate = 44100.0;
    int note = 60; // the note number the synthesiser knows the voice by
    int midiChannel = 0; // the layer channel 1..4 the voice plays on, 0 for none of them
    int pitchWheel = 8192;
    float velocityCurve = 1.0f;
    float ccVolume = 1.0f;
    float ccExpression = 1.0f;
    float ccResonance = 0.0f;
    float ccAttackScale = 1.0f;
    float ccReleaseScale = 1.0f;
    double driftPitchFactor = 1.0;
    float driftLevelFactor = 1.0f;
    float driftCutoffOffset = 0.0f;
};

//==============================================================================
/**
    Everything a voice derives once per block from its parameters, the matrix
    block sums and its own state. A plain record, so that the routing can be
    inspected without listening to the output.
*/
struct VoiceBlockSetup
{
    int mode = 0;
    float bendRatio = 1.0f;

    ModSources sources {};
    std::array<float, moddest::count> sums {};

    // Envelopes.
    juce::ADSR::Parameters ampEnv, filterEnv, osc1Env;
    bool osc1OwnEnvelope = false;

    // Voice level before smoothing and the stack gain.
    float levelTarget = 0.0f;

    // Filter.
    bool highPass = false;
    bool twoStages = false;
    float cutoffBase = 5000.0f;
    float q = 0.7f;
    float damping = 1.0f;
    float envAmount = 0.0f;
    float keyFollowOctaves = 0.0f;
    float cutoffMin = 20.0f;
    float cutoffMax = 20000.0f;

    // Stack layers.
    float stackDetuneCents = 0.0f;
    float stackPan = 0.0f;
    float stackGain = 1.0f;

    // Master tuning with the drift pitch factor applied.
    double masterRatio = 1.0;
    float driftLevelFactor = 1.0f;
    float driftCutoffOffset = 0.0f;

    // Oscillators and unison.
    UnisonLayout unison;
    OrvikOscillator::Shape shapes[3];
    float pulseWidthParameter[3] {};
    float oscLevelTarget[3] {};
    float oscPan[3] {};
    float oscSendTarget[3] {};
    bool perSamplePulseWidth = false;
    bool hardSync = false;

    // Oscillator 1's shares of the main pair and the two effect buses.
    float osc1Dry = 1.0f;
    float osc1BusA = 0.0f;
    float osc1BusB = 0.0f;
    bool hasBusShare() const noexcept { return osc1BusA > 0.0f || osc1BusB > 0.0f; }

    // Waveshaper.
    int distType = 0;
    float distDrive = 1.0f; // D
    float subDriveFactor = 1.0f; // max (0.1, 1 + Sub Dist Drive)

    // Sub oscillator.
    bool subOn = false;
    bool subToFilter = true;
    int subWaveChoice = 0;
    float subLevelTarget = 0.0f;
    float subSendTarget = 0.0f;

    /** Computes the whole set-up; pure apart from writing into this record. */
    void compute (const VoiceParameterValues& values, const ModMatrix& matrix,
                  const VoiceBlockContext& context) noexcept;

    /** Amplitude-envelope and filter-envelope times are clamped to this range. */
    static constexpr float minEnvelopeSeconds = 0.001f;
    static constexpr float maxEnvelopeSeconds = 10.0f;
};
