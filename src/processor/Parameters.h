#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The choice texts shared by the parameter layout, the voices, the processor's
// effect modulation and the editor. Built during static initialisation and never changed.
extern const juce::StringArray modSourceNames; // 11 sources, "None" first
extern const juce::StringArray modDestNames; // 43 destinations, "None" last

namespace zelv::params
{
inline constexpr int numParameters = 135;
inline constexpr int numMatrixSlots = 12;
inline constexpr int numModSources = 11;
inline constexpr int numModDestinations = 43;
inline constexpr int modDestNone = 42;

// Matrix destinations evaluated by the processor rather than by the voices.
inline constexpr int modDestDelayTime = 35;
inline constexpr int modDestDelayFeedback = 36;
inline constexpr int modDestDelayMix = 37;
inline constexpr int modDestReverbMix = 38;

const juce::StringArray& oscillatorWaveTexts();
const juce::StringArray& lfoWaveTexts();
const juce::StringArray& noteLengthTexts();

// Per-oscillator, per-LFO and per-slot IDs: "osc2_wave", "lfo1_rate", "mod10_dest".
juce::String oscId (int oscNumber, const char* suffix);
juce::String lfoId (int lfoNumber, const char* suffix);
juce::String modId (int slotNumber, const char* suffix);
} // namespace zelv::params
