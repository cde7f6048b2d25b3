#pragma once

// Builds the processor headless, prepares it and renders blocks with MIDI.
// HOME points at a fresh temporary folder so no test touches a real user folder.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "processor/PluginProcessor.h"

namespace zelv::test
{
// Points HOME at a temporary folder for its lifetime.
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome();
    ~ScopedTemporaryHome();

    juce::File folder() const { return home; }

private:
    juce::String previousHome;
    juce::File home;
};

struct MidiEvent
{
    int sample;
    juce::MidiMessage message;
};

class ProcessorFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a fresh processor (parameters at the start-up state).
    OrviksynthAudioProcessor& makeProcessor();
    void prepare (double sampleRate = 48000.0, int blockSize = 512);

    // Renders one block of numSamples with the given events; returns the stereo output.
    const juce::AudioBuffer<float>& renderBlock (int numSamples, std::initializer_list<MidiEvent> events = {});
    const juce::AudioBuffer<float>& renderBlock (int numSamples, const juce::MidiBuffer& midi);
    // Renders numSamples in blocks of blockSize, appending into one buffer.
    juce::AudioBuffer<float> renderSeconds (double seconds, int blockSize = 512);

    // Sets a parameter by ID to a plain value through the host-notifying setter.
    void setParam (const juce::String& id, float plainValue);
    float param (const juce::String& id) const;

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<ScopedTemporaryHome> home;
    std::unique_ptr<OrviksynthAudioProcessor> processor;
    juce::AudioBuffer<float> output;
    double sampleRate = 48000.0;
};

juce::MidiMessage noteOn (int note, float velocity = 0.8f, int channel = 1);
juce::MidiMessage noteOff (int note, int channel = 1);
float peakOf (const juce::AudioBuffer<float>& buffer);
bool allFinite (const juce::AudioBuffer<float>& buffer);
} // namespace zelv::test
