#pragma once

#include <juce_graphics/juce_graphics.h>

// The painters of the panel's sprites, grouped by section. Each draws in
// canvas units at the sprite's own place on the canvas.
namespace art
{
using juce::Graphics;

// Background: panel, plates, title, logo, preset display, value windows.
void paintBackground (Graphics&);

// Knob indicators: a pointer at twelve o'clock, sized for the knob the name belongs to.
void paintIndicator (Graphics&, const juce::String& name);

// Oscillator rows.
void paintOscBlock (Graphics&, bool lit);
void paintOscFrame (Graphics&, int row, bool lit);
void paintOscTitle (Graphics&, int row, bool lit);
void paintOscWaveSelected (Graphics&, int wave);
void paintOscLabels (Graphics&);
void paintPulsePicture (Graphics&, int index);

// Distortion, pitch bend.
void paintDistortionLabel (Graphics&);
void paintDistortionBracket (Graphics&);
void paintDistortionKey (Graphics&, bool tube, bool lit);
void paintPitchBend (Graphics&);

// Master, envelope, matrix, grids, meter.
void paintMasterBlock (Graphics&);
void paintMasterLabel (Graphics&);
void paintFaderThumb (Graphics&, const juce::String& name);
void paintMatrixBox (Graphics&);
void paintMatrixArrows (Graphics&);
void paintGrid (Graphics&, bool left, bool lit);
void paintMeterBlock (Graphics&);

// Sub oscillator.
void paintSubBlock (Graphics&, bool on);
void paintSubWave (Graphics&, int wave);
void paintSubRing (Graphics&, bool fix, bool lit);

// Voice mode, unison, tune, filter.
void paintFilterBlock (Graphics&);
void paintVelocityBlock (Graphics&);
void paintVoiceKey (Graphics&, int index, bool lit);
void paintFilterType (Graphics&, bool hp);
void paintSlopeKey (Graphics&, bool hp, bool slope24, bool lit);
void paintHardSync (Graphics&, bool on);

// LFOs and effects.
void paintLfoFxBlock (Graphics&);
void paintLfoRow (Graphics&);
void paintLfoCentreLabels (Graphics&);
void paintLfoWave (Graphics&, int wave);
void paintLfoSwitch (Graphics&, bool sync, bool lit);
void paintLfoCaption (Graphics&, const juce::String& name);
void paintLfoNoteBox (Graphics&);
void paintDelayKey (Graphics&, const juce::String& name);

// Header and overlays.
void paintHqPanel (Graphics&, bool on);
void paintPresetArrow (Graphics&, bool up);
void paintPopupDial (Graphics&);
void paintCredits (Graphics&);
} // namespace art
