#pragma once

#include <cstdint>

// MIDI state that the processor's pre-pass writes and every voice reads.
struct SharedMidiState
{
    float modWheel = 0.0f; // controller 1 / 127
    float aftertouch = 0.0f; // channel or polyphonic pressure / 127
    uint64_t noteOnCounter = 0;
    uint64_t blockCounter = 0; // processBlock calls; 0 when no processor counts them
};
