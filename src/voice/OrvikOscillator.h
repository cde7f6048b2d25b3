#pragma once

#include <juce_core/juce_core.h>

#include "voice/CycleSine.h"

#include <algorithm>
#include <cmath>

//==============================================================================
/**
    One phase accumulator producing sine, triangle, band-limited saw, square or
    pulse, or white noise, one sample per step.

    A plain value class: the voice owns 24 copies (3 oscillators x 8 unison
    copies, index 3 * copy + oscillator) and one more as the sub oscillator,
    and writes the public fields directly where that is simplest.
*/
class OrvikOscillator
{
public:
    /** Wave codes; 4 is unassigned. */
    enum WaveCode
    {
        sine = 0,
        triangle = 1,
        saw = 2,
        square = 3,
        noise = 5,
        pulse = 6
    };

    /** Oscillator wave choice (Sine, Triangle, Saw, Square, Noise, Pulse) -> wave code. */
    static constexpr int oscWaves[6] = { sine, triangle, saw, square, noise, pulse };

    /** Sub wave choice (Sine, Triangle, Square) -> wave code. */
    static constexpr int subWaves[3] = { sine, triangle, square };

    /** The sub oscillator's output scale before its level. */
    static constexpr float subLevelScale = 1.53f;

    /** Largest phase a hard-synced oscillator is reset to. */
    static constexpr double maxSyncPhase = 0.999999;

    //==============================================================================
    /** Per-block wave settings of one oscillator, shared by all its unison copies. */
    struct Shape
    {
        int wave = saw;
        double detuneRatio = 1.0;
        double octaveRatio = 1.0;
        double semitoneRatio = 1.0;
        float pulseWidth = 0.5f;

        /** waveChoice is clamped to 0..5, pulseWidth to 0.01..0.99. */
        static Shape fromParameters (int waveChoice, double detuneCents, int octaves, int semitones,
                                     float pulseWidth) noexcept;
    };

    //==============================================================================
    OrvikOscillator();

    /** Wave code for an oscillator wave choice, clamped to 0..5. */
    static int waveCodeForChoice (int choice) noexcept;

    /** Wave code for a sub wave choice, clamped to 0..2. */
    static int subWaveCodeForChoice (int choice) noexcept;

    /** Output gain per wave code (equal RMS for the band-limited waves); index 4 is unused. */
    static constexpr float waveGains[7] = { 0.8165f, 1.0f, 1.0f, 0.5774f, 0.0f, 1.0f, 0.5774f };

    /** Output gain of a wave code; 0 for a code outside the table. */
    static float gainForWave (int waveCode) noexcept
    {
        return juce::isPositiveAndBelow (waveCode, 7) ? waveGains[waveCode] : 0.0f;
    }

    /** Detune in cents from the parameter and its modulation sum. */
    static double detuneCentsFor (float detuneParameter, float modulation) noexcept;

    /** Pulse width from the parameter and its modulation sum, 0.01..0.99. */
    static float pulseWidthFor (float pulseWidthParameter, float modulation) noexcept;

    /** Level target: clamp (1 + modulation, 0, 2) x the oscillator's level. */
    static float levelTargetFor (float levelParameter, float modulation) noexcept;

    /** Pan: clamp (pan + modulation, -1, 1). */
    static float panFor (float panParameter, float modulation) noexcept;

    /** Waveshaper send target: clamp (send + modulation, 0, 1). */
    static float sendTargetFor (float sendParameter, float modulation) noexcept;

    //==============================================================================
    /** Phase step per sample of a frequency at a rate; 0 without a rate. */
    static double incrementFor (double hz, double rate) noexcept { return rate > 0.0 ? hz / rate : 0.0; }

    /** Sets only the rate; the increment is left as it is. */
    void setSampleRate (double newSampleRate) noexcept;

    /** Sets the rate and recomputes the increment; the phase continues. */
    void rescaleSampleRate (double newSampleRate) noexcept;

    /** Sets the note frequency and its increment at the current rate. */
    void setFrequency (double hz) noexcept;

    /** Copies a block's wave settings. */
    void setShape (const Shape& shape) noexcept;

    /** Per-block set-up as a sub oscillator: sub wave choice, note frequency, one octave down. */
    void setupAsSub (int subWaveChoice, double noteFrequency) noexcept;

    /** Phase 0, no wrap, no last step. */
    void reset() noexcept;

    //==============================================================================
    /** The two-sided polynomial band-limited step correction at phase t for a step dt. */
    static double blep (double t, double dt) noexcept
    {
        if (t < dt)
        {
            const auto x = t / dt;
            return x + x - x * x - 1.0;
        }

        if (t > 1.0 - dt)
        {
            const auto x = (t - 1.0) / dt;
            return x * x + x + x + 1.0;
        }

        return 0.0;
    }

