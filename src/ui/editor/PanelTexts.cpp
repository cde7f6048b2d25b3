/*
 * Formats parameter values into the short texts painted beside the panel's controls, rounding
 * halves to even.
 */
#include "ui/editor/PanelTexts.h"
#include "ui/assets/PixelRounding.h"

#include <cmath>

namespace zelv::paneltext
{
juce::String signedInteger (float value)
{
    const int v = roundHalfEven (value);
    return v > 0 ? "+" + juce::String (v) : juce::String (v);
}

juce::String integer (float value) { return juce::String (roundHalfEven (value)); }

juce::String percent (float value) { return juce::String (roundHalfEven (value * 100.0f)); }

juce::String pan (float value)
{
    // The negated test also returns "C" for NaN, where std::abs gives NaN and every comparison
    // fails.
    if (! (std::abs (value) >= 0.005f))
        return "C";
    return (value < 0.0f ? "L" : "R") + juce::String (roundHalfEven (std::abs (value) * 100.0f));
}

juce::String milliseconds (float seconds) { return juce::String (roundHalfEven (seconds * 1000.0f)) + " ms"; }
} // namespace zelv::paneltext
