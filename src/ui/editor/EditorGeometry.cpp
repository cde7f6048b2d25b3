/*
 * Converts between canvas units and pixels for the editor window: aspect ratio, height for a
 * width, the first window size, and pixel rectangles for drawing and repaints.
 */
#include "ui/editor/EditorGeometry.h"
#include "ui/assets/PixelRounding.h"
#include "ui/editor/EditorTables.h"

#include <cmath>

namespace zelv::geometry
{
double aspectRatio() noexcept { return (double) (canvasWidth / canvasHeight); }

int heightForWidth (int width) noexcept { return roundHalfEven ((float) (width * (int) canvasHeight) / canvasWidth); }

juce::Point<int> initialSize (int storedWidth, std::optional<juce::Rectangle<int>> userArea) noexcept
{
    int width = fallbackWidth;

    // A stored width is only clamped; without one the screen area decides, and with neither the
    // fallback width is used.
    if (storedWidth > 0)
    {
        width = juce::jlimit (minWidth, maxWidth, storedWidth);
    }
    else if (userArea.has_value())
    {
        // Leave room for the window frame and the standalone wrapper's bar.
        const int a = juce::jmax (userArea->getWidth() - 32, 0);
        const int b = juce::jmax (userArea->getHeight() - 32, 0) - 70;
        const int c = roundHalfEven ((float) b * canvasWidth / canvasHeight);
        // A 1920 × 1080 area gives a = 1888 and b = 1048 - 70 = 978, and the smaller width is then
        // capped at the fallback; minWidth wins on a very small screen.
        width = juce::jlimit (minWidth, fallbackWidth, juce::jmin (a, c));
    }

    return { width, heightForWidth (width) };
}

juce::Rectangle<int> roundedPixels (juce::Rectangle<float> canvas, float scale) noexcept
{
    return { roundHalfEven (canvas.getX() * scale), roundHalfEven (canvas.getY() * scale),
             roundHalfEven (canvas.getWidth() * scale), roundHalfEven (canvas.getHeight() * scale) };
}

juce::Rectangle<int> enclosingPixels (juce::Rectangle<float> canvas, float scale) noexcept
{
    if (! std::isfinite (scale) || ! std::isfinite (canvas.getX()) || ! std::isfinite (canvas.getY())
        || ! std::isfinite (canvas.getWidth()) || ! std::isfinite (canvas.getHeight()))
        return {};

    const auto edge = [] (float v, bool up)
    { return (int) juce::jlimit (-1.0e9f, 1.0e9f, up ? std::ceil (v) : std::floor (v)); };
    // Edges are floored and ceiled separately so partly covered pixels are included, and clamped
    // to ±1e9 so the cast to int stays in range.
    const int left = edge (canvas.getX() * scale, false), top = edge (canvas.getY() * scale, false);
    const int right = edge (canvas.getRight() * scale, true), bottom = edge (canvas.getBottom() * scale, true);
    return { left, top, juce::jmax (0, right - left), juce::jmax (0, bottom - top) };
}

juce::Rectangle<int> repaintArea (juce::Rectangle<float> canvas, float scale, int margin,
                                  juce::Rectangle<int> bounds) noexcept
{
    // The margin is added before clipping to the component bounds.
    return enclosingPixels (canvas, scale).expanded (margin).getIntersection (bounds);
}

bool contains (juce::Rectangle<float> area, juce::Point<float> p) noexcept
{
    // Half-open: a point on the right or bottom edge is outside.
    return p.x >= area.getX() && p.y >= area.getY() && p.x < area.getRight() && p.y < area.getBottom();
}
} // namespace zelv::geometry
