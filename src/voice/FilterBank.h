#pragma once

#include "voice/VoiceLanes.h"

#include <cmath>

//==============================================================================
/**
    The voice's eight filter channels (main23 L/R, main1 L/R, bus A L/R,
    bus B L/R) as SIMD lanes, each with two trapezoidal state-variable stages.
*/
class FilterBank
{
public:
    static constexpr int numChannels = voicelanes::width;

    /** Filters a lane track of numChannels channels in place. */
    void process (const voicelanes::FilterPass& pass) noexcept { voicelanes::filterChannels (lanes, pass); }

    /** Channels first .. first + count - 1 back to rest. */
    void clear (int first, int count) noexcept
    {
        for (int stage = 0; stage < 2; ++stage)
            for (int ch = first; ch < first + count; ++ch)
                lanes.s1[stage][ch] = lanes.s2[stage][ch] = 0.0f;
    }

    /** A channel whose state is no longer a finite number (or has run away)
        starts from rest; tiny values are flushed so that no denormal lingers. */
    void snapToZero() noexcept
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto valid = true;

            for (int stage = 0; stage < 2; ++stage)
                for (auto v : { lanes.s1[stage][ch], lanes.s2[stage][ch] })
                    valid = valid && std::isfinite (v) && std::abs (v) < maxState;

            if (! valid)
            {
                clear (ch, 1);
                continue;
            }

            for (int stage = 0; stage < 2; ++stage)
                for (auto* v : { &lanes.s1[stage][ch], &lanes.s2[stage][ch] })
                    if (std::abs (*v) < tinyState)
                        *v = 0.0f;
        }
    }

    /** State `which` (0: s1, 1: s2) of a channel's stage. */
    float& state (int channel, int stage, int which) noexcept
    {
        return which == 0 ? lanes.s1[stage][channel] : lanes.s2[stage][channel];
    }

private:
    static constexpr float maxState = 1.0e15f;
    static constexpr float tinyState = 1.0e-20f;

    voicelanes::FilterLanes lanes;
};
