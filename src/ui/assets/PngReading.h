#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

// PNG reading that never crashes. JUCE 7's PNG reader crashes on the first
// error the PNG library reports (its error handler returns instead of jumping
// out), so a PNG reaches it only after a full check: intact chunk structure and
// checksums, a valid header and palette, and image data that inflates to every
// row with a known filter. The common 8-bit RGB and RGBA pictures are decoded
// here directly, in one pass, to the same pixels JUCE's reader gives.
namespace zelv
{
// True when JUCE's picture loader would hand the bytes to its PNG reader (it
// looks only at bytes 1 to 3).
bool takenForPng (const void* data, size_t size) noexcept;

// True when the bytes are a PNG that decodes without a single error.
bool looksLikeDecodablePng (const void* data, size_t size);

// The picture, or an invalid one when the PNG is broken in any way.
juce::Image decodePng (const void* data, size_t size);
} // namespace zelv
