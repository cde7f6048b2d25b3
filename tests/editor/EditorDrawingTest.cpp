/*
 * Checks the editor's drawing helpers against a fingerprint sprite store of flat-colour pictures,
 * reading both the editor's own DrawTrace records and the pixels left on a black canvas. The
 * fixture fixes the editor at 1140 by 840, so every expected rectangle is a store rectangle times
 * 0.2, and onDraw appends one trace per draw, which each test clears before the call it checks.
 * The tests cover clamping of indicator angles, placement of stretched versus cached sprites,
 * opacity when a name is missing, the two glow layers and their blur cache, centring of value
 * text, and the scale protocol that waits for a settled size before it rebuilds the scaled cache.
 * The last test renders the shipped sprites to a PNG only when an environment variable names a
 * file.
 */
#include "editor/EditorRig.h"

#include <cmath>
#include <limits>

using namespace editortest;

namespace
{
class EditorDrawing : public EditorRig
{
protected:
    void SetUp() override
    {
        EditorRig::SetUp();
        // Every expected rectangle below is the store rectangle times this 0.2, e.g. the cutoff
        // indicator at x 4258 lands at 851.6 pixels.
        editor->setSize (1140, 840); // drawing scale 0.2
        // Each draw appends its trace, and tests clear the vector first, so traces[0] is the
        // record of the call under test.
        editor->onDraw = [this] (const Editor::DrawTrace& t) { traces.push_back (t); };
    }

    // An opaque black image of the editor's size: fingerprint colours are never black, so any
    // pixel still black was not drawn on.
    juce::Image canvas() const
    {
        juce::Image image (juce::Image::ARGB, 1140, 840, true);
        image.clear (image.getBounds(), juce::Colours::black);
        return image;
    }

    // Compares red, green and blue only, ignoring alpha, so antialiasing and premultiplied
    // rounding of a few steps per channel still match.
    static bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
    }

    std::vector<Editor::DrawTrace> traces;
};
} // namespace

TEST_F (EditorDrawing, IndicatorAnglesClampAndNeverTurnByNaN)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Each pair is a value and the expected angle for a sweep of 135: the value maps linearly from
    // -135 at 0 to +135 at 1, e.g. 0.5 gives 0. Out-of-range values and infinities clamp to the
    // nearest end, and NaN is expected to land at -135.
    const std::pair<float, float> cases[] = {
        { -0.3f, -135 }, { 0.0f, -135 }, { 0.5f, 0 },    { 1.0f, 135 },
        { 1.7f, 135 },   { inf, 135 },   { -inf, -135 }, { std::nanf (""), -135 }
    };
    auto image = canvas();
    juce::Graphics g (image);
    for (const auto& [value, degrees] : cases)
    {
        traces.clear();
        editor->drawTacca (g, "filter_cutoff_tacca", value, 0.0f, 135.0f);
        ASSERT_EQ (traces.size(), 1u);
        EXPECT_FLOAT_EQ (traces[0].angleDegrees, degrees) << "value " << value;
        // The trace rectangle ignores the angle: it is always the store rectangle scaled, (851.6,
        // 196.8, 96.4, 96.4).
        EXPECT_EQ (traces[0].rect, juce::Rectangle<float> (4258, 984, 482, 482) * 0.2f);
    }
    traces.clear();
    // The fourth argument moves the rectangle down by 10 canvas units (984 becomes 994), and a NaN
    // sweep must give an angle of exactly 0 rather than NaN.
    editor->drawTacca (g, "filter_cutoff_tacca", 0.5f, 10.0f, std::nanf (""));
    ASSERT_EQ (traces.size(), 1u);
    EXPECT_EQ (traces[0].angleDegrees, 0.0f);
    EXPECT_FLOAT_EQ (traces[0].rect.getY(), 994.0f * 0.2f);
}

