/*
 * Draws the parts of a hardware-style panel: lettering in one shared typeface, soft glows,
 * machined knobs, scales, pointers, keys, buttons, plates, fader slots and caps, wave symbols, a
 * logo and LEDs. All text goes through rawTextPath, which sizes glyphs so their capital height
 * matches the requested value and holds one mutex around every font use. Glows go through
 * drawBlurred, which paints a shape into a small off-screen image, blurs it with repeated box
 * passes and draws it back scaled up. Knob bodies are rendered pixel by pixel once per size and
 * finish and cached. Text stays empty until Lettering::setTypeface has set a typeface.
 */
#include "ArtKit.h"

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace art
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Function-local static holding the one panel typeface; setTypeface writes it and every text path
// reads it.
juce::Typeface::Ptr& panelTypeface()
{
    static juce::Typeface::Ptr typeface;
    return typeface;
}

// FreeType faces are not safe to share between threads.
std::mutex& fontMutex()
{
    static std::mutex m;
    return m;
}

// Measured once, on first use, as the height of an "H" outline at font height 100, e.g. a 70-unit
// H gives 0.7; an empty outline falls back to 0.7. A later change of typeface is not re-measured.
float capHeightRatio()
{
    static float ratio = []
    {
        juce::GlyphArrangement ga;
        ga.addLineOfText (juce::Font (panelTypeface()).withHeight (100.0f), "H", 0, 0);
        Path p;
        ga.createPath (p);
        const auto h = p.getBounds().getHeight();
        return h > 0 ? h / 100.0f : 0.7f;
    }();
    return ratio;
}

Path rawTextPath (const juce::String& text, float capHeight, float tracking)
{
    // The lock covers the whole layout, including the first capHeightRatio measurement, since
    // renderSheet paints sprites on several threads.
    std::lock_guard<std::mutex> lock (fontMutex());
    Path p;
    // No typeface or empty text gives an empty path, which the Lettering placement functions pass
    // through unchanged.
    if (panelTypeface() == nullptr || text.isEmpty())
        return p;
    // Dividing by the ratio turns the wanted capital height into a font height, e.g. capHeight 14
    // with ratio 0.7 gives height 20.
    const float height = capHeight / capHeightRatio();
    juce::Font font (panelTypeface());
    font = font.withHeight (height).withExtraKerningFactor (tracking);
    juce::GlyphArrangement ga;
    ga.addLineOfText (font, text, 0, 0);
    ga.createPath (p);
    return p;
}

// 0 at or below e0, 1 at or above e1 and 3t² - 2t³ in between, e.g. halfway gives 0.5 with zero
// slope at both ends.
float smoothstep (float e0, float e1, float x)
{
    const float t = juce::jlimit (0.0f, 1.0f, (x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

juce::uint8 toByte (float v) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v * 255.0f)); }

// One box pass along rows (horizontal) or columns, every channel, radius r.
void boxPass (juce::Image::BitmapData& bd, int r, bool horizontal)
{
    // A horizontal pass walks each row of width pixels; a vertical pass walks each column of
    // height pixels.
    const int n = horizontal ? bd.width : bd.height;
    const int lines = horizontal ? bd.height : bd.width;
    // A copy of the untouched line, so the running sum keeps reading original values while the
    // pixels are overwritten in place; four bytes per pixel match the ARGB images this file blurs.
    std::vector<juce::uint8> line ((size_t) n * 4);
    const int window = 2 * r + 1;

    for (int l = 0; l < lines; ++l)
    {
        auto pixel = [&] (int i) -> juce::uint8*
        { return horizontal ? bd.getPixelPointer (i, l) : bd.getPixelPointer (l, i); };
        for (int i = 0; i < n; ++i)
            std::memcpy (&line[(size_t) i * 4], pixel (i), 4);

        for (int c = 0; c < 4; ++c)
        {
            // Primes the window sum for pixel 0 over -r..r; positions outside the line count as
            // zero, so colour and alpha fade towards the edges.
            int sum = 0;
            for (int i = -r; i <= r; ++i)
                if (i >= 0 && i < n)
                    sum += line[(size_t) i * 4 + (size_t) c];
            for (int i = 0; i < n; ++i)
            {
                // The sum is always divided by the full window, even near the edges, rounding by
                // adding half the window, e.g. r = 1, window 3, sum 100 gives 101 / 3 = 33.
                pixel (i)[c] = (juce::uint8) ((sum + window / 2) / window);
                // Slides the window by one: the sample leaving on the left is dropped and the one
                // entering on the right is added, so each pixel costs the same whatever r is.
                const int out = i - r, in = i + r + 1;
                if (out >= 0)
                    sum -= line[(size_t) out * 4 + (size_t) c];
                if (in < n)
                    sum += line[(size_t) in * 4 + (size_t) c];
            }
        }
    }
}

