#pragma once

#include <juce_core/juce_core.h>

#include "voice/CycleSine.h"

#include <cmath>

//==============================================================================
/**
    Low-frequency oscillator with six waves, a start delay, a linear fade-in,
    a depth and a sample-and-hold generator.

    A plain value class: the owner writes wave and depth directly each block,
    sets the rate, delay and fade through the setters, and restarts it at
    note start. The static
    note-length table serves tempo-synced rates here and the synced delay.
*/
class OrvikLfo
{
public:
    enum Wave
    {
        sine = 0,
        triangle = 1,
        sawUp = 2,
        sawDown = 3,
        square = 4,
        sampleAndHold = 5
    };

    static constexpr int numNoteLengths = 23;

    /** Length of each note-length choice ("1/64" .. "64/4") in beats (quarter notes). */
    static constexpr float mults[numNoteLengths] = { 1.0f / 16.0f, 1.0f / 8.0f, 1.0f / 6.0f, 1.0f / 4.0f, 1.0f / 3.0f,
                                                     3.0f / 8.0f,  1.0f / 2.0f, 2.0f / 3.0f, 3.0f / 4.0f, 1.0f,
                                                     4.0f / 3.0f,  3.0f / 2.0f, 2.0f,        8.0f / 3.0f, 3.0f,
                                                     4.0f,         5.0f,        6.0f,        7.0f,        8.0f,
                                                     16.0f,        32.0f,       64.0f };

    /** Beats of a note-length index, clamped to the table. */
    static float noteLengthBeats (int noteIndex) noexcept
    {
        return mults[juce::jlimit (0, numNoteLengths - 1, noteIndex)];
    }

    /** Seconds of a note-length index at a tempo; tempos below 1 bpm count as 1. */
    static double noteLengthSeconds (int noteIndex, float tempoBpm) noexcept;

    //==============================================================================
    OrvikLfo() = default;

    /** New rate with a fresh start: phase 0, held value 0, fade restarted. */
    void prepare (double newSampleRate) noexcept;

    /** Sets only the rate; phase, counters and held value continue. */
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    /** Free-running rate in Hz. */
    void setRate (double hz) noexcept;

    /** Tempo-synced rate: one cycle lasts one note length. */
    void setSynced (int noteIndex, float tempoBpm) noexcept;

    /** Start delay and fade-in lengths in seconds. */
    void setDelayAndFade (double delaySeconds, double fadeSeconds) noexcept;

    /** Note start: delay and fade start again; with retrigger the phase restarts
        and a new held value is drawn. */
    void restart (bool retrigger) noexcept;

    /** Phase, held value and counters to zero. */
    void reset() noexcept;

    /** The wave's value at phase p, before fade and depth. */
    float waveValue (double p) const noexcept
    {
        switch (wave)
        {
            case sine:
                return (float) cycleSine (p);
            case triangle:
                return (float) (2.0 * std::abs (2.0 * p - 1.0) - 1.0);
            case sawUp:
                return (float) (2.0 * p - 1.0);
            case sawDown:
                return (float) (1.0 - 2.0 * p);
            case square:
                return p < 0.5 ? 1.0f : -1.0f;
            case sampleAndHold:
                return shValue;
            default:
                return 0.0f;
        }
    }

    /** Next output, advancing the LFO by one sample. */
    float getNextSample() noexcept;

    /** The next numSamples outputs, exactly as numSamples calls of getNextSample. */
    void render (float* out, int numSamples) noexcept;

    /** The same step as getNextSample, for an LFO whose value nothing reads. */
    void advance() noexcept;

    /** numSamples steps of advance() at once, exactly equal to them. */
    void advance (int numSamples) noexcept;

    //==============================================================================
    double sampleRate = 44100.0;
    double phase = 0.0;
    double increment = 0.0;
    double delaySamples = 0.0;
    double delayCount = 0.0;
    double fadeSamples = 0.0;
    double fadeCount = 0.0;
    float depth = 0.0f;
    float shValue = 0.0f;
    int wave = sine;
    juce::Random random;

private:
    void stepPhaseAndFade() noexcept;
    void wrapPhase() noexcept;
};
