// processBlock's framing: preparation, odd buffers, event positions, the
// oversampling factor and its deferred switch, and the shared MIDI state.
#include "processor_audio/AudioTestSupport.h"

namespace zelv::test
{
namespace
{
// Each test gets a fresh processor at default settings; preparing it is left to the test.
class ProcessorAudioPath : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        ProcessorFixture::SetUp();
        makeProcessor();
        resetToDefaults (*processor);
    }
};

// Before prepare() the call must clear the buffer (the 0.9 sample becomes 0) and start no voice.
TEST_F (ProcessorAudioPath, SilentAndHarmlessBeforePreparation)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.setSample (0, 3, 0.9f);
    juce::MidiBuffer midi;
    midi.addEvent (noteOn (60), 0);

    processor->processBlock (buffer, midi);
    EXPECT_EQ (peakOf (buffer), 0.0f);
    EXPECT_EQ (activeVoiceCount (*processor), 0);
    EXPECT_EQ (midi.getNumEvents(), 1); // the incoming buffer is left as it was
}

// The single channel is silenced, yet the note-on at sample 100 must still start a voice.
TEST_F (ProcessorAudioPath, FewerThanTwoChannelsStaySilentButKeepTheNotes)
{
    prepare (48000.0, 512);
    juce::AudioBuffer<float> mono (1, 256);
    mono.setSample (0, 10, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (noteOn (60), 100);

    processor->processBlock (mono, midi);
    EXPECT_EQ (peakOf (mono), 0.0f);
    EXPECT_EQ (heldVoicesPlaying (*processor, 60), 1);
}

// Events on the last sample, at the block end, far past it, or in a zero-length block must still
// reach the voices, at both oversampling settings. With 512 prepared, sample 1100 of a 1200-sample
// block lies beyond 2 × 512.
TEST_F (ProcessorAudioPath, EventsReachTheVoicesWhateverTheBlock)
{
    struct Case
    {
        const char* name;
        int blockSize;
        int eventSample;
    };
    const std::vector<Case> cases = {
        { "zero-length block", 0, 0 },
        { "zero-length block, late event", 0, 300 },
        { "event on the last sample", 256, 255 },
        { "event at the block end", 256, 256 },
        { "event far past the block end", 256, 100000 },
        { "block longer than prepared, third chunk", 1200, 1100 },
        { "block longer than prepared, at the end", 1200, 1200 },
    };

    for (int hq : { 1, 0 })
    {
        for (const auto& c : cases)
        {
            // A new processor for each case, so a note left held by one case cannot affect the
            // next.
            makeProcessor();
            resetToDefaults (*processor);
            setParam ("hq", (float) hq);
            prepare (48000.0, 512);

            renderBlock (c.blockSize, { { c.eventSample, noteOn (60) } });
            EXPECT_EQ (heldVoicesPlaying (*processor, 60), 1) << c.name << " hq " << hq;
            EXPECT_TRUE (allFinite (output)) << c.name;

            // The note-off uses the same awkward position to show that releases get through too.
            renderBlock (c.blockSize, { { c.eventSample, noteOff (60) } });
            EXPECT_EQ (heldVoicesPlaying (*processor, 60), 0) << c.name << " hq " << hq;
        }
    }
}

TEST_F (ProcessorAudioPath, OversamplingFactorLatencyAndDeferredSwitch)
{
    prepare (48000.0, 512);
    // By default the factor is 4, and the reported latency is the 4x oversampler's. The two
    // latencies differ, so a switch has to show up in getLatencySamples().
    EXPECT_EQ (processor->oversamplingFactor, 4);
    const int latency4x = juce::roundToInt (processor->oversampler4x->getLatencyInSamples());
    const int latency2x = juce::roundToInt (processor->oversampler2x->getLatencyInSamples());
    EXPECT_EQ (processor->getLatencySamples(), latency4x);
    EXPECT_NE (latency4x, latency2x);

    // The first factor after preparation applies without a fade.
    renderBlock (512);
    EXPECT_FALSE (processor->fadeInNext);

    // The change takes effect on the next block. After it, pendingFactor is back to 0, a fade-in
    // is due, and the voices run at 48000 × 2 = 96000 Hz.
    setParam ("hq", 0.0f);
    renderBlock (512);
    EXPECT_EQ (processor->oversamplingFactor, 2);
    EXPECT_EQ (processor->pendingFactor, 0);
    EXPECT_TRUE (processor->fadeInNext);
    EXPECT_EQ (processor->getLatencySamples(), latency2x);
    for (int i = 0; i < processor->synth.getNumVoices(); ++i)
        EXPECT_DOUBLE_EQ (processor->synth.getVoice (i)->getSampleRate(), 96000.0);

    // An empty block neither switches nor uses up the fade-in.
    setParam ("hq", 1.0f);
    renderBlock (0);
    EXPECT_EQ (processor->oversamplingFactor, 2);
    EXPECT_TRUE (processor->fadeInNext);

    renderBlock (512);
    EXPECT_EQ (processor->oversamplingFactor, 4);
    EXPECT_TRUE (processor->fadeInNext); // faded in and out in one block, fades in again next
    renderBlock (512);
    // A second normal block uses up the fade-in.
    EXPECT_FALSE (processor->fadeInNext);
    EXPECT_EQ (processor->getLatencySamples(), latency4x);

    // Preparing again starts over at the wanted factor.
    setParam ("hq", 0.0f);
    // Preparing again at 44100 with 64 samples goes straight to factor 2. The work buffer still
    // holds 4 × 512 = 2048 samples.
    prepare (44100.0, 64);
    EXPECT_EQ (processor->oversamplingFactor, 2);
    EXPECT_EQ (processor->workBuffer.getNumSamples(), 4 * 512);
}

TEST_F (ProcessorAudioPath, SharedMidiStateAndNoteOnFlag)
{
    prepare (48000.0, 512);

    // A note-on with velocity 0 must not raise noteOnFlag.
    renderBlock (64, { { 0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0) } });
    EXPECT_FALSE (processor->noteOnFlag.load());

    // CC1 at 127 and channel pressure at 127 must both read 1.0, and CC91 at 0 sets reverbSend to
    // 0. These events arrive before the note-on at sample 9 in the same block.
    renderBlock (64, { { 3, juce::MidiMessage::controllerEvent (1, 1, 127) },
                       { 4, juce::MidiMessage::controllerEvent (1, 91, 0) },
                       { 5, juce::MidiMessage::channelPressureChange (1, 127) },
                       { 9, noteOn (64) } });
    // exchange(false) both reads the flag and clears it.
    EXPECT_TRUE (processor->noteOnFlag.exchange (false));
    EXPECT_FLOAT_EQ (processor->sharedMidiState.modWheel, 1.0f);
    EXPECT_FLOAT_EQ (processor->sharedMidiState.aftertouch, 1.0f);
    EXPECT_FLOAT_EQ (processor->reverbSend, 0.0f);

    // Mode change: every voice released, the held key forgotten.
    setParam ("voice_mode", 1.0f);
    renderBlock (64);
    EXPECT_EQ (heldVoicesPlaying (*processor, 64), 0);
    EXPECT_TRUE (processor->noteStack.empty());
}

// In stack mode, stack_voices sets how many voices each held note uses. Changing it while notes
// are held must re-layer them: 1, then 3, then 2.
TEST_F (ProcessorAudioPath, StackLayersFollowTheStackCount)
{
    prepare (48000.0, 512);
    setParam ("voice_mode", 4.0f);
    setParam ("stack_voices", 1.0f);
    renderBlock (64, { { 0, noteOn (60) }, { 0, noteOn (64) } });
    EXPECT_EQ (heldVoicesPlaying (*processor, 60), 1);

    setParam ("stack_voices", 3.0f);
    renderBlock (64);
    EXPECT_EQ (heldVoicesPlaying (*processor, 60), 3);
    EXPECT_EQ (heldVoicesPlaying (*processor, 64), 3);

    setParam ("stack_voices", 2.0f);
    renderBlock (64);
    EXPECT_EQ (heldVoicesPlaying (*processor, 60), 2);

    // Releasing both notes must free every layer of both.
    renderBlock (64, { { 0, noteOff (60) }, { 0, noteOff (64) } });
    EXPECT_EQ (heldVoicesPlaying (*processor, 60) + heldVoicesPlaying (*processor, 64), 0);
}
} // namespace
} // namespace zelv::test