TEST_F (EditorDrawing, PositiveAnglesTurnClockwise)
{
    // Runs once stretching the store's picture and once drawing from a cache built at the matching
    // scale, so both paths must rotate the same way.
    for (const bool cached : { false, true })
    {
        if (cached)
            editor->rebuildScaledCache (0.2f);
        auto image = canvas();
        {
            juce::Graphics g (image);
            editor->drawTacca (g, "filter_cutoff_tacca", 1.0f, 0.0f, 90.0f); // the top mark turns to 3 o'clock
        }
        const auto centre = (juce::Rectangle<float> (4258, 984, 482, 482) * 0.2f).getCentre().roundToInt();
        // The fingerprint indicator's white bar covers the top quarter of the picture, so 0.375 of
        // the side from the centre lies mid-bar: 482 x 0.2 x 0.375 = 36.15, truncated to 36
        // pixels.
        const int reach = (int) (482 * 0.2f * 0.375f);
        EXPECT_TRUE (near (image.getPixelAt (centre.x + reach, centre.y), juce::Colours::white)) << cached;
        // After a +90 turn the bar sits only to the right of the centre, so the left and top
        // probes must show no white.
        EXPECT_FALSE (near (image.getPixelAt (centre.x - reach, centre.y), juce::Colours::white)) << cached;
        EXPECT_FALSE (near (image.getPixelAt (centre.x, centre.y - reach), juce::Colours::white)) << cached;
    }
}

TEST_F (EditorDrawing, CachedPicturesLandOnTheirRectangle)
{
    // (408.2, 361.8, 90, 81.2) in pixels; these fractional edges are why the probes step a pixel
    // inward and outward.
    const juce::Rectangle<float> rect = juce::Rectangle<float> (2041, 1809, 450, 406) * 0.2f;
    const auto colour = fingerprintColour ("griglia_sinistra_BASE");

    // Stretched from the store's picture, from a cache of another scale, and
    // placed at its own size from the cache of this scale: the same place.
    for (const float cacheScale : { 0.0f, 0.3f, 0.2f })
    {
        // The cache persists across iterations, so the order matters: 0.0 first draws with no
        // cache at all, 0.3 draws from a mismatched cache, and 0.2 from a matching one.
        if (cacheScale > 0.0f)
            editor->rebuildScaledCache (cacheScale);
        auto image = canvas();
        {
            juce::Graphics g (image);
            editor->drawSprite (g, "griglia_sinistra_BASE", 0.0f, 0.0f);
        }
        // Inside by a pixel: the colour; outside by a pixel: untouched.
        const auto inner = rect.reduced (1.0f).getSmallestIntegerContainer().reduced (1);
        const auto outer = rect.expanded (1.0f).getSmallestIntegerContainer();
        // getBottomRight is one past the last pixel, hence the minus one for the inner box; for
        // the outer box it is left as is, so it lies outside.
        for (auto p : { inner.getTopLeft(), inner.getBottomRight() - juce::Point<int> (1, 1) })
            EXPECT_TRUE (near (image.getPixelAt (p.x, p.y), colour)) << cacheScale << " at " << p.toString();
        for (auto p : { outer.getTopLeft(), outer.getBottomRight() })
            EXPECT_EQ (image.getPixelAt (p.x, p.y), juce::Colours::black) << cacheScale << " at " << p.toString();
    }
    // 450 x 0.2 = 90 and 406 x 0.2 = 81.2, rounded to 81.
    EXPECT_EQ (editor->scaledCache.at ("griglia_sinistra_BASE").image.getBounds(), juce::Rectangle<int> (90, 81));

    // drawSpriteAt centres the sprite's own size on the point.
    traces.clear();
    auto image = canvas();
    juce::Graphics g (image);
    editor->drawSpriteAt (g, "adsr_pomello", { 2705, 2000 });
    ASSERT_EQ (traces.size(), 1u);
    // Only the sprite's size comes from the store (196 x 192); its store position is ignored, so
    // the origin is (2607, 1904) before scaling.
    EXPECT_EQ (traces[0].rect, juce::Rectangle<float> (2705 - 98, 2000 - 96, 196, 192) * 0.2f);
}