    /** The current wave at phase t (no gain); dt sets the band-limiting width.
        A negative step is corrected by its magnitude. Changes no state. */
    float renderWave (double t, double dt) const noexcept
    {
        dt = std::abs (dt);

        switch (wave)
        {
            case sine:
                return (float) cycleSine (t);

            case triangle:
                return (float) (2.0 * std::abs (2.0 * t - 1.0) - 1.0);

            case saw:
                return (float) ((2.0 * t - 1.0) - blep (t, dt));

            case square:
            {
                auto t2 = t + 0.5;
                if (t2 >= 1.0)
                    t2 -= 1.0;

                return (float) ((t < 0.5 ? 1.0 : -1.0) + blep (t, dt) - blep (t2, dt));
            }

            case pulse:
            {
                const auto w = (double) pulseWidth;
                auto t2 = t - w;
                if (t2 < 0.0)
                    t2 += 1.0;

                return (float) ((t < w ? 1.0 : -1.0) + blep (t, dt) - blep (t2, dt) - (w + w - 1.0));
            }

            default:
                return 0.0f;
        }
    }

    /** Phase step for a frequency factor (unison ratio x the voice's pitch ratio). */
    double phaseStep (double frequencyFactor) const noexcept
    {
        return increment * octaveRatio * semitoneRatio * detuneRatio * frequencyFactor;
    }

    /** Produces one sample (gain applied) and advances the phase. Noise ignores
        the pitch and leaves phase and last step alone. */
    float step (double frequencyFactor) noexcept
    {
        wrapped = false;

        if (wave == noise)
            return 2.0f * random.nextFloat() - 1.0f;

        const auto dt = phaseStep (frequencyFactor);
        const auto out = renderWave (phase, dt) * gainForWave (wave);
        lastDt = dt;
        advancePhase (dt);
        return out;
    }

    /** Hard sync: when the master wrapped during its last sample, restarts this
        copy at the fraction of a sample elapsed since the master's wrap. */
    void syncTo (const OrvikOscillator& master) noexcept
    {
        if (! master.wrapped)
            return;

        const auto r = master.lastDt > 0.0 ? master.phase / master.lastDt : 0.0;
        const auto restart = lastDt * r;
        phase = restart > 0.0 ? std::min (restart, maxSyncPhase) : 0.0; // also catches a non-number
    }

    /** True when the phase wrapped during the last step. */
    bool hasWrapped() const noexcept { return wrapped; }

    //==============================================================================
    double sampleRate = 44100.0;
    double phase = 0.0;
    double increment = 0.0;
    double frequency = 0.0;
    double detuneRatio = 1.0;
    double octaveRatio = 1.0;
    double semitoneRatio = 1.0;
    double lastDt = 0.0;
    int wave = saw;
    float pulseWidth = 0.5f;
    bool restartOnNote = false;
    bool wrapped = false;
    juce::Random random;

private:
    // Steps of 1 or more and negative steps wrap by whole cycles, so the phase
    // always stays within [0, 1).
    void advancePhase (double dt) noexcept
    {
        phase += dt;

        if (phase >= 0.0 && phase < 1.0)
            return;

        phase -= std::floor (phase);

        if (! (phase >= 0.0 && phase < 1.0)) // -tiny - floor rounds to 1; non-finite steps
            phase = 0.0;

        wrapped = true;
    }
};

//==============================================================================
/**
    Unison layout of up to eight copies, kept as plain arrays (structure of
    arrays) so the per-copy loops can be vectorised.
*/
struct UnisonLayout
{
    static constexpr int maxCopies = 8;
    static constexpr int numOscillators = 3;

    /** Copy count: clamp (trunc (8 x modulation) + the parameter truncated, 1, 8). */
    static int copyCountFor (float unisonVoicesParameter, float modulation) noexcept;

    /** Total detune span in cents, 0..200. */
    static double detuneCentsFor (float unisonDetuneParameter, float modulation) noexcept;

    /** Stereo spread, 0..1. */
    static float spreadFor (float unisonSpreadParameter, float modulation) noexcept;

    /** Positions, pitch ratios and the gain for count copies spanning detuneCents. */
    void setCopies (int count, double detuneCents) noexcept;

    /** Constant-power pan gains of every active copy of one oscillator. */
    void setPans (int oscillator, float oscillatorPan, float spread) noexcept;

    /** Constant-power pan of x = position x 2 x spread + pan (full left at x = -1). */
    static void panGains (float x, float& left, float& right) noexcept;

    int count = 1;
    float gain = 1.0f; // 1 / sqrt (count)
    float position[maxCopies] {}; // -0.5 .. +0.5
    double ratio[maxCopies] { 1, 1, 1, 1, 1, 1, 1, 1 }; // 2^(detune x position / 1200)
    float panLeft[numOscillators][maxCopies] {};
    float panRight[numOscillators][maxCopies] {};
};
