/*
 * Tests that turn sprites into images sized for a given display scale. The sprite's width and
 * height, not its picture's size, set the target size. Sizes round half to even and never drop
 * below one pixel. A scale that keeps the picture's size reuses its pixel data. Area-average
 * resampling is checked pixel by pixel against an exact area mean worked out by the helpers.
 * Indicator sprites are cropped to the box of their non-transparent pixels.
 */
#include "assets/AssetArchiveBuilder.h"
#include "ui/assets/ScaledSprites.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zelv;

namespace
{
// w and h are the sprite's design size that displaySize scales, independent of the picture's pixel
// size, as the 4x4 picture in the size cases shows.
Sprite spriteOf (float w, float h, juce::Image picture) { return { std::move (picture), 0.0f, 0.0f, w, h }; }

// A 1-pixel black and white checkerboard.
juce::Image checkerboard (int w, int h)
{
    // The image is left uncleared because the loop sets every pixel.
    juce::Image image (juce::Image::ARGB, w, h, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, ((x + y) % 2) != 0 ? juce::Colours::white : juce::Colours::black);
    return image;
}

// The exact mean of the source area under each target pixel, for one channel.
double exactAreaMean (const juce::Image& source, double x0, double y0, double x1, double y1)
{
    double sum = 0, area = 0;
    // The loops visit every source pixel the box touches, weighted by the overlap; x0 = 1.5 and x1
    // = 3 give column 1 a weight of 0.5 and column 2 a weight of 1.
    for (int y = (int) std::floor (y0); y < (int) std::ceil (y1); ++y)
        for (int x = (int) std::floor (x0); x < (int) std::ceil (x1); ++x)
        {
            const double w = (juce::jmin (x1, x + 1.0) - juce::jmax (x0, (double) x))
                             * (juce::jmin (y1, y + 1.0) - juce::jmax (y0, (double) y));
            sum += w * source.getPixelAt (x, y).getRed();
            area += w;
        }
    // Dividing by the summed weights, not the box size, keeps the mean right for a box that partly
    // leaves the image.
    return sum / area;
}

// Largest difference in the red channel from the exact area mean.
double worstError (const juce::Image& source, const juce::Image& result)
{
    // Target pixel x covers source columns x*fx to (x+1)*fx; at 300 to 100, fx is 3, so each
    // target pixel averages a 3x3 block.
    const double fx = (double) source.getWidth() / result.getWidth();
    const double fy = (double) source.getHeight() / result.getHeight();
    double worst = 0;
    for (int y = 0; y < result.getHeight(); ++y)
        for (int x = 0; x < result.getWidth(); ++x)
            worst = juce::jmax (worst, std::abs (result.getPixelAt (x, y).getRed()
                                                 - exactAreaMean (source, x * fx, y * fy, (x + 1) * fx, (y + 1) * fy)));
    return worst;
}
} // namespace

TEST (ScaledSprites, SizesRoundHalvesToEvenAndNeverVanish)
{
    struct Case
    {
        float w, h, scale;
        int width, height;
    };
    // 909*0.2 = 181.8 rounds to 182 and 266*0.2 = 53.2 rounds to 53.
    const Case cases[] = {
        { 20, 20, 0.01f, 1, 1 }, // 0.2 rounds to 0, raised to 1
        { 5700, 4200, 1.0f / 3.0f, 1900, 1400 },
        { 5, 7, 0.5f, 2, 4 }, // 2.5 -> 2, 3.5 -> 4
        { 909, 266, 0.2f, 182, 53 },
        { 60, 23, 2.0f, 120, 46 },
    };
    juce::ScopedJuceInitialiser_GUI gui;
    for (const auto& c : cases)
    {
        const auto sprite = spriteOf (c.w, c.h, assettest::filledPicture (4, 4, juce::Colours::red));
        EXPECT_EQ (displaySize (sprite, c.scale), juce::Point<int> (c.width, c.height));
        const auto scaled = scaleSprite (sprite, c.scale, false);
        EXPECT_EQ (scaled.image.getWidth(), c.width);
        EXPECT_EQ (scaled.image.getHeight(), c.height);
    }
}

