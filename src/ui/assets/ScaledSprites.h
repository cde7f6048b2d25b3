#pragma once

#include "ui/assets/Assets.h"

#include <map>

// The display-size copies of the store's pictures that one editor paints from.
// Each picture is resampled once per display scale by area averaging, so that
// painting only places pictures that already have their on-screen pixel size.
namespace zelv
{
// One sprite's picture at display size. Knob indicators keep only their ink:
// `image` holds the part `box` of the `size.x` x `size.y` display-size picture.
struct ScaledSprite
{
    juce::Image image;
    juce::Rectangle<int> box;
    juce::Point<int> size;
};

// Pixel size of a sprite's canvas rectangle at `scale`: each side rounded with
// halves to even, at least 1.
juce::Point<int> displaySize (const Sprite& sprite, float scale) noexcept;

// `source` resampled to w x h by area averaging: each target pixel is the mean
// of the source area it covers (premultiplied channels, so transparent pixels
// do not darken edges). The same size returns `source` itself, sharing pixels.
juce::Image resampleByArea (const juce::Image& source, int w, int h);

// Knob indicators are drawn turned; everything outside their ink is wasted work.
bool isIndicatorName (const juce::String& spriteName);

// The smallest rectangle that holds every pixel with alpha above 0; the whole
// picture for one without alpha, empty for one that is all transparent.
juce::Rectangle<int> inkBounds (const juce::Image& image);

// One sprite at `scale`; an empty picture gives an empty entry.
ScaledSprite scaleSprite (const Sprite& sprite, float scale, bool cropToInk);

// Every sprite of the store at `scale`, indicators cropped to their ink.
std::map<juce::String, ScaledSprite> buildScaledCache (const std::map<juce::String, Sprite>& sprites, float scale);

// Bytes of pixel data that the cache holds beyond the store's own pictures.
size_t ownedPixelBytes (const std::map<juce::String, ScaledSprite>& cache,
                        const std::map<juce::String, Sprite>& sprites);
} // namespace zelv
