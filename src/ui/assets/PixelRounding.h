#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace zelv
{
// Nearest integer with halves to even (the rounding of every canvas-to-pixel
// conversion), kept well inside int range; a non-finite value gives 0.
inline int roundHalfEven (double v) noexcept
{
    if (! std::isfinite (v))
        return 0;
    return (int) std::nearbyint (juce::jlimit (-1.0e9, 1.0e9, v));
}
} // namespace zelv