TEST_F (EditorDrawing, OpacityRulesForMissingSprites)
{
    const auto white = assettest::filledPicture (4, 4, juce::Colours::white);
    // Draws, then stamps a white 4 by 4 image with whatever opacity the graphics context now
    // holds, and reads the result at (1, 1): white at 0.5 opacity over black reads as mid grey.
    auto probeAfter = [&] (auto&& draw)
    {
        auto image = canvas();
        juce::Graphics g (image);
        draw (g);
        g.drawImageAt (white, 0, 0);
        return image.getPixelAt (1, 1);
    };

    editor->spriteAlpha = 0.5f;
    // drawSprite sets the opacity first, even for a name the store lacks ...
    EXPECT_TRUE (near (probeAfter ([&] (juce::Graphics& g) { editor->drawSprite (g, "no_such", 0, 0); }),
                       juce::Colour::greyLevel (0.5f)));
    // ... drawTacca leaves the graphics untouched.
    EXPECT_TRUE (near (probeAfter ([&] (juce::Graphics& g) { editor->drawTacca (g, "no_such", 0, 0, 135); }),
                       juce::Colours::white));
    // Neither call found a picture, so neither recorded a trace.
    EXPECT_TRUE (traces.empty());
}

TEST_F (EditorDrawing, GlowLayersAndTheirCache)
{
    // Alphas as bytes: 0.9 x 255 is 229.5 on paper and a hair either side in floats.
    const std::pair<float, std::pair<float, float>> cases[] = {
        { 0.0f, { 0, 0 } }, { 1.0f, { 229.5f, 140 } }, { 2.0f, { 255, 255 } }, { std::nanf (""), { 0, 0 } }
    };
    auto image = canvas();
    juce::Graphics g (image);
    for (const auto& [intensity, alphas] : cases)
    {
        traces.clear();
        editor->drawSpriteGlow (g, "osc_scritte", 1146.73f, intensity);
        ASSERT_EQ (traces.size(), 2u);
        EXPECT_EQ (traces[0].text, "glow");
        EXPECT_NEAR (traces[0].colour.getAlpha(), alphas.first, 0.5f);
        EXPECT_NEAR (traces[1].colour.getAlpha(), alphas.second, 0.5f);
        // The second layer's Y is the store's 1454 plus the vertical offset, then scaled: (1454 +
        // 1146.73) x 0.2.
        EXPECT_FLOAT_EQ (traces[1].rect.getY(), (1454 + 1146.73f) * 0.2f);
    }

    // One blur per name and picture size: reused, then redone at a new size.
    const auto firstGlow = editor->glowCache.at ("osc_scritte");
    // The blur was made from the store's picture at full size, 883 by 69, because no scaled cache
    // exists yet.
    EXPECT_EQ (firstGlow.getBounds(), juce::Rectangle<int> (883, 69)); // the store's picture: no cache yet
    editor->drawSpriteGlow (g, "osc_scritte", 0, 1);
    // Equal pixel data pointers show the same image was reused rather than blurred again.
    EXPECT_EQ (editor->glowCache.at ("osc_scritte").getPixelData(), firstGlow.getPixelData());
    editor->rebuildScaledCache (0.2f);
    editor->drawSpriteGlow (g, "osc_scritte", 0, 1);
    // After the cache is built at 0.2, the glow is redone from the scaled picture: 883 x 0.2 =
    // 176.6 and 69 x 0.2 = 13.8, rounded to 177 by 14.
    EXPECT_EQ (editor->glowCache.at ("osc_scritte").getBounds(), juce::Rectangle<int> (177, 14));

    editor->drawSpriteGlow (g, "no_such", 0, 1);
    // A name with no picture leaves no cache entry behind.
    EXPECT_EQ (editor->glowCache.count ("no_such"), 0u);
}

