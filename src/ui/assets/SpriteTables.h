#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Canvas areas and label rows shared by the derived sprites and the editor.
// All rectangles are in canvas units (x, y, w, h).
namespace zelv
{
// The delay stereo-ratio label inside "LFO_FX_blocco".
inline const juce::Rectangle<float> stereoRatioLabelArea { 4812.0f, 3820.0f, 216.0f, 148.0f };

// Oscillator 1's pulse-width and distortion-send controls inside "OSC_ON_blocco".
inline const juce::Rectangle<float> oscPwArea { 1100.0f, 1180.0f, 280.0f, 340.0f };
inline const juce::Rectangle<float> oscDistArea { 1490.0f, 1180.0f, 260.0f, 310.0f };

// A panel label that the editor makes glow: its white mask is cut from `block`
// within `area`. `sustain` is the editor's business only.
struct FlashLabel
{
    const char* name;
    const char* block;
    juce::Rectangle<float> area;
    bool sustain;
};

// Addressed by row index 0 to 7.
inline const std::array<FlashLabel, 8> flashLabels { {
    { "unison_voice_scritta", "FILTER_UNISON_TUNE_blocco", { 3777.0f, 792.0f, 300.0f, 103.0f }, false },
    { "unison_detune_scritta", "FILTER_UNISON_TUNE_blocco", { 3777.0f, 1124.0f, 300.0f, 103.0f }, false },
    { "unison_spread_scritta", "FILTER_UNISON_TUNE_blocco", { 3777.0f, 1456.0f, 300.0f, 103.0f }, false },
    { "drift_rate_scritta", "LFO_FX_blocco", { 5397.0f, 3070.0f, 209.0f, 46.0f }, false },
    { "drift_depth_scritta", "LFO_FX_blocco", { 5397.0f, 3318.0f, 209.0f, 48.0f }, false },
    { "drift_titolo_scritta", "LFO_FX_blocco", { 5466.0f, 3189.0f, 140.0f, 50.0f }, false },
    { "glide_time_scritta", "LFO_FX_blocco", { 5397.0f, 3567.0f, 209.0f, 48.0f }, false },
    { "hard_sync_scritta", "FILTER_UNISON_TUNE_blocco", { 3837.0f, 1721.0f, 180.0f, 95.0f }, true },
} };
} // namespace zelv
