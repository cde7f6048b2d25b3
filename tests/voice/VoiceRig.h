#pragma once

// Drives real voices through a juce::Synthesiser with a parameter store made
// from the processor's layout, without the rest of the processor.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "parameters/ParameterHost.h"
#include "voice/OrviksynthVoice.h"

namespace zelv::test
{
// A bare processor that only owns the parameter store.
class VoiceRig
{
public:
    explicit VoiceRig (double voiceRate = 96000.0, int numVoices = 1);
    ~VoiceRig();

    // Plain value through the host-notifying setter.
    void set (const juce::String& id, float plainValue);
    float get (const juce::String& id) const;

    // A clean test patch: oscillator 1 a centred sine at full level, the filter
    // open, the envelopes at their shortest attack and full sustain, velocity off.
    void useSinePatch();

    // A matrix slot (1..12).
    void setSlot (int slot, int source, int dest, float amount);

    OrviksynthVoice& voice (int index = 0);

    void noteOn (int note, float velocity = 1.0f, int channel = 1);
    void noteOff (int note, int channel = 1, bool allowTailOff = true);
    void sendMidi (const juce::MidiMessage& message);
    void controller (int number, int value, int channel = 1);
    void pitchWheel (int value, int channel = 1);

    // Renders numSamples into a fresh buffer of numChannels, in calls of blockSize.
    juce::AudioBuffer<float> render (int numSamples, int numChannels = 6, int blockSize = 512);
    // Renders into part of an existing buffer (adds, like the processor's work buffer).
    void renderInto (juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // Full re-prime at a new rate (the synthesiser stops every note first).
    void setRate (double voiceRate);
    double rate() const { return voiceRate; }
    int samples (double seconds) const { return (int) std::lround (seconds * voiceRate); }

    // Puts every oscillator phase at 0 so that two runs render the same samples.
    void zeroPhases();

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInit;
    std::unique_ptr<ParameterHost> host;
    float tempoBpm = 120.0f;
    double sharedLastFreq = 0.0;
    SharedMidiState midiState;
    juce::Synthesiser synth;

private:
    double voiceRate;
};

// Measurements.
double zeroCrossingFrequency (const float* data, int numSamples, double sampleRate);
double rms (const float* data, int numSamples);
// Amplitude of the component at frequency hz (least squares over whole periods).
double sineAmplitude (const float* data, int numSamples, double hz, double sampleRate);
double cents (double measured, double expected);
} // namespace zelv::test
