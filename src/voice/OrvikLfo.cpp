#include "voice/OrvikLfo.h"

double OrvikLfo::noteLengthSeconds (int noteIndex, float tempoBpm) noexcept
{
    // A tempo that is not a number counts as 1 bpm as well.
    const auto bpm = tempoBpm > 1.0f ? (double) tempoBpm : 1.0;
    return (double) noteLengthBeats (noteIndex) * 60.0 / bpm;
}

void OrvikLfo::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    phase = 0.0;
    shValue = 0.0f;
    fadeCount = 0.0;
}

void OrvikLfo::setRate (double hz) noexcept { increment = sampleRate > 0.0 ? hz / sampleRate : 0.0; }

void OrvikLfo::setSynced (int noteIndex, float tempoBpm) noexcept
{
    const auto period = noteLengthSeconds (noteIndex, tempoBpm);
    increment = (period > 0.0 && sampleRate > 0.0) ? 1.0 / (period * sampleRate) : 0.0;
}

void OrvikLfo::setDelayAndFade (double delaySeconds, double fadeSeconds) noexcept
{
    delaySamples = delaySeconds * sampleRate;
    fadeSamples = fadeSeconds * sampleRate;
}

void OrvikLfo::restart (bool retrigger) noexcept
{
    delayCount = 0.0;
    fadeCount = 0.0;

    if (retrigger)
    {
        phase = 0.0;
        shValue = 2.0f * random.nextFloat() - 1.0f;
    }
}

void OrvikLfo::reset() noexcept
{
    phase = 0.0;
    shValue = 0.0f;
    delayCount = 0.0;
    fadeCount = 0.0;
}

float OrvikLfo::getNextSample() noexcept
{
    if (delaySamples > 0.0 && delayCount < delaySamples)
    {
        delayCount += 1.0;
        return 0.0f;
    }

    const auto fade = fadeSamples > 0.0 ? juce::jlimit (0.0, 1.0, fadeCount / fadeSamples) : 1.0;
    const auto value = waveValue (phase);
    stepPhaseAndFade();
    return (float) fade * value * depth;
}

void OrvikLfo::render (float* out, int numSamples) noexcept
{
    int i = 0;

    // Past the delay and the fade the value is the wave times the depth.
    if (! (delaySamples > 0.0 && delayCount < delaySamples) && ! (fadeSamples > 0.0 && fadeCount < fadeSamples))
    {
        for (; i < numSamples; ++i)
        {
            if (fadeSamples > 0.0)
                fadeCount += 1.0;

            out[i] = waveValue (phase) * depth;
            phase += increment;

            if (! (phase >= 0.0 && phase < 1.0))
                wrapPhase();
        }
    }

    for (; i < numSamples; ++i)
        out[i] = getNextSample();
}

void OrvikLfo::advance() noexcept
{
    if (delaySamples > 0.0 && delayCount < delaySamples)
    {
        delayCount += 1.0;
        return;
    }

    stepPhaseAndFade();
}

void OrvikLfo::advance (int numSamples) noexcept
{
    auto steps = (double) numSamples;

    if (delaySamples > 0.0 && delayCount < delaySamples)
    {
        const auto waiting = std::min (steps, std::ceil (delaySamples - delayCount));
        delayCount += waiting;
        steps -= waiting;
    }

    if (steps <= 0.0)
        return;

    if (fadeSamples > 0.0)
        fadeCount += steps;

    // Step by step, so that the phase is exactly that of an LFO that is read;
    // the steps that cannot reach a wrap run without the check.
    for (auto k = (int) steps; k > 0;)
    {
        const auto safe = increment > 0.0 && phase >= 0.0 ? (1.0 - phase) / increment - 2.0 : 0.0;
        auto run = safe >= 1.0 ? (int) std::min (safe, (double) k) : 0;
        k -= run;

        while (--run >= 0)
            phase += increment;

        if (k > 0)
        {
            --k;
            phase += increment;

            if (! (phase >= 0.0 && phase < 1.0))
                wrapPhase();
        }
    }
}

void OrvikLfo::stepPhaseAndFade() noexcept
{
    if (fadeSamples > 0.0)
        fadeCount += 1.0;

    phase += increment;

    if (! (phase >= 0.0 && phase < 1.0))
        wrapPhase();
}

void OrvikLfo::wrapPhase() noexcept
{
    // Steps of a cycle or more (extreme tempos) and negative rates wrap by
    // whole cycles, so the phase stays within [0, 1).
    phase -= std::floor (phase);

    if (! (phase >= 0.0 && phase < 1.0))
        phase = 0.0;

    if (wave == sampleAndHold)
        shValue = 2.0f * random.nextFloat() - 1.0f;
}
