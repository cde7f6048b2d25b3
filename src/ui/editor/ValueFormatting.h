#pragma once

#include "ui/editor/ValuePopup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The value read-outs as pure functions: the text of a parameter's value in
// the unit a musician reads, which controls get a read-out at all, and where
// and how large the read-out is. Message thread only (the tables are built on
// first use).
namespace zelv
{
// The read-out of `parameter` (looked up by `paramId`) at the plain value
// `value`; empty without a parameter, for a switch, and for a non-finite value.
juce::String formatParameterValue (const juce::String& paramId, const juce::RangedAudioParameter* parameter,
                                   float value);

// Controls whose value the panel paints itself get no read-out.
bool isValueShownElsewhere (const juce::String& paramId);

// A plain read-out placed at an anchor of its own (canvas units).
struct PlacedPopup
{
    ValuePopup::Place place;
    float x, y;
};

// A sprite-shaped read-out: dial centre and radius (canvas units), turn in degrees.
struct ShapedPopup
{
    float x, y, radius, angle;
};

const PlacedPopup* placedPopupFor (const juce::String& paramId); // null when the control has no row
const ShapedPopup* shapedPopupFor (const juce::String& paramId);

// What the read-out of one control needs to know about it.
struct PopupRequest
{
    juce::String paramId;
    float scale = 0.0f; // editor width / 5700
    bool isKnob = false;
    juce::Rectangle<int> sliderBounds; // in editor pixels
    bool haveDialPicture = false; // the store holds "popup_modello"
};

struct PopupLayout
{
    juce::Rectangle<int> bounds; // in editor pixels
    float fontHeight = 0.0f;
    bool shaped = false;
    bool circular = false;
    float radius = 0.0f, angle = 0.0f; // sprite-shaped only
};

// Size and place of the read-out; `textWidth` measures the text at a font height.
PopupLayout layoutValuePopup (const PopupRequest& request, const std::function<float (float)>& textWidth);

// Width of the text's glyph bounding box (white space included) on one line.
float measureTextWidth (const juce::Typeface::Ptr& typeface, const juce::String& text, float height);
} // namespace zelv
