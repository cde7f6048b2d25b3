/*
 * Turns a parameter's plain value into the text of its value popup, and works out where that popup
 * sits and how big it is. formatParameterValue chooses a format first by the parameter's type,
 * then by its ID. isValueShownElsewhere names the controls whose value the panel shows in another
 * way. placedPopupFor and shapedPopupFor look up fixed canvas positions in tables built on first
 * use. layoutValuePopup scales those positions by the request's scale and measures text through
 * the width function it is given, returning pixel bounds and a font height; measureTextWidth is
 * such a function for a typeface.
 */
#include "ui/editor/ValueFormatting.h"
#include "ui/assets/PixelRounding.h"
#include "ui/editor/EditorTables.h"

#include <cmath>
#include <map>

namespace zelv
{
namespace
{
using Place = ValuePopup::Place;

juce::String withDecimals (double v, int decimals) { return juce::String (v, decimals); }

// A leading "+" for a number shown above 0; a negative one that shows as zero loses its "-".
juce::String signedText (const juce::String& number)
{
    // The sign follows the value the text parses to, so "0.4" becomes "+0.4", "-0.0" becomes
    // "0.0", and "0.0" stays as it is.
    if (number.getDoubleValue() > 0.0)
        return "+" + number;
    if (number.getDoubleValue() == 0.0)
        return number.trimCharactersAtStart ("-");
    return number;
}

// Below one second the value is shown in whole milliseconds, so 0.25 gives "250 ms"; from one
// second up it gets two decimals, so 1.5 gives "1.50 s".
juce::String secondsText (float v)
{
    return v < 1.0f ? juce::String (roundHalfEven ((double) v * 1000.0)) + " ms" : withDecimals (v, 2) + " s";
}

// Suffix matches take in every stage of every envelope ("attack", "filter_attack"), and also
// "lfo1_delay" through "_delay". That is why these IDs are shown as times before the LFO rate rule
// is tried.
bool isTimeId (const juce::String& id)
{
    return id.endsWith ("attack") || id.endsWith ("decay") || id.endsWith ("release") || id == "glide_time"
           || id == "fx_delay_time" || id.endsWith ("_delay") || id.endsWith ("_fadein");
}

// A fraction becomes a whole percentage, rounded half to even, so 0.456 gives "46".
juce::String percent (float v) { return juce::String (roundHalfEven ((double) v * 100.0)); }
} // namespace

juce::String formatParameterValue (const juce::String& id, const juce::RangedAudioParameter* parameter, float v)
{
    if (parameter == nullptr)
        return {};
    // A choice parameter's value is its index, rounded to the nearest whole number.
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (parameter))
        return choice->choices[roundHalfEven (v)];
    if (dynamic_cast<const juce::AudioParameterInt*> (parameter) != nullptr)
        return juce::String (roundHalfEven (v));
    // Any other non-float type, and any infinite or NaN value, gives empty text.
    if (dynamic_cast<const juce::AudioParameterFloat*> (parameter) == nullptr || ! std::isfinite (v))
        return {};

    // Values from 1000 up are shown in kilohertz with two decimals (1500 gives "1.50 kHz");
    // smaller ones in whole hertz (440 gives "440 Hz").
    if (id == "filter_cutoff")
        return v >= 1000.0f ? withDecimals (v / 1000.0, 2) + " kHz" : juce::String (roundHalfEven (v)) + " Hz";
    if (isTimeId (id))
        return secondsText (v);
    if (id.startsWith ("lfo") && id.endsWith ("_rate"))
        return withDecimals (v, 2) + " Hz";
    if (id == "unison_detune")
        return juce::String (roundHalfEven (v)) + " ct";
    if (id.startsWith ("fx_reverb_eq"))
        return signedText (withDecimals (v, 1)) + " dB";
    if (id == "fx_reverb_predelay")
        return juce::String (roundHalfEven (v)) + " ms";
    if (id == "filter_resonance" || id == "fx_delay_stereo_ratio")
        return withDecimals (v, 2);
    // Any ID ending in "_amount" is a signed percentage, so -0.25 gives "-25 %" and 0.3 gives "+30
    // %".
    if (id == "filter_env_amount" || id.endsWith ("_amount"))
        return signedText (percent (v)) + " %";
    return percent (v) + " %";
}

