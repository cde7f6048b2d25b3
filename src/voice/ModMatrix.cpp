/*
 * Turns the raw (source, dest, amount) triples into an active slot list once per block, then sums
 * slot contributions per destination. setSlots clamps each index and zeroes a non-finite amount.
 * It drops slots aimed at nothing or at an effect, and copies those aimed at cutoff, pitch, level,
 * pan or a pulse width into a second list keyed by per-sample index. sum and sumAll read only the
 * active list, so a new block's slots take effect only after setSlots has run.
 */
#include "voice/ModMatrix.h"

#include <cmath>

namespace
{
// Truncation toward zero, clamped to 0..last; not-a-number gives fallback.
int truncatedIndex (float raw, int last, int fallback) noexcept
{
    if (std::isnan (raw))
        return fallback;

    // Zero and negative values give 0, so the cast only ever sees values between 0 and last: 3.7
    // with last 10 gives 3, and 15 gives 10.
    if (! (raw > 0.0f))
        return 0;

    return raw < (float) last ? (int) raw : last;
}

int perSampleIndexFor (int dest) noexcept
{
    switch (dest)
    {
        case moddest::cutoff:
            return ModMatrix::sampleCutoff;
        case moddest::pitch:
            return ModMatrix::samplePitch;
        case moddest::level:
            return ModMatrix::sampleLevel;
        case moddest::pan:
            return ModMatrix::samplePan;
        default:
            break;
    }

    // The three consecutive pulse-width destinations map to samplePulseWidth + 0, 1 and 2, one for
    // each oscillator.
    if (dest >= moddest::oscPulseWidth && dest < moddest::oscPulseWidth + 3)
        return ModMatrix::samplePulseWidth + (dest - moddest::oscPulseWidth);

    return -1;
}
} // namespace

int ModMatrix::sourceIndexFor (float raw) noexcept { return truncatedIndex (raw, modsrc::count - 1, modsrc::none); }

int ModMatrix::destIndexFor (float raw) noexcept { return truncatedIndex (raw, moddest::count - 1, moddest::none); }

void ModMatrix::setSlots (const float (&raw)[numSlots][3]) noexcept
{
    numActive = 0;
    numPerSampleSlots = 0;
    pulseWidthTargeted = false;

    for (const auto& values : raw)
    {
        Slot slot;
        slot.source = sourceIndexFor (values[0]);
        slot.dest = destIndexFor (values[1]);
        // A non-finite amount counts as 0, so that one bad value cannot turn every sum it feeds
        // into NaN.
        slot.amount = std::isfinite (values[2]) ? values[2] : 0.0f;

        if (slot.source == modsrc::none || slot.dest == moddest::none || moddest::isEffectDestination (slot.dest))
            continue;

        active[(std::size_t) numActive++] = slot;

        const auto perSample = perSampleIndexFor (slot.dest);

        if (perSample >= 0)
        {
            perSampleSlots[(std::size_t) numPerSampleSlots++] = { slot.source, perSample, slot.amount };
            // Any per-sample index at or past samplePulseWidth is a pulse width.
            pulseWidthTargeted = pulseWidthTargeted || perSample >= samplePulseWidth;
        }
    }
}

float ModMatrix::sum (int dest, const ModSources& sources) const noexcept
{
    auto total = 0.0f;

    for (int i = 0; i < numActive; ++i)
    {
        const auto& slot = active[(std::size_t) i];

        if (slot.dest == dest)
            total += slot.amount * sources[(std::size_t) slot.source];
    }

    return total;
}

void ModMatrix::sumAll (const ModSources& sources, std::array<float, moddest::count>& sums) const noexcept
{
    sums.fill (0.0f);

    for (int i = 0; i < numActive; ++i)
    {
        const auto& slot = active[(std::size_t) i];
        // Each stored dest was clamped to 0..count - 1 in setSlots, so the index stays inside
        // sums.
        sums[(std::size_t) slot.dest] += slot.amount * sources[(std::size_t) slot.source];
    }
}
