#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace zelv
{
// Size of the square blur kernel for a glow around a picture of the given
// height in pixels: height / 6 made odd, kept within 5 to 25.
int glowKernelSize (int pictureHeight) noexcept;

// One row of the glow's Gaussian (σ = size / 3), normalised to 1; the square
// kernel is this row times itself.
std::vector<float> glowKernelRow (int size);

// The blurred glow picture of `source`: a new ARGB picture of the same size,
// as JUCE's square convolution kernel of glowKernelSize makes it (pixels
// beyond the edges count as transparent), computed as two passes.
// A source without alpha (RGB) is blurred as an opaque ARGB copy.
juce::Image makeGlowPicture (const juce::Image& source);
} // namespace zelv
