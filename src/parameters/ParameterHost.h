/*
 * Gives tools, tests and benchmarks a processor that holds the full parameter store. The
 * constructor builds the store from createParameterLayout with this processor as its owner. Every
 * audio, program, editor and state override below either does nothing or returns a fixed answer.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/Parameters.h"

// A bare processor that owns a parameter store with the full layout, for the
// tools, tests and benchmarks that need the parameters without the audio engine.
class ParameterHost : public juce::AudioProcessor
{
public:
    // The store is built after the base processor, with a null undo manager, so changes made
    // through it cannot be undone.
    ParameterHost()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          apvts (*this, nullptr, "Parameters", zelv::params::createParameterLayout())
    {
    }

    const juce::String getName() const override { return "ParameterHost"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;
};