// A shape filled in `colour` on a transparent picture, blurred, drawn back.
void drawBlurred (Graphics& g, const Path& shape, bool stroke, float thickness, Colour colour, float radius,
                  float strength)
{
    if (shape.isEmpty() || radius <= 0)
        return;
    // E.g. radius 20 gives k = 4: the off-screen image is a quarter size each way and is blurred
    // with radius 5.
    const float k = juce::jlimit (1.0f, 8.0f, radius / 5.0f); // work at a reduced resolution
    // The margin of 2.2 radii plus the stroke thickness leaves room for the blur's tail around the
    // shape.
    auto bounds = shape.getBounds().expanded (radius * 2.2f + thickness);
    const int w = juce::jmax (1, (int) std::ceil (bounds.getWidth() / k));
    const int h = juce::jmax (1, (int) std::ceil (bounds.getHeight() / k));
    juce::Image img (juce::Image::ARGB, w, h, true);
    {
        Graphics ig (img);
        // Maps shape coordinates into the small image by moving the bounds origin to 0 and scaling
        // by 1/k; drawing back below inverts this with scale k and the same offset.
        ig.addTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()).scaled (1.0f / k));
        ig.setColour (colour);
        if (stroke)
            ig.strokePath (
                shape, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        else
            ig.fillPath (shape);
    }
    blur (img, radius / k);
    // Saves the state because setOpacity changes it for the passes below.
    juce::Graphics::ScopedSaveState save (g);
    // Strength above 1 draws the blurred image several times, each at full opacity except the
    // last, which takes the remainder: 2.3 gives three passes at 1, 1 and 0.3, 0.9 gives one pass
    // at 0.9, and 0 or less draws nothing.
    int passes = (int) std::ceil (strength);
    float last = strength - (float) (passes - 1);
    for (int i = 0; i < passes; ++i)
    {
        g.setOpacity (i == passes - 1 ? last : 1.0f);
        g.drawImageTransformed (img, juce::AffineTransform::scale (k).translated (bounds.getX(), bounds.getY()));
    }
}

Colour grey (float lum, float alpha = 1.0f)
{
    const auto v = toByte (lum);
    return Colour::fromRGBA (v, v, v, toByte (alpha));
}
} // namespace

//==============================================================================
void Lettering::setTypeface (juce::Typeface::Ptr t) { panelTypeface() = std::move (t); }

bool Lettering::hasTypeface() { return panelTypeface() != nullptr; }

// Centres the ink bounds on centre.x and moves the baseline (y = 0 in addLineOfText) to centre.y +
// capHeight / 2, so capitals span centre.y ± capHeight / 2.
Path Lettering::path (const juce::String& text, Point<float> centre, float capHeight, float tracking)
{
    auto p = rawTextPath (text, capHeight, tracking);
    if (p.isEmpty())
        return p;
    const auto b = p.getBounds();
    p.applyTransform (juce::AffineTransform::translation (centre.x - b.getCentreX(), centre.y + capHeight * 0.5f));
    return p;
}

// Same vertical placement, but the left edge of the ink goes to leftCentre.x.
Path Lettering::pathFromLeft (const juce::String& text, Point<float> leftCentre, float capHeight, float tracking)
{
    auto p = rawTextPath (text, capHeight, tracking);
    if (p.isEmpty())
        return p;
    const auto b = p.getBounds();
    p.applyTransform (juce::AffineTransform::translation (leftCentre.x - b.getX(), leftCentre.y + capHeight * 0.5f));
    return p;
}

// Width of the ink bounds rather than of the advance; 0 when there is no typeface or the text is
// empty.
float Lettering::width (const juce::String& text, float capHeight, float tracking)
{
    return rawTextPath (text, capHeight, tracking).getBounds().getWidth();
}

// Draws the shape in the shadow colour moved down by depth, then the fill on top; the shadow takes
// the fill's alpha, so translucent fills get a matching fainter shadow.
void engrave (Graphics& g, const Path& p, Colour fill, float depth)
{
    g.setColour (col::shadow.withMultipliedAlpha (fill.getFloatAlpha()));
    g.fillPath (p, juce::AffineTransform::translation (0, depth));
    g.setColour (fill);
    g.fillPath (p);
}

void drawText (Graphics& g, const juce::String& text, Point<float> centre, float capHeight, Ink ink, Colour colour,
               float tracking)
{
    const auto p = Lettering::path (text, centre, capHeight, tracking);
    switch (ink)
    {
        case Ink::engraved:
            // Depth is 8% of the capital height with a 1.5 px floor, e.g. capHeight 30 gives 2.4.
            engrave (g, p, colour, juce::jmax (1.5f, capHeight * 0.08f));
            break;
        case Ink::dim:
            engrave (g, p, col::engravedDim, juce::jmax (1.5f, capHeight * 0.08f));
            break;
        case Ink::lit:
            // Lit text: a coloured glow, then the letters in the colour mixed 55% towards white.
            glow (g, p, colour, capHeight * 0.45f, 0.9f);
            g.setColour (colour.interpolatedWith (juce::Colours::white, 0.55f));
            g.fillPath (p);
            break;
        case Ink::flat:
            g.setColour (colour);
            g.fillPath (p);
            break;
    }
}

void glow (Graphics& g, const Path& p, Colour colour, float radius, float strength)
{
    drawBlurred (g, p, false, 0, colour, radius, strength);
}

void glowStroke (Graphics& g, const Path& p, float thickness, Colour colour, float radius, float strength)
{
    drawBlurred (g, p, true, thickness, colour, radius, strength);
}

// Radii below 0.5 leave the image untouched.
void blur (juce::Image& img, float radius)
{
    if (radius < 0.5f)
        return;
    // Three box passes approximate a Gaussian of sigma = radius / 2.
    const float sigma = radius * 0.5f;
    // Box radius from sigma: r = round((sqrt(4σ² + 1) - 1) / 2), at least 1; e.g. radius 10 gives
    // σ = 5, sqrt(101) ≈ 10.05, r = round(4.52) = 5, a window of 11.
    const int r = juce::jmax (1, (int) std::lround ((std::sqrt (4.0f * sigma * sigma + 1.0f) - 1.0f) * 0.5f));
    juce::Image::BitmapData bd (img, juce::Image::BitmapData::readWrite);
    for (int i = 0; i < 3; ++i)
    {
        boxPass (bd, r, true);
        boxPass (bd, r, false);
    }
}

