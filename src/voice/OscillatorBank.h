#pragma once

#include <juce_core/juce_core.h>

#include "voice/OrvikOscillator.h"
#include "voice/VoiceLanes.h"

//==============================================================================
/**
    A voice's three oscillators of up to eight unison copies and its sub
    oscillator, with their waveshapers, as SIMD lanes: one lane per unison
    copy, a fixed-point phase per lane, the wave and the curve chosen once per
    chunk. OrvikOscillator and DistortionADAA are the per-copy reference the
    lanes follow.
*/
class OscillatorBank
{
public:
    static constexpr int numOscillators = 3;
    static constexpr int maxCopies = voicelanes::width;

    /** One chunk of lane tracks: numSamples x 8 floats per oscillator. */
    struct alignas (64) Tracks
    {
        float osc[numOscillators][voicelanes::maxChunk * maxCopies];
        float sub[voicelanes::maxChunk * maxCopies];
        float sync[voicelanes::maxChunk * maxCopies];
    };

    /** What one chunk of the oscillators needs per sample. */
    struct ChunkInputs
    {
        int numSamples = 0;
        const float* pitch = nullptr; // pitch ratio per sample
        bool steadyPitch = false; // the same ratio all chunk
        const float* pulseWidth[numOscillators] {}; // per sample, or null for the block's width
        const float* level[numOscillators] {}; // smoothed levels
        const float* send[numOscillators] {}; // smoothed waveshaper sends
        const float* drive[numOscillators] {};
        bool silent[numOscillators] {}; // level and send 0 all chunk: only the phases move
        bool hardSync = false;
        int curve = 0;
        bool subOn = false;
        const float* subSend = nullptr;
        const float* subDrive = nullptr;
    };

    OscillatorBank();

    //==============================================================================
    void setSampleRate (double newRate) noexcept;
    double getSampleRate() const noexcept { return sampleRate; }

    /** New rate with the same frequency: the increments follow, the phases continue. */
    void rescaleSampleRate (double newRate) noexcept;

    /** The note frequency of every copy and the sub oscillator. */
    void setFrequency (double hz) noexcept;
    double getIncrement() const noexcept { return increment; }

    /** Copies from `firstCopyIndex` on (index 3 x copy + oscillator) take random phases. */
    void randomisePhases (juce::Random&, int firstCopyIndex) noexcept;
    void setPhase (int oscillator, int copy, double cycles) noexcept;
    double getPhase (int oscillator, int copy) const noexcept;
    void setSubPhase (double cycles) noexcept { subLanes.setPhase (0, cycles); }
    double getSubPhase() const noexcept { return subLanes.getPhase (0); }

    //==============================================================================
    /** The block's wave settings, unison count and unison ratios. */
    void setBlock (const OrvikOscillator::Shape (&shapes)[numOscillators], int copies,
                   const double (&unisonRatio)[maxCopies]) noexcept;

    /** The block's sub oscillator wave choice (its frequency is the note's, one octave down). */
    void setSubWave (int subWaveChoice) noexcept;

    int getCopies() const noexcept { return copies; }
    int getWave (int oscillator) const noexcept { return shapes[oscillator].wave; }

    /** The pulse width of the last rendered sample. */
    float getPulseWidth (int oscillator) const noexcept { return lastPulseWidth[oscillator]; }

    /** Phase step of a copy's last sample, in cycles. */
    double getLastStep (int oscillator, int copy) const noexcept { return lanes[oscillator].lastStep[copy]; }

    //==============================================================================
    /** Renders the chunk into the tracks: shaped copies, and the shaped sub in lane 0 of `sub`. */
    void render (const ChunkInputs&, Tracks&) noexcept;

    /** Shaper states that are no longer finite start again; tiny ones are flushed. */
    void sanitise() noexcept;

    voicelanes::ShaperLanes& shaperLanes (int oscillator) noexcept { return shapers[oscillator]; }
    voicelanes::ShaperLanes& subShaperLanes() noexcept { return subShaper; }

private:
    void renderNoise (int oscillator, const ChunkInputs&, float* out, float* syncOut) noexcept;

    double sampleRate = 44100.0;
    double frequency = 0.0;
    double increment = 0.0;
    int copies = 1;
    OrvikOscillator::Shape shapes[numOscillators];
    double unisonRatio[maxCopies] { 1, 1, 1, 1, 1, 1, 1, 1 };
    float lastPulseWidth[numOscillators] { 0.5f, 0.5f, 0.5f };
    int subWave = OrvikOscillator::sine;

    voicelanes::OscillatorLanes lanes[numOscillators];
    voicelanes::ShaperLanes shapers[numOscillators];
    voicelanes::OscillatorLanes subLanes;
    voicelanes::ShaperLanes subShaper;
    juce::Random noise[numOscillators][maxCopies];
};
