/*
 * Paints the panel's background sprite and the one-off header and overlay sprites, all in canvas
 * units at their final positions. paintBackground works in back-to-front order: a full-canvas
 * gradient, five section plates, the title, the preset display, the oscillator rows' windows,
 * legends and grooves, the remaining value windows, and two empty grid screens. Each later fill
 * covers earlier ones, so reordering the calls changes what shows. paintHqPanel, paintPresetArrow,
 * paintPopupDial and paintCredits each draw a separate sprite. The bool parameters pick between
 * two states of the same shape. Shapes, lettering and glows come from the shared helpers and the
 * scene geometry.
 */
#include "Painters.h"
#include "PanelCommon.h"

#include <cmath>

namespace art
{
namespace
{
// The bezel is the display area grown by 12 on every side. Its glow is painted first so the shadow
// lies under the bezel fill, then the bezel gradient, then the face.
void drawPresetDisplay (Graphics& g)
{
    const auto d = scene::presetDisplay;
    Path bezel, face;
    bezel.addRoundedRectangle (d.expanded (12), 18);
    face.addRoundedRectangle (d, 10);
    glow (g, bezel, juce::Colours::black, 16, 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff050506), d.getX(), d.getY() - 12,
                                             juce::Colour (0xff4b4e54), d.getX(), d.getBottom() + 12, false));
    g.fillPath (bezel);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffdfe3d7), d.getX(), d.getY(), col::lcd.darker (0.12f),
                                             d.getX(), d.getBottom(), false));
    g.fillPath (face);
    // Shade under the bezel's top edge.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.35f), d.getX(), d.getY(),
                                             juce::Colours::transparentBlack, d.getX(), d.getY() + 26, false));
    g.fillPath (face);
    // The arrows' column at the right end.
    Path divider;
    // The divider is inset 16 units at top and bottom, hence a height of the display height minus
    // 32.
    divider.addRectangle (3282, d.getY() + 16, 2.5f, d.getHeight() - 32);
    g.setColour (juce::Colour (0x40000000));
    g.fillPath (divider);
    drawText (g, "PRESET", { 2290 + 44, 170 }, 18.0f, Ink::engraved, col::engraved.withMultipliedAlpha (0.75f), 0.24f);
}

void drawTitle (Graphics& g)
{
    const auto t = scene::titleArea;
    const auto title = Lettering::pathFromLeft ("ZELVARON", { t.getX() + 12, t.getCentreY() }, 62.0f, 0.34f);
    engrave (g, title, juce::Colour (0xffe4e6ea), 3.5f);
    // The subtitle starts 44 units past the right edge of the laid-out title path, so it follows
    // the title's real width in whatever typeface Lettering holds.
    const float right = title.getBounds().getRight();
    const auto sub =
        Lettering::pathFromLeft ("POLYPHONIC SYNTHESIZER", { right + 44, t.getCentreY() + 20 }, 22.0f, 0.3f);
    engrave (g, sub, col::engraved.withMultipliedAlpha (0.7f), 2.0f);
    drawLogo (g, scene::logoArea.getCentre(), 46.0f, juce::Colour (0xffd9dce1), true);
}

// The three oscillator rows share one layout shifted down by oscRowStep per row. The five legends
// are paired by index with the first five entries of scene::oscWindows.
void drawOscRowsBackground (Graphics& g)
{
    const char* legends[] { "SEMI", "OCT", "PW", "PAN", "DIST" };
    for (int row = 0; row < 3; ++row)
    {
        const float dy = scene::oscRowStep * (float) row;
        for (auto w : scene::oscWindows)
            drawWindow (g, scene::windowArea ({ w.x, w.y + dy, w.maxWidth, w.textHeight }), 10);
        for (int i = 0; i < 5; ++i)
            drawLegend (g, legends[i], { scene::oscWindows[i].x, 1470 + dy }, Ink::dim);
        // Groove under the row.
        const float y = 1553 + dy;
        Path groove;
        // The first two grooves run from 84 to 1990. The third starts at 630 and, at 1360 wide,
        // ends at the same 1990.
        groove.addRectangle (row < 2 ? 84.0f : 630.0f, y, row < 2 ? 1906.0f : 1360.0f, 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillPath (groove);
        // The same groove is filled again, faint white and 3 units lower, to give a cut edge with
        // a highlight beneath it.
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillPath (groove, juce::AffineTransform::translation (0, 3));
    }
    // Between the pitch-bend ranges and the distortion keys.
    Path v;
    // This vertical groove spans y 3860 to 4150. Its highlight is shifted right rather than down.
    v.addRectangle (618, 3700 + 160, 3.0f, 290);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillPath (v);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillPath (v, juce::AffineTransform::translation (3, 0));
}

// The bezel is inset 2 from the area and the screen 8. The screen gradient is radial from the
// centre towards the top-left corner. The unlit cells drawn here sit under the lit grid sprite,
// which uses the same rectangles through gridArea in PanelCentre.
void drawGridScreen (Graphics& g, Rectangle<float> area)
{
    Path bezel, screen;
    bezel.addRoundedRectangle (area.reduced (2), 20);
    screen.addRoundedRectangle (area.reduced (8), 15);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff060607), area.getX(), area.getY(),
                                             juce::Colour (0xff46494f), area.getX(), area.getBottom(), false));
    g.fillPath (bezel);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff140b0a), area.getCentreX(), area.getCentreY(),
                                             juce::Colour (0xff080506), area.getX(), area.getY(), true));
    g.fillPath (screen);
    drawGridCells (g, area, false);
}
} // namespace

