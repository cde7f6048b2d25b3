/*
 * Paints the sprites of the centre sections: master knob, amp-envelope faders, modulation matrix,
 * the two grids, the output meter and the sub oscillator. drawGridCells is shared: paintBackground
 * calls it unlit inside the grid screens, and paintGrid calls it lit over the same rectangles.
 * paintSubBlock paints the whole sub oscillator section in its on or dimmed look. paintSubWave and
 * paintSubRing paint lit overlays at the same key and seat coordinates, so those numbers must
 * change together. Knob positions come from scene::findKnob, and matrix rows from
 * scene::matrixRowY.
 */
#include "Painters.h"
#include "PanelCommon.h"

#include <cmath>

namespace art
{
namespace
{
// Eleven number labels, used with the 20-step, major-every-2 knob scales of the master and sub
// level knobs.
const juce::StringArray zeroToTen { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" };

// These must match the rectangles paintBackground passes to drawGridScreen, so lit cells land on
// the unlit ones.
Rectangle<float> gridArea (bool left) { return { left ? 2041.0f : 3209.0f, 1809, 450, 406 }; }

// The source box is at x 2248.5 and the destination box at 3156.5. Both are 293 by 75 and centred
// vertically on the row's matrixRowY entry, so row must be a valid index into that array.
Rectangle<float> matrixBox (int row, bool destination)
{
    const float x = destination ? 3156.5f : 2248.5f;
    return { x, scene::matrixRowY[row] - 37.5f, 293, 75 };
}
} // namespace

void drawGridCells (Graphics& g, Rectangle<float> area, bool lit)
{
    constexpr int cols = 9, rows = 8;
    const float pitch = 44.0f;
    // A grid of 9 by 8 cells at a 44-unit pitch is centred on the area: the origin sits 176 left
    // (44·8/2) and 154 up (44·7/2) from the centre.
    const auto origin = area.getCentre() - Point<float> (pitch * (cols - 1) * 0.5f, pitch * (rows - 1) * 0.5f);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const Point<float> at = origin + Point<float> (c * pitch, r * pitch);
            if (lit)
            {
                // Brightest in the middle, like a pulse spreading out.
                const float d = at.getDistanceFrom (area.getCentre()) / (pitch * 5.2f);
                const float k = juce::jlimit (0.0f, 1.0f, 1.0f - 0.45f * d * d);
                // k scales brightness between 0.55 and 1 and mixes up to a quarter of a second
                // colour into the brightest cells.
                const auto colour = col::ledRed.withMultipliedBrightness (0.55f + 0.45f * k)
                                        .interpolatedWith (juce::Colour (0xffffb070), 0.25f * k);
                drawLed (g, at, 12.5f, colour, 9.0f);
            }
            else
            {
                // Unlit cells are slightly smaller (12 against 12.5) and get no glow.
                drawLed (g, at, 12.0f, col::ledRedDim, 0);
            }
        }
}

//==============================================================================
void paintMasterBlock (Graphics& g)
{
    {
        auto s = scaleFor (*scene::findKnob ("master_tacca"), 20, 2);
        s.numbers = zeroToTen;
        drawKnob (g, "master_tacca", 0, KnobFinish::normal, s);
    }

    // Amplifier envelope faders.
    drawText (g, "AMP ENVELOPE", { 2850, 1462 }, 20.0f, Ink::engraved, col::engraved.withMultipliedAlpha (0.8f), 0.2f);
    const char* adsr[] { "A", "D", "S", "R" };
    for (int i = 0; i < 4; ++i)
    {
        // Each fader slot runs from scene::adsrBottom up to scene::adsrTop at its column's x. The
        // letter sits below at y 2262.
        drawFaderSlot (g, { scene::adsrX[i], scene::adsrBottom }, { scene::adsrX[i], scene::adsrTop }, 10, false,
                       false);
        drawLegend (g, adsr[i], { scene::adsrX[i], 2262 }, Ink::engraved, col::engraved, 30.0f);
    }

    // Modulation matrix.
    drawHeading (g, "MOD MATRIX", { 2850, 2378 }, 1180, 26.0f);
    // Each of the six rows gets a number 1 to 6, a source box, a destination box and a horizontal
    // fader between them.
    for (int r = 0; r < 6; ++r)
    {
        drawLegend (g, juce::String (r + 1), { 2212, scene::matrixRowY[r] }, Ink::engraved,
                    col::engraved.withMultipliedAlpha (0.7f), 24.0f);
        drawWindow (g, matrixBox (r, false), 10);
        drawWindow (g, matrixBox (r, true), 10);
        drawFaderSlot (g, { scene::matrixFaderLeft, scene::matrixRowY[r] },
                       { scene::matrixFaderRight, scene::matrixRowY[r] }, 0, true);
        Path centre;
        // Two 14-unit ticks at the matrix centre x, one 30 to 16 units above the row line and one
        // 16 to 30 below, leave a gap for the fader track.
        centre.addRectangle (2849.5f - 1.5f, scene::matrixRowY[r] - 30, 3, 14);
        centre.addRectangle (2849.5f - 1.5f, scene::matrixRowY[r] + 16, 3, 14);
        engrave (g, centre, col::engraved.withMultipliedAlpha (0.6f), 1.5f);
    }
}

void paintMasterLabel (Graphics& g)
{
    const auto p = Lettering::path ("MASTER", { 2846.5f, 1369 }, 54.0f, 0.32f);
    glow (g, p, juce::Colours::white, 16.0f, 0.35f);
    g.setColour (juce::Colour (0xfff3f5f8));
    g.fillPath (p);
}

void paintFaderThumb (Graphics& g, const juce::String& name)
{
    // Each thumb name maps to a fixed position and size. A name not listed here draws nothing.
    if (name == "adsr_pomello")
        drawFaderCap (g, { 2705, 1825 }, 62, 74, true);
    else if (name == "matrix_pomello")
        drawFaderCap (g, { 2849, 2574.5f }, 66, 52, false);
    else if (name == "lfo_pomello")
        drawFaderCap (g, { 4168, 2299 }, 58, 48, false);
    else if (name == "delay_fader_pomello")
        drawFaderCap (g, { 5031, 3106 }, 54, 50, true);
}

void paintMatrixBox (Graphics& g)
{
    // The highlight is drawn only around the first row's source box, grown by 2 so its stroke
    // clears the window edge.
    const auto box = matrixBox (0, false).expanded (2);
    Path p;
    p.addRoundedRectangle (box, 12);
    glowStroke (g, p, 3.0f, col::lit, 12.0f, 0.9f);
    g.setColour (col::lit.withAlpha (0.1f));
    g.fillPath (p);
    g.setColour (col::lit.interpolatedWith (juce::Colours::white, 0.35f));
    g.strokePath (p, juce::PathStrokeType (3.5f));
}

void paintMatrixArrows (Graphics& g)
{
    // Source → amount → destination, over the three columns of the matrix.
    const float y = 2472, cap = 22.0f, tracking = 0.2f;
    const auto c = col::engraved.withMultipliedAlpha (0.7f);
    // Word widths are measured so the labels can be aligned by their edges. SOURCE's left edge is
    // at 2386, DESTINATION's right edge at 3318, and AMOUNT is centred at 2850. Each arrow then
    // spans the gap between two words, stopping 24 units short of each.
    const float sourceW = Lettering::width ("SOURCE", cap, tracking);
    const float amountW = Lettering::width ("AMOUNT", cap, tracking);
    const float destW = Lettering::width ("DESTINATION", cap, tracking);
    const float sourceX = 2386 + sourceW * 0.5f, destX = 3318 - destW * 0.5f;
    drawText (g, "SOURCE", { sourceX, y }, cap, Ink::engraved, c, tracking);
    drawText (g, "AMOUNT", { 2850, y }, cap, Ink::engraved, c, tracking);
    drawText (g, "DESTINATION", { destX, y }, cap, Ink::engraved, c, tracking);
    auto arrow = [&] (float x0, float x1)
    {
        Path p;
        // The shaft ends 14 units before the tip, so it finishes inside the 20-unit-deep
        // arrowhead.
        p.addRectangle (x0, y - 2, x1 - x0 - 14, 4);
        p.addTriangle (x1, y, x1 - 20, y - 11, x1 - 20, y + 11);
        engrave (g, p, c, 2.0f);
    };
    arrow (sourceX + sourceW * 0.5f + 24, 2850 - amountW * 0.5f - 24);
    arrow (2850 + amountW * 0.5f + 24, destX - destW * 0.5f - 24);
}

void paintGrid (Graphics& g, bool left, bool lit) { drawGridCells (g, gridArea (left), lit); }

void paintMeterBlock (Graphics& g)
{
    for (float x : { 3484.0f, 3548.0f })
    {
        // Each slot is 32 wide and starts 6 left of its x. The lip is the slot grown by 3, with a
        // gradient running diagonally to the bottom right.
        const Rectangle<float> slot { x - 6, 711, 32, 841 };
        Path lip, p;
        lip.addRoundedRectangle (slot.expanded (3), 13);
        p.addRoundedRectangle (slot, 10);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff050506), slot.getX(), slot.getY(),
                                                 juce::Colour (0xff44474d), slot.getRight(), slot.getBottom(), false));
        g.fillPath (lip);
        g.setColour (juce::Colour (0xff070709));
        g.fillPath (p);
    }
    // dB ticks between the two bars: 0 dB at the top, 6 dB apart.
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven ticks, 82.5 apart, run from y 719 to 1544. The first is longer (18 against 10)
        // and uses a separate colour from the rest.
        const float yy = 719 + 82.5f * (float) i;
        Path t;
        const float len = i == 0 ? 18.0f : 10.0f;
        t.addRectangle (3528.5f - len * 0.5f, yy - 1.5f, len, 3);
        engrave (g, t, (i == 0 ? juce::Colour (0xffff6a5a) : col::engraved).withMultipliedAlpha (0.8f), 1.5f);
    }
    drawLegend (g, "L", { 3494, 1588 }, Ink::engraved, col::engraved, 24.0f);
    drawLegend (g, "R", { 3558, 1588 }, Ink::engraved, col::engraved, 24.0f);
    drawLegend (g, "OUT", { 3528.5f, 1648 }, Ink::engraved, col::engraved.withMultipliedAlpha (0.7f), 20.0f);
}