bool isValueShownElsewhere (const juce::String& id)
{
    static const juce::StringArray shownElsewhere { "semitone",      "octave",       "pulse_width",   "pan",
                                                    "dist_send",     "detune",       "velocity_sens", "master_tune",
                                                    "master_octave", "stack_voices", "fx_delay_time", "fx_delay_note",
                                                    "lfo1_note",     "lfo2_note" };
    // An entry matches the ID exactly, or as the last part of an oscillator's ID. "osc2_semitone"
    // matches, but "unison_detune" does not, because it does not start with "osc".
    for (const auto& entry : shownElsewhere)
        if (id == entry || (id.startsWith ("osc") && id.endsWith ("_" + entry)))
            return true;
    return false;
}

const PlacedPopup* placedPopupFor (const juce::String& id)
{
    // Built once, on the first call, and kept for the life of the program. Positions are in canvas
    // units.
    static const std::map<juce::String, PlacedPopup> placed = []
    {
        std::map<juce::String, PlacedPopup> rows {
            { "filter_env_amount", { Place::right, 5262, 997 } },
            { "filter_keyfollow", { Place::right, 5262, 1145 } },
        };
        // Envelope faders and knobs: read-outs below each column.
        const char* stages[] { "attack", "decay", "sustain", "release" };
        const float filterX[] { 4520, 4717, 4913, 5110 }, ampX[] { 2705, 2802, 2899, 2996 };
        for (int i = 0; i < 4; ++i)
        {
            rows["filter_" + juce::String (stages[i])] = { Place::below, filterX[i], 1890 };
            rows[stages[i]] = { Place::below, ampX[i], 2338 };
        }
        // LFO faders: LFO 1 to the left of its column, LFO 2 to the right.
        const char* lfoRows[] { "rate", "depth", "delay", "fadein" };
        for (int i = 0; i < 4; ++i)
        {
            // The four LFO rows are 82 units apart: 2299, 2381, 2463 and 2545.
            const float y = 2299.0f + 82.0f * (float) i;
            rows["lfo1_" + juce::String (lfoRows[i])] = { Place::left, 3780, y };
            rows["lfo2_" + juce::String (lfoRows[i])] = { Place::right, 5532, y };
        }
        // Matrix rows 1 to 6 take their heights from matrixRowY entries 0 to 5.
        for (int k = 1; k <= 6; ++k)
            rows["mod" + juce::String (k) + "_amount"] = { Place::right, 3466, matrixRowY[(size_t) k - 1] };
        // Reverb: the upper knobs' read-outs below them, the equaliser's above.
        const char* upper[] { "predelay", "size", "damp" };
        const char* eq[] { "eq_low", "eq_mid", "eq_high" };
        const float columnX[] { 3933, 4105, 4277 };
        for (int i = 0; i < 3; ++i)
        {
            rows["fx_reverb_" + juce::String (upper[i])] = { Place::below, columnX[i], 3110 };
            rows["fx_reverb_" + juce::String (eq[i])] = { Place::above, columnX[i], 3737 };
        }
        return rows;
    }();
    // Null when the ID has no fixed place. The layout then falls back to placing the popup by the
    // knob or the fader.
    const auto found = placed.find (id);
    return found != placed.end() ? &found->second : nullptr;
}

const ShapedPopup* shapedPopupFor (const juce::String& id)
{
    static const std::map<juce::String, ShapedPopup> shaped {
        { "level", { 3294, 557, 90.5f, 0 } },
        { "osc1_level", { 203, 512, 90, -79.9f } },
        { "osc2_level", { 203, 1663, 90.5f, -79.8f } },
        { "osc3_level", { 203, 2815, 90.5f, -80 } },
        { "unison_voices", { 4064, 554, 54, 0 } },
        { "unison_detune", { 4064, 875, 54.5f, 0 } },
        { "unison_spread", { 4064, 1216, 54.5f, 0 } },
        { "filter_cutoff", { 4626, 956, 79.5f, -21.2f } },
        { "filter_resonance", { 5053, 794, 79.5f, 0 } },
        { "drift_rate", { 5411, 2884.9f, 54.5f, 0 } },
        { "drift_depth", { 5411, 3132, 54.5f, 0 } },
        { "glide_time", { 5411, 3372.9f, 54.5f, 0 } },
        { "fx_reverb_mix", { 4282, 3230, 54.5f, 0 } },
        { "sub_dist_send", { 3436, 3283, 54.5f, 0 } },
        { "sub_level", { 3107, 3375, 54.5f, 0 } },
        { "fx_delay_mix", { 4973, 3599, 54.5f, 82.4f } },
    };
    const auto found = shaped.find (id);
    return found != shaped.end() ? &found->second : nullptr;
}

