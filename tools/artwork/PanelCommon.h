#pragma once

#include "ArtKit.h"
#include "Scene.h"

// Helpers shared by the section painters.
namespace art
{
inline float bodyRadius (const scene::KnobSite& k) { return k.radius * scene::bodyShare; }

// The scale of a knob site: ticks from just outside the body to the reach.
ScaleStyle scaleFor (const scene::KnobSite&, int steps = 0, int majorEvery = 0, bool centreMark = false);

// Body and scale of the knob whose indicator stem is given, moved down by dy.
void drawKnob (Graphics&, const char* stem, float dy, KnobFinish, ScaleStyle);

// A coloured arc along a knob's sweep, just inside its ticks.
void drawSweepArc (Graphics&, const scene::KnobSite&, float dy, Colour);

// A legend under or beside a control.
void drawLegend (Graphics&, const juce::String& text, Point<float> centre, Ink = Ink::engraved, Colour = col::engraved,
                 float capHeight = 26.0f);

Point<float> siteCentre (const scene::KnobSite&, float dy = 0);

// The LEDs of a MIDI grid: dim (as the background shows them) or all lit.
void drawGridCells (Graphics&, Rectangle<float> area, bool lit);
} // namespace art