//==============================================================================
void paintSubBlock (Graphics& g, bool on)
{
    // When the sub oscillator is off, knobs, headings and legends all switch to the dim finish and
    // ink.
    const auto finish = on ? KnobFinish::normal : KnobFinish::dim;
    const Ink ink = on ? Ink::engraved : Ink::dim;

    drawHeading (g, "SUB OSCILLATOR", { 2630, 3290 }, 820, 26.0f, ink);

    {
        const auto* k = scene::findKnob ("sub_mix_tacca");
        auto s = scaleFor (*k, 20, 2);
        s.numbers = zeroToTen;
        drawKnob (g, "sub_mix_tacca", 0, finish, s);
        drawLegend (g, "LEVEL", { k->x, 3868 }, ink);
    }
    {
        auto s = scaleFor (*scene::findKnob ("sub_dist_tacca"));
        // The green sweep arc and tinted scale are drawn only in the on state. The off state keeps
        // the default scale colour, which drawKnob then dims.
        if (on)
        {
            s.colour = col::sendGreen.interpolatedWith (juce::Colours::white, 0.15f);
            drawSweepArc (g, *scene::findKnob ("sub_dist_tacca"), 0, col::sendGreen);
        }
        drawKnob (g, "sub_dist_tacca", 0, finish, s);
        drawLegend (g, "DIST", { 3196, 3403 }, ink);
    }

    // Seats of the two switches; the switch caps and rings are sprites of their own.
    for (float cy : { 3536.0f, 3745.0f })
    {
        Path seat;
        seat.addEllipse (2424 - 44, cy - 44, 88, 88);
        g.setColour (juce::Colour (0xff0b0c0e));
        g.fillPath (seat);
    }
    drawLegend (g, "FIX", { 2226, 3536 }, ink);
    drawLegend (g, "FILTER", { 2226, 3745 }, ink);

    // Wave keys.
    const Wave waves[] { Wave::sine, Wave::triangle, Wave::square };
    const float keyY[] { 3616, 3748, 3883 };
    KeyLook look;
    look.dim = ! on;
    look.corner = 12;
    for (int i = 0; i < 3; ++i)
    {
        // Each wave key is a 100-unit square centred on x 3312 at its keyY. paintSubWave repeats
        // this geometry to cover the key with a lit one.
        const Rectangle<float> key { 3312 - 50, keyY[i] - 50, 100, 100 };
        drawKey (g, key, look);
        drawWaveSymbol (g, waves[i], key.withSizeKeepingCentre (62, 40), keySymbolColour (look), 5.0f);
    }

    // The on switch.
    KeyLook sw;
    sw.lit = on;
    const Rectangle<float> key { 2850 - 100, 3967 - 38, 200, 76 };
    drawKey (g, key, sw);
    drawText (g, "ON", key.getCentre(), 26.0f, Ink::flat, keySymbolColour (sw), 0.18f);
}