//==============================================================================
namespace
{
// The machined knob: dark knurled skirt, chamfer and a satin-finished cap
// with the two bright sectors of a turned surface. Lit from the top left.
juce::Image renderKnob (float radius, KnobFinish finish)
{
    // The margin leaves room for the contact shadow beyond the rim; e.g. radius 50 gives margin
    // ceil(21) = 21, an image 142 pixels square and centre 71.
    const float margin = std::ceil (radius * 0.3f + 6.0f);
    const int size = (int) std::ceil (2 * (radius + margin));
    const float c = size * 0.5f;
    juce::Image img (juce::Image::ARGB, size, size, true);
    juce::Image::BitmapData bd (img, juce::Image::BitmapData::writeOnly);

    // The cap is 74% of the radius on knobs above 150 px and 68% on smaller ones.
    const float capR = radius * (radius > 150 ? 0.74f : 0.68f);
    const float chamfer = juce::jmax (2.5f, radius * 0.05f);
    // About 11 px of circumference per ridge, at least 24: radius 50 gives 2π·50 / 11 ≈ 28.6, so
    // 29 ridges.
    const int ridges = juce::jmax (24, (int) std::lround (2 * pi * radius / 11.0f));
    // A unit vector pointing up and left (y grows downwards on screen).
    const float lx = -0.55f, ly = -0.835f; // towards the light
    const float sheen0 = -2.2f;
    const bool dim = finish == KnobFinish::dim;

    for (int py = 0; py < size; ++py)
    {
        for (int px = 0; px < size; ++px)
        {
            // Distance is taken from pixel centres (+0.5) to the image centre.
            const float dx = px + 0.5f - c, dy = py + 0.5f - c;
            const float d = std::sqrt (dx * dx + dy * dy);

            // Contact shadow under the knob.
            const float sd = std::sqrt (dx * dx + (dy - radius * 0.07f) * (dy - radius * 0.07f));
            // The shadow disc is moved down by 7% of the radius and fades from 0.62 inside radius
            // - soft to 0 at radius + 1.4·soft.
            const float soft = radius * 0.16f + 3.0f;
            float shadowA = 0.62f * (1.0f - smoothstep (radius - soft, radius + soft * 1.4f, sd));

            // Antialiased coverage: 1 inside radius - 0.5, 0 beyond radius + 0.5, linear across
            // the one pixel between.
            const float cover = juce::jlimit (0.0f, 1.0f, radius - d + 0.5f);
            // Outside the knob only the black shadow is written.
            if (cover <= 0)
            {
                auto* p = (juce::PixelARGB*) bd.getPixelPointer (px, py);
                p->setARGB (toByte (shadowA), 0, 0, 0);
                continue;
            }

            // Outward normal in the image plane; facing is its dot product with the light, so the
            // parts of the rim towards the top left come out lighter.
            const float nx = d > 0 ? dx / d : 0, ny = d > 0 ? dy / d : 0;
            const float facing = nx * lx + ny * ly; // -1 .. 1
            const float theta = std::atan2 (dy, dx);

            // Skirt.
            float skirt = 0.105f + 0.06f * facing;
            // Knurl: a cosine with `ridges` periods around the circle, faded in only outside the
            // chamfer.
            const float knurl = 0.5f + 0.5f * std::cos (theta * (float) ridges);
            skirt += 0.05f * knurl * smoothstep (capR + chamfer, capR + chamfer + 3, d);
            // A bright band within the outer 6% of the radius (at least 3 px) strengthens the
            // lighting on the edge, and the outermost 2 px darken slightly.
            skirt += 0.16f * facing * smoothstep (radius - juce::jmax (3.0f, radius * 0.06f), radius, d);
            skirt -= 0.05f * smoothstep (radius - 2.0f, radius, d);

            // Chamfer between skirt and cap: catches the light on the top left.
            const float chamferLum = 0.34f + 0.3f * facing;

            // Cap: turned aluminium.
            const float rel = d / capR;
            // cos(2(θ - sheen0)) gives two opposite bright sectors and cos 4 finer lobes; the
            // small sines in d add concentric turning rings, rel² darkens towards the cap edge and
            // -ny lightens the upper half near the centre.
            float cap = 0.43f + 0.12f * std::cos (2 * (theta - sheen0)) + 0.035f * std::cos (4 * (theta - sheen0));
            cap += 0.018f * std::sin (d * 1.9f) + 0.012f * std::sin (d * 0.73f + 1.3f);
            cap -= 0.07f * rel * rel;
            cap += 0.05f * (1.0f - rel) * (-(ny));

            // Antialiased masks: the chamfer replaces the skirt inside capR + chamfer and the cap
            // replaces that inside capR, each with a one-pixel soft edge.
            const float inCap = juce::jlimit (0.0f, 1.0f, capR - d + 0.5f);
            const float inChamfer = juce::jlimit (0.0f, 1.0f, capR + chamfer - d + 0.5f);
            float lum = skirt;
            lum = lum + (chamferLum - lum) * inChamfer;
            lum = lum + (cap - lum) * inCap;
            // Dim knobs halve the luminance and lift it by 0.05.
            if (dim)
                lum = 0.05f + lum * 0.5f;

            // Composites the knob over its black shadow: alpha is cover + shadow·(1 - cover) and
            // the colour lum·cover / a, e.g. cover 0.5 and shadow 0.6 give a = 0.8 and v =
            // 0.625·lum; premultiply then converts to JUCE's premultiplied pixels.
            const float a = cover + shadowA * (1 - cover);
            const float v = a > 0 ? lum * cover / a : 0; // colour of the mix, unpremultiplied
            auto* p = (juce::PixelARGB*) bd.getPixelPointer (px, py);
            const auto byte = toByte (v);
            p->setARGB (toByte (a), byte, byte, byte);
            p->premultiply();
        }
    }
    return img;
}
} // namespace

