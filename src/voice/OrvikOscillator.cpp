/*
 * Turns parameter values and their modulation sums into clamped oscillator settings, builds the
 * per-block Shape by converting cents, octaves and semitones into frequency ratios, keeps each
 * oscillator's increment in step with its rate and frequency, and lays out the unison copies. The
 * frequency setters recompute the increment from the stored rate, so a rate set by setSampleRate
 * alone only takes effect at the next setFrequency. In UnisonLayout, setCopies writes the count
 * and positions that setPans then reads, so it must run first for the pans to match the current
 * copies.
 */
#include "voice/OrvikOscillator.h"

OrvikOscillator::OrvikOscillator() { random.setSeedRandomly(); }

// A choice outside 0..5 clamps to the nearest end of the table, so 7 gives the Pulse code and -1
// the Sine code.
int OrvikOscillator::waveCodeForChoice (int choice) noexcept { return oscWaves[juce::jlimit (0, 5, choice)]; }

int OrvikOscillator::subWaveCodeForChoice (int choice) noexcept { return subWaves[juce::jlimit (0, 2, choice)]; }

double OrvikOscillator::detuneCentsFor (float detuneParameter, float modulation) noexcept
{
    // One unit of modulation adds 100 cents and nothing is clamped; for example, a parameter of 10
    // with a modulation of 0.5 gives 60 cents.
    return (double) detuneParameter + 100.0 * (double) modulation;
}

float OrvikOscillator::pulseWidthFor (float pulseWidthParameter, float modulation) noexcept
{
    // A full modulation of 1 moves the width by 0.45, so 0.5 becomes 0.95; the clamp keeps both
    // edges of the pulse present.
    return juce::jlimit (0.01f, 0.99f, pulseWidthParameter + 0.45f * modulation);
}

float OrvikOscillator::levelTargetFor (float levelParameter, float modulation) noexcept
{
    // A modulation of -1 or below silences the oscillator and +1 or above doubles its level; for
    // example, a level of 0.8 with -0.25 gives 0.6.
    return juce::jlimit (0.0f, 2.0f, 1.0f + modulation) * levelParameter;
}

float OrvikOscillator::panFor (float panParameter, float modulation) noexcept
{
    return juce::jlimit (-1.0f, 1.0f, panParameter + modulation);
}

float OrvikOscillator::sendTargetFor (float sendParameter, float modulation) noexcept
{
    return juce::jlimit (0.0f, 1.0f, sendParameter + modulation);
}

OrvikOscillator::Shape OrvikOscillator::Shape::fromParameters (int waveChoice, double detuneCents, int octaves,
                                                               int semitones, float width) noexcept
{
    Shape s;
    s.wave = waveCodeForChoice (waveChoice);
    // 1200 cents double the frequency, so 7 semitones give exp2 (7 / 12), about 1.498.
    s.detuneRatio = std::exp2 (detuneCents / 1200.0);
    s.octaveRatio = std::exp2 ((double) octaves);
    s.semitoneRatio = std::exp2 ((double) semitones / 12.0);
    s.pulseWidth = juce::jlimit (0.01f, 0.99f, width);
    return s;
}

void OrvikOscillator::setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

void OrvikOscillator::rescaleSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    increment = incrementFor (frequency, sampleRate);
}

void OrvikOscillator::setFrequency (double hz) noexcept
{
    frequency = hz;
    increment = incrementFor (frequency, sampleRate);
}

void OrvikOscillator::setShape (const Shape& shape) noexcept
{
    wave = shape.wave;
    detuneRatio = shape.detuneRatio;
    octaveRatio = shape.octaveRatio;
    semitoneRatio = shape.semitoneRatio;
    pulseWidth = shape.pulseWidth;
}

void OrvikOscillator::setupAsSub (int subWaveChoice, double noteFrequency) noexcept
{
    wave = subWaveCodeForChoice (subWaveChoice);
    setFrequency (noteFrequency);
    // Set after setFrequency so that the increment stays that of the note and the octave down
    // comes through the phase step. The detune and semitone ratios are left as they were.
    octaveRatio = 0.5;
}

void OrvikOscillator::reset() noexcept
{
    phase = 0.0;
    lastDt = 0.0;
    wrapped = false;
}

//==============================================================================
namespace
{
// Truncation toward zero that cannot overflow: anything beyond +-limit
// (or not a number) saturates before the cast.
int truncateLimited (float v, int limit) noexcept
{
    // The negated test also catches a non-number, which fails every comparison: it gives 0, and
    // anything at or below -limit gives -limit.
    if (! (v > (float) -limit))
        return std::isnan (v) ? 0 : -limit;

    // With a limit of 2 x maxCopies, each part stays within -16..16, so their sum cannot overflow
    // before the clamp.
    return v < (float) limit ? (int) v : limit;
}
} // namespace

int UnisonLayout::copyCountFor (float unisonVoicesParameter, float modulation) noexcept
{
    // Each part is truncated on its own: a parameter of 3.7 gives 3 and a modulation of 0.3 gives
    // trunc (2.4) = 2, for 5 copies; a modulation of -0.1 truncates to 0 and removes none.
    const auto fromModulation = truncateLimited (8.0f * modulation, 2 * maxCopies);
    const auto fromParameter = truncateLimited (unisonVoicesParameter, 2 * maxCopies);
    return juce::jlimit (1, maxCopies, fromModulation + fromParameter);
}

double UnisonLayout::detuneCentsFor (float unisonDetuneParameter, float modulation) noexcept
{
    return juce::jlimit (0.0, 200.0, (double) unisonDetuneParameter + 100.0 * (double) modulation);
}

float UnisonLayout::spreadFor (float unisonSpreadParameter, float modulation) noexcept
{
    return juce::jlimit (0.0f, 1.0f, unisonSpreadParameter + modulation);
}

void UnisonLayout::setCopies (int newCount, double detuneCents) noexcept
{
    count = juce::jlimit (1, maxCopies, newCount);
    // Four copies give each copy a gain of 0.5.
    gain = 1.0f / std::sqrt ((float) count);

    for (int u = 0; u < count; ++u)
    {
        // Copies spread evenly over -0.5..+0.5, so three copies sit at -0.5, 0 and +0.5; a single
        // copy sits at 0, which avoids the division by zero.
        const auto pos = count > 1 ? (double) u / (double) (count - 1) - 0.5 : 0.0;
        position[u] = (float) pos;
        // With a 20-cent span, the copy at +0.5 is 10 cents sharp. Entries at and beyond count
        // keep their earlier values.
        ratio[u] = std::exp2 (detuneCents * pos / 1200.0);
    }
}

void UnisonLayout::panGains (float x, float& left, float& right) noexcept
{
    // x from -1 to 1 maps to an angle from 0 to pi/2; at x = 0 the angle is pi/4 and both gains
    // are about 0.707, so left squared plus right squared is always 1.
    const auto angle = (juce::jlimit (-1.0f, 1.0f, x) + 1.0f) * juce::MathConstants<float>::pi * 0.25f;
    left = std::cos (angle);
    right = std::sin (angle);
}

void UnisonLayout::setPans (int oscillator, float oscillatorPan, float spread) noexcept
{
    jassert (juce::isPositiveAndBelow (oscillator, numOscillators));

    for (int u = 0; u < count; ++u)
        panGains (2.0f * position[u] * spread + oscillatorPan, panLeft[oscillator][u], panRight[oscillator][u]);
}