TEST_F (EditorDrawing, ValueTextsCentreTheirInk)
{
    ASSERT_NE (editor->assets->typeface, nullptr);
    auto image = canvas();
    juce::Graphics g (image);
    const juce::Point<float> centre (2000, 1000);
    // Draws at canvas centre (2000, 1000) at size 100 and returns the traced ink rectangle, or an
    // empty one when nothing was drawn; a maximum width of 0 means no limit.
    const auto drawn = [&] (const juce::String& text, float maxWidth)
    {
        traces.clear();
        editor->drawValue (g, text, centre, 100.0f, juce::Colours::white, maxWidth);
        return traces.empty() ? juce::Rectangle<float>() : traces[0].rect;
    };

    const auto full = drawn ("-12", 0.0f);
    // The ink is centred on the scaled point: 2000 x 0.2 = 400 and 1000 x 0.2 = 200.
    EXPECT_NEAR (full.getCentreX(), 400.0f, 0.01f);
    EXPECT_NEAR (full.getCentreY(), 200.0f, 0.01f);
    EXPECT_EQ (drawn ("-12", 1.0e6f), full); // a wider limit never grows the text

    // The traced width is in pixels, so dividing by 0.2 gives the ink width in canvas units, which
    // is what maxWidth takes.
    const float inkWidth = full.getWidth() / 0.2f;
    const auto half = drawn ("-12", inkWidth / 2.0f);
    EXPECT_NEAR (half.getWidth(), full.getWidth() / 2.0f, 0.01f);
    // Limiting the width scales the text uniformly, so height halves along with width, and the
    // centre stays put.
    EXPECT_NEAR (half.getHeight(), full.getHeight() / 2.0f, 0.01f);
    EXPECT_NEAR (half.getCentreX(), 400.0f, 0.01f);

    // A hyphen is centred on its stroke, not on its advance box.
    const auto hyphen = drawn ("-", 0.0f);
    EXPECT_NEAR (hyphen.getCentreX(), 400.0f, 0.01f);
    EXPECT_NEAR (hyphen.getCentreY(), 200.0f, 0.01f);
    // Tolerance 40 allows for the thin stroke's antialiasing at the centre pixel.
    EXPECT_TRUE (near (image.getPixelAt (400, 200), juce::Colours::white, 40));

    // Empty and blank strings draw nothing and record no trace.
    EXPECT_TRUE (drawn ("", 0.0f).isEmpty());
    EXPECT_TRUE (drawn ("   ", 0.0f).isEmpty());
}

TEST_F (EditorDrawing, ScaleProtocolWaitsForASettledSize)
{
    // 256 ms before the 32-bit counter wraps, so the settle check below has to subtract across the
    // wrap.
    zelv::editorclock::Ms now = 0xffffff00u; // runs across the counter's wrap
    editor->clock = [&now] { return now; };
    int fullRepaints = 0;
    // Counts only repaints of the whole editor, which is what a cache rebuild asks for.
    editor->onRepaint = [&] (juce::Rectangle<int> r) { fullRepaints += r == editor->getLocalBounds() ? 1 : 0; };

    auto paint = [&]
    {
        auto image = canvas();
        juce::Graphics g (image);
        editor->paint (g);
    };

    // The first paint builds the cache before drawing.
    paint();
    EXPECT_FLOAT_EQ (editor->wantedScale, 0.2f);
    EXPECT_FLOAT_EQ (editor->scaledCacheScale, 0.2f);
    EXPECT_EQ (editor->scaledCache.size(), editor->assets->sprites.size());

    // 1425 is 1.25 times 1140, so the drawing scale goes from 0.2 to 0.25.
    editor->setSize (1425, 1050); // s = 0.25
    EXPECT_EQ (editor->wantedScaleSince, now);
    now += 100;
    // The paint both records 0.25 as wanted and restarts the settle time at the current clock.
    paint(); // records the new scale, draws from the old cache
    EXPECT_FLOAT_EQ (editor->wantedScale, 0.25f);
    EXPECT_FLOAT_EQ (editor->scaledCacheScale, 0.2f);
    EXPECT_EQ (editor->wantedScaleSince, now);

    // 0xffffff00 + 100 + 250 wraps to 0x5e; 250 ms since the new scale was recorded is not yet
    // enough.
    now += 250; // 250 ms: still waits (and the counter has wrapped)
    EXPECT_LT (now, 0x100u);
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->scaledCacheScale, 0.2f);
    EXPECT_EQ (fullRepaints, 0);

    // At 251 ms the timer rebuilds at 0.25 and asks for exactly one full repaint, and a further
    // tick finds nothing to do.
    now += 1;
    editor->timerCallback();
    EXPECT_FLOAT_EQ (editor->scaledCacheScale, 0.25f);
    EXPECT_EQ (fullRepaints, 1);
    editor->timerCallback(); // nothing more to do
    EXPECT_EQ (fullRepaints, 1);

    // Changes of 0.0001 or less are ignored.
    const auto since = editor->wantedScaleSince;
    // The argument is a pixel scale factor on top of the size's 0.25, so the wanted scale moves by
    // 0.25 x 0.0001 / 0.25 x 0.99 = 0.000099, under the threshold, and the settle time is not
    // restarted.
    editor->updateWantedScale (1.0f + 0.0001f / 0.25f * 0.99f);
    EXPECT_EQ (editor->wantedScaleSince, since);
}

