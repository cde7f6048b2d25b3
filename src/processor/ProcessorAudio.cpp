// The audio callback: MIDI pre-pass and voice modes, the oversampled voice
// render with its mix and down-sampling, the global effects, the
// oversampling-switch fades, the output stage and the meters.
#include "processor/OutputStage.h"
#include "processor/PluginProcessor.h"
#include "processor/SegmentRenderer.h"
#include "processor/VoiceMix.h"

#include <algorithm>
#include <cmath>

namespace
{
// Room for four layer copies of every incoming event plus a re-voicing of
// every held note; far more than a device buffer brings.
constexpr int voiceEventBytes = 1 << 17;
// Capacity passed to the voice router's prepare, so its storage is sized before the callback runs.
constexpr int legatoCapacity = 4096;

// Adapter that lets the voice router stop notes and ask whether the mono voice is still sounding,
// without access to the processor.
struct SynthControl final : VoiceModeRouter::SynthControl
{
    SynthControl (juce::Synthesiser& s, const juce::SynthesiserVoice* mono) : synth (s), monoVoice (mono) {}
    void allNotesOff (int midiChannel, bool allowTailOff) override { synth.allNotesOff (midiChannel, allowTailOff); }
    bool isMonoVoiceSounding() const override { return monoVoice != nullptr && monoVoice->isVoiceActive(); }
    juce::Synthesiser& synth;
    const juce::SynthesiserVoice* monoVoice;
};

float readRaw (const std::atomic<float>* p, float fallback) noexcept
{
    return p != nullptr ? p->load (std::memory_order_relaxed) : fallback;
}

// Turns NaN and infinite samples from the voice render into 0 before the effects and the limiter
// see them.
void replaceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}
} // namespace

//==============================================================================
void OrviksynthAudioProcessor::prepareAudioPath()
{
    // All sizing happens here, outside the callback, so processBlock starts with its buffers
    // already large enough.
    voiceEvents.ensureSize (voiceEventBytes);
    subBlockMidi.ensureSize (voiceEventBytes);
    voiceRouter.prepare (legatoCapacity);
    effects.prepare (deviceSampleRate, maxBlockSize);

    // Raw parameter pointers are looked up once. readRaw and chooseBlockFactor fall back to
    // defaults when a pointer is null.
    voiceModeParam = apvts.getRawParameterValue ("voice_mode");
    stackVoicesParam = apvts.getRawParameterValue ("stack_voices");
    hqParam = apvts.getRawParameterValue ("hq");
}

void OrviksynthAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The note-on flag is set before any early return, so a block that is not rendered still
    // reports that a note arrived.
    if (VoiceModeRouter::containsNoteOn (midi))
        noteOnFlag.store (true);

    juce::ScopedNoDenormals noDenormals;
    // Because the buffer is cleared first, every early return below leaves silence.
    buffer.clear();

    // The voices read their parameters once per block, not per MIDI-split piece.
    ++sharedMidiState.blockCounter;

    // oversamplingFactor stays 0 until prepareToPlay has run with a usable rate.
    if (oversamplingFactor == 0 || oversampler2x == nullptr || oversampler4x == nullptr)
        return;

    // Without a stereo pair the notes are still handled; the output stays silent.
    const int numSamples = buffer.getNumChannels() >= 2 ? buffer.getNumSamples() : 0;

    SynthControl control (synth, monoVoice);
    VoiceModeRouter::applyControllers (midi, sharedMidiState, reverbSend, control);
    // Controllers are applied before routing, so the voice mode sees the current MIDI state.
    // Routing writes the events that the renderer plays.
    voiceRouter.route (midi, numSamples, VoiceModeRouter::modeFromRaw (readRaw (voiceModeParam, 0.0f)),
                       VoiceModeRouter::stackCountFromRaw (readRaw (stackVoicesParam, 1.0f)), voiceEvents, control);

    // An empty block neither starts a switch nor uses up a pending fade-in.
    if (numSamples > 0)
        chooseBlockFactor();

    // Runs even with no samples, so the routed events still reach the voices.
    renderVoices (buffer, numSamples);

    if (numSamples == 0)
        return;

    effects.process (buffer, numSamples, getPlayHead());
    // The switch fades come after the effects, so the delay and reverb output is ramped along with
    // the voices.
    finishSwitch (buffer, numSamples);

    OutputStage::applyGainAndLimiter (buffer, numSamples);
    OutputStage::raiseMeter (peakLeft, OutputStage::blockPeak (buffer, 0, numSamples));
    OutputStage::raiseMeter (peakRight, OutputStage::blockPeak (buffer, 1, numSamples));
}