// Knob pictures are cached per radius in quarter pixels and finish, so 40.0 and 40.1 both use key
// 160. Rendering happens inside the lock, so concurrent sprite threads never render the same knob
// twice; the copied Image handle shares the cached pixels and is drawn after the lock is released.
// Entries are never removed.
void drawKnobBody (Graphics& g, Point<float> centre, float radius, KnobFinish finish)
{
    static std::mutex cacheMutex;
    static std::map<std::pair<int, int>, juce::Image> cache;
    juce::Image img;
    {
        std::lock_guard<std::mutex> lock (cacheMutex);
        auto& slot = cache[{ (int) std::lround (radius * 4), (int) finish }];
        if (! slot.isValid())
            slot = renderKnob (radius, finish);
        img = slot;
    }
    g.drawImageTransformed (
        img, juce::AffineTransform::translation (centre.x - img.getWidth() * 0.5f, centre.y - img.getHeight() * 0.5f));
}

void drawScale (Graphics& g, Point<float> centre, float radius, const ScaleStyle& s)
{
    // steps = 0 means a continuous scale, laid out on 40 intervals.
    const int intervals = s.steps > 0 ? s.steps : 40;
    const float r0 = radius * (1.0f + s.gap);
    const float len = radius * s.length;
    const float width = juce::jmax (2.5f, radius * 0.035f);

    auto tick = [&] (float angleDeg, float length, float w, Colour c)
    {
        Path p;
        p.addRoundedRectangle (-w * 0.5f, -(r0 + length), w, length, w * 0.5f);
        const auto t = juce::AffineTransform::rotation (angleDeg * pi / 180.0f).translated (centre);
        g.setColour (col::shadow.withMultipliedAlpha (c.getFloatAlpha()));
        // The shadow copy sits lower by half the tick width (at least 1.5 px) and fades with the
        // tick colour's alpha.
        g.fillPath (p, t.translated (0, juce::jmax (1.5f, width * 0.5f)));
        g.setColour (c);
        g.fillPath (p, t);
    };

    for (int i = 0; i <= intervals; ++i)
    {
        // Degrees from -halfSweep to +halfSweep; a tick is drawn upward from the centre and then
        // rotated, so 0° points straight up.
        const float angle = -s.halfSweep + 2 * s.halfSweep * (float) i / (float) intervals;
        const bool end = i == 0 || i == intervals;
        // Major ticks: both ends, every majorEvery-th tick and, with centreMark, the middle one
        // when the interval count is even.
        const bool major = end || (s.majorEvery > 0 && i % s.majorEvery == 0) || (s.centreMark && 2 * i == intervals);
        if (s.steps == 0 && ! major && i % 4 != 0)
            continue; // continuous scales: a tick every tenth
        tick (angle, major ? len : len * 0.55f, major ? width * 1.35f : width,
              s.colour.withMultipliedAlpha (major ? 1.0f : 0.8f));
    }

    if (! s.numbers.isEmpty())
    {
        const int n = s.numbers.size();
        const float capH = juce::jmax (18.0f, radius * 0.11f);
        // Numbers sit one capital height (plus 5%) outside the tick ends, spread evenly over the
        // same sweep; x uses sin and y -cos, so 0° is straight up.
        const float rn = r0 + len + capH * 1.05f;
        for (int i = 0; i < n; ++i)
        {
            const float angle = (-s.halfSweep + 2 * s.halfSweep * (float) i / (float) (n - 1)) * pi / 180.0f;
            const Point<float> at { centre.x + rn * std::sin (angle), centre.y - rn * std::cos (angle) };
            drawText (g, s.numbers[i], at, capH, Ink::engraved, s.colour, 0.02f);
        }
    }
}

