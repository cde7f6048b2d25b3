#pragma once

#include <array>
#include <cstddef>

#include "parameters/Modulation.h"

using ModSources = std::array<float, modsrc::count>;

//==============================================================================
/**
    The twelve matrix slots of one block, and their destination sums.

    Slot values are read once per block; indices are clamped here so that no
    value from the parameter store can index outside the tables. A slot with
    source None, or one aimed at None or an effect destination, is dropped.
*/
class ModMatrix
{
public:
    static constexpr int numSlots = zelv::params::numMatrixSlots;

    /** The destinations summed per sample, in this order. */
    enum PerSample
    {
        sampleCutoff = 0,
        samplePitch,
        sampleLevel,
        samplePan,
        samplePulseWidth, // + oscillator 0..2
        numPerSample = 7
    };

    struct Slot
    {
        int source = modsrc::none;
        int dest = moddest::none;
        float amount = 0.0f;
    };

    ModMatrix() = default;

    /** Source index from a raw choice value: truncated, clamped to 0..10. */
    static int sourceIndexFor (float raw) noexcept;

    /** Destination index from a raw choice value: truncated, clamped to 0..42. */
    static int destIndexFor (float raw) noexcept;

    /** Rebuilds the slot list from the raw (source, dest, amount) values of the twelve slots. */
    void setSlots (const float (&raw)[numSlots][3]) noexcept;

    /** Sum of amount x source over the active slots aimed at dest, in slot order. */
    float sum (int dest, const ModSources& sources) const noexcept;

    /** Every destination sum at once; entries with no slot are 0. */
    void sumAll (const ModSources& sources, std::array<float, moddest::count>& sums) const noexcept;

    /** The per-sample sums (Cutoff, Pitch, Level, Pan, the three pulse widths). */
    void sumPerSample (const ModSources& sources, float (&sums)[numPerSample]) const noexcept
    {
        for (auto& s : sums)
            s = 0.0f;

        for (int i = 0; i < numPerSampleSlots; ++i)
        {
            const auto& slot = perSampleSlots[i];
            sums[slot.dest] += slot.amount * sources[(std::size_t) slot.source];
        }
    }

    bool hasPerSampleSlots() const noexcept { return numPerSampleSlots > 0; }

    /** True when a per-sample destination reads this source. */
    bool usesSourcePerSample (int source) const noexcept
    {
        for (int i = 0; i < numPerSampleSlots; ++i)
            if (perSampleSlots[(std::size_t) i].source == source)
                return true;

        return false;
    }

    /** True when a per-sample slot aims at this per-sample destination (PerSample). */
    bool targetsPerSample (int perSampleDestination) const noexcept
    {
        for (int i = 0; i < numPerSampleSlots; ++i)
            if (perSampleSlots[(std::size_t) i].dest == perSampleDestination)
                return true;

        return false;
    }

    /** True when a slot aims at a pulse width; then the widths follow every sample. */
    bool targetsPulseWidth() const noexcept { return pulseWidthTargeted; }

    int getNumActiveSlots() const noexcept { return numActive; }
    const Slot& getActiveSlot (int i) const noexcept { return active[(std::size_t) i]; }

private:
    // Active slots in slot order; perSampleSlots carry their per-sample index as dest.
    std::array<Slot, numSlots> active {};
    std::array<Slot, numSlots> perSampleSlots {};
    int numActive = 0;
    int numPerSampleSlots = 0;
    bool pulseWidthTargeted = false;
};
