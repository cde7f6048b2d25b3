/*
 * Checks the rules that build extra sprites from loaded ones: the colour amount functions,
 * in-place neutralising, bright overlays, greyed labels and blocks, ink-box label masks, master
 * and grid variants, and the glow picture with its kernel size. Most tests build tiny pictures
 * with chosen pixels, wrap them as zelv::Sprite with a canvas rectangle, run addDerivedSprites on
 * a name-keyed map, and read pixels back with a tolerance. The pixel size of a picture against its
 * canvas rectangle sets the scale, so the same area lands on different pixels at scale one, two, a
 * quarter or a tenth. Later tests build a complete set of sources to check names, counts, missing
 * sources and that sources are neither changed nor share pixels.
 */
#include "assets/AssetArchiveBuilder.h"
#include "ui/assets/Assets.h"
#include "ui/assets/DerivedSprites.h"
#include "ui/assets/SpriteGlow.h"

#include <gtest/gtest.h>

using namespace assettest;
using zelv::Sprite;
using SpriteMap = std::map<juce::String, Sprite>;

namespace
{
struct DerivedSprites : ::testing::Test
{
    // JUCE must be initialised for image and graphics work in every test.
    juce::ScopedJuceInitialiser_GUI gui;
};

struct Rgba
{
    // Plain ints, so the differences taken by EXPECT_NEAR cannot wrap as unsigned bytes would.
    int r, g, b, a;
};

Rgba rgbaOf (juce::Colour c) { return { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() }; }

// Pixels are stored premultiplied, so translucent ones read back a few units off
// (white at alpha 200 reads back as 253).
void expectPixel (const juce::Image& image, int x, int y, Rgba expected, int tolerance = 1)
{
    // getPixelAt returns an unpremultiplied colour, which is why translucent pixels need a
    // tolerance.
    const Rgba got = rgbaOf (image.getPixelAt (x, y));
    EXPECT_NEAR (got.a, expected.a, tolerance) << "alpha at " << x << "," << y;
    // A fully transparent pixel carries no reliable colour once premultiplied, so only its alpha
    // is checked.
    if (expected.a == 0)
        return;
    EXPECT_NEAR (got.r, expected.r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR (got.g, expected.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR (got.b, expected.b, tolerance) << "blue at " << x << "," << y;
}

juce::Image pictureOf (int w, int h, std::initializer_list<std::pair<juce::Point<int>, juce::Colour>> pixels,
                       juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image = filledPicture (w, h, background);
    // Pixels are set in list order on top of the background, so a later entry at the same spot
    // wins.
    for (const auto& [at, colour] : pixels)
        image.setPixelAt (at.x, at.y, colour);
    return image;
}

Sprite spriteOf (juce::Image image, juce::Rectangle<float> r)
{
    // Field order is image, x, y, w, h, matching rectOf below.
    return { image, r.getX(), r.getY(), r.getWidth(), r.getHeight() };
}

juce::Rectangle<float> rectOf (const Sprite& s) { return { s.x, s.y, s.w, s.h }; }

juce::MemoryBlock rawBytes (const juce::Image& image)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    juce::MemoryBlock block;
    for (int y = 0; y < data.height; ++y)
        block.append (data.getLinePointer (y), (size_t) (data.width * data.pixelStride));
    return block;
}

//==============================================================================
TEST_F (DerivedSprites, AmountFunctions)
{
    struct Case
    {
        juce::uint8 r, g, b;
        float blue, green;
    };
    // The first three cases differ only in blue: 108 gives a blue amount of 0, 116 gives 0.5 and
    // 124 gives 1, which pins the ramp between them. Pure green gives a green amount of 1 and no
    // blue.
    const Case cases[] = {
        { 100, 0, 108, 0.0f, 0.0f },      { 100, 0, 124, 1.0f, 0.0f }, { 100, 0, 116, 0.5f, 0.0f },
        { 50, 90, 80, 1.0f, 0.125f },     { 0, 255, 0, 0.0f, 1.0f },   { 200, 50, 10, 0.0f, 0.0f },
        { 90, 110, 100, 0.125f, 0.125f },
    };
    for (const auto& c : cases)
    {
        const juce::Colour colour = juce::Colour::fromRGB (c.r, c.g, c.b);
        // EXPECT_FLOAT_EQ allows only a few units of float rounding, so the amounts must come out
        // as these exact fractions.
        EXPECT_FLOAT_EQ (zelv::derived::blueAmount (colour), c.blue) << colour.toString();
        EXPECT_FLOAT_EQ (zelv::derived::greenAmount (colour), c.green) << colour.toString();
    }
}

TEST_F (DerivedSprites, NeutraliseTurnsColouredPixelsGrey)
{
    const auto all = [] (juce::Colour) { return 1.0f; };
    juce::Image image = pictureOf (4, 1,
                                   { { { 0, 0 }, juce::Colour::fromRGB (200, 40, 60) }, // bright
                                     { { 1, 0 }, juce::Colour::fromRGB (40, 20, 10) }, // dark
                                     { { 2, 0 }, juce::Colour::fromRGBA (200, 40, 60, 127) }, // soft edge
                                     { { 3, 0 }, juce::Colour::fromRGB (0, 0, 255) } });
    const juce::MemoryBlock before = rawBytes (image);

    // A zero-width area and a negative-height area must both be treated as empty.
    zelv::derived::neutralise (image, { 0, 0, 0, 1 }, all);
    zelv::derived::neutralise (image, { 0, 0, 4, -1 }, all);
    EXPECT_EQ (rawBytes (image), before) << "an empty area changes nothing";

    // Pure blue gets amount 0 and every other pixel gets 1, so one call checks both the full and
    // the skipped case.
    zelv::derived::neutralise (image, { 0, 0, 4, 1 }, [] (juce::Colour c) { return c.getBlue() == 255 ? 0.0f : 1.0f; });
    expectPixel (image, 0, 0, { 200, 200, 200, 255 }); // opaque and bright: its brightest channel
    expectPixel (image, 1, 0, { 25, 25, 25, 255 }); // opaque and dark: its luma
    expectPixel (image, 2, 0, { 126, 126, 126, 25 }, 6); // half transparent: 1.4 x luma, alpha x 0.2
    expectPixel (image, 3, 0, { 0, 0, 255, 255 }, 0); // amount 0: untouched

    juce::Image half = pictureOf (1, 1, { { { 0, 0 }, juce::Colour::fromRGB (200, 40, 60) } });
    // At amount 0.5 each channel sits halfway between the original and the grey, here 200 from the
    // brightest channel: green (40 + 200) / 2 = 120, blue (60 + 200) / 2 = 130, red stays 200.
    zelv::derived::neutralise (half, half.getBounds(), [] (juce::Colour) { return 0.5f; });
    const Rgba mixed = rgbaOf (half.getPixelAt (0, 0));
    EXPECT_NEAR (mixed.r, 200, 1);
    EXPECT_NEAR (mixed.g, 120, 2);
    EXPECT_NEAR (mixed.b, 130, 2);
}

TEST_F (DerivedSprites, BrightOverlaysKeepOnlyTheLitParts)
{
    // Canvas rectangles of the two sources. Each bright sprite must keep its source's rectangle
    // exactly.
    const juce::Rectangle<float> monoRect (3636, 153, 384, 220), syncRect (4186, 2537, 213, 213);
    SpriteMap sprites {
        { "voice_MONO_ON", spriteOf (pictureOf (4, 1,
                                                { { { 1, 0 }, juce::Colour::fromRGB (128, 128, 128) },
                                                  { { 2, 0 }, juce::Colour::fromRGB (0, 0, 255) },
                                                  { { 3, 0 }, juce::Colour::fromRGB (20, 40, 180) } }),
                                     monoRect) },
        { "lfo_sync_ON", spriteOf (pictureOf (3, 1,
                                              { { { 0, 0 }, juce::Colour::fromRGB (100, 100, 110) },
                                                { { 1, 0 }, juce::Colour::fromRGB (210, 100, 40) },
                                                { { 2, 0 }, juce::Colour::fromRGB (160, 0, 0) } }),
                                   syncRect) },
    };
    // Only the two sources named in the map exist, so only their BRIGHT sprites can appear.
    zelv::derived::addDerivedSprites (sprites);

    const Sprite& mono = sprites.at ("voice_MONO_BRIGHT");
    EXPECT_EQ (rectOf (mono), monoRect);
    expectPixel (mono.image, 0, 0, { 0, 0, 0, 0 }, 0); // transparent stays transparent
    expectPixel (mono.image, 1, 0, { 0, 0, 0, 0 }, 0); // grey has no blue weight
    expectPixel (mono.image, 2, 0, { 0, 0, 255, 255 }, 0); // pure blue: full weight, capped
    expectPixel (mono.image, 3, 0, { 26, 52, 236, 227 }, 3); // weight 0.89: brightened by 31 %

    const Sprite& sync = sprites.at ("lfo_sync_BRIGHT");
    EXPECT_EQ (rectOf (sync), syncRect);
    expectPixel (sync.image, 0, 0, { 0, 0, 0, 0 }, 0); // brightest channel below 0.45
    expectPixel (sync.image, 1, 0, { 255, 135, 54, 255 }, 1); // at 0.8 or above: +35 %
    expectPixel (sync.image, 2, 0, { 188, 0, 0, 129 }, 1); // weight 0.51

    // Without voice_POLY_ON or lfo_retrig_ON, their bright sprites must not be made.
    EXPECT_EQ (sprites.count ("voice_POLY_BRIGHT"), 0u);
    EXPECT_EQ (sprites.count ("lfo_retrig_BRIGHT"), 0u);
}

TEST_F (DerivedSprites, GreyedStereoRatioLabelAtScaleOneAndTwo)
{
    for (int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        // the label area starts 12, 20 canvas units into the block
        const juce::Rectangle<float> blockRect (4800, 3800, 300, 200);
        const juce::Colour grey = juce::Colour::fromRGB (90, 90, 90);
        // The picture is 300 × scale by 200 × scale pixels for a 300 by 200 canvas rectangle,
        // which gives the scale.
        juce::Image picture = filledPicture (300 * scale, 200 * scale, grey);
        // Both marked pixels sit at the label area's origin, so they land on label pixels (0, 0)
        // and (1, 0).
        picture.setPixelAt (12 * scale, 20 * scale, juce::Colour::fromRGBA (0, 0, 255, 200));
        picture.setPixelAt (12 * scale + 1, 20 * scale, juce::Colour::fromRGB (100, 0, 110));

        SpriteMap sprites { { "LFO_FX_blocco", spriteOf (picture, blockRect) } };
        zelv::derived::addDerivedSprites (sprites);

        const Sprite& label = sprites.at ("delay_st_ratio_scritta_OFF");
        EXPECT_EQ (rectOf (label), zelv::stereoRatioLabelArea);
        // The cut is measured in source pixels, so it doubles at scale two.
        ASSERT_EQ (label.image.getBounds(), juce::Rectangle<int> (0, 0, 216 * scale, 148 * scale));
        EXPECT_EQ (label.image.getFormat(), juce::Image::ARGB);
        expectPixel (label.image, 0, 0, { 105, 106, 113, 200 }, 4); // fully blue: the lit tone, own alpha
        expectPixel (label.image, 1, 0, { 91, 8, 100, 255 }, 2); // slightly blue: partly toned
        expectPixel (label.image, 5, 5, rgbaOf (grey), 0); // not blue: unchanged
    }
}

TEST_F (DerivedSprites, AreasOutsideOrWithoutScaleGiveEmptyResults)
{
    struct Case
    {
        const char* label;
        juce::Rectangle<float> blockRect;
        juce::Rectangle<int> expectedCut; // of the greyed label
    };
    // With the block at (4800, 3800) the label starts 12, 20 units in. Moved to (4900, 3900), the
    // block starts 88, 80 units past the label's start, so only 216 − 88 = 128 by 148 − 80 = 68
    // pixels remain. At the origin the block never reaches the label, and zero or negative width
    // gives no scale.
    const Case cases[] = {
        { "partly outside", { 4900, 3900, 300, 200 }, { 0, 0, 128, 68 } },
        { "wholly outside", { 0, 0, 300, 200 }, {} },
        { "zero width", { 4800, 3800, 0, 200 }, {} },
        { "negative width", { 4800, 3800, -300, 200 }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        SpriteMap sprites { { "LFO_FX_blocco",
                              spriteOf (filledPicture (300, 200, juce::Colours::white), c.blockRect) } };
        zelv::derived::addDerivedSprites (sprites);

        ASSERT_EQ (sprites.count ("delay_st_ratio_scritta_OFF"), 1u);
        const Sprite& label = sprites.at ("delay_st_ratio_scritta_OFF");
        EXPECT_EQ (label.image.getBounds(), c.expectedCut);
        // An empty cut must come as an invalid image, not a blank one, while the label keeps its
        // canvas rectangle.
        EXPECT_EQ (label.image.isValid(), ! c.expectedCut.isEmpty());
        EXPECT_EQ (rectOf (label), zelv::stereoRatioLabelArea);
        // drift_rate_scritta is built from the same block, so an empty cut must not produce it.
        EXPECT_EQ (sprites.count ("drift_rate_scritta"), 0u); // no label mask from an empty cut
    }
}

TEST_F (DerivedSprites, NeutralBlockGreysOnlyTheTwoControlAreas)
{
    // quarter scale: pulse-width area at pixels (253, 226, 70, 85), distortion at (351, 226, 65, 78)
    const juce::Rectangle<float> blockRect (87, 274, 1696, 1401);
    const juce::Colour blue = juce::Colour::fromRGB (30, 60, 200), green = juce::Colour::fromRGB (30, 200, 60);
    // 1696 by 1401 canvas units at quarter scale give this 424 by 350 picture.
    juce::Image picture = filledPicture (424, 350, blue);
    picture.clear ({ 351, 226, 65, 78 }, green);
    // A second green patch outside both areas checks that green is greyed only inside them.
    picture.clear ({ 10, 10, 5, 5 }, green);

    SpriteMap sprites { { "OSC_ON_blocco", spriteOf (picture, blockRect) } };
    zelv::derived::addDerivedSprites (sprites);
    const Sprite& neutral = sprites.at ("OSC_ON_blocco_neutro");
    EXPECT_EQ (rectOf (neutral), blockRect);
    ASSERT_EQ (neutral.image.getBounds(), picture.getBounds());

    const auto isGrey = [&] (int x, int y)
    {
        const Rgba p = rgbaOf (neutral.image.getPixelAt (x, y));
        return p.r == p.g && p.g == p.b;
    };
    // These two points are the first and last pixels of the pulse-width area: 253 + 70 − 1 = 322
    // and 226 + 85 − 1 = 310.
    EXPECT_TRUE (isGrey (253, 226));
    EXPECT_TRUE (isGrey (322, 310));
    EXPECT_TRUE (isGrey (380, 260)); // green inside the distortion area
    EXPECT_FALSE (isGrey (252, 226)); // just left of the pulse-width area
    EXPECT_FALSE (isGrey (323, 226)); // just right of it
    EXPECT_FALSE (isGrey (253, 225)); // just above
    EXPECT_FALSE (isGrey (253, 311)); // just below
    expectPixel (neutral.image, 12, 12, rgbaOf (green), 0); // green outside both areas
    expectPixel (neutral.image, 340, 230, rgbaOf (blue), 0); // blue between the areas
}

TEST_F (DerivedSprites, MasterLabelAndGridRules)
{
    struct Case
    {
        const char* source;
        const char* derived;
        juce::Colour in;
        Rgba out;
        int tolerance;
    };
    // Each case feeds one coloured pixel to a single source and expects the derived pixel. Grey,
    // dark and blue inputs may vanish completely, and FORMA keeps colour while lowering alpha for
    // darker input.
    const Case cases[] = {
        { "master_scritta", "master_scritta_OFF", juce::Colours::white, { 0xbd, 0xbd, 0xbd, 255 }, 0 },
        { "master_scritta", "master_scritta_OFF", juce::Colour::fromRGB (128, 128, 128), { 0, 0, 0, 0 }, 0 },
        { "master_scritta",
          "master_scritta_OFF",
          juce::Colour::fromRGBA (255, 255, 255, 179),
          { 0xbd, 0xbd, 0xbd, 124 },
          2 }, // reads back as 253
        { "griglia_sinistra_BASE",
          "griglia_sinistra_SPENTA",
          juce::Colour::fromRGB (200, 0, 0),
          { 33, 33, 33, 255 },
          0 },
        { "griglia_destra_BASE",
          "griglia_destra_SPENTA",
          juce::Colour::fromRGBA (200, 0, 0, 64),
          { 33, 33, 33, 255 },
          1 },
        { "griglia_destra_BASE", "griglia_destra_SPENTA", juce::Colour::fromRGB (110, 0, 90), { 24, 24, 24, 128 }, 1 },
        { "griglia_destra_BASE", "griglia_destra_SPENTA", juce::Colour::fromRGB (20, 20, 20), { 0, 0, 0, 0 }, 0 },
        { "griglia_sinistra_MAX",
          "griglia_sinistra_FORMA",
          juce::Colour::fromRGB (200, 100, 20),
          { 200, 100, 20, 255 },
          0 },
        { "griglia_destra_MAX", "griglia_destra_FORMA", juce::Colour::fromRGB (90, 30, 10), { 90, 30, 10, 45 }, 3 },
        { "griglia_destra_MAX", "griglia_destra_FORMA", juce::Colour::fromRGB (50, 50, 200), { 0, 0, 0, 0 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.derived) + " from " + c.in.toString());
        const juce::Rectangle<float> rect (2041, 1809, 450, 406);
        // Pixel 0 stays transparent and pixel 1 carries the case's colour.
        SpriteMap sprites { { c.source, spriteOf (pictureOf (2, 1, { { { 1, 0 }, c.in } }), rect) } };
        zelv::derived::addDerivedSprites (sprites);

        // The source plus exactly one derived sprite, so no other rule fires on this name.
        ASSERT_EQ (sprites.size(), 2u);
        const Sprite& made = sprites.at (c.derived);
        EXPECT_EQ (rectOf (made), rect);
        EXPECT_EQ (made.image.getFormat(), juce::Image::ARGB);
        expectPixel (made.image, 0, 0, { 0, 0, 0, 0 }, 0);
        expectPixel (made.image, 1, 0, c.out, c.tolerance);
    }
}

TEST_F (DerivedSprites, LabelMasksCoverTheWidenedInkBox)
{
    // scale 1: row 0's area starts at (77, 92) in the block, row 1's at (77, 424), row 2's at (77, 756)
    const juce::Rectangle<float> blockRect (3700, 700, 500, 1200);
    juce::Image block = filledPicture (500, 1200, juce::Colours::transparentBlack);
    block.setPixelAt (77 + 10, 92 + 5, juce::Colours::white); // row 0: one inked pixel
    block.setPixelAt (77 + 0, 424 + 50, juce::Colours::white); // row 1: ink at the cut's left edge
    block.setPixelAt (77 + 20, 756 + 20, juce::Colour::fromRGB (125, 125, 125)); // row 2: ink 0.5
    block.setPixelAt (77 + 24, 756 + 20, juce::Colours::white);
    // This faint pixel lies inside row 2's ink box and must keep its strength in the mask.
    block.setPixelAt (77 + 22, 756 + 20, juce::Colours::white.withAlpha ((juce::uint8) 51)); // faint, inside the box
    // This faint pixel lies outside the box and must not widen it, so faint pixels do not count as
    // ink for the box.
    block.setPixelAt (77 + 30, 756 + 30, juce::Colours::white.withAlpha ((juce::uint8) 60)); // faint, outside it
    block.setPixelAt (77 + 40, 756 + 10, juce::Colour::fromRGB (90, 90, 90)); // dark: no ink

    SpriteMap sprites { { "FILTER_UNISON_TUNE_blocco", spriteOf (block, blockRect) } };
    zelv::derived::addDerivedSprites (sprites);

    const Sprite& voice = sprites.at ("unison_voice_scritta");
    // Ink at block (87, 97) is widened by 2 on every side: box from (85, 95), 5 by 5.
    EXPECT_EQ (rectOf (voice), juce::Rectangle<float> (3700 + 77 + 8, 700 + 92 + 3, 5, 5));
    ASSERT_EQ (voice.image.getBounds(), juce::Rectangle<int> (0, 0, 5, 5));
    expectPixel (voice.image, 2, 2, { 255, 255, 255, 255 }, 0);
    expectPixel (voice.image, 0, 0, { 0, 0, 0, 0 }, 0);

    const Sprite& detune = sprites.at ("unison_detune_scritta");
    // Ink at the cut's left edge cannot widen leftwards: x stays at 3777 and the width is 1 + 2 =
    // 3, while y still starts 2 above, at 472.
    EXPECT_EQ (rectOf (detune), juce::Rectangle<float> (3777, 700 + 424 + 48, 3, 5));
    expectPixel (detune.image, 0, 2, { 255, 255, 255, 255 }, 0);

    const Sprite& spread = sprites.at ("unison_spread_scritta");
    // Ink from x 97 to 101 widens to 95 to 103, which is 9 wide, and 5 high around row 776.
    EXPECT_EQ (rectOf (spread), juce::Rectangle<float> (3700 + 77 + 18, 700 + 756 + 18, 9, 5));
    // Mask pixel 2 is the 125-grey pixel, ink 0.5, so alpha near 128 in white.
    expectPixel (spread.image, 2, 2, { 255, 255, 255, 128 }, 4);
    expectPixel (spread.image, 4, 2, { 255, 255, 255, 51 }, 6);
    expectPixel (spread.image, 6, 2, { 255, 255, 255, 255 }, 0);

    EXPECT_EQ (sprites.count ("hard_sync_scritta"), 0u); // no ink in its area
    EXPECT_EQ (sprites.count ("drift_rate_scritta"), 0u); // its block is absent
}

TEST_F (DerivedSprites, LabelMaskAtScaleTwo)
{
    // row 3's area (5397, 3070, 209, 46) lies at pixels (194, 140, 418, 92) of this block
    juce::Image block = filledPicture (800, 1400, juce::Colours::transparentBlack);
    block.setPixelAt (194 + 10, 140 + 5, juce::Colours::white);
    SpriteMap sprites { { "LFO_FX_blocco", spriteOf (block, { 5300, 3000, 400, 700 }) } };
    zelv::derived::addDerivedSprites (sprites);

    // The block is 400 by 700 canvas units in an 800 by 1400 picture, scale 2. Row 3's area starts
    // (97, 70) units in, so pixels (194, 140).
    const Sprite& rate = sprites.at ("drift_rate_scritta");
    EXPECT_EQ (rate.image.getBounds(), juce::Rectangle<int> (0, 0, 5, 5));
    // The ink at (204, 145) widens to a 5 by 5 box from (202, 143). Halved back to canvas units
    // this is 2.5 by 2.5, starting at 5300 + 101 and 3000 + 71.5.
    EXPECT_EQ (rectOf (rate), juce::Rectangle<float> (5300 + (194 + 8) / 2.0f, 3000 + (140 + 3) / 2.0f, 2.5f, 2.5f));
}

//==============================================================================
std::vector<SpriteSpec> everySource()
{
    // all sources at a tenth of their canvas size, white with some blue and red, so every rule finds something
    const std::pair<const char*, juce::Rectangle<float>> sources[] = {
        { "LFO_FX_blocco", { 3790, 1994, 1819, 2109 } },
        { "OSC_ON_blocco", { 87, 274, 1696, 1401 } },
        { "osc_pw_tacca_ON", { 1174, 1146, 234, 234 } },
        { "osc_dist_tacca_ON", { 1572, 1172, 182, 182 } },
        { "voice_MONO_ON", { 3636, 153, 384, 220 } },
        { "voice_POLY_ON", { 3905, 153, 384, 220 } },
        { "voice_LEGATO_ON", { 4174, 153, 384, 220 } },
        { "filtro_HP12_ON", { 5228, 1260, 138, 132 } },
        { "filtro_HP24_ON", { 5228, 1260, 138, 132 } },
        { "filtro_LP12_ON", { 5228, 1328, 138, 132 } },
        { "filtro_LP24_ON", { 5228, 1328, 138, 132 } },
        { "lfo_sync_ON", { 4186, 2537, 213, 213 } },
        { "lfo_retrig_ON", { 4034, 2537, 213, 213 } },
        { "lfo_onda_sine_ON", { 3756, 1936, 367, 314 } },
        { "lfo_onda_tri_ON", { 4005, 1954, 326, 272 } },
        { "lfo_onda_saw_up_ON", { 4220, 1943, 353, 290 } },
        { "lfo_onda_saw_dw_ON", { 4214, 2041, 366, 303 } },
        { "lfo_onda_sqr_ON", { 3759, 2042, 360, 315 } },
        { "lfo_onda_sh_ON", { 3989, 2037, 357, 312 } },
        { "master_scritta", { 2625, 1309, 443, 120 } },
        { "griglia_sinistra_BASE", { 2041, 1809, 450, 406 } },
        { "griglia_sinistra_MAX", { 2041, 1809, 450, 406 } },
        { "griglia_destra_BASE", { 3209, 1809, 450, 406 } },
        { "griglia_destra_MAX", { 3209, 1809, 450, 406 } },
        { "FILTER_UNISON_TUNE_blocco", { 3827, 65, 1673, 1817 } },
        { "SFONDO", { 0, 0, 5700, 4200 } },
        { "hq_ON", { 1799, 93, 198, 209 } },
    };

    std::vector<SpriteSpec> specs;
    for (const auto& [name, rect] : sources)
    {
        // At least 2 pixels each way, so both marked pixels below fit in every picture.
        const int w = juce::jmax (2, juce::roundToInt (rect.getWidth() / 10)),
                  h = juce::jmax (2, juce::roundToInt (rect.getHeight() / 10));
        juce::Image picture = filledPicture (w, h, juce::Colours::white);
        picture.setPixelAt (0, 0, juce::Colours::blue);
        picture.setPixelAt (1, 0, juce::Colours::red);
        specs.push_back ({ name, rect, picture });
    }
    return specs;
}

TEST_F (DerivedSprites, EveryDerivedNameFromACompleteArchive)
{
    const std::vector<SpriteSpec> sources = everySource();
    const juce::MemoryBlock archive = archiveOf (sources);
    // The store runs the derived rules as it loads, so its sprite map already holds them.
    const zelv::Assets assets (archive.getData(), archive.getSize());

    const juce::StringArray derivedNames = zelv::derived::derivedSpriteNames();
    EXPECT_EQ (derivedNames.size(), 32);
    // 32 derived sprites must come on top of the sources, with none replacing a source.
    EXPECT_EQ (assets.sprites.size(), sources.size() + 32);
    for (const auto& name : derivedNames)
    {
        ASSERT_EQ (assets.sprites.count (name), 1u) << name;
        EXPECT_TRUE (assets.sprites.at (name).image.isValid()) << name;
        for (const auto& s : sources)
            EXPECT_NE (s.name, name);
    }
    for (const auto& s : sources)
        EXPECT_EQ (assets.sprites.count (s.name), 1u) << s.name;
}

TEST_F (DerivedSprites, AMissingSourceRemovesOnlyItsOwnDerivedSprites)
{
    const juce::StringArray derivedNames = zelv::derived::derivedSpriteNames();
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        { "voice_POLY_ON", { "voice_POLY_BRIGHT" } },
        { "lfo_onda_sh_ON", { "lfo_onda_sh_BRIGHT" } },
        { "griglia_destra_MAX", { "griglia_destra_FORMA" } },
        { "master_scritta", { "master_scritta_OFF" } },
        { "LFO_FX_blocco",
          { "delay_st_ratio_scritta_OFF", "drift_rate_scritta", "drift_depth_scritta", "drift_titolo_scritta",
            "glide_time_scritta" } },
        { "FILTER_UNISON_TUNE_blocco",
          { "unison_voice_scritta", "unison_detune_scritta", "unison_spread_scritta", "hard_sync_scritta" } },
    };

    // Each case removes one source and checks every derived name: the listed ones must be absent
    // and all others present.
    for (const auto& [missing, gone] : cases)
    {
        SCOPED_TRACE (missing);
        SpriteMap sprites;
        for (const auto& s : everySource())
            if (s.name != missing)
                sprites[s.name] = spriteOf (s.picture, s.rect);
        zelv::derived::addDerivedSprites (sprites);

        for (const auto& name : derivedNames)
        {
            const bool shouldBeGone =
                std::find_if (gone.begin(), gone.end(), [&] (const char* g) { return name == g; }) != gone.end();
            EXPECT_EQ (sprites.count (name), shouldBeGone ? 0u : 1u) << name;
        }
    }
}

TEST_F (DerivedSprites, SourcesNeverChangeAndShareNoPixels)
{
    SpriteMap sprites;
    for (const auto& s : everySource())
    {
        // alternate formats: copies of ARGB pictures are the ones JUCE would share
        const juce::Image picture =
            sprites.size() % 2 == 0 ? s.picture : s.picture.convertedToFormat (juce::Image::RGB);
        sprites[s.name] = spriteOf (picture, s.rect);
    }

    std::map<juce::String, juce::MemoryBlock> before;
    // Copying the map copies the juce::Image handles, which share pixel data with the originals,
    // so these still point at the sources' pixels.
    std::map<juce::String, Sprite> sources = sprites;
    for (const auto& [name, sprite] : sources)
        before[name] = rawBytes (sprite.image);

    zelv::derived::addDerivedSprites (sprites);
    ASSERT_EQ (sprites.size(), sources.size() + 32);

    for (const auto& [name, sprite] : sprites)
    {
        if (sources.count (name) != 0)
            continue;
        if (! sprite.image.isValid())
            continue;
        for (const auto& [sourceName, source] : sources)
            ASSERT_NE (sprite.image.getPixelData(), source.image.getPixelData()) << name << " shares " << sourceName;

        // This copy shares pixel data with the derived sprite. Clearing it must not reach any
        // source, which the byte check below confirms.
        juce::Image scribble (sprite.image);
        scribble.clear (scribble.getBounds(), juce::Colours::green); // must not reach any source
    }

    for (const auto& [name, source] : sources)
    {
        // Each source must keep its pixel data and its bytes after the derived rules have run.
        EXPECT_EQ (sprites.at (name).image.getPixelData(), source.image.getPixelData()) << name;
        EXPECT_EQ (rawBytes (source.image), before[name]) << name;
    }
}

//==============================================================================
TEST_F (DerivedSprites, GlowKernelSizes)
{
    // Heights 0, 1 and 20 all give 5, and 150 and 200 both give 25, so the kernel size is bounded
    // at both ends.
    const std::pair<int, int> cases[] = {
        { 60, 11 }, { 20, 5 }, { 200, 25 }, { 36, 7 }, { 0, 5 }, { 1, 5 }, { 150, 25 }
    };
    for (const auto& [height, size] : cases)
        EXPECT_EQ (zelv::glowKernelSize (height), size) << height;
}

TEST_F (DerivedSprites, GlowOfAPictureWithoutAlphaIsNotEmpty)
{
    for (auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        SCOPED_TRACE (format == juce::Image::RGB ? "RGB" : "ARGB");
        juce::Image source = filledPicture (40, 40, juce::Colours::black, format);
        // A white square from 10 to 29 on black. Pixel (20, 20) is deep inside it and (10, 20) is
        // on its left edge.
        source.clear ({ 10, 10, 20, 20 }, juce::Colours::white);

        const juce::Image glow = zelv::makeGlowPicture (source);
        ASSERT_EQ (glow.getBounds(), source.getBounds());
        // The glow is ARGB even when the source is RGB.
        EXPECT_EQ (glow.getFormat(), juce::Image::ARGB);
        EXPECT_GT (glow.getPixelAt (20, 20).getAlpha(), 200);
        EXPECT_GT (glow.getPixelAt (20, 20).getRed(), 200);
        const juce::uint8 edge = glow.getPixelAt (10, 20).getRed();
        EXPECT_GT (edge, 40); // blurred: neither the white inside nor the black outside
        EXPECT_LT (edge, 220);
    }
    // An empty source gives an invalid picture.
    EXPECT_FALSE (zelv::makeGlowPicture ({}).isValid());
}

TEST_F (DerivedSprites, GlowMatchesTheSquareKernelOfJuce)
{
    // Two passes give the square kernel's pixels within rounding, edges included.
    juce::Random random (7);
    // The heights cover several kernel sizes, including the largest.
    for (const int height : { 20, 69, 120, 200 })
    {
        SCOPED_TRACE (height);
        juce::Image source (juce::Image::ARGB, 90, height, true);
        // About two thirds of the pixels get a random colour and the rest stay transparent.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 90; ++x)
                if (random.nextInt (3) != 0)
                    source.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()));

        const int k = zelv::glowKernelSize (height);
        juce::ImageConvolutionKernel kernel (k);
        // The reference is JUCE's square Gaussian kernel of the same size, with its blur radius
        // set to a third of that size.
        kernel.createGaussianBlur ((float) k / 3.0f);
        juce::Image expected (juce::Image::ARGB, 90, height, true);
        kernel.applyToImage (expected, source, expected.getBounds());

        const juce::Image glow = zelv::makeGlowPicture (source);
        const juce::Image::BitmapData a (glow, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 90 * 4; ++x)
                worst = juce::jmax (worst, std::abs ((int) a.getLinePointer (y)[x] - (int) b.getLinePointer (y)[x]));
        EXPECT_LE (worst, 1);
    }
}
} // namespace