void paintBackground (Graphics& g)
{
    // A vertical gradient over the canvas height of 4200 units, filling everything before the
    // plates go on.
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff1c1d21), 0, 0, juce::Colour (0xff141518), 0, 4200, false));
    g.fillAll();

    drawPlate (g, { 55, 320, 1960, 3850 }, 26); // oscillators, pitch bend, distortion
    drawPlate (g, { 2030, 370, 1640, 2830 }, 26); // master, envelope, matrix
    drawPlate (g, { 2140, 3215, 1420, 955 }, 26); // sub oscillator
    drawPlate (g, { 3690, 60, 1940, 1845 }, 26); // voice, unison, tune, filter
    drawPlate (g, { 3690, 1925, 1940, 2245 }, 26); // LFOs and effects

    drawTitle (g);
    drawPresetDisplay (g);
    drawOscRowsBackground (g);

    for (auto& w : scene::tuneWindows)
        drawWindow (g, scene::windowArea (w), 10);
    drawWindow (g, scene::windowArea (scene::delayWindow), 10);
    drawWindow (g, scene::windowArea (scene::stackWindow), 10);

    // These two rectangles must stay equal to gridArea's, or the lit grid sprites will not cover
    // these cells.
    drawGridScreen (g, { 2041, 1809, 450, 406 });
    drawGridScreen (g, { 3209, 1809, 450, 406 });
}

//==============================================================================
void paintHqPanel (Graphics& g, bool on)
{
    // The on state is 6 units taller (197 against 191). The button centre at x 1898.5 is the
    // panel's centre, 1805 plus half of 187.
    const Rectangle<float> panel { 1805, 99, 187, on ? 197.0f : 191.0f };
    Path p;
    p.addRoundedRectangle (panel, 18);
    glow (g, p, juce::Colours::black, 8, 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2e3035), panel.getX(), panel.getY(),
                                             juce::Colour (0xff1d1f22), panel.getX(), panel.getBottom(), false));
    g.fillPath (p);
    g.setColour (juce::Colours::white.withAlpha (0.14f));
    g.strokePath (p, juce::PathStrokeType (2.5f));
    drawText (g, "HQ", { 1898.5f, 137 }, 24.0f, Ink::engraved, col::engraved, 0.2f);
    KeyLook look;
    look.lit = on;
    drawRoundButton (g, { 1898.5f, 222.5f }, 30, look);
    drawText (g, on ? "4x" : "2x", { 1898.5f, 222.5f }, 18.0f, Ink::flat,
              on ? juce::Colour (0xff0b2a4d) : juce::Colour (0xff8a8d93), 0.05f);
}

void paintPresetArrow (Graphics& g, bool up)
{
    // Both arrows share x 3335 and sit 58 units apart. Each triangle is 34 wide and 18 tall,
    // flipped for the down arrow.
    const float cx = 3335, cy = up ? 234.5f : 292.5f;
    Path p;
    if (up)
        p.addTriangle (cx, cy - 9, cx - 17, cy + 9, cx + 17, cy + 9);
    else
        p.addTriangle (cx, cy + 9, cx - 17, cy - 9, cx + 17, cy - 9);
    g.setColour (juce::Colour (0xff2b2d31));
    g.fillPath (p);
}

void paintPopupDial (Graphics& g)
{
    // The dial is centred at (3294, 557) with radius 91.
    const Point<float> c { 3142 + 152, 412 + 145 };
    const float r = 91;
    // Tail below the dial, towards the control.
    Path tail;
    // The tail starts 20 units inside the disc's bottom rim and tapers through two quadratic
    // curves to a point 80 units below the rim.
    tail.startNewSubPath (c.x - 34, c.y + r - 20);
    tail.quadraticTo (c.x - 8, c.y + r + 30, c.x, c.y + r + 80);
    tail.quadraticTo (c.x + 8, c.y + r + 30, c.x + 34, c.y + r - 20);
    tail.closeSubPath();
    Path disc;
    disc.addEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    // One gradient, running from the disc's top to the tail's tip, is used for both fills so tail
    // and disc shade as one shape.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeef1f5), c.x, c.y - r, juce::Colour (0xffb9bec6), c.x,
                                             c.y + r + 80, false));
    g.fillPath (tail);
    g.fillPath (disc);
    // Graduated ring.
    for (int i = 0; i < 36; ++i)
    {
        // There are 36 ticks, 10 degrees apart. Every third one is 14 long instead of 8, giving 12
        // long ticks at 30-degree steps. Each tick is built pointing down from the top of the ring
        // at the origin, then rotated and moved to the centre.
        const float a = (float) i * juce::MathConstants<float>::twoPi / 36.0f;
        const float len = i % 3 == 0 ? 14.0f : 8.0f;
        Path t;
        t.addRectangle (-1.5f, -(r - 4), 3.0f, len);
        g.setColour (juce::Colour (0xff6d727a));
        g.fillPath (t, juce::AffineTransform::rotation (a).translated (c));
    }
}