void drawPointer (Graphics& g, Point<float> centre, float radius, const PointerStyle& s)
{
    // The pointer is an upright bar from radius·from to radius·to above the centre, at least 5 px
    // wide; order matters: glow, dark outline, fill, then the lighter core.
    const float w = juce::jmax (5.0f, radius * s.width);
    Path p;
    p.addRoundedRectangle (centre.x - w * 0.5f, centre.y - radius * s.to, w, radius * (s.to - s.from), w * 0.5f);
    if (s.glowRadius > 0)
        glow (g, p, s.colour, s.glowRadius, 0.8f);
    g.setColour (juce::Colour (0x99000000));
    g.strokePath (p, juce::PathStrokeType (juce::jmax (1.5f, w * 0.28f)));
    g.setColour (s.colour);
    g.fillPath (p);
    // A lighter core keeps the pointer readable on the bright cap.
    Path core;
    // The core is 36% of the width and inset by 0.3 widths at each end.
    core.addRoundedRectangle (centre.x - w * 0.18f, centre.y - radius * s.to + w * 0.3f, w * 0.36f,
                              radius * (s.to - s.from) - w * 0.6f, w * 0.18f);
    g.setColour (s.colour.interpolatedWith (juce::Colours::white, 0.5f).withMultipliedAlpha (0.8f));
    g.fillPath (core);

    if (s.rimMarker)
    {
        const float r = radius * s.rimRadius;
        const float m = juce::jmax (10.0f, radius * 0.07f);
        Path tri;
        // The tip lies 0.2·m inside the rim radius and the base m outside it, so the triangle
        // points in towards the centre.
        tri.addTriangle (centre.x, centre.y - r + m * 0.2f, centre.x - m * 0.75f, centre.y - r - m,
                         centre.x + m * 0.75f, centre.y - r - m);
        glow (g, tri, s.colour, m * 1.6f, 1.0f);
        g.setColour (s.colour.interpolatedWith (juce::Colours::white, 0.35f));
        g.fillPath (tri);
    }
}

//==============================================================================
Colour keySymbolColour (const KeyLook& look)
{
    // Lit takes precedence over dim.
    if (look.lit)
        return juce::Colour (0xfff2f9ff);
    return look.dim ? juce::Colour (0xff5c5f65) : juce::Colour (0xffb9bcc2);
}

void drawKey (Graphics& g, Rectangle<float> body, const KeyLook& look)
{
    const float corner = look.corner;
    Path outline;
    outline.addRoundedRectangle (body, corner);

    // Shadow and seat.
    glow (g, outline, juce::Colours::black, 14.0f, 0.9f);
    Path seat;
    seat.addRoundedRectangle (body.expanded (5), corner + 4);
    g.setColour (juce::Colour (0xff0c0d0f));
    g.fillPath (seat);

    if (look.lit)
    {
        glow (g, outline, look.accent, 22.0f, 0.85f);
        g.setGradientFill (juce::ColourGradient (look.accent.interpolatedWith (juce::Colours::white, 0.28f),
                                                 body.getCentreX(), body.getY(), look.accent.darker (0.35f),
                                                 body.getCentreX(), body.getBottom(), false));
        g.fillPath (outline);
        // Light from inside the cap, brightest in the middle.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.28f), body.getCentreX(),
                                                 body.getCentreY(), juce::Colours::transparentWhite,
                                                 body.getCentreX() + body.getWidth() * 0.55f, body.getCentreY(), true));
        g.fillPath (outline);
    }
    else
    {
        const float k = look.dim ? 0.6f : 1.0f;
        g.setGradientFill (juce::ColourGradient (grey (0.235f * k), body.getCentreX(), body.getY(), grey (0.15f * k),
                                                 body.getCentreX(), body.getBottom(), false));
        g.fillPath (outline);
    }

    // Bevel: light top edge, dark bottom edge.
    Path inner;
    // The bevel is stroked 1.5 px inside the outline so it stays on the key body.
    inner.addRoundedRectangle (body.reduced (1.5f), corner - 1.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (look.lit ? 0.55f : 0.16f),
                                             body.getCentreX(), body.getY(), juce::Colours::black.withAlpha (0.5f),
                                             body.getCentreX(), body.getBottom(), false));
    g.strokePath (inner, juce::PathStrokeType (3.0f));
}

void drawRoundButton (Graphics& g, Point<float> centre, float radius, const KeyLook& look)
{
    Path bezel, cap;
    // Rings from outside in: bezel at 1.22·radius, dark well at 1.07·radius and the cap at radius,
    // each covering the middle of the previous one.
    bezel.addEllipse (centre.x - radius * 1.22f, centre.y - radius * 1.22f, radius * 2.44f, radius * 2.44f);
    cap.addEllipse (centre.x - radius, centre.y - radius, radius * 2, radius * 2);

    glow (g, bezel, juce::Colours::black, radius * 0.25f, 0.9f);
    const float k = look.dim ? 0.55f : 1.0f;
    g.setGradientFill (juce::ColourGradient (grey (0.5f * k), centre.x - radius, centre.y - radius * 1.2f,
                                             grey (0.12f * k), centre.x + radius, centre.y + radius * 1.2f, false));
    g.fillPath (bezel);
    Path well;
    well.addEllipse (centre.x - radius * 1.07f, centre.y - radius * 1.07f, radius * 2.14f, radius * 2.14f);
    g.setColour (juce::Colour (0xff0a0b0d));
    g.fillPath (well);

    if (look.lit)
    {
        glow (g, cap, look.accent, radius * 0.7f, 1.0f);
        g.setGradientFill (juce::ColourGradient (
            look.accent.interpolatedWith (juce::Colours::white, 0.55f), centre.x - radius * 0.3f,
            centre.y - radius * 0.4f, look.accent.darker (0.3f), centre.x + radius, centre.y + radius, true));
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (grey (0.3f * k), centre.x - radius * 0.4f, centre.y - radius * 0.5f,
                                                 grey (0.11f * k), centre.x + radius, centre.y + radius, true));
    }
    g.fillPath (cap);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (look.lit ? 0.5f : 0.18f), centre.x,
                                             centre.y - radius, juce::Colours::transparentWhite, centre.x, centre.y,
                                             false));
    g.strokePath (cap, juce::PathStrokeType (juce::jmax (2.0f, radius * 0.05f)));
}

