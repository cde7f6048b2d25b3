#pragma once

#include <juce_core/juce_core.h>

// The value texts the panel paints beside its controls (not the value
// popups). Integers are rounded with halves to even; a non-finite value
// reads as 0.
namespace zelv::paneltext
{
// "+7", "0", "-12": a leading plus above 0.
juce::String signedInteger (float value);

// The plain integer: "3", "-2".
juce::String integer (float value);

// The value times 100 as an integer: 0.7 gives "70".
juce::String percent (float value);

// "C" near the centre (below 0.005 either way), else "L" or "R" and the
// distance times 100: -0.25 gives "L25".
juce::String pan (float value);

// Seconds as whole milliseconds, also above one second: 0.375 gives "375 ms".
juce::String milliseconds (float seconds);
} // namespace zelv::paneltext