void OrviksynthAudioProcessor::chooseBlockFactor()
{
    const int wanted = (isNonRealtime() || hqParam == nullptr || hqParam->load() > 0.5f) ? 4 : 2;
    // A request left from the previous block is dropped. A new one is set only when the factor has
    // to change.
    pendingFactor = 0;

    if (wanted == oversamplingFactor || oversampler2x == nullptr || oversampler4x == nullptr)
        return;

    // With no factor in use there is no sound to fade, so the switch happens at once. Otherwise it
    // waits until finishSwitch has faded this block out.
    if (oversamplingFactor == 0)
    {
        reprimeVoices (wanted * deviceSampleRate);
        switchOversampling (wanted);
    }
    else
    {
        pendingFactor = wanted;
    }
}

void OrviksynthAudioProcessor::renderVoices (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int factor = oversamplingFactor;
    auto& oversampler = factor == 4 ? *oversampler4x : *oversampler2x;
    SegmentRenderer renderer ({ synth, workBuffer, subBlockMidi, voiceEvents, voiceRouter.getLegatoMoves(), monoVoice },
                              factor);

    if (numSamples == 0)
    {
        renderer.renderChunk (0, 0, true);
        return;
    }

    juce::dsp::AudioBlock<float> output (buffer.getArrayOfWritePointers(), 2, (size_t) numSamples);

    // The host block is processed in pieces of at most maxBlockSize, the size the oversamplers and
    // work buffer were prepared for. For example, 1300 samples with maxBlockSize 512 give pieces
    // of 512, 512 and 276, and at 4x the last piece fills 1104 work samples.
    for (int pos = 0; pos < numSamples; pos += maxBlockSize)
    {
        const int chunk = std::min (numSamples - pos, maxBlockSize);
        const int length = chunk * factor;

        for (int channel = 0; channel < workBuffer.getNumChannels(); ++channel)
            workBuffer.clear (channel, 0, length);

        // The last flag is true only for the piece that reaches the end of the block.
        renderer.renderChunk (pos, chunk, pos + chunk >= numSamples);

        auto chunkBlock = output.getSubBlock ((size_t) pos, (size_t) chunk);
        // Up-sampling the cleared output piece yields the oversampled buffer that the voices are
        // mixed into. Down-sampling then writes the filtered result back over the same output
        // samples.
        auto oversampled = oversampler.processSamplesUp (chunkBlock);
        VoiceMix::mixWorkBuffer (workBuffer, oversampled.getChannelPointer (0), oversampled.getChannelPointer (1),
                                 length);
        oversampler.processSamplesDown (chunkBlock);

        replaceNonFinite (chunkBlock.getChannelPointer (0), chunk);
        replaceNonFinite (chunkBlock.getChannelPointer (1), chunk);
    }
}

void OrviksynthAudioProcessor::finishSwitch (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Nothing happens unless a switch is pending or the previous block performed one.
    if (pendingFactor == 0 && ! fadeInNext)
        return;

    // A pending switch fades this block out at the old factor, and a block right after a switch
    // fades in.
    OutputStage::applySwitchFades (buffer, numSamples, OutputStage::switchFadeLength (deviceSampleRate, numSamples),
                                   fadeInNext, pendingFactor != 0);
    fadeInNext = false;

    // The new factor takes effect only after this block has faded to silence. fadeInNext then
    // makes the next non-empty block rise from silence.
    if (pendingFactor != 0)
    {
        switchOversampling (pendingFactor);
        pendingFactor = 0;
        fadeInNext = true;
    }
}