void drawWindow (Graphics& g, Rectangle<float> area, float corner)
{
    Path p;
    p.addRoundedRectangle (area, corner);
    // Rim: dark above, a light lip below, like a cut into the plate.
    Path rim;
    rim.addRoundedRectangle (area.expanded (3), corner + 3);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff050506), area.getCentreX(), area.getY(),
                                             juce::Colour (0xff45484e), area.getCentreX(), area.getBottom() + 3,
                                             false));
    g.fillPath (rim);
    g.setColour (col::window);
    g.fillPath (p);
    // Inner shadow from the top edge, fading out over at most 20 px or half the height.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), area.getCentreX(), area.getY(),
                                             juce::Colours::transparentBlack, area.getCentreX(),
                                             area.getY() + juce::jmin (20.0f, area.getHeight() * 0.5f), false));
    g.fillPath (p);
}

void drawScrew (Graphics& g, Point<float> centre, float radius, float slotAngle)
{
    Path head;
    head.addEllipse (centre.x - radius, centre.y - radius, radius * 2, radius * 2);
    glow (g, head, juce::Colours::black, radius * 0.5f, 0.8f);
    g.setGradientFill (juce::ColourGradient (grey (0.62f), centre.x - radius * 0.5f, centre.y - radius * 0.7f,
                                             grey (0.2f), centre.x + radius * 0.6f, centre.y + radius, false));
    g.fillPath (head);
    Path slot;
    slot.addRoundedRectangle (-radius * 0.78f, -radius * 0.13f, radius * 1.56f, radius * 0.26f, radius * 0.1f);
    // Slot and cross share one rotation, so slotAngle turns the whole cross-head.
    const auto t = juce::AffineTransform::rotation (slotAngle).translated (centre);
    g.setColour (grey (0.08f));
    g.fillPath (slot, t);
    Path cross;
    cross.addRoundedRectangle (-radius * 0.13f, -radius * 0.78f, radius * 0.26f, radius * 1.56f, radius * 0.1f);
    g.fillPath (cross, t);
}

void drawPlate (Graphics& g, Rectangle<float> area, float corner, bool screws)
{
    Path p;
    p.addRoundedRectangle (area, corner);
    glow (g, p, juce::Colours::black, 26.0f, 1.0f);
    g.setGradientFill (juce::ColourGradient (col::plateTop, area.getX(), area.getY(), col::plateBottom, area.getX(),
                                             area.getBottom(), false));
    g.fillPath (p);

    // Bevel.
    Path edge;
    edge.addRoundedRectangle (area.reduced (2.0f), corner - 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.13f), area.getX(), area.getY(),
                                             juce::Colours::black.withAlpha (0.55f), area.getRight(), area.getBottom(),
                                             false));
    g.strokePath (edge, juce::PathStrokeType (4.0f));
    Path line;
    line.addRoundedRectangle (area.reduced (16.0f), juce::jmax (2.0f, corner - 14.0f));
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (line, juce::PathStrokeType (2.0f), juce::AffineTransform::translation (0, 1.5f));
    g.setColour (juce::Colours::white.withAlpha (0.045f));
    g.strokePath (line, juce::PathStrokeType (2.0f));

    if (screws)
    {
        // Screws sit 34 px in from each corner; each slot is turned 0.55 rad further than the one
        // before, starting at 0.3.
        const float inset = 34.0f;
        const Point<float> at[] { { area.getX() + inset, area.getY() + inset },
                                  { area.getRight() - inset, area.getY() + inset },
                                  { area.getX() + inset, area.getBottom() - inset },
                                  { area.getRight() - inset, area.getBottom() - inset } };
        float angle = 0.3f;
        for (auto pt : at)
        {
            drawScrew (g, pt, 13.0f, angle);
            angle += 0.55f;
        }
    }
}

void drawHeading (Graphics& g, const juce::String& text, Point<float> centre, float width, float capHeight, Ink ink)
{
    const float tracking = 0.16f;
    // Measuring with the same tracking as the drawing keeps the gap beside the text even.
    const float tw = Lettering::width (text, capHeight, tracking);
    drawText (g, text, centre, capHeight, ink, col::engraved, tracking);
    const float gap = capHeight * 0.7f;
    const float left = centre.x - width * 0.5f, right = centre.x + width * 0.5f;
    const Colour c = (ink == Ink::dim ? col::engravedDim : col::engraved).withMultipliedAlpha (0.45f);
    auto rule = [&] (float x0, float x1)
    {
        // Rules shorter than 4 px are skipped, e.g. when the text nearly fills the width.
        if (x1 - x0 < 4)
            return;
        Path p;
        p.addRoundedRectangle (x0, centre.y - 1.5f, x1 - x0, 3.0f, 1.5f);
        engrave (g, p, c, 2.0f);
    };
    rule (left, centre.x - tw * 0.5f - gap);
    rule (centre.x + tw * 0.5f + gap, right);
}

