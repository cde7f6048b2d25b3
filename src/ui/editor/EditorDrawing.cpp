/*
 * Each drawing call finds the sprite, takes its picture from choosePicture, scales the sprite's
 * canvas rectangle by canvasScale, skips work that misses the clip, reports the draw to onDraw and
 * then places or transforms the picture. The cache follows the wanted scale, physical pixel scale
 * times canvas scale: updateWantedScale records each change with its time and builds the first
 * cache at once, and rebuildCacheIfSettled rebuilds later ones. glowCache keeps one blurred
 * picture per sprite name. With exactPaint set, no draw is skipped for the clip and every picture
 * is stretched.
 */
#include "ui/assets/PixelRounding.h"
#include "ui/assets/SpriteGlow.h"
#include "ui/assets/SpriteTables.h"
#include "ui/editor/PluginEditor.h"

#include <cmath>

// The five sprite drawing operations and the display-scale sprite cache.
//
// A picture already at display size is placed at the nearest device pixel at
// its own size: JUCE then copies it straight through, where any other
// placement resamples it again (slower and softer). Until the cache is rebuilt
// for a new scale, pictures are stretched to their rectangles.
using namespace zelv;

namespace
{
// True only when all four values are finite, so NaN or infinite positions never reach a clip test
// or a transform.
bool isFinite (juce::Rectangle<float> r) noexcept
{
    return std::isfinite (r.getX()) && std::isfinite (r.getY()) && std::isfinite (r.getWidth())
           && std::isfinite (r.getHeight());
}

juce::Colour whiteWithAlpha (float alpha) noexcept
{
    // NaN and values up to 0 give alpha 0, values from 1 give 255; 0.55 gives round(140.25) = 140.
    const auto byte = ! (alpha > 0.0f) ? 0 : (alpha >= 1.0f ? 255 : juce::roundToInt (alpha * 255.0f));
    return juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) byte);
}

float physicalScaleOf (juce::Graphics& g) { return g.getInternalContext().getPhysicalPixelScaleFactor(); }
} // namespace

// The integer rectangle containing the area is tested, so a part-pixel overlap still counts as a
// hit.
bool OrviksynthAudioProcessorEditor::missesClip (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // The exact reference paint draws everything, as the fast one must match it.
    return ! exactPaint && ! g.clipRegionIntersects (area.getSmallestIntegerContainer());
}

//==============================================================================
void OrviksynthAudioProcessorEditor::rebuildScaledCache (float scale)
{
    // 0 stands for "never built": a cache for it (or anything below) would be
    // rebuilt at every paint.
    if (! (scale > 0.0f) || ! std::isfinite (scale))
        return;

    // The whole cache is replaced; the scale is recorded right after, so later comparisons with
    // the wanted scale see it.
    scaledCache = buildScaledCache (assets->sprites, scale);
    scaledCacheScale = scale;

    // The glowing sprites are blurred now, once per size, rather than inside
    // the first paint that lights them.
    for (const auto& name : glowingSprites())
        if (const auto cached = scaledCache.find (name); cached != scaledCache.end() && cached->second.image.isValid())
        {
            // operator[] adds an empty picture for a new name, whose bounds differ from any valid
            // image, so the first pass blurs it; a glow of unchanged size is kept.
            auto& glow = glowCache[name];
            if (glow.getBounds() != cached->second.image.getBounds())
                glow = makeGlowPicture (cached->second.image);
        }
}

const juce::StringArray& OrviksynthAudioProcessorEditor::glowingSprites()
{
    static const juce::StringArray names = []
    {
        juce::StringArray all { "master_scritta", "osc_scritte" };
        for (const auto& label : flashLabels)
            all.add (label.name);
        return all;
    }();
    return names;
}

