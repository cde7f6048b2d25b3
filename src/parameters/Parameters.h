#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/Modulation.h"
#include "parameters/VoiceMode.h"

// The parameter vocabulary shared by the processor, the voices, the preset
// library, the editor and the tools: IDs, choice texts and the layout.

/** The eleven modulation sources, "None" first. */
const juce::StringArray& modSourceNames();

/** The forty-three modulation destinations, "None" last (index 42). */
const juce::StringArray& modDestNames();

namespace zelv::params
{
inline constexpr int numParameters = 135;
inline constexpr int numModSources = modsrc::count;
inline constexpr int numModDestinations = moddest::count;
inline constexpr int modDestNone = moddest::none;
inline constexpr int numOscillators = 3;
inline constexpr int numLfos = 2;

/** The whole parameter set: 135 parameters in seven groups, in the flat order
    that the preset loader and the editor's checksum walk. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

const juce::StringArray& oscillatorWaveTexts();
const juce::StringArray& lfoWaveTexts();
const juce::StringArray& noteLengthTexts();
const juce::StringArray& filterTypeTexts();
const juce::StringArray& filterSlopeTexts();
const juce::StringArray& voiceModeTexts();
const juce::StringArray& distortionTypeTexts();
const juce::StringArray& delayModeTexts();
const juce::StringArray& subWaveTexts();

// Per-oscillator, per-LFO and per-slot IDs: "osc2_wave", "lfo1_rate", "mod10_dest".
juce::String oscId (int oscNumber, const char* suffix);
juce::String lfoId (int lfoNumber, const char* suffix);
juce::String modId (int slotNumber, const char* suffix);
} // namespace zelv::params
