/*
 * Holds the knob geometry and drawing helpers shared by the panel painters, plus the painter of
 * every knob indicator sprite. scene::findKnob resolves a sprite name to its knob site. scaleFor
 * and drawKnob turn a site into a tick scale and a body of matching size. paintIndicator uses the
 * same lookup to place pointers, or lamps for the two sub oscillator switches. The shared tick
 * geometry lets indicators and rim markers line up with the scales drawn in the background
 * sprites.
 */
#include "PanelCommon.h"

#include "Painters.h"
#include "SpriteSheet.h"

#include <cmath>

namespace art
{
namespace scene
{
// A linear search, where the first match wins. A name matches a site's indicator stem exactly or
// with an "_ON" or "_OFF" suffix, so "sub_dist_tacca_OFF" finds the site whose stem is
// "sub_dist_tacca". Any other name returns nullptr.
const KnobSite* findKnob (const juce::String& name)
{
    for (auto& k : knobSites)
    {
        const juce::String stem (k.indicator);
        if (name == stem || name == stem + "_ON" || name == stem + "_OFF")
            return &k;
    }
    return nullptr;
}

juce::Rectangle<float> windowArea (const ValueWindow& w)
{
    // The window is as wide as the longest text plus 0.55 of the text height, and 1.22 text
    // heights tall, centred on (x, y). For example, maxWidth 100 and textHeight 40 give a 122 by
    // 48.8 box.
    const float width = w.maxWidth + w.textHeight * 0.55f;
    const float height = w.textHeight * 1.22f;
    return { w.x - width * 0.5f, w.y - height * 0.5f, width, height };
}
} // namespace scene

Point<float> siteCentre (const scene::KnobSite& k, float dy) { return { k.x, k.y + dy }; }

ScaleStyle scaleFor (const scene::KnobSite& k, int steps, int majorEvery, bool centreMark)
{
    ScaleStyle s;
    s.halfSweep = k.halfSweep;
    s.steps = steps;
    s.majorEvery = majorEvery;
    s.centreMark = centreMark;
    // Ticks run from 0.86 of the reach to the reach; the body is 0.78 of it.
    s.gap = 0.86f / scene::bodyShare - 1.0f;
    s.length = 0.14f / scene::bodyShare;
    return s;
}

void drawKnob (Graphics& g, const char* stem, float dy, KnobFinish finish, ScaleStyle style)
{
    const auto* k = scene::findKnob (stem);
    jassert (k != nullptr);
    if (k == nullptr)
        return;
    // The dim finish overrides whatever colour the caller set on the scale.
    if (finish == KnobFinish::dim)
        style.colour = col::engravedDim;
    // The scale is drawn before the body, so the body paints over anything the scale puts inside
    // its radius.
    drawScale (g, siteCentre (*k, dy), bodyRadius (*k), style);
    drawKnobBody (g, siteCentre (*k, dy), bodyRadius (*k), finish);
}

void drawSweepArc (Graphics& g, const scene::KnobSite& k, float dy, Colour colour)
{
    // The arc sits at 0.82 of the knob radius and runs symmetrically from −halfSweep to +halfSweep
    // about twelve o'clock. Its stroke is at least 3 units, otherwise 4.5% of the radius.
    const float r = k.radius * 0.82f;
    const float a = k.halfSweep * juce::MathConstants<float>::pi / 180.0f;
    Path arc;
    arc.addCentredArc (k.x, k.y + dy, r, r, 0, -a, a, true);
    const float t = juce::jmax (3.0f, k.radius * 0.045f);
    glowStroke (g, arc, t, colour, t * 2.5f, 0.5f);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawLegend (Graphics& g, const juce::String& text, Point<float> centre, Ink ink, Colour colour, float capHeight)
{
    drawText (g, text, centre, capHeight, ink, colour, 0.09f);
}

//==============================================================================
void paintIndicator (Graphics& g, const juce::String& name)
{
    const bool off = name.endsWith ("_OFF");

    // The sub oscillator's two switches: lamps, not pointers.
    if (name.startsWith ("sub_fix_tacca") || name.startsWith ("sub_fltr_tacca"))
    {
        const auto* e = findElement (name);
        const auto c = e->rect.toFloat().getCentre();
        KeyLook look;
        look.lit = ! off;
        drawRoundButton (g, c, e->rect.getWidth() * 0.34f, look);
        return;
    }

    const auto* k = scene::findKnob (name);
    jassert (k != nullptr);
    if (k == nullptr)
        return;

    // The first oscillator row carries the lit indicators, the third the switched-off ones.
    const float dy = name.startsWith ("osc_") && off ? scene::oscOffRow : 0.0f;
    const auto centre = siteCentre (*k, dy);
    const float body = bodyRadius (*k);

    PointerStyle p;
    p.colour = off ? juce::Colour (0xff84878d) : juce::Colour (0xfff6f8fa);
    if (! off && name.startsWith ("osc_pw_"))
    {
        p.colour = col::pulseBlue.interpolatedWith (juce::Colours::white, 0.15f);
        p.glowRadius = 10;
    }
    if (! off && (name.startsWith ("osc_dist_") || name.startsWith ("sub_dist_")))
    {
        p.colour = col::sendGreen.interpolatedWith (juce::Colours::white, 0.1f);
        p.glowRadius = 10;
    }
    // Knobs with a radius of 200 or more also get a rim marker, placed halfway through the gap
    // between body and ticks (1 + gap/2 body radii).
    if (k->radius >= 200)
    {
        p.rimMarker = true;
        p.rimRadius = 1.0f + (0.86f / scene::bodyShare - 1.0f) * 0.5f;
        p.width = 0.05f;
        if (! off)
            p.glowRadius = 14;
    }
    drawPointer (g, centre, body, p);
    if (p.rimMarker && ! off)
    {
        // The marker of a big knob glows in the panel's lit blue.
        const float r = body * p.rimRadius;
        // The marker is at least 10 units, otherwise 7% of the body radius. Its tip points inward,
        // 0.2·m inside the marker radius, and its base lies m outside it.
        const float m = juce::jmax (10.0f, body * 0.07f);
        Path tri;
        tri.addTriangle (centre.x, centre.y - r + m * 0.2f, centre.x - m * 0.75f, centre.y - r - m,
                         centre.x + m * 0.75f, centre.y - r - m);
        glow (g, tri, col::lit, m * 2.0f, 1.2f);
        g.setColour (col::lit.interpolatedWith (juce::Colours::white, 0.45f));
        g.fillPath (tri);
    }
}
} // namespace art
