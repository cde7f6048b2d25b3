/*
 * Checks the processor's fixed answers to the host, which bus layouts it accepts, and what the
 * fixture's prepare sets up. That setup covers the block floor, the work buffer, the oversampling
 * factor and voice rates, and the state kept across a second prepare. Each test builds a fresh
 * processor with makeProcessor and reads its internals directly. Invalid sample rates must leave
 * it unprepared and every block silent, while the lowest accepted rate must still render finite,
 * audible sound.
 */
#include "support/ProcessorFixture.h"

#include <cmath>
#include <limits>

using namespace zelv::test;

namespace
{
using ProcessorLifecycleTest = ProcessorFixture;
} // namespace

TEST_F (ProcessorLifecycleTest, FixedHostAnswers)
{
    auto& p = makeProcessor();
    EXPECT_EQ (p.getName(), "Zelvaron");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 15.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.apvts.state.getType().toString(), "Parameters");
    EXPECT_EQ (p.synth.getNumVoices(), 8);
    EXPECT_EQ (p.synth.getNumSounds(), 1);
    // The mono voice is the same object as the synth's voice 0, checked by pointer identity.
    EXPECT_EQ (p.monoVoice, dynamic_cast<OrviksynthVoice*> (p.synth.getVoice (0)));
    EXPECT_EQ (p.editorWidth, 0);
    EXPECT_EQ (p.editorHeight, 840);
}

TEST_F (ProcessorLifecycleTest, AcceptsExactlyAStereoMainOutput)
{
    auto& p = makeProcessor();
    struct Row
    {
        juce::AudioChannelSet output;
        juce::AudioChannelSet input;
        bool accepted;
    };
    // A stereo output is accepted whatever the input, even 5.1, while mono and 5.1 outputs are
    // refused; the input bus does not change the answer in these rows.
    const Row rows[] = {
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), true },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1(), true },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled(), false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::disabled(), false },
    };
    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (row.output);
        layout.inputBuses.add (row.input);
        EXPECT_EQ (p.isBusesLayoutSupported (layout), row.accepted) << row.output.getDescription();
    }
}

TEST_F (ProcessorLifecycleTest, PrepareSizesTheWorkBufferForAtLeast512Samples)
{
    struct Row
    {
        int block;
        int maxBlock;
        int workSamples;
    };
    // The block size is raised to at least 512, and the work buffer holds that many samples times
    // the factor of 4: 64 gives 512 × 4 = 2048, and 1024 gives 1024 × 4 = 4096.
    for (const auto& row : { Row { 64, 512, 2048 }, Row { 1024, 1024, 4096 } })
    {
        makeProcessor();
        prepare (48000.0, row.block);
        EXPECT_EQ (processor->maxBlockSize, row.maxBlock);
        EXPECT_EQ (processor->workBuffer.getNumChannels(), 6);
        EXPECT_EQ (processor->workBuffer.getNumSamples(), row.workSamples);
        EXPECT_EQ (processor->oversamplingFactor, 4); // "hq" defaults to on
        EXPECT_EQ (processor->pendingFactor, 0);
        EXPECT_FALSE (processor->fadeInNext);
        ASSERT_NE (processor->oversampler2x, nullptr);
        ASSERT_NE (processor->oversampler4x, nullptr);
        // The reported latency is the 4x oversampler's latency, rounded to whole samples.
        EXPECT_EQ (processor->getLatencySamples(), juce::roundToInt (processor->oversampler4x->getLatencyInSamples()));
        // Voices run at the device rate times the factor: 4 × 48000 = 192000.
        EXPECT_DOUBLE_EQ (processor->synth.getVoice (3)->getSampleRate(), 4 * 48000.0);
    }
}

