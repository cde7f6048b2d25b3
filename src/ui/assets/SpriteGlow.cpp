/*
 * Makes the glow picture of a sprite with a Gaussian blur split into two one-dimensional passes.
 * glowKernelSize picks an odd width from the picture height, and glowKernelRow gives its
 * normalised weights. makeGlowPicture blurs each row into a float buffer, then blurs that buffer
 * down each column into a new ARGB image.
 */
#include "ui/assets/SpriteGlow.h"
#include "ui/assets/DerivedSprites.h"

#include <cmath>
#include <vector>

namespace zelv
{
int glowKernelSize (int pictureHeight) noexcept
{
    // The | 1 makes an even value odd by adding one: a height of 120 gives 20, then 21; 12 gives
    // 3, raised to 5; 300 gives 51, cut to 25.
    const int k = juce::jmax (0, pictureHeight / 6) | 1;
    return juce::jlimit (5, 25, k);
}

std::vector<float> glowKernelRow (int size)
{
    // exp(-(i² + j²) / 2σ²) is exp(-i² / 2σ²) · exp(-j² / 2σ²): the square
    // kernel normalised to 1 is this row, normalised to 1, times itself.
    const double sigma = (double) size / 3.0, factor = -1.0 / (2.0 * sigma * sigma);
    std::vector<float> row ((size_t) size);
    double sum = 0.0;
    for (int i = 0; i < size; ++i)
    {
        // Taps sit at distances -size/2 to +size/2 from the centre tap; size 5 gives σ = 5/3 and d
        // from -2 to 2.
        const double d = i - size / 2;
        row[(size_t) i] = (float) std::exp (factor * d * d);
        sum += row[(size_t) i];
    }
    for (auto& w : row)
        w = (float) (w / sum);
    return row;
}

juce::Image makeGlowPicture (const juce::Image& source)
{
    if (! source.isValid())
        return {};

    const juce::Image argbSource =
        source.getFormat() == juce::Image::ARGB ? source : derived::copyAsArgb (source, source.getBounds());
    const int w = source.getWidth(), h = source.getHeight();
    const int k = glowKernelSize (h), half = k / 2;
    const auto kernel = glowKernelRow (k);

    // The square Gaussian applied as a row pass and a column pass, on the
    // premultiplied channels, with nothing beyond the picture's edges: the
    // pixels of the square kernel (within rounding) for 2k multiplications
    // a pixel instead of k².
    std::vector<float> rows ((size_t) w * (size_t) h * 4, 0.0f);
    {
        const juce::Image::BitmapData in (argbSource, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
        {
            const juce::uint8* line = in.getLinePointer (y);
            float* out = rows.data() + (size_t) y * (size_t) w * 4;
            for (int x = 0; x < w; ++x)
            {
                float sum[4] {};
                // Taps past the edge are skipped, not renormalised, so the outside counts as
                // transparent; the kernel index sx - x + half stays within 0 to k - 1.
                const int from = juce::jmax (0, x - half), to = juce::jmin (w - 1, x + half);
                for (int sx = from; sx <= to; ++sx)
                {
                    const float weight = kernel[(size_t) (sx - x + half)];
                    const juce::uint8* p = line + sx * in.pixelStride;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += weight * (float) p[c];
                }
                for (int c = 0; c < 4; ++c)
                    out[x * 4 + c] = sum[c];
            }
        }
    }

    juce::Image glow (juce::Image::ARGB, w, h, true);
    const juce::Image::BitmapData out (glow, juce::Image::BitmapData::writeOnly);
    std::vector<float> sums ((size_t) w * 4);
    for (int y = 0; y < h; ++y)
    {
        std::fill (sums.begin(), sums.end(), 0.0f);
        // The same edge rule applies down the columns, reading the float rows so that no rounding
        // happens between the passes.
        const int from = juce::jmax (0, y - half), to = juce::jmin (h - 1, y + half);
        for (int sy = from; sy <= to; ++sy)
        {
            const float weight = kernel[(size_t) (sy - y + half)];
            const float* row = rows.data() + (size_t) sy * (size_t) w * 4;
            for (size_t i = 0; i < sums.size(); ++i)
                sums[i] += weight * row[i];
        }
        juce::uint8* line = out.getLinePointer (y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                line[x * out.pixelStride + c] =
                    (juce::uint8) juce::jmin (255, juce::roundToInt (sums[(size_t) (x * 4 + c)]));
    }
    return glow;
}
} // namespace zelv