TEST (ScaledSprites, EqualSizeSharesTheStorePixels)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto picture = assettest::filledPicture (40, 30, juce::Colours::green);
    std::map<juce::String, Sprite> sprites { { "a", spriteOf (40, 30, picture) },
                                             { "b", spriteOf (80, 60, picture) },
                                             { "empty", spriteOf (10, 10, {}) } };
    // At scale 1 "a" needs 40x30, its picture's own size, so it shares the pixels; "b" needs 80x60
    // and gets a new image.
    const auto cache = buildScaledCache (sprites, 1.0f);
    EXPECT_EQ (cache.at ("a").image.getPixelData(), picture.getPixelData());
    EXPECT_NE (cache.at ("b").image.getPixelData(), picture.getPixelData());
    EXPECT_FALSE (cache.at ("empty").image.isValid());
    // Only "b" owns pixels: 80*60 pixels at 4 bytes each.
    EXPECT_EQ (ownedPixelBytes (cache, sprites), (size_t) 80 * 60 * 4);
}

TEST (ScaledSprites, AreaAverageMatchesTheExactMean)
{
    juce::ScopedJuceInitialiser_GUI gui;
    const auto board = checkerboard (300, 300);

    // At a third, JUCE's bilinear rescale aliases a fine checkerboard to
    // black and white; the exact mean is mid grey everywhere.
    const auto ours = resampleByArea (board, 100, 100);
    EXPECT_LE (worstError (board, ours), 1.0);
    const auto bilinear = board.rescaled (100, 100, juce::Graphics::highResamplingQuality);
    EXPECT_GT (worstError (board, bilinear), 60.0);

    // Fractional steps, both directions and a picture without alpha.
    const auto rgb = board.convertedToFormat (juce::Image::RGB);
    // 300/77 and 300/131 give fractional steps; 451 wide enlarges while 7 high shrinks.
    EXPECT_LE (worstError (rgb, resampleByArea (rgb, 77, 131)), 1.0);
    EXPECT_LE (worstError (board, resampleByArea (board, 451, 7)), 1.0);

    // A flat area keeps its exact colour, transparency included.
    const auto flatSource = assettest::filledPicture (97, 53, juce::Colour (0x80336699));
    const auto flat = resampleByArea (flatSource, 31, 17);
    for (auto p : { juce::Point<int> (0, 0), juce::Point<int> (15, 8), juce::Point<int> (30, 16) })
        EXPECT_EQ (flat.getPixelAt (p.x, p.y), flatSource.getPixelAt (0, 0));
}

TEST (ScaledSprites, IndicatorsAreCroppedToTheirInk)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Image picture (juce::Image::ARGB, 100, 100, true);
    picture.clear ({ 40, 10, 20, 30 }, juce::Colours::white);

    EXPECT_EQ (inkBounds (picture), juce::Rectangle<int> (40, 10, 20, 30));
    EXPECT_TRUE (inkBounds (juce::Image (juce::Image::ARGB, 5, 5, true)).isEmpty());
    // An RGB image has no alpha, so every pixel counts as ink.
    EXPECT_EQ (inkBounds (juce::Image (juce::Image::RGB, 5, 5, true)), juce::Rectangle<int> (5, 5));

    EXPECT_TRUE (isIndicatorName ("filter_cutoff_tacca"));
    EXPECT_TRUE (isIndicatorName ("osc_pw_tacca_ON_neutro"));
    EXPECT_FALSE (isIndicatorName ("SFONDO"));

    // At 0.25 the 200x200 sprite shows at 50x50, half the 100x100 picture, so the ink box
    // (40,10,20,30) maps to (20,5,10,15).
    const auto scaled = scaleSprite (spriteOf (200, 200, picture), 0.25f, true);
    EXPECT_EQ (scaled.size, juce::Point<int> (50, 50));
    EXPECT_EQ (scaled.box, juce::Rectangle<int> (20, 5, 10, 15));
    EXPECT_EQ (scaled.image.getBounds(), juce::Rectangle<int> (10, 15));
    // The cropped image starts at the ink's corner, so (5,7) lies inside the white fill.
    EXPECT_EQ (scaled.image.getPixelAt (5, 7), juce::Colours::white);
}