TEST_F (ProcessorLifecycleTest, HqOffPreparesAtTwiceTheRate)
{
    makeProcessor();
    // Turning hq off before prepare selects factor 2, so voices run at 2 × 44100 = 88200 and the
    // latency comes from the 2x oversampler.
    setParam ("hq", 0.0f);
    prepare (44100.0, 256);
    EXPECT_EQ (processor->oversamplingFactor, 2);
    EXPECT_DOUBLE_EQ (processor->synth.getVoice (7)->getSampleRate(), 88200.0);
    EXPECT_EQ (processor->getLatencySamples(), juce::roundToInt (processor->oversampler2x->getLatencyInSamples()));
}

TEST_F (ProcessorLifecycleTest, SecondPrepareRebuildsAndKeepsHeldNotes)
{
    makeProcessor();
    prepare (44100.0, 512);
    // Kept only to compare identity after the second prepare, which must build new oversamplers.
    auto* firstOversampler = processor->oversampler4x.get();
    processor->noteStack.push_back ({ 60, 0.5f });
    processor->heldVelocity[60] = 0.5f;

    prepare (96000.0, 512);
    EXPECT_NE (processor->oversampler4x.get(), firstOversampler);
    EXPECT_DOUBLE_EQ (processor->deviceSampleRate, 96000.0);
    for (int i = 0; i < processor->synth.getNumVoices(); ++i)
        EXPECT_DOUBLE_EQ (processor->synth.getVoice (i)->getSampleRate(), 4 * 96000.0);
    // Held notes and their velocities survive the rebuild.
    EXPECT_EQ (processor->noteStack.size(), 1u);
    EXPECT_FLOAT_EQ (processor->heldVelocity[60], 0.5f);
    EXPECT_FLOAT_EQ (processor->smoothedDelayMix, -1.0f);
    // The global LFOs run at the device rate, not the oversampled one.
    EXPECT_DOUBLE_EQ (processor->globalLfos[0].sampleRate, 96000.0);

    // The same rate again still re-primes the voices.
    processor->synth.getVoice (2)->setCurrentPlaybackSampleRate (1000.0);
    prepare (96000.0, 512);
    EXPECT_DOUBLE_EQ (processor->synth.getVoice (2)->getSampleRate(), 4 * 96000.0);
}

TEST_F (ProcessorLifecycleTest, BadRatesAndUnpreparedBlocksGiveSilence)
{
    makeProcessor();
    // Below about 196 Hz JUCE's reverb gets zero-length buffers and reads past them.
    for (const double rate : { 0.0, -44100.0, 150.0, 999.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity() })
    {
        // Zero, negative, non-finite and below-1000 rates leave the factor at 0 and no
        // oversampler.
        prepare (rate, 512); // ignored
        EXPECT_EQ (processor->oversamplingFactor, 0) << rate;
        EXPECT_EQ (processor->oversampler4x, nullptr) << rate;
    }

    juce::AudioBuffer<float> buffer (2, 256);
    // The buffer is zeroed and channel 0 filled with 0.5, so a zero peak proves the output was
    // cleared, not just left alone.
    buffer.applyGain (0.0f);
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (noteOn (60), 0);
    processor->processBlock (buffer, midi);
    EXPECT_EQ (peakOf (buffer), 0.0f);

    prepare (48000.0, 512);
    juce::AudioBuffer<float> mono (1, 256);
    mono.clear();
    // Even after a valid prepare, a one-channel buffer gets silence rather than sound.
    processor->processBlock (mono, midi);
    EXPECT_EQ (peakOf (mono), 0.0f);
}

TEST_F (ProcessorLifecycleTest, LowestAcceptedRateRendersFiniteSound)
{
    makeProcessor();
    // 1000 Hz is the lowest rate these tests accept; the bad-rate test refuses 999.
    prepare (1000.0, 512);
    ASSERT_NE (processor->oversamplingFactor, 0);

    juce::MidiBuffer midi;
    midi.addEvent (noteOn (60), 0);
    float peak = 0.0f;
    for (int block = 0; block < 8; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        processor->processBlock (buffer, midi);
        // The note-on is sent only in the first block, so the eight blocks of 512 follow one note
        // through its start.
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
        peak = std::max (peak, peakOf (buffer));
    }
    EXPECT_GT (peak, 0.0f);
}