void paintCredits (Graphics& g)
{
    const Rectangle<float> panel { 660, 918, 4380, 2364 };
    // The card is the panel shrunk by 30 on each side, so its glow stays inside the panel bounds.
    const Rectangle<float> card = panel.reduced (30);
    Path p;
    p.addRoundedRectangle (card, 56);
    glow (g, p, juce::Colours::black, 14, 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2c31), card.getX(), card.getY(),
                                             juce::Colour (0xff17181b), card.getX(), card.getBottom(), false));
    g.fillPath (p);
    glowStroke (g, p, 4.0f, col::lit, 18.0f, 0.6f);
    g.setColour (col::lit.interpolatedWith (juce::Colours::white, 0.3f).withAlpha (0.8f));
    g.strokePath (p, juce::PathStrokeType (4.0f));

    const float cx = card.getCentreX();
    {
        const auto title = Lettering::path ("ZELVARON", { cx, 1200 }, 150.0f, 0.36f);
        glow (g, title, col::lit, 40.0f, 0.7f);
        g.setColour (col::litCore);
        g.fillPath (title);
    }
    drawText (g, juce::String (juce::CharPointer_UTF8 ("POLYPHONIC SUBTRACTIVE SYNTHESIZER  \xc2\xb7  VERSION 1.2")),
              { cx, 1390 }, 36.0f, Ink::engraved, col::engraved, 0.22f);
    drawText (g, "Designed and built by Ombrisk", { cx, 1500 }, 34.0f, Ink::engraved,
              col::engraved.withMultipliedAlpha (0.8f), 0.06f);

    // Each column places its heading at y 1820 and centres its lines at x, starting at y 1940 and
    // stepping 92 units per line.
    auto column = [&] (float x, const juce::String& heading, const juce::StringArray& lines)
    {
        drawHeading (g, heading, { x, 1820 }, 1200, 30.0f);
        float y = 1940;
        for (auto& line : lines)
        {
            drawText (g, line, { x, y }, 30.0f, Ink::engraved, col::engraved.withMultipliedAlpha (0.85f), 0.05f);
            y += 92;
        }
    };
    column (1610, "ENGINE",
            { "Three oscillators with up to eight unison voices", "Sub oscillator and hard sync",
              "Anti-aliased waveshaping per oscillator", "State-variable low- and high-pass filter",
              "Two LFOs, drift and a twelve-slot matrix", "Delay and reverb with equaliser" });
    column (4090, "CREDITS",
            { "Sound, code and panel: Ombrisk", "Built with JUCE", "Panel lettering: Barlow Condensed",
              "SIL Open Font License 1.1", "107 factory presets in seven categories",
              juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 Ombrisk")) });

    drawLogo (g, scene::creditsLogoArea.getCentre(), 300.0f, col::litCore, false);
    {
        Path halo;
        halo.addEllipse (scene::creditsLogoArea.withSizeKeepingCentre (620, 620));
        glowStroke (g, halo, 4.0f, col::lit, 30.0f, 0.5f);
    }

    // The address, fitted into its link area.
    const juce::String url = juce::String (scene::makerAddress).fromFirstOccurrenceOf ("://", false, false);
    const auto area = scene::creditsUrlArea.reduced (8, 14);
    float cap = 40.0f;
    // The cap height drops one unit at a time from 40 until the text fits the area. It never goes
    // below 12, so a text still too wide at 12 is drawn at 12 and overflows.
    while (cap > 12 && Lettering::width (url, cap, 0.04f) > area.getWidth())
        cap -= 1.0f;
    const auto link = Lettering::path (url, area.getCentre(), cap, 0.04f);
    glow (g, link, col::lit, 10.0f, 0.8f);
    g.setColour (juce::Colour (0xffbfe0ff));
    g.fillPath (link);
    Path underline;
    // The underline takes the text's own x and width, but sits 2 units below the area's bottom
    // rather than under the glyphs.
    underline.addRectangle (link.getBounds().getX(), area.getBottom() + 2, link.getBounds().getWidth(), 3);
    g.fillPath (underline);

    // The prompt is painted last at y 3236, near the card's lower edge, in the dimmest engraved
    // colour.
    drawText (g, "click anywhere to close", { cx, 3236 }, 22.0f, Ink::engraved, col::engravedDim, 0.08f);
}
} // namespace art
