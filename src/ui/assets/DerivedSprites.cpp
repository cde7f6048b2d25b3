/*
 * Adds sprites computed from layout sprites to the store: each Step names a new sprite, the sprite
 * it reads and a Rule that picks the pixel transform. addDerivedSprites walks derivationSteps() in
 * order and stores each result under its name, replacing any sprite already there. Transforms read
 * unpremultiplied colours through Pixel and write into fresh ARGB pictures (copyAsArgb,
 * mapToNewPicture), so the source pictures are left as they were. Canvas rectangles become pixel
 * rectangles through canvasAreaToPixels, which uses the sprite's pixels-per-canvas-unit scale.
 */
#include "ui/assets/DerivedSprites.h"
#include "ui/assets/PixelRounding.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace zelv::derived
{
namespace
{
// A NaN comes back unchanged, since both comparisons are false.
float clamp01 (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A 0..1 channel as a byte, rounded to the nearest integer.
juce::uint8 toByte (float v) noexcept
{
    // Negatives and NaN give 0; for example 0.2 gives 51.
    if (! (v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt (v * 255.0f);
}

// One unpremultiplied pixel: bytes and their 0..1 values.
struct Pixel
{
    // R..A are bytes 0..255 and r..a the same divided by 255; each rule uses whichever scale its
    // thresholds are written in.
    explicit Pixel (juce::Colour c) noexcept
        : R (c.getRed()),
          G (c.getGreen()),
          B (c.getBlue()),
          A (c.getAlpha()),
          r ((float) R / 255.0f),
          g ((float) G / 255.0f),
          b ((float) B / 255.0f),
          a ((float) A / 255.0f)
    {
    }

    // The weights sum to 1, so white gives 1 (or 255 from luma255) and pure red gives 0.3.
    float luma() const noexcept { return 0.3f * r + 0.59f * g + 0.11f * b; }
    float luma255() const noexcept { return 0.3f * (float) R + 0.59f * (float) G + 0.11f * (float) B; }
    float maxChannel() const noexcept { return juce::jmax (r, g, b); }

    int R, G, B, A;
    float r, g, b, a;
};

// Keeps the colour bytes and replaces only the alpha.
juce::Colour withAlphaByte (juce::Colour c, juce::uint8 alpha) noexcept
{
    return juce::Colour::fromRGBA (c.getRed(), c.getGreen(), c.getBlue(), alpha);
}

// Rewrites the pixels of `area` for which `fn` gives a colour; the others keep
// their stored bytes exactly.
template <typename Fn>
void rewritePixels (juce::Image& image, juce::Rectangle<int> area, Fn&& fn)
{
    // Clipped to the picture first, so an area partly outside only touches the overlap.
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return;

    const juce::Image::BitmapData data (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::readWrite);
    // x and y count from the area's corner, because the bitmap data was opened on that
    // sub-rectangle.
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
            if (const std::optional<juce::Colour> c = fn (data.getPixelColour (x, y)))
                data.setPixelColour (x, y, *c);
}

// A new transparent ARGB picture of the source's size; each source pixel maps
// to the colour `fn` gives, or stays transparent.
template <typename Fn>
juce::Image mapToNewPicture (const juce::Image& source, Fn&& fn)
{
    // Cleared on creation, so pixels that fn skips stay fully transparent.
    juce::Image result (juce::Image::ARGB, source.getWidth(), source.getHeight(), true);
    // A non-const handle for the bitmap data; the loop only reads through it.
    juce::Image readable (source);
    const juce::Image::BitmapData src (readable, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            if (const std::optional<juce::Colour> c = fn (src.getPixelColour (x, y)))
                dst.setPixelColour (x, y, *c);

    return result;
}

// Picture pixels per canvas unit, e.g. a 600-pixel picture drawn 300 units wide gives 2.0; 0 when
// there is no picture or the width is not finite and positive.
double pixelScale (const Sprite& sprite) noexcept
{
    if (! sprite.image.isValid() || ! std::isfinite (sprite.w) || sprite.w <= 0.0f)
        return 0.0;
    return (double) sprite.image.getWidth() / (double) sprite.w;
}

//==============================================================================
enum class Rule
{
    greyLabel, // greyed stereo-ratio label
    neutralBlock, // oscillator block with grey pulse-width and distortion controls
    neutralBlue,
    neutralGreen,
    brightBlue, // flash overlay lit by blueness
    brightLit, // flash overlay lit by brightness
    greyMaster,
    gridOff,
    gridShape,
    labelMask
};

struct Step
{
    // name is the sprite made, source the sprite read.
    juce::String name, source;
    Rule rule;
    // Used only by Rule::labelMask, as an index into flashLabels.
    int labelRow = -1;
};

// The order here is the order in which addDerivedSprites makes and stores the sprites and in which
// derivedSpriteNames lists them.
std::vector<Step> derivationSteps()
{
    std::vector<Step> steps {
        { "delay_st_ratio_scritta_OFF", "LFO_FX_blocco", Rule::greyLabel },
        { "OSC_ON_blocco_neutro", "OSC_ON_blocco", Rule::neutralBlock },
        { "osc_pw_tacca_ON_neutro", "osc_pw_tacca_ON", Rule::neutralBlue },
        { "osc_dist_tacca_ON_neutro", "osc_dist_tacca_ON", Rule::neutralGreen },
    };

    // For example voice_MONO_ON gives voice_MONO_BRIGHT.
    for (const char* stem :
         { "voice_MONO", "voice_POLY", "voice_LEGATO", "filtro_HP12", "filtro_HP24", "filtro_LP12", "filtro_LP24" })
        steps.push_back ({ juce::String (stem) + "_BRIGHT", juce::String (stem) + "_ON", Rule::brightBlue });

    for (const char* stem : { "lfo_sync", "lfo_retrig", "lfo_onda_sine", "lfo_onda_tri", "lfo_onda_saw_up",
                              "lfo_onda_saw_dw", "lfo_onda_sqr", "lfo_onda_sh" })
        steps.push_back ({ juce::String (stem) + "_BRIGHT", juce::String (stem) + "_ON", Rule::brightLit });

    steps.push_back ({ "master_scritta_OFF", "master_scritta", Rule::greyMaster });

    for (const char* side : { "sinistra", "destra" })
        steps.push_back ({ "griglia_" + juce::String (side) + "_SPENTA", "griglia_" + juce::String (side) + "_BASE",
                           Rule::gridOff });
    for (const char* side : { "sinistra", "destra" })
        steps.push_back ({ "griglia_" + juce::String (side) + "_FORMA", "griglia_" + juce::String (side) + "_MAX",
                           Rule::gridShape });

    // One step per flashLabels row; the row lets derive find that label's canvas area.
    for (size_t row = 0; row < flashLabels.size(); ++row)
        steps.push_back ({ flashLabels[row].name, flashLabels[row].block, Rule::labelMask, (int) row });

    return steps;
}

//==============================================================================
juce::Image greyLabel (const Sprite& source)
{
    // Empty when the label area falls outside the source picture, and then no picture is made.
    const juce::Rectangle<int> cut = canvasAreaToPixels (source, stereoRatioLabelArea);
    if (cut.isEmpty())
        return {};

    juce::Image picture = copyAsArgb (source.image, cut);
    const juce::Colour dark (0xff212227), light (0xff9a9ca3);

    rewritePixels (picture, picture.getBounds(),
                   [&] (juce::Colour c) -> std::optional<juce::Colour>
                   {
                       const Pixel p (c);
                       // Only pixels whose blue exceeds red by more than 7 change, fully from 25
                       // up; R 40 and B 56 give (56 - 40 - 7) / 18 = 0.5.
                       const float amount = clamp01 ((float) (p.B - p.R - 7) / 18.0f);
                       if (amount <= 0.0f)
                           return std::nullopt;

                       // The blue byte picks the tone: up to 39 gives the dark colour, and above
                       // that k = 0.6 * t^1.3 caps the move towards light at 60%; B 147 gives t
                       // 0.5 and k about 0.24.
                       const float t = (float) (p.B - 39) / 216.0f;
                       const float k = t < 0.0f ? 0.0f : 0.6f * std::pow (juce::jmin (1.0f, t), 1.3f);
                       const juce::Colour tone = dark.interpolatedWith (light, k);
                       // The blend would also mix alpha, so the original alpha byte is put back.
                       return withAlphaByte (c.interpolatedWith (tone, amount), (juce::uint8) p.A);
                   });
    return picture;
}

juce::Image brightOverlay (const Sprite& source, bool byBlueness)
{
    juce::Image picture = copyAsArgb (source.image, source.image.getBounds());

    rewritePixels (picture, picture.getBounds(),
                   [&] (juce::Colour c) -> std::optional<juce::Colour>
                   {
                       const Pixel p (c);
                       // Fully transparent pixels are left as they are.
                       if (p.A == 0)
                           return std::nullopt;

                       // Blueness needs blue between 0.35 and 0.75 and blue above red by up to
                       // 0.3; brightness needs the brightest channel between 0.45 and 0.8. For
                       // example r 0.2 and b 0.65 give 0.75 * 1 = 0.75.
                       const float w = byBlueness ? clamp01 ((p.b - 0.35f) / 0.4f) * clamp01 ((p.b - p.r) / 0.3f)
                                                  : clamp01 ((p.maxChannel() - 0.45f) / 0.35f);
                       // Channels are brightened by up to 35% and capped at 1, and alpha is scaled
                       // by w, so pixels with w 0 become transparent; w 0.75 gives gain 1.2625.
                       const float gain = 1.0f + 0.35f * w;
                       return juce::Colour::fromRGBA (toByte (juce::jmin (1.0f, p.r * gain)),
                                                      toByte (juce::jmin (1.0f, p.g * gain)),
                                                      toByte (juce::jmin (1.0f, p.b * gain)), toByte (p.a * w));
                   });
    return picture;
}

juce::Image greyMaster (const Sprite& source)
{
    return mapToNewPicture (source.image,
                            [] (juce::Colour c) -> std::optional<juce::Colour>
                            {
                                const Pixel p (c);
                                // Alpha and luma enter only as their product: below 0.55 the pixel
                                // stays transparent, from 0.85 it is opaque, and an opaque pixel
                                // of luma 0.7 gives half alpha.
                                const float v = clamp01 ((p.a * p.luma() - 0.55f) / 0.3f);
                                if (v <= 0.0f)
                                    return std::nullopt;
                                return juce::Colour (0xffbdbdbd).withAlpha (toByte (v));
                            });
}

juce::Image gridOff (const Sprite& source)
{
    return mapToNewPicture (source.image,
                            [] (juce::Colour c) -> std::optional<juce::Colour>
                            {
                                const Pixel p (c);
                                // Only pixels whose red exceeds blue by more than 5 are kept,
                                // fully from 35; R 200 and B 185 give 1/3. The source alpha is not
                                // used.
                                const float red = clamp01 ((float) (p.R - p.B - 5) / 30.0f);
                                if (red <= 0.0f)
                                    return std::nullopt;
                                // A grey at 55% of the pixel's luma.
                                const juce::uint8 grey = toByte (0.55f * p.luma());
                                return juce::Colour::fromRGBA (grey, grey, grey, toByte (red));
                            });
}

juce::Image gridShape (const Sprite& source)
{
    return mapToNewPicture (source.image,
                            [] (juce::Colour c) -> std::optional<juce::Colour>
                            {
                                const Pixel p (c);
                                // Needs the larger of red and green above 0.3 (fully from 0.6) and
                                // red above blue by 0.08 to 0.23; the colour is kept and only the
                                // alpha is scaled.
                                const float w = clamp01 ((juce::jmax (p.r, p.g) - 0.3f) / 0.3f)
                                                * clamp01 ((p.r - p.b - 0.08f) / 0.15f);
                                if (w <= 0.0f)
                                    return std::nullopt;
                                return withAlphaByte (c, toByte (p.a * w));
                            });
}

std::optional<Sprite> derive (const Step& step, const Sprite& source)
{
    // Clearing the picture keeps the source's picture from going into the result.
    Sprite result = source; // rectangle; the picture is replaced below
    result.image = {};

    switch (step.rule)
    {
        case Rule::greyLabel:
            result.image = greyLabel (source);
            // The picture is only the label cut, so the sprite takes the label area's rectangle
            // rather than the block's.
            result.x = stereoRatioLabelArea.getX();
            result.y = stereoRatioLabelArea.getY();
            result.w = stereoRatioLabelArea.getWidth();
            result.h = stereoRatioLabelArea.getHeight();
            return result;

        case Rule::neutralBlock:
            result.image = copyAsArgb (source.image, source.image.getBounds());
            // Only the two control areas are greyed, blue pixels in one and green pixels in the
            // other; an area that maps outside the picture gives an empty rectangle, and
            // neutralise then does nothing.
            neutralise (result.image, canvasAreaToPixels (source, oscPwArea), blueAmount);
            neutralise (result.image, canvasAreaToPixels (source, oscDistArea), greenAmount);
            return result;

        case Rule::neutralBlue:
        case Rule::neutralGreen:
            result.image = copyAsArgb (source.image, source.image.getBounds());
            if (step.rule == Rule::neutralBlue)
                neutralise (result.image, result.image.getBounds(), blueAmount);
            else
                neutralise (result.image, result.image.getBounds(), greenAmount);
            return result;

        case Rule::brightBlue:
        case Rule::brightLit:
            result.image = brightOverlay (source, step.rule == Rule::brightBlue);
            return result;

        case Rule::greyMaster:
            result.image = greyMaster (source);
            return result;
        case Rule::gridOff:
            result.image = gridOff (source);
            return result;
        case Rule::gridShape:
            result.image = gridShape (source);
            return result;

        case Rule::labelMask:
            // No sprite when the area misses the picture or holds no ink; otherwise makeLabelMask
            // sets both the picture and the rectangle.
            if (makeLabelMask (source, flashLabels[(size_t) step.labelRow].area, result))
                return result;
            return std::nullopt;
    }

    // Reached only for a value outside the listed rules.
    return std::nullopt;
}
} // namespace

//==============================================================================
float blueAmount (juce::Colour c) noexcept
{
    // 0 until blue exceeds red by 8, 1 from 24; a difference of 16 gives 0.5.
    return clamp01 ((float) ((int) c.getBlue() - (int) c.getRed() - 8) / 16.0f);
}

float greenAmount (juce::Colour c) noexcept
{
    // Green must exceed the larger of red and blue, with the same 8 to 24 ramp.
    const int redOrBlue = juce::jmax ((int) c.getRed(), (int) c.getBlue());
    return clamp01 ((float) ((int) c.getGreen() - redOrBlue - 8) / 16.0f);
}

void neutralise (juce::Image& image, juce::Rectangle<int> area, const std::function<float (juce::Colour)>& amount)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0 || ! image.isValid())
        return;

    rewritePixels (image, area,
                   [&] (juce::Colour c) -> std::optional<juce::Colour>
                   {
                       // Pixels with k 0, negative or NaN keep their bytes.
                       const float k = amount (c);
                       if (! (k > 0.0f))
                           return std::nullopt;

                       const Pixel p (c);
                       const float brightest = p.maxChannel();
                       const float luma = p.luma();
                       // t runs from 0 at a brightest channel of 0.24 to 1 at 0.64, moving h from
                       // luma up to the brightest channel; opaque pure blue gives h 1 (grey 255),
                       // while (0, 0, 0.2) keeps luma 0.022.
                       const float t = clamp01 ((brightest - 0.24f) / 0.4f);
                       const float h = luma + t * (brightest - luma); // dark pixels keep their luma
                       // halo is 0 from alpha 0.75 up and 1 at 0.5 and below; it pulls the grey
                       // towards 1.4 * luma and cuts alpha, e.g. alpha 0.5 with k 1 becomes 0.1.
                       const float halo = clamp01 ((0.75f - p.a) * 4.0f); // soft edges fade out too
                       const juce::uint8 grey = toByte (h + halo * (1.4f * luma - h));
                       const juce::Colour greyColour = juce::Colour::fromRGB (grey, grey, grey);

                       return withAlphaByte (c.interpolatedWith (greyColour, k),
                                             toByte (p.a * (1.0f - 0.8f * k * halo)));
                   });
}

juce::Rectangle<int> canvasAreaToPixels (const Sprite& source, juce::Rectangle<float> area)
{
    // Without a usable scale there is no area.
    const double s = pixelScale (source);
    if (! (s > 0.0) || ! std::isfinite (s))
        return {};

    // Offsets from the sprite's corner are scaled to pixels; with the sprite at x 100 and scale 2,
    // an area at x 150 and 20 wide gives pixel x 100 and width 40.
    const juce::Rectangle<int> pixels (
        roundHalfEven (((double) area.getX() - source.x) * s), roundHalfEven (((double) area.getY() - source.y) * s),
        roundHalfEven ((double) area.getWidth() * s), roundHalfEven ((double) area.getHeight() * s));
    // Zero or negative sizes after rounding are rejected before clipping to the picture.
    if (pixels.getWidth() <= 0 || pixels.getHeight() <= 0)
        return {};

    const juce::Rectangle<int> cut = pixels.getIntersection (source.image.getBounds());
    return cut.isEmpty() ? juce::Rectangle<int>() : cut;
}

juce::Image copyAsArgb (const juce::Image& source, juce::Rectangle<int> area)
{
    area = area.getIntersection (source.getBounds());
    if (area.isEmpty())
        return {};

    // Not cleared, because each row is written in full below.
    juce::Image result (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    juce::Image readable (source);
    const juce::Image::BitmapData src (readable, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                       juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < src.height; ++y)
    {
        const juce::uint8* in = src.getLinePointer (y);
        juce::uint8* out = dst.getLinePointer (y);

        // ARGB rows are copied byte for byte; RGB and single-channel rows are converted pixel by
        // pixel through PixelARGB::set.
        if (src.pixelFormat == juce::Image::ARGB)
        {
            std::memcpy (out, in, (size_t) src.width * sizeof (juce::PixelARGB));
            continue;
        }

        for (int x = 0; x < src.width; ++x, in += src.pixelStride, out += dst.pixelStride)
        {
            auto* target = reinterpret_cast<juce::PixelARGB*> (out);
            if (src.pixelFormat == juce::Image::RGB)
                target->set (*reinterpret_cast<const juce::PixelRGB*> (in));
            else
                target->set (*reinterpret_cast<const juce::PixelAlpha*> (in));
        }
    }

    return result;
}

bool makeLabelMask (const Sprite& block, juce::Rectangle<float> area, Sprite& label)
{
    const juce::Rectangle<int> cut = canvasAreaToPixels (block, area);
    if (cut.isEmpty())
        return false;

    juce::Image readable (block.image);
    const juce::Image::BitmapData src (readable, cut.getX(), cut.getY(), cut.getWidth(), cut.getHeight(),
                                       juce::Image::BitmapData::readOnly);

    // Ink is alpha times a brightness ramp from luma255 70 to 180; an opaque pixel at 125 gives
    // 0.5.
    const auto inkAt = [&] (int x, int y)
    {
        const Pixel p (src.getPixelColour (x, y));
        return p.a * clamp01 ((p.luma255() - 70.0f) / 110.0f);
    };

    // The bounds start inverted so the first pixel above 0.25 sets all four; right still below 0
    // afterwards means none passed.
    int left = src.width, top = src.height, right = -1, bottom = -1;
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            if (inkAt (x, y) > 0.25f)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }

    if (right < 0)
        return false;

    // the ink box widened by 2 pixels, kept inside the cut
    const int ex = juce::jmax (0, left - 2), ey = juce::jmax (0, top - 2);
    // Ink at x 3..10 in a 12-pixel cut gives ex 1 and ew min(12, 13) - 1 = 11.
    const int ew = juce::jmin (src.width, right + 1 + 2) - ex;
    const int eh = juce::jmin (src.height, bottom + 1 + 2) - ey;

    // Each mask pixel is white with alpha equal to the ink, so weak pixels inside the box keep
    // their faint value.
    juce::Image mask (juce::Image::ARGB, ew, eh, true);
    {
        const juce::Image::BitmapData dst (mask, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < eh; ++y)
            for (int x = 0; x < ew; ++x)
                dst.setPixelColour (x, y, juce::Colours::white.withAlpha (toByte (inkAt (ex + x, ey + y))));
    }

    // The cut is not empty, so the scale is positive. With block x 100, scale 2, cut x 40 and ex
    // 1, the label starts at 100 + 41 / 2 = 120.5.
    const double s = pixelScale (block);
    label.image = mask;
    label.x = (float) (block.x + (cut.getX() + ex) / s);
    label.y = (float) (block.y + (cut.getY() + ey) / s);
    label.w = (float) (ew / s);
    label.h = (float) (eh / s);
    return true;
}

void addDerivedSprites (std::map<juce::String, Sprite>& sprites)
{
    for (const Step& step : derivationSteps())
    {
        // Steps whose source is missing or has no picture are skipped without a sprite.
        const auto source = sprites.find (step.source);
        if (source == sprites.end() || ! source->second.image.isValid())
            continue;

        if (std::optional<Sprite> made = derive (step, source->second))
            sprites[step.name] = std::move (*made);
    }
}

juce::StringArray derivedSpriteNames()
{
    // Lists every step's name, whether or not its sprite could be made.
    juce::StringArray names;
    for (const Step& step : derivationSteps())
        names.add (step.name);
    return names;
}
} // namespace zelv::derived
