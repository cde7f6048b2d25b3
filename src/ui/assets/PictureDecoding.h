#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// JPEG and GIF decoding through libjpeg-turbo and giflib with their error
// handling: JUCE 7's loaders crash on damaged files (its JPEG error handler
// returns where the library needs it to jump out, its GIF decoder writes past
// its tables). The pictures come out as JUCE's loaders give them: a JPEG as an
// RGB picture, a GIF's first frame at the frame's size, ARGB with its
// transparent colour cleared when it has one, RGB otherwise.
namespace zelv
{
// The size limits are checked before any pixel memory is taken.
struct PictureLimits
{
    int maxSide;
    juce::int64 maxPixels;

    bool allow (juce::int64 width, juce::int64 height) const noexcept
    {
        return width > 0 && height > 0 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
    }
};

bool isJpeg (const void* data, size_t size) noexcept;
bool isGif (const void* data, size_t size) noexcept;

// Invalid when the data is broken (for a JPEG also when the library had to
// work around damage) or the picture exceeds the limits. A GIF whose
// pixel data stops early keeps the rows read so far, as JUCE's decoder does.
juce::Image decodeJpeg (const void* data, size_t size, PictureLimits limits);
juce::Image decodeGif (const void* data, size_t size, PictureLimits limits);
} // namespace zelv
