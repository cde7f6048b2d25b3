/*
 * Construction and preparation of the processor. The constructor builds the parameter tree and
 * preset manager, eight voices and one sound, keeps voice 0 as the mono voice, and loads the
 * start-up preset. prepareToPlay rebuilds both oversamplers and the work buffer for the block size
 * and sizes the callback's storage. It then picks a factor, primes the voices at factor times the
 * device rate, and lets switchOversampling reset the oversampler and report the latency. A rate
 * below 1000 Hz, or one that is not finite, leaves the previous preparation untouched.
 */
#include "processor/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

namespace
{
constexpr int numVoices = 8;
constexpr int minimumBlockSize = 512;
// JUCE's reverb scales its buffer lengths with the rate and reads out of bounds
// once they round to zero (below about 196 Hz); no audio device runs this slowly.
constexpr double minimumSampleRate = 1000.0;
} // namespace

OrviksynthAudioProcessor::OrviksynthAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Parameters", createParameterLayout()),
      presetManager (apvts)
{
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new OrviksynthVoice (apvts, tempoBpm, sharedLastFreq, i, sharedMidiState));
    synth.addSound (new OrviksynthSound());

    // getVoice takes the synthesiser's lock for the lookup.
    monoVoice = dynamic_cast<OrviksynthVoice*> (synth.getVoice (0));

    // Runs last, once the voices and the sound are in place.
    loadStartupPreset();
}

void OrviksynthAudioProcessor::loadStartupPreset()
{
    for (const auto& preset : presetManager.getAllInMenuOrder())
    {
        // Only the first preset with the start-up name is tried. If its load returns an empty
        // name, the defaults stay and no later match is tried.
        if (preset.name != startupPresetName)
            continue;

        const auto loadedName = presetManager.load (preset);
        if (loadedName.isNotEmpty())
        {
            currentPresetName = loadedName;
            const auto& bank = presetManager.factoryPresets;
            // The program index becomes the last factory preset carrying the loaded name. A name
            // not found in the factory bank leaves currentProgram unchanged.
            for (int i = 0; i < bank.size(); ++i)
                if (bank.getReference (i).name == loadedName)
                    currentProgram = i;
        }
        return;
    }
}

int OrviksynthAudioProcessor::chooseOversamplingFactor() const
{
    // Offline rendering always uses 4x. In real time the hq switch picks 4x above 0.5 and 2x
    // otherwise, with 4x when the parameter is missing.
    if (isNonRealtime())
        return 4;
    const auto* hq = apvts.getRawParameterValue ("hq");
    return (hq == nullptr || hq->load() > 0.5f) ? 4 : 2;
}

void OrviksynthAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // The negated comparison also rejects a NaN rate.
    if (! (sampleRate >= minimumSampleRate) || ! std::isfinite (sampleRate))
        return;

    deviceSampleRate = sampleRate;
    // Storage is sized for at least 512 samples, even when the host reports a smaller block.
    maxBlockSize = juce::jmax (samplesPerBlock, minimumBlockSize);

    auto makeOversampler = [this] (size_t stages)
    {
        // Two channels, half-band polyphase IIR filters, maximum quality and integer latency. One
        // stage doubles the rate and two stages quadruple it.
        auto os = std::make_unique<juce::dsp::Oversampling<float>> (
            2, stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
        os->initProcessing ((size_t) maxBlockSize);
        return os;
    };
    oversampler2x = makeOversampler (1);
    oversampler4x = makeOversampler (2);

    // Four times the block length: room for the longest chunk at the highest factor.
    workBuffer.setSize (6, 4 * maxBlockSize);
    workBuffer.clear();
    subBlockMidi.ensureSize (2048);
    prepareAudioPath();

    // reprimeVoices already puts every voice at the new rate, so switchOversampling finds no voice
    // to rescale. It only resets the oversampler and sets the latency.
    oversamplingFactor = 0;
    pendingFactor = 0;
    fadeInNext = false;

    const int factor = chooseOversamplingFactor();
    reprimeVoices (factor * deviceSampleRate);
    switchOversampling (factor);
}

void OrviksynthAudioProcessor::reprimeVoices (double voiceRate)
{
    // The synthesiser ignores a rate equal to the one it holds, but a new
    // preparation must re-prime every voice all the same.
    if (juce::approximatelyEqual (synth.getSampleRate(), voiceRate))
    {
        // Notes are stopped without tail-off before re-priming, the same as the synthesiser does
        // when its rate actually changes.
        synth.allNotesOff (0, false);
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = synth.getVoice (i))
                voice->setCurrentPlaybackSampleRate (voiceRate);
    }
    else
    {
        synth.setCurrentPlaybackSampleRate (voiceRate);
    }
}

void OrviksynthAudioProcessor::switchOversampling (int factor)
{
    oversamplingFactor = factor;
    const double voiceRate = factor * deviceSampleRate;

    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        auto* voice = dynamic_cast<OrviksynthVoice*> (synth.getVoice (i)); // locks for the lookup only
        // Voices not yet prepared (rate 0) and voices already at the target rate are skipped. For
        // example, going from 2x to 4x at 48000 Hz moves voices from 96000 to 192000 Hz.
        if (voice != nullptr && voiceRate > 0.0 && voice->getSampleRate() > 0.0
            && ! juce::approximatelyEqual (voice->getSampleRate(), voiceRate))
            voice->rescaleSampleRate (voiceRate);
    }

    auto* oversampler = factor == 4 ? oversampler4x.get() : oversampler2x.get();
    if (oversampler != nullptr)
    {
        // Reset clears filter state left over from the previous factor. The latency reported to
        // the host follows the oversampler now in use.
        oversampler->reset();
        setLatencySamples (juce::roundToInt (oversampler->getLatencyInSamples()));
    }
}

bool OrviksynthAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

juce::AudioProcessorEditor* OrviksynthAudioProcessor::createEditor()
{
    return new OrviksynthAudioProcessorEditor (*this);
}