void OrviksynthAudioProcessorEditor::updateWantedScale (float physicalPixelScale)
{
    // A physical scale of 2 and a canvas scale of 0.25 give a wanted cache scale of 0.5.
    const float wanted = physicalPixelScale * canvasScale();
    if (std::isfinite (wanted) && std::abs (wanted - wantedScale) > 0.0001f)
    {
        wantedScale = wanted;
        // Each change restarts the settling wait; a non-finite wanted scale is ignored and the old
        // one stays.
        wantedScaleSince = editorclock::stamp (nowMs());
    }

    // The first build does not wait for the scale to settle.
    if (scaledCacheScale == 0.0f)
        rebuildScaledCache (wantedScale);
}

bool OrviksynthAudioProcessorEditor::rebuildCacheIfSettled()
{
    // Waits until the scale and the size have been steady for over 250 ms, so
    // that dragging the window's size resamples once.
    if (wantedScale > 0.0f && std::abs (wantedScale - scaledCacheScale) > 0.0001f
        && editorclock::elapsedMs (nowMs(), wantedScaleSince) > 250)
    {
        // A scale change recorded at 1000 ms is rebuilt by a call at 1251 ms or later; elapsedMs
        // keeps this right across a wrap of the counter.
        rebuildScaledCache (wantedScale);
        repaintAll();
        return true;
    }
    return false;
}

//==============================================================================
const Sprite* OrviksynthAudioProcessorEditor::findSprite (const juce::String& name) const
{
    // The pointer leads into the asset map and is null for a name it lacks.
    const auto found = assets->sprites.find (name);
    return found != assets->sprites.end() ? &found->second : nullptr;
}

OrviksynthAudioProcessorEditor::PictureChoice
    OrviksynthAudioProcessorEditor::choosePicture (const juce::String& name) const
{
    // Three sources: a cache entry, possibly cropped to its ink box inside a display-size frame
    // `size`; the same entry widened back to its full frame for the exact paint; or the full-size
    // sprite picture, whose box is its whole area.
    PictureChoice choice;
    choice.sprite = findSprite (name);
    if (choice.sprite == nullptr)
        return choice;

    if (const auto cached = scaledCache.find (name); cached != scaledCache.end())
    {
        choice.image = cached->second.image;
        choice.box = cached->second.box;
        choice.size = cached->second.size;
        choice.fromCache = true;

        if (exactPaint && choice.image.isValid() && choice.box != juce::Rectangle<int> (choice.size.x, choice.size.y))
        {
            // The reference draws the whole display-size picture, not its ink.
            juce::Image whole (choice.image.getFormat(), choice.size.x, choice.size.y, true);
            juce::Graphics (whole).drawImageAt (choice.image, choice.box.getX(), choice.box.getY());
            choice.image = whole;
            choice.box = whole.getBounds();
        }
    }
    else
    {
        choice.image = choice.sprite->image;
        choice.size = { choice.image.getWidth(), choice.image.getHeight() };
        choice.box = { choice.size.x, choice.size.y };
    }
    return choice;
}

void OrviksynthAudioProcessorEditor::placePicture (juce::Graphics& g, const PictureChoice& choice,
                                                   const juce::Image& image, juce::Rectangle<float> rect,
                                                   bool fillAlphaWithBrush) const
{
    // The part of the rectangle that the (possibly cropped) picture covers.
    const float sx = rect.getWidth() / (float) choice.size.x, sy = rect.getHeight() / (float) choice.size.y;
    // Maps the box from frame pixels into `rect`: a 200-pixel-wide frame in a 100-wide rect gives
    // sx = 0.5, so a box starting at x 40 lands 20 to the right of the rect's left edge.
    const juce::Rectangle<float> part { rect.getX() + (float) choice.box.getX() * sx,
                                        rect.getY() + (float) choice.box.getY() * sy,
                                        (float) choice.box.getWidth() * sx, (float) choice.box.getHeight() * sy };

    const float p = physicalScaleOf (g);
    // Snapping is used only when the cache was built for exactly this device scale; the picture
    // then maps one image pixel to one device pixel. With p = 2, a part at x 10.3 lands at device
    // pixel 21, logical x 10.5.
    if (! exactPaint && choice.fromCache && p > 0.0f && std::abs (scaledCacheScale - p * canvasScale()) <= 0.0001f)
    {
        const auto origin =
            juce::Point<float> ((float) roundHalfEven (part.getX() * p), (float) roundHalfEven (part.getY() * p));
        g.drawImageTransformed (image, juce::AffineTransform::translation (origin).scaled (1.0f / p),
                                fillAlphaWithBrush);
    }
    else
    {
        // Otherwise the picture is scaled into the part; with fillAlphaWithBrush the picture's
        // alpha is used as a mask for the current colour.
        g.drawImage (image, part, juce::RectanglePlacement::stretchToFit, fillAlphaWithBrush);
    }
}

