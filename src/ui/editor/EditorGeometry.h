#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

// Canvas-to-pixel arithmetic of the editor, as pure functions.
namespace zelv::geometry
{
// Window limits; the window keeps the design canvas's aspect ratio.
inline constexpr int minWidth = 760, minHeight = 560, maxWidth = 2850, maxHeight = 2100;
inline constexpr int fallbackWidth = 1900; // first width without a display

// 5700 / 4200 in single precision, as the constrainer gets it.
double aspectRatio() noexcept;

// The first size of a new editor from the stored width (0 or less: none) and
// the primary display's user area in logical pixels (none without a display).
juce::Point<int> initialSize (int storedWidth, std::optional<juce::Rectangle<int>> userArea) noexcept;

// Height for a width at the canvas's aspect ratio (halves to even).
int heightForWidth (int width) noexcept;

// A canvas rectangle times `scale`, each of x, y, w and h rounded with halves to even.
juce::Rectangle<int> roundedPixels (juce::Rectangle<float> canvas, float scale) noexcept;

// A canvas rectangle times `scale`, taken outwards to whole pixels.
juce::Rectangle<int> enclosingPixels (juce::Rectangle<float> canvas, float scale) noexcept;

// The pixel area to repaint for a canvas area: taken outwards to whole pixels,
// grown by `margin` pixels on every side, clipped to `bounds`.
juce::Rectangle<int> repaintArea (juce::Rectangle<float> canvas, float scale, int margin,
                                  juce::Rectangle<int> bounds) noexcept;

// Left and top edges included, right and bottom excluded.
bool contains (juce::Rectangle<float> area, juce::Point<float> p) noexcept;
} // namespace zelv::geometry
