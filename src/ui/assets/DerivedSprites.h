#pragma once

#include "ui/assets/Assets.h"
#include "ui/assets/SpriteTables.h"

#include <functional>

// Sprites computed from the layout sprites by per-pixel arithmetic: greyed and
// neutral variants, bright flash overlays, grid states and white label masks.
// Sources are only read; every derived picture is a fresh ARGB picture.
namespace zelv::derived
{
// How much bluer than red (0 to 1).
float blueAmount (juce::Colour c) noexcept;

// How much greener than both red and blue (0 to 1).
float greenAmount (juce::Colour c) noexcept;

// Turns the coloured pixels of `area` (pixel coordinates inside `image`) towards
// grey, in place, as far as `amount` says (0 to 1) for each pixel.
void neutralise (juce::Image& image, juce::Rectangle<int> area, const std::function<float (juce::Colour)>& amount);

// A canvas area in pixels of the source's picture (scale = picture width /
// sprite width, halves to even), cut to the picture. Empty when the sprite has
// no usable width or the area misses the picture.
juce::Rectangle<int> canvasAreaToPixels (const Sprite& source, juce::Rectangle<float> area);

// A deep ARGB copy of `area` of `source` (never shares pixels with it).
juce::Image copyAsArgb (const juce::Image& source, juce::Rectangle<int> area);

// The white glow mask of one flash label cut from its block; false when the
// area holds no ink.
bool makeLabelMask (const Sprite& block, juce::Rectangle<float> area, Sprite& label);

// Adds every derived sprite whose sources are present, in construction order.
void addDerivedSprites (std::map<juce::String, Sprite>& sprites);

// The names addDerivedSprites can make, in construction order.
juce::StringArray derivedSpriteNames();
} // namespace zelv::derived
