#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zelv
{
// Size of the square blur kernel for a glow around a picture of the given
// height in pixels: height / 6 made odd, kept within 5 to 25.
int glowKernelSize (int pictureHeight) noexcept;

// The blurred glow picture of `source`: a new ARGB picture of the same size.
// A source without alpha (RGB) is blurred from an ARGB copy, since JUCE's
// convolution does nothing when the two formats differ.
juce::Image makeGlowPicture (const juce::Image& source);
} // namespace zelv