void paintSubWave (Graphics& g, int wave)
{
    // wave indexes these three-entry arrays, so it must be 0 (sine), 1 (triangle) or 2 (square).
    const Wave waves[] { Wave::sine, Wave::triangle, Wave::square };
    const float keyY[] { 3616, 3748, 3883 };
    KeyLook look;
    look.lit = true;
    look.corner = 12;
    const Rectangle<float> key { 3312 - 50, keyY[wave] - 50, 100, 100 };
    drawKey (g, key, look);
    drawWaveSymbol (g, waves[wave], key.withSizeKeepingCentre (62, 40), keySymbolColour (look), 5.5f, 7.0f);
}

void paintSubRing (Graphics& g, bool fix, bool lit)
{
    // fix chooses the upper seat at 3536, otherwise the lower one at 3745. The radius of 96 rings
    // the 44-unit seat from outside.
    const Point<float> c { 2424, fix ? 3536.0f : 3745.0f };
    const float r = 96;
    Path ring;
    ring.addEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    const float t = 7.0f;
    if (lit)
    {
        glowStroke (g, ring, t, col::lit, 20.0f, 1.0f);
        g.setColour (col::lit.interpolatedWith (juce::Colours::white, 0.3f));
        g.strokePath (ring, juce::PathStrokeType (t));
    }
    else
    {
        // Unlit: a faint highlight shifted 2.5 units down is drawn first, then a dark ring on top,
        // so only a thin lit lower edge shows.
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.strokePath (ring, juce::PathStrokeType (t), juce::AffineTransform::translation (0, 2.5f));
        g.setColour (juce::Colour (0xff0e0f11));
        g.strokePath (ring, juce::PathStrokeType (t));
    }
}
} // namespace art
