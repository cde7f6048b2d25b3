#pragma once

// The effect members the processor owns besides its parameters, synthesiser,
// MIDI state and tempo, so that a test can build the effect stage on the stack.

#include "processor/ProcessorEffects.h"

#include <array>

namespace zelv::test
{
struct EffectMembers
{
    float reverbSend = 1.0f;
    std::array<OrvikLfo, ProcessorEffects::numLfos> lfos;
    float lastFxMod[moddest::numEffectDestinations] {};
    ProcessorEffects::DelayLine delayLine, preDelayLine;
    juce::Reverb reverb;
    std::array<juce::dsp::IIR::Filter<float>, ProcessorEffects::numEqFilters> reverbEq;
    float smoothedDelayMix = -1.0f, smoothedReverbMix = -1.0f;

    ProcessorEffects::State stateWith (juce::AudioProcessorValueTreeState& parameters, juce::Synthesiser& synth,
                                       const SharedMidiState& midiState, float& tempoBpm)
    {
        return { parameters, synth,        midiState, reverbSend,       tempoBpm,         lfos, lastFxMod, delayLine,
                 reverb,     preDelayLine, reverbEq,  smoothedDelayMix, smoothedReverbMix };
    }
};
} // namespace zelv::test
