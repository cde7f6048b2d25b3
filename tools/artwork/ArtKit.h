#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Drawing toolkit of the panel artwork: colours, lettering, glows, knobs,
// keys, windows and plates. Every routine draws in canvas units into a
// juce::Graphics whose transform maps the canvas onto the picture.
namespace art
{
using juce::Colour;
using juce::Graphics;
using juce::Path;
using juce::Point;
using juce::Rectangle;

namespace col
{
inline const Colour base { 0xff17181b }; // panel between the plates
inline const Colour plateTop { 0xff2b2d32 };
inline const Colour plateBottom { 0xff222428 };
inline const Colour engraved { 0xffd1d3d8 }; // light lettering and scales
inline const Colour engravedDim { 0xff6e7075 }; // the same on a switched-off section
inline const Colour shadow { 0xc0000000 };
inline const Colour window { 0xff0b0c0e };
inline const Colour lit { 0xff2f9dff }; // lit buttons and frames
inline const Colour litCore { 0xffd6ecff }; // hottest part of lit lettering
inline const Colour pulseBlue { 0xff3b8cff }; // pulse-width control
inline const Colour sendGreen { 0xff2fd47a }; // distortion sends
inline const Colour ledRed { 0xffff3b22 };
inline const Colour ledRedDim { 0xff5e1712 };
inline const Colour lcd { 0xffd5dacd };
} // namespace col

//==============================================================================
// Lettering in the panel font. Text is placed by the centre of its capital
// letters, so labels of different words line up.
class Lettering
{
public:
    static void setTypeface (juce::Typeface::Ptr);
    static bool hasTypeface();

    // Outline of `text` with its capital-height box centred on `centre`.
    // `tracking` is extra space between letters, as a fraction of the height.
    static Path path (const juce::String& text, Point<float> centre, float capHeight, float tracking = 0.06f);

    // Outline laid out from the left end of the capital box.
    static Path pathFromLeft (const juce::String& text, Point<float> leftCentre, float capHeight,
                              float tracking = 0.06f);

    static float width (const juce::String& text, float capHeight, float tracking = 0.06f);
};

enum class Ink
{
    engraved, // light lettering with a dark shadow under it
    dim, // the same, on a switched-off section
    lit, // glowing lettering in a colour
    flat // one colour, no effects
};

void drawText (Graphics&, const juce::String& text, Point<float> centre, float capHeight, Ink ink = Ink::engraved,
               Colour colour = col::engraved, float tracking = 0.06f);

// Fills the path with a dark shadow under it, then in `fill`.
void engrave (Graphics&, const Path&, Colour fill, float depth = 2.5f);

// Soft light around a path: the path's shape blurred by `radius` canvas units,
// drawn in `colour` at `strength` (0 to 1 and above for a hotter core).
void glow (Graphics&, const Path&, Colour colour, float radius, float strength = 1.0f);

// The same for a stroke of the path.
void glowStroke (Graphics&, const Path&, float thickness, Colour colour, float radius, float strength = 1.0f);

// Blurs every channel of an ARGB picture in place (three box passes).
void blur (juce::Image&, float radius);

//==============================================================================
// Knobs. A body is the machined knob without its pointer; the pointer lives
// in the indicator sprite and turns about the same centre.
enum class KnobFinish
{
    normal,
    dim // switched-off section
};

void drawKnobBody (Graphics&, Point<float> centre, float radius, KnobFinish = KnobFinish::normal);

struct ScaleStyle
{
    float halfSweep = 135.0f; // degrees either side of twelve o'clock
    int steps = 0; // number of intervals; 0 for a continuous scale
    int majorEvery = 0; // a longer tick every so many steps; 0 for ends only
    bool centreMark = false; // a longer tick at twelve o'clock
    float gap = 0.12f; // between knob rim and ticks, fraction of the radius
    float length = 0.18f; // tick length, fraction of the radius
    Colour colour = col::engraved;
    juce::StringArray numbers; // drawn at the major ticks, when given
};

void drawScale (Graphics&, Point<float> centre, float radius, const ScaleStyle&);

struct PointerStyle
{
    Colour colour = juce::Colours::white;
    float from = 0.22f, to = 0.93f; // along the radius
    float width = 0.085f; // fraction of the radius
    float glowRadius = 0; // canvas units; 0 for no glow
    bool rimMarker = false; // a lit marker just outside the knob rim
    float rimRadius = 1.08f;
};

// A pointer at twelve o'clock for a knob of the given radius.
void drawPointer (Graphics&, Point<float> centre, float radius, const PointerStyle&);

//==============================================================================
// Keys, switches and windows.
struct KeyLook
{
    bool lit = false;
    Colour accent = col::lit;
    bool dim = false; // switched-off section
    float corner = 14.0f;
};

// A square-edged key cap; lit keys glow and their face is light in the accent colour.
void drawKey (Graphics&, Rectangle<float> body, const KeyLook&);

// The colour that symbols on a key are drawn in.
Colour keySymbolColour (const KeyLook&);

// A round push button with a bezel ring.
void drawRoundButton (Graphics&, Point<float> centre, float radius, const KeyLook&);

// A recessed dark window for a value text.
void drawWindow (Graphics&, Rectangle<float> area, float corner = 10.0f);

// A raised plate with bevelled edges and corner screws.
void drawPlate (Graphics&, Rectangle<float> area, float corner, bool screws = true);

void drawScrew (Graphics&, Point<float> centre, float radius, float slotAngle);

// A section heading: text with thin rules to either side filling `width`.
void drawHeading (Graphics&, const juce::String& text, Point<float> centre, float width, float capHeight = 30.0f,
                  Ink ink = Ink::engraved);

// A slot for a fader between two points, with scale ticks beside it (left or
// above only, unless `bothSides`).
void drawFaderSlot (Graphics&, Point<float> from, Point<float> to, int ticks, bool bipolar, bool bothSides = true);

// A fader cap centred on `centre`, `length` along the travel, `breadth` across it.
void drawFaderCap (Graphics&, Point<float> centre, float length, float breadth, bool vertical);

//==============================================================================
// Symbols.
enum class Wave
{
    sine,
    triangle,
    sawUp,
    sawDown,
    square,
    pulse,
    noise,
    sampleHold
};

// A one-period wave symbol inside `box`; `duty` is the high share of a pulse.
Path waveSymbol (Wave, Rectangle<float> box, float duty = 0.5f);

// Strokes a wave symbol in `colour`, with a glow when `glowRadius` > 0.
void drawWaveSymbol (Graphics&, Wave, Rectangle<float> box, Colour colour, float thickness, float glowRadius = 0,
                     float duty = 0.5f);

// The maker's mark: a six-sided shell.
void drawLogo (Graphics&, Point<float> centre, float radius, Colour colour, bool engravedLook);

// Round LED of a dot matrix.
void drawLed (Graphics&, Point<float> centre, float radius, Colour colour, float glowRadius);
} // namespace art
