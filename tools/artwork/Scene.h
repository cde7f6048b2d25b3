#pragma once

#include <juce_graphics/juce_graphics.h>

#include "ui/editor/EditorTables.h"

// Where the panel's controls sit, in canvas units. The editor places its
// hidden sliders and click zones at the same spots, so these numbers are
// fixed; the artwork only decides how the controls look.
namespace art::scene
{
inline constexpr float oscRowStep = 1146.73f; // oscillator rows are redrawn this far apart
inline constexpr float oscOffRow = 2293.46f; // the switched-off block is drawn for the third row
inline constexpr float lfoStep = 987.0f; // LFO 2 sits this far right of LFO 1
inline constexpr float matrixColumnStep = 908.0f;

struct KnobSite
{
    const char* indicator; // indicator stem (without "_ON"/"_OFF")
    float x, y; // centre
    float radius; // reach of the control, scale included
    float halfSweep; // degrees either side of twelve o'clock
};

// The machined body fills this much of a control's reach; the scale the rest.
inline constexpr float bodyShare = 0.78f;

inline constexpr KnobSite knobSites[] = {
    // oscillator row 1
    { "osc_volume_tacca", 426, 910, 248, 144.8f },
    { "osc_detune_tacca", 695, 571, 73, 135 },
    { "osc_semi_tacca", 920, 1263, 73, 143.8f },
    { "osc_oct_tacca", 1105, 1263, 73, 143.8f },
    { "osc_pw_tacca", 1291, 1263, 73, 143.8f },
    { "osc_pan_tacca", 1477, 1263, 73, 143.8f },
    { "osc_dist_tacca", 1663, 1263, 73, 143.8f },
    // master and sub
    { "master_tacca", 2849, 889, 400, 135 },
    { "sub_mix_tacca", 2849, 3615, 220, 130 },
    { "sub_dist_tacca", 3312, 3403, 60, 135 },
    // voice, unison, filter
    { "unison_voice_tacca", 3927, 680, 90, 135 },
    { "unison_detune_tacca", 3927, 1012, 90, 135 },
    { "unison_spread_tacca", 3927, 1344, 90, 135 },
    { "master_velocity_tacca", 4803, 273, 95, 135 },
    { "master_tune_tacca", 5102, 273, 95, 135 },
    { "master_octave_tacca", 5400, 273, 95, 135 },
    { "filter_cutoff_tacca", 4499, 1225, 180, 135 },
    { "filter_resonance_tacca", 4863, 998, 140, 135 },
    { "filter_env_tacca", 5201, 997, 42, 135 },
    { "filter_kf_tacca", 5201, 1145, 42, 135 },
    { "filter_A_tacca", 4520, 1671, 62, 135 },
    { "filter_D_tacca", 4717, 1671, 62, 135 },
    { "filter_S_tacca", 4913, 1671, 62, 135 },
    { "filter_R_tacca", 5110, 1671, 62, 135 },
    // effects
    { "reverb_pre_tacca", 3933, 3034, 62, 135 },
    { "reverb_size_tacca", 4105, 3034, 62, 135 },
    { "reverb_damp_tacca", 4277, 3034, 62, 135 },
    { "reverb_low_tacca", 3933, 3813, 62, 135 },
    { "reverb_mid_tacca", 4105, 3813, 62, 135 },
    { "reverb_high_tacca", 4277, 3813, 62, 135 },
    { "reverb_mix_tacca", 4105, 3416, 150, 135 },
    { "delay_time_tacca", 4675, 3032, 62, 135 },
    { "delay_mix_tacca", 4793, 3416, 150, 135 },
    { "delay_st_ratio_tacca", 4922, 3813, 52, 135 },
    // drift, glide, stack
    { "rate_tacca", 5276, 3001, 78, 126 },
    { "depth_tacca", 5276, 3249, 78, 126 },
    { "glide_time_tacca", 5276, 3498, 78, 125.7f },
    { "stack_voice_tacca", 5276, 3746, 78, 125.6f },
};

// The knob site whose indicator stem starts `name`, or null.
const KnobSite* findKnob (const juce::String& name);

// Fader tracks: ends at the lowest and the highest value.
inline constexpr float adsrX[] { 2705, 2802, 2899, 2996 };
inline constexpr float adsrBottom = 2184, adsrTop = 1534;
inline constexpr float matrixRowY[] { 2575, 2679.5f, 2783.5f, 2888, 2992.5f, 3097 };
inline constexpr float matrixFaderLeft = 2610, matrixFaderRight = 3089;
inline constexpr float lfoFaderY[] { 2299, 2381, 2463, 2545 };
inline constexpr float lfoFaderLeft = 3883, lfoFaderRight = 4453;
inline constexpr float delayFaderX = 5031, delayFaderBottom = 3229, delayFaderTop = 2983;

// Value windows under the texts the editor draws: centre, text box width and height.
struct ValueWindow
{
    float x, y, maxWidth, textHeight;
};

inline constexpr ValueWindow oscWindows[] {
    { 827, 1388, 62, 46 },  { 1012, 1388, 62, 46 }, { 1198, 1390, 62, 46 },
    { 1384, 1388, 62, 46 }, { 1569, 1389, 62, 46 }, { 783, 433, 66, 46 },
};
inline constexpr ValueWindow tuneWindows[] { { 4667, 413, 82, 52 }, { 4965, 413, 82, 52 }, { 5264, 413, 82, 52 } };
inline constexpr ValueWindow delayWindow { 4675, 3158, 114, 46 };
inline constexpr ValueWindow stackWindow { 5421, 3850, 66, 48 };

juce::Rectangle<float> windowArea (const ValueWindow&);

// The oscillator wave keys of row 1, in wave order Sine, Triangle, Saw, Square, Noise, Pulse.
inline constexpr float oscKeyW = 230, oscKeyH = 141;
inline constexpr float oscKeyXY[6][2] { { 806, 706 }, { 1176, 706 }, { 1548, 706 },
                                        { 805, 930 }, { 1548, 930 }, { 1176, 930 } };

// LFO 1 wave keys, in wave order Sine, Triangle, Saw Up, Saw Down, Square, S&H.
inline constexpr float lfoKeyW = 185, lfoKeyH = 78;
inline constexpr float lfoKeyCentre[6][2] { { 3940, 2093 }, { 4168, 2090 }, { 4397, 2088 },
                                            { 4397, 2193 }, { 3939, 2200 }, { 4168, 2193 } };

// The preset display and the title.
inline const juce::Rectangle<float> presetDisplay { 2290, 195, 1120, 135 };
inline const juce::Rectangle<float> titleArea { 440, 150, 1360, 85 };
inline const juce::Rectangle<float> logoArea { 1844, 142, 109, 109 };
inline const juce::Rectangle<float> creditsLogoArea { 2480, 1810, 720, 795 };
inline const juce::Rectangle<float> creditsUrlArea { 2630, 3125, 440, 90 };

// The address printed in the credits; the editor's link opens the same page.
inline constexpr const char* makerAddress = zelv::makerAddress;
} // namespace art::scene
