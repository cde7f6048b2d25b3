#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{
enum class PanelState
{
    defaults, // every parameter at its default
    showcase, // every section switched on, flashes and meters showing
    silent // defaults with the master level at zero
};

// The whole panel on the 5700 x 4200 canvas, painted from the sprites of the
// given archive as the editor paints them.
juce::Image composePanel (const juce::MemoryBlock& archive, PanelState);

// The canvas reduced to `width` pixels with an area filter.
juce::Image reducePanel (const juce::Image& canvas, int width);
} // namespace art