void drawFaderSlot (Graphics& g, Point<float> from, Point<float> to, int ticks, bool bipolar, bool bothSides)
{
    // Vertical when the ends differ in x by less than 1 px; any other slot is laid out
    // horizontally along x.
    const bool vertical = std::abs (to.x - from.x) < 1;
    const float slotW = 14.0f;
    // The slot runs 10 px past each end of the travel.
    auto slot = vertical ? Rectangle<float> (from.x - slotW * 0.5f, juce::jmin (from.y, to.y) - 10, slotW,
                                             std::abs (to.y - from.y) + 20)
                         : Rectangle<float> (juce::jmin (from.x, to.x) - 10, from.y - slotW * 0.5f,
                                             std::abs (to.x - from.x) + 20, slotW);
    Path p;
    p.addRoundedRectangle (slot, slotW * 0.5f);
    Path lip;
    lip.addRoundedRectangle (slot.expanded (3), slotW * 0.5f + 3);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff060607), slot.getX(), slot.getY(),
                                             juce::Colour (0xff3e4147), slot.getRight(), slot.getBottom(), false));
    g.fillPath (lip);
    g.setColour (juce::Colour (0xff050506));
    g.fillPath (p);

    const float side = 26.0f;
    // ticks ≤ 0 draws none; otherwise ticks + 1 evenly spaced marks, major at both ends and, for
    // bipolar slots, in the middle when ticks is even.
    for (int i = 0; ticks > 0 && i <= ticks; ++i)
    {
        const float t = (float) i / (float) ticks;
        const auto at = from + (to - from) * t;
        const bool major = i == 0 || i == ticks || (bipolar && 2 * i == ticks);
        const float len = major ? 16.0f : 9.0f;
        for (float sgn : { -1.0f, 1.0f })
        {
            // Ticks always go on the left or top side, 26 px from the slot axis; the other side
            // only with bothSides.
            if (sgn > 0 && ! bothSides)
                continue;
            Path tk;
            if (vertical)
                tk.addRectangle (sgn < 0 ? at.x - side - len : at.x + side, at.y - 1.5f, len, 3.0f);
            else
                tk.addRectangle (at.x - 1.5f, sgn < 0 ? at.y - side - len : at.y + side, 3.0f, len);
            engrave (g, tk, col::engraved.withMultipliedAlpha (major ? 0.85f : 0.5f), 1.5f);
        }
    }
}

void drawFaderCap (Graphics& g, Point<float> centre, float length, float breadth, bool vertical)
{
    const float w = vertical ? breadth : length;
    const float h = vertical ? length : breadth;
    Rectangle<float> body (centre.x - w * 0.5f, centre.y - h * 0.5f, w, h);
    Path p;
    p.addRoundedRectangle (body, 8.0f);
    Path shadow;
    shadow.addRoundedRectangle (body.translated (0, 7), 8.0f);
    glow (g, shadow, juce::Colours::black, 10.0f, 1.0f);
    g.setGradientFill (juce::ColourGradient (grey (0.52f), body.getX(), body.getY(), grey (0.2f), body.getX(),
                                             body.getBottom(), false));
    g.fillPath (p);
    // Ribbed grip across the travel, lit line in the middle.
    const int ribs = 5;
    for (int i = 0; i < ribs; ++i)
    {
        // t takes -0.4, -0.2, 0, 0.2, 0.4, spreading the five ribs over 80% of the cap; the middle
        // one lies under the light mark.
        const float t = ((float) i + 0.5f) / (float) ribs - 0.5f;
        Path rib;
        if (vertical)
            rib.addRectangle (body.getX() + 6, centre.y + t * h * 0.8f - 1.5f, w - 12, 3.0f);
        else
            rib.addRectangle (centre.x + t * w * 0.8f - 1.5f, body.getY() + 6, 3.0f, h - 12);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (rib);
    }
    Path mark;
    if (vertical)
        mark.addRoundedRectangle (body.getX() + 4, centre.y - 3, w - 8, 6.0f, 3.0f);
    else
        mark.addRoundedRectangle (centre.x - 3, body.getY() + 4, 6.0f, h - 8, 3.0f);
    g.setColour (juce::Colour (0xfff4f6f8));
    g.fillPath (mark);
    Path edge;
    edge.addRoundedRectangle (body.reduced (1.5f), 6.5f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), body.getX(), body.getY(),
                                             juce::Colours::black.withAlpha (0.5f), body.getX(), body.getBottom(),
                                             false));
    g.strokePath (edge, juce::PathStrokeType (2.5f));
}

