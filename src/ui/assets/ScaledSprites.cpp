/*
 * Makes display-size copies of sprite pictures by area averaging and gathers them per scale.
 * AxisWeights lists, for one axis, which source pixels each target pixel covers and with what
 * fixed-point weights. resampleByArea uses the row table to fold source rows into one row of
 * channel values × 256, and reduceColumns uses the column table to turn that row into 8-bit
 * pixels. scaleSprite joins displaySize, resampleByArea and the inkBounds crop, buildScaledCache
 * runs it over the whole store, and ownedPixelBytes counts pixels the cache does not share with
 * the store.
 */
#include "ui/assets/ScaledSprites.h"
#include "ui/assets/PixelRounding.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelv
{
namespace
{
// Weights are in 1/65536; every target pixel's weights sum to exactly 65536.
constexpr int weightOne = 1 << 16;

// For one axis: which source pixels each target pixel covers and how much.
struct AxisWeights
{
    std::vector<int> first; // first source index of each target pixel
    std::vector<int> count; // number of source pixels it covers
    std::vector<juce::uint32> weights; // `count` weights per target pixel, packed
    std::vector<size_t> offset; // where each target pixel's weights start

    // Worked example, 5 source pixels to 2: the step is 2.5, so target 0 spans 0 to 2.5 and covers
    // source pixels 0, 1 and 2. Their overlaps are 1, 1 and 0.5, which give shares 0.4, 0.4 and
    // 0.2 and weights 26214, 26214 and 13107. Those sum to 65535, and the missing 1 goes to the
    // largest weight.
    AxisWeights (int sourceLength, int targetLength)
    {
        const double step = (double) sourceLength / (double) targetLength;
        first.resize ((size_t) targetLength);
        count.resize ((size_t) targetLength);
        offset.resize ((size_t) targetLength);

        for (int i = 0; i < targetLength; ++i)
        {
            const double from = i * step, to = juce::jmin ((double) sourceLength, (i + 1) * step);
            const int begin = juce::jlimit (0, sourceLength - 1, (int) std::floor (from));
            // Each target pixel gets at least one source pixel, even when enlarging: 2 to 4 gives
            // a step of 0.5, so target 1 spans 0.5 to 1.0, with begin 0, end 1 and one weight of
            // 65536.
            const int end = juce::jlimit (begin + 1, sourceLength, (int) std::ceil (to));

            first[(size_t) i] = begin;
            count[(size_t) i] = end - begin;
            offset[(size_t) i] = weights.size();

            juce::uint32 given = 0;
            for (int j = begin; j < end; ++j)
            {
                const double overlap = juce::jmin (to, (double) j + 1.0) - juce::jmax (from, (double) j);
                const auto w = (juce::uint32) juce::jmax (0, roundHalfEven (overlap / (to - from) * weightOne));
                weights.push_back (w);
                given += w;
            }
            // Rounding leftovers go to the largest share, so flat areas stay exact.
            auto* ws = weights.data() + offset[(size_t) i];
            // std::max_element picks the first of equal largest weights. The correction below can
            // also be negative when the rounded shares overshoot 65536.
            auto* largest = std::max_element (ws, ws + count[(size_t) i]);
            *largest = (juce::uint32) ((juce::int64) *largest + weightOne - (juce::int64) given);
        }
    }
};

// One target row from a row of channel values x 256: all channels of a pixel
// together, so the short sums run side by side.
template <int channels>
void reduceColumns (const AxisWeights& columns, const juce::uint16* reduced, juce::uint8* target, int w,
                    int pixelStride) noexcept
{
    for (int x = 0; x < w; ++x)
    {
        const juce::uint32* wc = columns.weights.data() + columns.offset[(size_t) x];
        const juce::uint16* from = reduced + (size_t) columns.first[(size_t) x] * channels;
        juce::uint32 sum[channels] {}; // each at most 65536 x 65280: fits
        for (int j = 0; j < columns.count[(size_t) x]; ++j)
            for (int c = 0; c < channels; ++c)
                sum[c] += wc[j] * from[j * channels + c];
        for (int c = 0; c < channels; ++c)
            target[x * pixelStride + c] = (juce::uint8) ((sum[c] + (1u << 23)) >> 24);
    }
}

int bytesPerPixel (juce::Image::PixelFormat format) noexcept
{
    return format == juce::Image::ARGB ? 4 : (format == juce::Image::RGB ? 3 : 1);
}
} // namespace

juce::Point<int> displaySize (const Sprite& sprite, float scale) noexcept
{
    return { juce::jmax (1, roundHalfEven ((double) sprite.w * scale)),
             juce::jmax (1, roundHalfEven ((double) sprite.h * scale)) };
}

juce::Image resampleByArea (const juce::Image& source, int w, int h)
{
    if (! source.isValid() || w <= 0 || h <= 0)
        return {};
    // At the same size the source object itself comes back and shares its pixel data, which is how
    // ownedPixelBytes tells such entries apart.
    if (source.getWidth() == w && source.getHeight() == h)
        return source;

    const int sw = source.getWidth(), sh = source.getHeight();
    const auto format = source.getFormat();
    const int channels = bytesPerPixel (format);

    const AxisWeights rows (sh, h), columns (sw, w);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    juce::Image result (format, w, h, false);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    // Rows first: this pass runs over every source pixel and vectorises along
    // the row; the column pass then only sees `h` rows.
    const size_t rowValues = (size_t) sw * (size_t) channels;
    std::vector<juce::uint32> sums (rowValues);
    std::vector<juce::uint16> reduced (rowValues); // channel values x 256

    for (int y = 0; y < h; ++y)
    {
        std::fill (sums.begin(), sums.end(), 0u);
        const juce::uint32* ws = rows.weights.data() + rows.offset[(size_t) y];
        for (int k = 0; k < rows.count[(size_t) y]; ++k)
        {
            const juce::uint32 weight = ws[k];
            const juce::uint8* line = in.getLinePointer (rows.first[(size_t) y] + k);
            // When pixels are tightly packed (stride equal to channel count), the row is one flat
            // run of values; otherwise each channel is picked out by stride.
            if (in.pixelStride == channels)
            {
                for (size_t i = 0; i < rowValues; ++i)
                    sums[i] += weight * line[i];
            }
            else
            {
                for (int x = 0; x < sw; ++x)
                    for (int c = 0; c < channels; ++c)
                        sums[(size_t) (x * channels + c)] += weight * line[x * in.pixelStride + c];
            }
        }
        // Row weights sum to 65536, so each sum is at most 65536 × 255. Shifting by 8 with
        // rounding leaves the value × 256, at most 65280, which fits 16 bits and keeps 8 extra
        // bits for the column pass.
        for (size_t i = 0; i < rowValues; ++i)
            reduced[i] = (juce::uint16) ((sums[i] + (1u << 7)) >> 8);

        juce::uint8* target = out.getLinePointer (y);
        switch (channels)
        {
            case 4:
                reduceColumns<4> (columns, reduced.data(), target, w, out.pixelStride);
                break;
            case 3:
                reduceColumns<3> (columns, reduced.data(), target, w, out.pixelStride);
                break;
            default:
                reduceColumns<1> (columns, reduced.data(), target, w, out.pixelStride);
                break;
        }
    }

    return result;
}

bool isIndicatorName (const juce::String& spriteName) { return spriteName.contains ("_tacca"); }

juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    if (image.getFormat() == juce::Image::RGB)
        return image.getBounds();

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // Alpha sits at indexA within an ARGB pixel; for a single-channel picture, the one byte is the
    // alpha.
    const int alphaOffset = image.getFormat() == juce::Image::ARGB ? juce::PixelARGB::indexA : 0;
    // left starts past the last column and right before the first, so the first inked row sets
    // both; top stays -1 until a row with ink turns up.
    int left = data.width, right = -1, top = -1, bottom = -1;

    for (int y = 0; y < data.height; ++y)
    {
        const juce::uint8* line = data.getLinePointer (y) + alphaOffset;
        int rowLeft = -1, rowRight = -1;
        for (int x = 0; x < data.width; ++x)
            if (line[x * data.pixelStride] != 0)
            {
                if (rowLeft < 0)
                    rowLeft = x;
                rowRight = x;
            }

        if (rowLeft < 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = juce::jmin (left, rowLeft);
        right = juce::jmax (right, rowRight);
    }

    if (top < 0)
        return {};
    // right and bottom are inclusive, hence the + 1: ink only in columns 3 to 5 of row 2 gives x
    // 3, y 2, width 3, height 1.
    return { left, top, right - left + 1, bottom - top + 1 };
}

ScaledSprite scaleSprite (const Sprite& sprite, float scale, bool cropToInk)
{
    ScaledSprite scaled;
    scaled.size = displaySize (sprite, scale);
    scaled.box = { scaled.size.x, scaled.size.y };

    // With no picture, the entry keeps its size and full box but holds an invalid image.
    if (! sprite.image.isValid())
        return scaled;

    scaled.image = resampleByArea (sprite.image, scaled.size.x, scaled.size.y);

    if (cropToInk)
    {
        const auto ink = inkBounds (scaled.image);
        // Fully inked pictures stay whole; an all-transparent one ends with an empty box and no
        // image.
        if (ink != scaled.image.getBounds())
        {
            // A copy, so the rest of the resampled picture is freed.
            scaled.box = ink;
            scaled.image = ink.isEmpty() ? juce::Image() : scaled.image.getClippedImage (ink).createCopy();
        }
    }
    return scaled;
}

std::map<juce::String, ScaledSprite> buildScaledCache (const std::map<juce::String, Sprite>& sprites, float scale)
{
    std::map<juce::String, ScaledSprite> cache;
    for (const auto& [name, sprite] : sprites)
        cache.emplace (name, scaleSprite (sprite, scale, isIndicatorName (name)));
    return cache;
}

size_t ownedPixelBytes (const std::map<juce::String, ScaledSprite>& cache,
                        const std::map<juce::String, Sprite>& sprites)
{
    size_t bytes = 0;
    for (const auto& [name, scaled] : cache)
    {
        if (! scaled.image.isValid())
            continue;
        const auto store = sprites.find (name);
        // Entries sharing the store picture's pixel data add nothing; a name missing from the
        // store is always counted, as width × height × bytesPerPixel.
        if (store != sprites.end() && store->second.image.getPixelData() == scaled.image.getPixelData())
            continue;
        bytes += (size_t) scaled.image.getWidth() * (size_t) scaled.image.getHeight()
                 * (size_t) bytesPerPixel (scaled.image.getFormat());
    }
    return bytes;
}
} // namespace zelv