void OrviksynthAudioProcessorEditor::trace (const char* operation, const juce::String& name,
                                            juce::Rectangle<float> rect, float angleDegrees, float opacity,
                                            juce::Colour colour, const juce::String& text) const
{
    if (onDraw)
        onDraw ({ operation, name, rect, angleDegrees, opacity, colour, text });
}

//==============================================================================
void OrviksynthAudioProcessorEditor::drawUnturned (juce::Graphics& g, const char* operation, const juce::String& name,
                                                   juce::Point<float> topLeft, bool atCentre)
{
    g.setOpacity (spriteAlpha); // first, also for a name the store lacks
    const auto choice = choosePicture (name);
    if (choice.sprite == nullptr || ! choice.image.isValid())
        return;

    const float c = canvasScale();
    const auto& s = *choice.sprite;
    // For a centred draw the point given is the sprite centre, so half its canvas size is taken
    // off.
    const auto origin = atCentre ? topLeft - juce::Point<float> (s.w, s.h) / 2.0f : topLeft;
    const juce::Rectangle<float> rect { origin.x * c, origin.y * c, s.w * c, s.h * c };
    if (! isFinite (rect) || missesClip (g, rect))
        return;

    trace (operation, name, rect, 0.0f, spriteAlpha, {});
    placePicture (g, choice, choice.image, rect, false);
}

void OrviksynthAudioProcessorEditor::drawSprite (juce::Graphics& g, const juce::String& name, float dx, float dy)
{
    const auto* sprite = findSprite (name);
    // An unknown name still reaches drawUnturned, which sets the opacity and then returns.
    const auto origin = sprite != nullptr ? juce::Point<float> (sprite->x + dx, sprite->y + dy) : juce::Point<float>();
    drawUnturned (g, "drawSprite", name, origin, false);
}

void OrviksynthAudioProcessorEditor::drawSpriteAt (juce::Graphics& g, const juce::String& name,
                                                   juce::Point<float> centre)
{
    drawUnturned (g, "drawSpriteAt", name, centre, true);
}

void OrviksynthAudioProcessorEditor::drawTacca (juce::Graphics& g, const juce::String& name, float value, float dy,
                                                float halfSweep)
{
    const auto choice = choosePicture (name);
    if (choice.sprite == nullptr)
        return;

    // NaN counts as 0: a non-finite angle never reaches the transform.
    const float v = std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
    // The clamped value spans the sweep: value 0.75 with halfSweep 135 turns the sprite by 67.5
    // degrees, and 0.5 leaves it upright.
    float degrees = (2.0f * v - 1.0f) * halfSweep;
    if (! std::isfinite (degrees))
        degrees = 0.0f;

    g.setOpacity (spriteAlpha);
    if (! choice.image.isValid())
        return;

    const float c = canvasScale();
    const auto& s = *choice.sprite;
    const juce::Rectangle<float> rect { s.x * c, (s.y + dy) * c, s.w * c, s.h * c };
    if (! isFinite (rect))
        return;

    // Puts the frame centre at the origin, offset by where the ink box lies, scales the frame to
    // the rect, rotates it and moves it to the rect centre; a turned picture gets no pixel
    // snapping.
    const auto transform =
        juce::AffineTransform::translation ((float) choice.box.getX() - (float) choice.size.x / 2.0f,
                                            (float) choice.box.getY() - (float) choice.size.y / 2.0f)
            .scaled (rect.getWidth() / (float) choice.size.x, rect.getHeight() / (float) choice.size.y)
            .rotated (juce::degreesToRadians (degrees))
            .translated (rect.getCentre());
    // The clip test uses the bounding box of the turned picture, not the unturned rect.
    if (missesClip (g, choice.image.getBounds().toFloat().transformedBy (transform)))
        return;

    trace ("drawTacca", name, rect, degrees, spriteAlpha, {});
    g.drawImageTransformed (choice.image, transform);
}