//==============================================================================
Path waveSymbol (Wave wave, Rectangle<float> box, float duty)
{
    Path p;
    const float x0 = box.getX(), x1 = box.getRight(), w = box.getWidth();
    const float top = box.getY(), bottom = box.getBottom(), mid = box.getCentreY();
    switch (wave)
    {
        case Wave::sine:
        {
            const int n = 48;
            for (int i = 0; i <= n; ++i)
            {
                const float t = (float) i / n;
                // One period over 48 segments; the minus sign makes the curve rise first, since y
                // grows downwards.
                const Point<float> pt { x0 + t * w, mid - std::sin (t * 2 * pi) * box.getHeight() * 0.5f };
                if (i == 0)
                    p.startNewSubPath (pt);
                else
                    p.lineTo (pt);
            }
            break;
        }
        case Wave::triangle:
            p.startNewSubPath (x0, mid);
            p.lineTo (x0 + w * 0.25f, top);
            p.lineTo (x0 + w * 0.75f, bottom);
            p.lineTo (x1, mid);
            break;
        case Wave::sawUp:
            p.startNewSubPath (x0, bottom);
            p.lineTo (x0 + w * 0.5f, top);
            p.lineTo (x0 + w * 0.5f, bottom);
            p.lineTo (x1, top);
            p.lineTo (x1, bottom);
            break;
        case Wave::sawDown:
            p.startNewSubPath (x0, top);
            p.lineTo (x0 + w * 0.5f, bottom);
            p.lineTo (x0 + w * 0.5f, top);
            p.lineTo (x1, bottom);
            p.lineTo (x1, top);
            break;
        case Wave::square:
        case Wave::pulse:
        {
            // Square uses half the box; pulse switches at the duty fraction, e.g. duty 0.25
            // switches a quarter of the way across.
            const float d = wave == Wave::square ? 0.5f : duty;
            const float xm = x0 + w * d;
            p.startNewSubPath (x0, bottom);
            p.lineTo (x0, top);
            p.lineTo (xm, top);
            p.lineTo (xm, bottom);
            p.lineTo (x1, bottom);
            p.lineTo (x1, top);
            break;
        }
        case Wave::noise:
        {
            // A fixed seed draws the same zigzag on every run.
            juce::Random rng (7);
            const int n = 22;
            p.startNewSubPath (x0, mid);
            for (int i = 1; i <= n; ++i)
            {
                const float t = (float) i / n;
                // Odd points are scaled to 70%, so the line alternates between larger and smaller
                // swings.
                const float v = (rng.nextFloat() * 2 - 1) * (i % 2 == 0 ? 1.0f : 0.7f);
                p.lineTo (x0 + t * w, mid + v * box.getHeight() * 0.5f);
            }
            break;
        }
        case Wave::sampleHold:
        {
            const float levels[] { 0.2f, -0.7f, 0.9f, -0.1f, 0.55f };
            const int n = (int) std::size (levels);
            for (int i = 0; i < n; ++i)
            {
                const float y = mid - levels[i] * box.getHeight() * 0.5f;
                const float xa = x0 + w * (float) i / n, xb = x0 + w * (float) (i + 1) / n;
                if (i == 0)
                    p.startNewSubPath (xa, y);
                else
                    p.lineTo (xa, y);
                p.lineTo (xb, y);
            }
            break;
        }
    }
    return p;
}

void drawWaveSymbol (Graphics& g, Wave wave, Rectangle<float> box, Colour colour, float thickness, float glowRadius,
                     float duty)
{
    const auto p = waveSymbol (wave, box, duty);
    const juce::PathStrokeType stroke (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // With a glow radius the glow replaces the drop shadow; otherwise a shadow copy is drawn 0.45
    // thicknesses lower.
    if (glowRadius > 0)
        glowStroke (g, p, thickness, colour, glowRadius, 1.0f);
    else
    {
        g.setColour (juce::Colours::black.withAlpha (0.6f * colour.getFloatAlpha()));
        g.strokePath (p, stroke, juce::AffineTransform::translation (0, thickness * 0.45f));
    }
    g.setColour (colour);
    g.strokePath (p, stroke);
}

void drawLogo (Graphics& g, Point<float> centre, float radius, Colour colour, bool engravedLook)
{
    auto hexagon = [&] (float r, float rotation)
    {
        Path p;
        for (int i = 0; i < 6; ++i)
        {
            const float a = rotation + (float) i * pi / 3.0f;
            const Point<float> pt { centre.x + r * std::cos (a), centre.y + r * std::sin (a) };
            if (i == 0)
                p.startNewSubPath (pt);
            else
                p.lineTo (pt);
        }
        p.closeSubPath();
        return p;
    };
    // -π/2 puts the first hexagon vertex straight up.
    const float rot = -pi / 2;
    Path mark = hexagon (radius, rot);
    const float t = radius * 0.085f;
    Path shell;
    shell.addPath (hexagon (radius * 0.42f, rot));
    // Spokes run from each inner vertex (42% of the radius) to the matching outer vertex.
    for (int i = 0; i < 6; ++i)
    {
        const float a = rot + (float) i * pi / 3.0f;
        shell.startNewSubPath (centre.x + radius * 0.42f * std::cos (a), centre.y + radius * 0.42f * std::sin (a));
        shell.lineTo (centre.x + radius * std::cos (a), centre.y + radius * std::sin (a));
    }
    Path all;
    juce::PathStrokeType (t * 1.3f, juce::PathStrokeType::mitered).createStrokedPath (all, mark);
    Path inner;
    juce::PathStrokeType (t, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded)
        .createStrokedPath (inner, shell);
    // Outline, inner shell and dot are merged into one path, so an engraved logo gets one shadow.
    all.addPath (inner);
    Path dot;
    dot.addEllipse (centre.x - t * 1.2f, centre.y - t * 1.2f, t * 2.4f, t * 2.4f);
    all.addPath (dot);
    if (engravedLook)
        engrave (g, all, colour, juce::jmax (1.5f, radius * 0.04f));
    else
    {
        g.setColour (colour);
        g.fillPath (all);
    }
}

void drawLed (Graphics& g, Point<float> centre, float radius, Colour colour, float glowRadius)
{
    Path p;
    p.addEllipse (centre.x - radius, centre.y - radius, radius * 2, radius * 2);
    if (glowRadius > 0)
        glow (g, p, colour, glowRadius, 1.0f);
    // A radial gradient lit from the upper left over the glow.
    g.setGradientFill (juce::ColourGradient (colour.interpolatedWith (juce::Colours::white, 0.35f),
                                             centre.x - radius * 0.3f, centre.y - radius * 0.35f, colour.darker (0.5f),
                                             centre.x + radius, centre.y + radius, true));
    g.fillPath (p);
}
} // namespace art
