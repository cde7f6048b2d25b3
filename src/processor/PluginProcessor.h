#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "parameters/Parameters.h"
#include "presets/PresetManager.h"
#include "processor/ProcessorEffects.h"
#include "processor/RealtimeSynthesiser.h"
#include "processor/VoiceModeRouter.h"
#include "voice/OrvikLfo.h"
#include "voice/OrviksynthVoice.h"
#include "voice/SharedMidiState.h"

class OrviksynthAudioProcessor : public juce::AudioProcessor
{
public:
    OrviksynthAudioProcessor();
    ~OrviksynthAudioProcessor() override = default;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
    {
        return zelv::params::createParameterLayout();
    }

    // The factory preset loaded at start-up (and on "Reset to default state").
    static const char* const startupPresetName;

    //==============================================================================
    const juce::String getName() const override { return "Zelvaron"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override { return 15.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Applies a new oversampling factor (2 or 4): voice rates, oversampler and latency.
    void switchOversampling (int factor);

    // The construction's last step: loads the start-up preset by name when the
    // library has it, and takes its name and program index.
    void loadStartupPreset();

    //==============================================================================
    // Members in construction order; the voices hold references to several of them.
    juce::AudioProcessorValueTreeState apvts;
    int editorWidth = 0;
    std::atomic<bool> noteOnFlag { false };
    std::atomic<float> peakLeft { 0.0f }, peakRight { 0.0f };
    int editorHeight = 840;
    juce::String currentPresetName { "Init" };
    PresetManager presetManager;
    int currentProgram = 0;

    RealtimeSynthesiser synth; // a juce::Synthesiser whose voice stealing does not allocate
    ProcessorEffects::DelayLine delayLine;
    juce::Reverb reverb;
    ProcessorEffects::DelayLine preDelayLine;
    // Low shelf L/R, peak L/R, high shelf L/R.
    std::array<juce::dsp::IIR::Filter<float>, ProcessorEffects::numEqFilters> reverbEq;

    float tempoBpm = 120.0f;
    double sharedLastFreq = 0.0;
    float reverbSend = 1.0f;
    SharedMidiState sharedMidiState;
    std::array<OrvikLfo, ProcessorEffects::numLfos> globalLfos;
    float lastFxMod[moddest::numEffectDestinations] = {};

    OrviksynthVoice* monoVoice = nullptr;
    std::vector<std::pair<int, float>> noteStack;
    int lastNote = -1;
    int lastVoiceMode = -1;
    int lastStackCount = -1;
    float heldVelocity[128] = {};

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler2x, oversampler4x;
    juce::AudioBuffer<float> workBuffer;
    juce::MidiBuffer subBlockMidi;
    double deviceSampleRate = 44100.0;
    int maxBlockSize = 512;
    int oversamplingFactor = 0;
    int pendingFactor = 0;
    bool fadeInNext = false;
    float smoothedDelayMix = -1.0f, smoothedReverbMix = -1.0f;

    // Working storage of the audio callback, prepared outside it.
    juce::MidiBuffer voiceEvents;
    VoiceModeRouter voiceRouter { { noteStack, lastNote, lastVoiceMode, lastStackCount, heldVelocity } };
    ProcessorEffects effects { { apvts, synth, sharedMidiState, reverbSend, tempoBpm, globalLfos, lastFxMod, delayLine,
                                 reverb, preDelayLine, reverbEq, smoothedDelayMix, smoothedReverbMix } };

private:
    int chooseOversamplingFactor() const;
    void reprimeVoices (double voiceRate);
    void prepareAudioPath(); // sizes the callback's working storage
    void chooseBlockFactor(); // the wanted factor: applied now, or at the end of the block
    void renderVoices (juce::AudioBuffer<float>& buffer, int numSamples);
    void finishSwitch (juce::AudioBuffer<float>& buffer, int numSamples);

    std::atomic<float>* voiceModeParam = nullptr;
    std::atomic<float>* stackVoicesParam = nullptr;
    std::atomic<float>* hqParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrviksynthAudioProcessor)
};