void OrviksynthAudioProcessorEditor::drawSpriteGlow (juce::Graphics& g, const juce::String& name, float dy,
                                                     float intensity)
{
    const auto choice = choosePicture (name);
    if (choice.sprite == nullptr || ! choice.image.isValid())
        return;

    const float c = canvasScale();
    const auto& s = *choice.sprite;
    const juce::Rectangle<float> rect { s.x * c, (s.y + dy) * c, s.w * c, s.h * c };
    if (! isFinite (rect) || missesClip (g, rect))
        return;

    auto& glow = glowCache[name];
    // A glow is built here only when missing or of another size, as for a sprite outside
    // glowingSprites or one drawn from the full-size picture.
    if (! glow.isValid() || glow.getWidth() != choice.image.getWidth() || glow.getHeight() != choice.image.getHeight())
        glow = makeGlowPicture (choice.image);

    // The blur, then a white silhouette of the sprite over it.
    const auto glowColour = whiteWithAlpha (0.9f * intensity);
    trace ("drawSpriteGlow", name, rect, 0.0f, glowColour.getFloatAlpha(), glowColour, "glow");
    g.setColour (glowColour);
    // Both passes use the picture's alpha as a mask for white, so the sprite's own colours never
    // show.
    placePicture (g, choice, glow, rect, true);

    const auto silhouetteColour = whiteWithAlpha (0.55f * intensity);
    trace ("drawSpriteGlow", name, rect, 0.0f, silhouetteColour.getFloatAlpha(), silhouetteColour, "silhouette");
    g.setColour (silhouetteColour);
    placePicture (g, choice, choice.image, rect, true);
}

void OrviksynthAudioProcessorEditor::drawValue (juce::Graphics& g, const juce::String& text, juce::Point<float> centre,
                                                float height, juce::Colour colour, float maxWidth)
{
    if (assets->typeface == nullptr || text.isEmpty() || ! std::isfinite (height))
        return;

    const float c = canvasScale();
    // Without a width limit no early clip test is made and the text is laid out every time.
    if (maxWidth > 0.0f)
    {
        // The ink is never wider than maxWidth and, in this font, never taller
        // than the font height: no layout for a text that cannot reach the clip.
        const juce::Rectangle<float> reach { (centre.x - maxWidth) * c, (centre.y - height) * c, 2.0f * maxWidth * c,
                                             2.0f * height * c };
        if (isFinite (reach) && missesClip (g, reach))
            return;
    }

    juce::GlyphArrangement glyphs;
    // One line at the origin with a huge width, so the text is not curtailed.
    glyphs.addCurtailedLineOfText (juce::Font (assets->typeface).withHeight (height), text, 0.0f, 0.0f, 1.0e10f, false);
    juce::Path outline;
    glyphs.createPath (outline);

    // The ink, not the advance box, is centred.
    const auto ink = outline.getBounds();
    if (! (ink.getWidth() > 0.0f) || ! (ink.getHeight() > 0.0f))
        return;

    // Text is only ever shrunk: ink 80 wide with maxWidth 40 gives k = 0.5, and with no limit k is
    // 1.
    const float k = maxWidth > 0.0f && maxWidth < ink.getWidth() ? maxWidth / ink.getWidth() : 1.0f;
    // Centres the ink at the origin, scales it by k times the canvas scale and moves it to the
    // centre in component coordinates.
    outline.applyTransform (
        juce::AffineTransform::translation (-ink.getCentre()).scaled (k * c).translated (centre.x * c, centre.y * c));
    const auto placed = outline.getBounds();
    if (! isFinite (placed) || missesClip (g, placed))
        return;

    trace ("drawValue", {}, placed, 0.0f, colour.getFloatAlpha(), colour, text);
    g.setColour (colour);
    g.fillPath (outline);
}