PopupLayout layoutValuePopup (const PopupRequest& request, const std::function<float (float)>& textWidth)
{
    const float s = request.scale;
    PopupLayout layout;

    // The dial-shaped popup is used only when the caller has a dial picture to draw it with.
    // Otherwise the ID goes on to the placed and default rules.
    if (const auto* row = shapedPopupFor (request.paramId); row != nullptr && request.haveDialPicture)
    {
        layout.shaped = true;
        layout.angle = row->angle;
        layout.radius = s * row->radius;
        // A square with a side of 3.2 radii, centred on the scaled point. For example, with s =
        // 0.2 and "level", the radius is 18.1 and d is 58. The centre (658.8, 111.4) rounds to
        // (659, 111), which gives bounds (630, 82, 58, 58).
        const int d = roundHalfEven (3.2f * layout.radius);
        layout.bounds = { roundHalfEven (s * row->x) - d / 2, roundHalfEven (s * row->y) - d / 2, d, d };

        // A long text shrinks to fit the dial.
        layout.fontHeight = 0.62f * layout.radius;
        const float width = textWidth (layout.fontHeight);
        // Text wider than 1.55 radii scales the font down in proportion. With a radius of 20 the
        // limit is 31 px, so a width of 62 at height 12.4 becomes height 6.2.
        if (width > 1.55f * layout.radius)
            layout.fontHeight *= 1.55f * layout.radius / width;
        return layout;
    }

    // The default place comes from the slider kind. A placed-table entry replaces both the place
    // and the anchor.
    auto place = request.isKnob ? Place::knob : Place::fader;
    juce::Point<int> anchor;
    if (const auto* row = placedPopupFor (request.paramId))
    {
        place = row->place;
        anchor = { roundHalfEven (s * row->x), roundHalfEven (s * row->y) };
    }

    // The font is never smaller than 11 px. At s = 0.2, 46 × 0.2 = 9.2, so 11 is used.
    const float fh = juce::jmax (11.0f, 46.0f * s);
    const float width = textWidth (fh);
    layout.fontHeight = fh;
    layout.circular = place == Place::knob;

    const auto slider = request.sliderBounds;
    if (place == Place::knob)
    {
        // A disc on the knob; it may reach past the panel's edge.
        const int d = roundHalfEven (juce::jmax (2.6f * fh, 0.8f * fh + width));
        const auto centre = slider.getCentre();
        layout.bounds = { centre.x - d / 2, centre.y - d / 2, d, d };
        return layout;
    }

    const int w = roundHalfEven (1.4f * fh + width), h = roundHalfEven (1.5f * fh);
    const auto canvas =
        juce::Rectangle<float> (0.0f, 0.0f, canvasWidth * s, canvasHeight * s).getSmallestIntegerContainer();

    juce::Point<int> topLeft;
    switch (place)
    {
        case Place::centred:
            topLeft = { anchor.x - w / 2, anchor.y - h / 2 };
            break;
        case Place::below:
            topLeft = { anchor.x - w / 2, anchor.y };
            break;
        case Place::above:
            topLeft = { anchor.x - w / 2, anchor.y - 2 * (h / 2) };
            break;
        case Place::right:
            topLeft = { anchor.x, anchor.y - h / 2 };
            break;
        case Place::left:
            topLeft = { anchor.x - 2 * (w / 2), anchor.y - h / 2 };
            break;
        case Place::fader:
        case Place::knob:
        {
            // Below the fader, or above it where the panel ends.
            const bool fitsBelow = slider.getBottom() + 4 + h <= canvas.getBottom();
            topLeft = { slider.getCentreX() - w / 2, fitsBelow ? slider.getBottom() + 4 : slider.getY() - h - 4 };
            break;
        }
    }
    // The rectangle is moved inside the scaled canvas, rounded out to whole pixels, so a popup
    // near an edge is shifted rather than clipped.
    layout.bounds = juce::Rectangle<int> (topLeft.x, topLeft.y, w, h).constrainedWithin (canvas);
    return layout;
}

// The width of the laid-out glyphs' bounding box, with whitespace included, so leading and
// trailing spaces add to it.
float measureTextWidth (const juce::Typeface::Ptr& typeface, const juce::String& text, float height)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (ValuePopup::fontFor (typeface, height), text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace zelv
