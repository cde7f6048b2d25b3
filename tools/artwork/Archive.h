#pragma once

#include "SpriteSheet.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace art
{
// Paints one sprite at its stored pixel size.
juce::Image renderElement (const Element&);

struct RenderedSprite
{
    const Element* element = nullptr;
    juce::MemoryBlock png;
};

// Paints and encodes every sprite of the sheet, on several threads; the
// result is in sheet order and does not depend on the number of threads.
std::vector<RenderedSprite> renderSheet (int threads);

// The sprite archive: layout file, font and pictures, with fixed timestamps,
// so that the same inputs always give the same bytes.
juce::MemoryBlock buildArchive (const std::vector<RenderedSprite>&, const juce::MemoryBlock& font);
} // namespace art
