/*
 * Paints the oscillator section and its neighbours: the knob-and-key block of one oscillator (lit,
 * or dimmed and drawn at scene::oscOffRow), the framed title of each of the three rows, the
 * selected-wave and pulse-width key pictures, the small-knob legends, and the distortion and
 * pitch-bend areas. Every shape is placed in design-canvas units. Row-specific pieces add a
 * vertical offset of row × oscRowStep; the block and the selected-key pictures are drawn at row
 * zero. The frame's top edge is left open for a width measured from the title's lettering, so the
 * title painted by paintOscTitle sits in that gap.
 */
#include "Painters.h"
#include "PanelCommon.h"

#include <cmath>

namespace art
{
namespace
{
using scene::oscRowStep;

// Indexed by row 0 to 2 through titleText, so a row outside that range has no name.
const char* const rowNames[] { "ONE", "TWO", "THREE" };
// Key order left to right; index 5 is the pulse key, which paintOscWaveSelected and
// paintPulsePicture rely on.
const Wave oscWaves[] { Wave::sine, Wave::triangle, Wave::sawUp, Wave::square, Wave::noise, Wave::pulse };

// Frame edges for row zero; each row adds its own vertical offset to the top and bottom.
constexpr float frameLeft = 470, frameRight = 1870, frameTop = 568, frameBottom = 1125, frameCorner = 36;
// titleX is the horizontal centre of the title lettering and of the opening in the frame's top
// edge.
constexpr float titleX = 1291, titleCap = 36, titleTracking = 0.22f;
// Shared baseline for the legends under the small knobs' read-out windows.
constexpr float legendY = 1470;

juce::String titleText (int row) { return juce::String ("OSCILLATOR ") + rowNames[row]; }

// Takes the key's corner from the scene table and shifts it down by dy; wave must be 0 to 5.
Rectangle<float> oscKey (int wave, float dy)
{
    return { scene::oscKeyXY[wave][0], scene::oscKeyXY[wave][1] + dy, scene::oscKeyW, scene::oscKeyH };
}

// A fixed 126 × 58 box centred on the key, so every wave symbol gets the same size whatever the
// key's size.
Rectangle<float> symbolBox (Rectangle<float> key) { return key.withSizeKeepingCentre (126, 58); }

// The frame around the wave keys, open at the top where the title sits.
Path openFrame (float dy, float gapLeft, float gapRight)
{
    // The path starts at gapRight on the top edge and runs clockwise through all four rounded
    // corners back to gapLeft, leaving the stretch between the two unstroked. Each corner is a
    // quadratic curve whose control point is the true corner, inset by c = 36. The gap is only
    // clean when gapLeft and gapRight both lie between l + c and r − c.
    const float l = frameLeft, r = frameRight, t = frameTop + dy, b = frameBottom + dy, c = frameCorner;
    Path p;
    p.startNewSubPath (gapRight, t);
    p.lineTo (r - c, t);
    p.quadraticTo (r, t, r, t + c);
    p.lineTo (r, b - c);
    p.quadraticTo (r, b, r - c, b);
    p.lineTo (l + c, b);
    p.quadraticTo (l, b, l, b - c);
    p.lineTo (l, t + c);
    p.quadraticTo (l, t, l + c, t);
    p.lineTo (gapLeft, t);
    return p;
}

// Baked pointer at the minimum: a switched-off oscillator's level is zero.
void drawRestingPointer (Graphics& g, const scene::KnobSite& k, float dy)
{
    // Restores the graphics state on exit, so the rotation below does not carry into later
    // drawing.
    juce::Graphics::ScopedSaveState save (g);
    const auto c = siteCentre (k, dy);
    // Turns about the knob centre by the negative half sweep, converted from degrees to radians,
    // which places the pointer at the low end of the sweep.
    g.addTransform (juce::AffineTransform::rotation (-k.halfSweep * juce::MathConstants<float>::pi / 180.0f, c.x, c.y));
    PointerStyle p;
    p.colour = juce::Colour (0xff7c7f85);
    p.width = 0.05f;
    // The pointer is sized from the knob body, the site radius times scene::bodyShare.
    drawPointer (g, c, bodyRadius (k), p);
}
} // namespace

void paintOscBlock (Graphics& g, bool lit)
{
    // The lit block is drawn in place; the dim one is drawn lower by scene::oscOffRow.
    const float dy = lit ? 0.0f : scene::oscOffRow;
    const auto finish = lit ? KnobFinish::normal : KnobFinish::dim;
    const Ink ink = lit ? Ink::engraved : Ink::dim;

    // Level.
    {
        const auto* k = scene::findKnob ("osc_volume_tacca");
        // Twenty steps with a major tick every second step give eleven majors, one for each number
        // 0 to 10 set next.
        auto s = scaleFor (*k, 20, 2);
        s.numbers = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" };
        drawKnob (g, "osc_volume_tacca", dy, finish, s);
        // The legend goes at a fixed height under the knob, moved with the block by dy.
        drawLegend (g, "LEVEL", { k->x, 1187 + dy }, ink);
        // Only the dim picture carries a pointer of its own, because a switched-off oscillator
        // always shows zero level.
        if (! lit)
            drawRestingPointer (g, *k, dy);
    }

    // Detune, with its legend beside the read-out.
    drawKnob (g, "osc_detune_tacca", dy, finish, scaleFor (*scene::findKnob ("osc_detune_tacca"), 20, 10, true));
    // Placed beside the detune read-out rather than under the knob.
    drawLegend (g, "DETUNE", { 668, 433 + dy }, ink);

    // The row of five small knobs.
    drawKnob (g, "osc_semi_tacca", dy, finish, scaleFor (*scene::findKnob ("osc_semi_tacca"), 24, 12, true));
    // Six steps with a major every third step, plus a centre mark: majors fall at both ends and in
    // the middle.
    drawKnob (g, "osc_oct_tacca", dy, finish, scaleFor (*scene::findKnob ("osc_oct_tacca"), 6, 3, true));
    // Zero steps and zero majors leave tick layout to scaleFor's defaults; only the centre mark is
    // requested.
    drawKnob (g, "osc_pan_tacca", dy, finish, scaleFor (*scene::findKnob ("osc_pan_tacca"), 0, 0, true));

    // Pulse width in blue and distortion send in green: both turn grey while they have no effect.
    {
        const auto* pw = scene::findKnob ("osc_pw_tacca");
        auto s = scaleFor (*pw, 0, 0, true);
        // Only the lit picture gets the coloured scale and sweep arc; the dim one keeps the
        // default scale.
        if (lit)
        {
            // Scale ticks are the blue lifted 20 % toward white; the arc below is the same blue at
            // 75 % brightness, so ticks read lighter than the arc.
            s.colour = col::pulseBlue.interpolatedWith (juce::Colours::white, 0.2f);
            drawSweepArc (g, *pw, dy, col::pulseBlue.withMultipliedBrightness (0.75f));
        }
        drawKnob (g, "osc_pw_tacca", dy, finish, s);

        const auto* dist = scene::findKnob ("osc_dist_tacca");
        auto d = scaleFor (*dist);
        if (lit)
        {
            d.colour = col::sendGreen.interpolatedWith (juce::Colours::white, 0.15f);
            drawSweepArc (g, *dist, dy, col::sendGreen.withMultipliedBrightness (0.75f));
        }
        drawKnob (g, "osc_dist_tacca", dy, finish, d);
        // The green DIST legend exists only in the lit picture and sits under the fifth read-out
        // window.
        if (lit)
            drawLegend (g, "DIST", { scene::oscWindows[4].x, legendY }, Ink::flat,
                        col::sendGreen.interpolatedWith (juce::Colours::white, 0.25f));
    }

    // Wave keys.
    KeyLook look;
    // Unlit keys still follow the block's lit or dim state through look.dim.
    look.dim = ! lit;
    for (int w = 0; w < 6; ++w)
    {
        const auto key = oscKey (w, dy);
        drawKey (g, key, look);
        // Each symbol goes in the same fixed box centred on its key.
        drawWaveSymbol (g, oscWaves[w], symbolBox (key), keySymbolColour (look), 6.0f, 0, 0.22f);
    }
}

void paintOscFrame (Graphics& g, int row, bool lit)
{
    const float dy = (float) row * oscRowStep;
    // Half the title's lettered width plus a 34-unit margin on each side sets the opening, so a
    // longer title such as row THREE gets a wider gap.
    const float half = Lettering::width (titleText (row), titleCap, titleTracking) * 0.5f + 34.0f;
    const auto frame = openFrame (dy, titleX - half, titleX + half);
    const juce::PathStrokeType stroke (5.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // Lit: a wide glow first, then a bright stroke, then a thin white core on top, so the core
    // reads as the hottest line.
    if (lit)
    {
        glowStroke (g, frame, 5.0f, col::lit, 26.0f, 1.1f);
        g.setColour (col::lit.interpolatedWith (juce::Colours::white, 0.3f));
        g.strokePath (frame, stroke);
        g.setColour (juce::Colours::white.withAlpha (0.7f));
        g.strokePath (frame, juce::PathStrokeType (1.6f));
    }
    else
    {
        // A groove: dark cut with a light lower lip.
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        // The light lip is drawn 2.5 units lower first; the dark cut drawn over it at the true
        // position leaves only the lip's lower edge showing.
        g.strokePath (frame, stroke, juce::AffineTransform::translation (0, 2.5f));
        g.setColour (juce::Colour (0xff0d0e10));
        g.strokePath (frame, stroke);
    }
}

void paintOscTitle (Graphics& g, int row, bool lit)
{
    // The title is centred on the frame's top edge for that row, which is where openFrame leaves
    // its opening.
    const Point<float> centre { titleX, frameTop + (float) row * oscRowStep };
    if (lit)
    {
        const auto p = Lettering::path (titleText (row), centre, titleCap, titleTracking);
        glow (g, p, col::lit, 46.0f, 0.6f);
        glow (g, p, col::lit, 12.0f, 1.0f);
        g.setColour (col::litCore);
        g.fillPath (p);
    }
    else
    {
        // Unlit titles are engraved in a fixed grey instead of glowing.
        drawText (g, titleText (row), centre, titleCap, Ink::engraved, juce::Colour (0xff8f9298), titleTracking);
    }
}

void paintOscWaveSelected (Graphics& g, int wave)
{
    KeyLook look;
    look.lit = true;
    // Always at row zero; only the key for the given wave is drawn lit.
    const auto key = oscKey (wave, 0);
    drawKey (g, key, look);
    // The pulse key's symbol comes from the pulse-width picture drawn over it.
    if (oscWaves[wave] != Wave::pulse)
        drawWaveSymbol (g, oscWaves[wave], symbolBox (key), keySymbolColour (look), 6.5f, 9.0f);
}

void paintPulsePicture (Graphics& g, int index)
{
    // Pulse widths run from 0.01 to 0.99; the picture keeps both edges apart.
    const float duty = 0.08f + (float) index / 16.0f * 0.84f;
    KeyLook look;
    look.lit = true;
    // Key 5 is the pulse key in oscWaves, at row zero.
    drawWaveSymbol (g, Wave::pulse, symbolBox (oscKey (5, 0)), keySymbolColour (look), 6.5f, 9.0f, duty);
}

void paintOscLabels (Graphics& g)
{
    // The four legends are paired by index with the first four read-out windows; the fifth
    // window's DIST legend is painted by paintOscBlock.
    const char* names[] { "SEMI", "OCT", "PW", "PAN" };
    for (int i = 0; i < 4; ++i)
    {
        // Each legend gets a small lit glow and then a pale fill over it.
        const auto p = Lettering::path (names[i], { scene::oscWindows[i].x, legendY }, 26.0f, 0.09f);
        glow (g, p, col::lit, 4.0f, 0.8f);
        g.setColour (juce::Colour (0xffeef6ff));
        g.fillPath (p);
    }
}

//==============================================================================
void paintDistortionLabel (Graphics& g)
{
    drawText (g, "DISTORTION", { 790, 4007 }, 30.0f, Ink::engraved, col::engraved, 0.16f);
}

void paintDistortionBracket (Graphics& g)
{
    // A rail from the label under both keys, with a stub up to each key.
    Path p;
    // The rail runs from the label at x = 800 to the drive key's centre at x = 1458.
    const float y = 4074;
    p.startNewSubPath (800, y);
    p.lineTo (1458, y);
    // The stubs rise at the centres of the tube and drive keys, the same x values
    // paintDistortionKey uses.
    for (float x : { 1143.0f, 1458.0f })
    {
        p.startNewSubPath (x, y);
        p.lineTo (x, 4046);
    }
    const juce::PathStrokeType stroke (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square);
    Path outline;
    // The stroke is turned into an outline path so engrave can treat it as a filled shape.
    stroke.createStrokedPath (outline, p);
    engrave (g, outline, col::engraved.withMultipliedAlpha (0.5f), 2.0f);
    Path dot;
    // A 14-unit dot centred on the rail's left end at x = 799.
    dot.addEllipse (792, y - 7, 14, 14);
    engrave (g, dot, col::engraved.withMultipliedAlpha (0.6f), 2.0f);
}

void paintDistortionKey (Graphics& g, bool tube, bool lit)
{
    // Tube sits on the left, drive on the right; both keys are 224 × 90 at the same height.
    const float cx = tube ? 1143.0f : 1458.0f;
    const Rectangle<float> key { cx - 112, 3962, 224, 90 };
    KeyLook look;
    look.lit = lit;
    drawKey (g, key, look);
    drawText (g, tube ? "TUBE" : "DRIVE", key.getCentre(), 28.0f, Ink::flat, keySymbolColour (look), 0.14f);
}

void paintPitchBend (Graphics& g)
{
    drawText (g, "PITCH BEND", { 362, 3562 }, 22.0f, Ink::engraved, col::engraved, 0.16f);

    // The two wells sit at the up and down read-out centres, under the legends placed beside them.
    for (float cy : { 3656.5f, 4080.0f })
    {
        Path ring;
        // A 116-unit ring shaded from near black at the top to grey at the bottom, with a 106-unit
        // well inside it.
        ring.addEllipse (350.5f - 58, cy - 58, 116, 116);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff050506), 350.5f, cy - 60, juce::Colour (0xff4a4d53),
                                                 350.5f, cy + 60, false));
        g.fillPath (ring);
        Path well;
        well.addEllipse (350.5f - 53, cy - 53, 106, 106);
        g.setColour (col::window);
        g.fillPath (well);
        // A dark wash fading out 33 units below the well's top reads as the well's inner shadow.
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), 350.5f, cy - 53,
                                                 juce::Colours::transparentBlack, 350.5f, cy - 20, false));
        g.fillPath (well);
    }
    drawLegend (g, "UP", { 470, 3656.5f });
    drawLegend (g, "DOWN", { 470, 4080 });

    // Step keys: +1 and -1 for each range.
    const float keyTops[] { 3740.3f, 3789.8f, 3901.4f, 3950.9f };
    KeyLook look;
    look.corner = 9.0f;
    for (int i = 0; i < 4; ++i)
    {
        // Each key starts 4 units below its listed top and is 120 × 38.
        const Rectangle<float> key { 190.9f, keyTops[i] + 4, 120, 38 };
        drawKey (g, key, look);
        // Even indices are plus and odd are minus, giving +1 then −1 for each of the two ranges.
        const bool plus = i % 2 == 0;
        Path sym;
        const auto c = key.getCentre();
        // The horizontal bar is always drawn; a plus adds the vertical bar across it.
        sym.addRectangle (c.x - 12, c.y - 2.5f, 24, 5);
        if (plus)
            sym.addRectangle (c.x - 2.5f, c.y - 12, 5, 24);
        g.setColour (keySymbolColour (look));
        g.fillPath (sym);
    }
    // Each pair of keys points at its range.
    for (auto [y0, y1] : { std::pair { 3715.0f, 3836.0f }, std::pair { 3901.0f, 4022.0f } })
    {
        // A 3-unit bar at x = 330 spans each pair's range beside its keys.
        Path p;
        p.addRectangle (330, y0, 3, y1 - y0);
        engrave (g, p, col::engraved.withMultipliedAlpha (0.35f), 1.5f);
    }
}
} // namespace art