TEST_F (EditorDrawing, ScaleZeroMeansNeverBuilt)
{
    // Zero, negative, NaN and infinite scales all leave the cache empty with its scale at 0, which
    // is the value that marks it as never built.
    for (const float bad : { 0.0f, -1.0f, std::nanf (""), std::numeric_limits<float>::infinity() })
    {
        editor->rebuildScaledCache (bad);
        EXPECT_EQ (editor->scaledCacheScale, 0.0f);
        EXPECT_TRUE (editor->scaledCache.empty());
    }
    // A paint that sees no usable scale builds nothing, and so never rebuilds per paint.
    editor->updateWantedScale (0.0f);
    EXPECT_TRUE (editor->scaledCache.empty());
    // With no cache yet, updateWantedScale builds one at once at the size's 0.2 instead of waiting
    // for the timer.
    editor->updateWantedScale (1.0f);
    EXPECT_FLOAT_EQ (editor->scaledCacheScale, 0.2f);
}

TEST_F (EditorDrawing, SnapshotAtPixelScaleTwoBuildsForTheDisplay)
{
    // A snapshot at pixel scale 2 makes the wanted scale 0.2 x 2 = 0.4, so the cache is built for
    // the finer picture: 450 x 0.4 = 180 and 406 x 0.4 = 162.4, rounded to 162.
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 2.0f);
    EXPECT_EQ (snapshot.getWidth(), 2280);
    EXPECT_FLOAT_EQ (editor->wantedScale, 0.4f);
    EXPECT_FLOAT_EQ (editor->scaledCacheScale, 0.4f);
    EXPECT_EQ (editor->scaledCache.at ("griglia_sinistra_BASE").image.getBounds(), juce::Rectangle<int> (180, 162));
}

// A look at the drawing operations on the shipped sprites: set
// ZELVARON_EDITOR_PNG to a file name to get the picture.
TEST (EditorDrawingPicture, ShippedSpritesToPng)
{
    // An empty file means either the variable is unset or no shipped sprite archive is built in.
    const auto target = pictureTarget ("ZELVARON_EDITOR_PNG");
    if (target == juce::File())
        GTEST_SKIP() << "set ZELVARON_EDITOR_PNG to render";

    // A 1140-wide editor on the shipped assets with its timer stopped, so no rebuild interleaves
    // with these draws.
    ShippedEditor shipped (1140);
    auto& editor = *shipped.editor;

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    {
        juce::Graphics g (image);
        editor.paint (g);
        for (const char* name : { "SFONDO", "OSC_ON_blocco", "cornice_OSC_one_ON", "FILTER_UNISON_TUNE_blocco",
                                  "MASTER_ADSR_MATRIX_blocco", "LFO_FX_blocco", "SUB_OSC_ON_blocco", "pitchbend" })
            editor.drawSprite (g, name, 0, 0);
        editor.drawTacca (g, "master_tacca_ON", 0.7f, 0, 135);
        editor.drawTacca (g, "filter_cutoff_tacca", 0.25f, 0, 135);
        editor.drawTacca (g, "osc_volume_tacca_ON", 1.0f, 0, 144.8f);
        editor.drawSpriteAt (g, "adsr_pomello", { 2705, 1700 });
        editor.drawSpriteGlow (g, "master_scritta", 0, 1.0f);
        editor.drawSpriteGlow (g, "hard_sync_scritta", 0, 0.6f);
        editor.drawValue (g, "+12", { 5102, 413 }, 52, juce::Colours::white, 82);
        editor.drawValue (g, "2", { 350.5f, 3656.5f }, 78, juce::Colours::white, 60);
    }
    writePng (image, target);
}
