// The voice LFOs inside the voice: tempo lock across block splits, the block
// value, and unread LFOs that are only moved on.

#include <gtest/gtest.h>

#include "voice/ModMatrix.h"
#include "voice/VoiceRig.h"

#include <algorithm>
#include <cmath>

namespace zelv::test
{
namespace
{
// The voice LFOs step once per sample, so a synced LFO stays locked to the
// tempo whatever the block sizes and the splits at MIDI events.
TEST (VoiceLfo, SyncedLfoKeepsItsPeriodAcrossBlocksAndEvents)
{
    VoiceRig rig (176400.0);
    rig.useSinePatch();
    rig.set ("lfo1_sync", 1.0f);
    rig.set ("lfo1_note", 9); // a quarter note: 2 Hz at 120 bpm
    rig.set ("lfo1_retrig", 1.0f);
    rig.set ("lfo1_depth", 1.0f);
    rig.set ("lfo2_rate", 3.0f);
    rig.set ("lfo2_retrig", 1.0f);
    rig.noteOn (69);
    auto& v = rig.voice();

    juce::Random random (42);
    juce::AudioBuffer<float> buffer (6, 2048);
    int total = 0;
    while (total < 176400)
    {
        const int n = std::min (1 + random.nextInt (2048), 176400 - total);
        juce::MidiBuffer midi;
        for (int e = 0; e < 3; ++e) // controller events split the block
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 127), random.nextInt (n));
        buffer.clear();
        rig.synth.renderNextBlock (buffer, midi, 0, n);
        total += n;
    }
    // One second: two whole cycles of LFO 1, three of LFO 2.
    const double phase1 = v.lfos[0].phase, phase2 = v.lfos[1].phase;
    EXPECT_NEAR (std::min (phase1, 1.0 - phase1), 0.0, 1.0e-9);
    EXPECT_NEAR (std::min (phase2, 1.0 - phase2), 0.0, 1.0e-5); // the stored rate is 3 Hz within float precision
}

TEST (VoiceLfo, BlockValueIsTheFirstSampleOfTheBlock)
{
    VoiceRig rig (96000.0);
    rig.useSinePatch();
    rig.set ("lfo1_wave", 2.0f); // saw up: -1 at phase 0
    rig.set ("lfo1_depth", 1.0f);
    rig.set ("lfo1_rate", 1.0f);
    rig.set ("lfo1_retrig", 1.0f);
    rig.setSlot (1, 1, 4, 1.0f); // LFO1 -> OSC1 Level
    rig.noteOn (69);
    rig.render (480);
    EXPECT_FLOAT_EQ (rig.voice().getBlockSetup().sources[1], -1.0f);
    rig.render (480);
    EXPECT_NEAR (rig.voice().getBlockSetup().sources[1], -1.0f + 2.0f * 480.0f / 96000.0f, 1.0e-6f);
}

// An LFO that no per-sample destination reads is only moved on; it must end
// in the same state as one that is read every sample.
TEST (VoiceLfo, UnreadLfoMovesExactlyLikeAReadOne)
{
    auto run = [] (bool readPerSample)
    {
        VoiceRig rig (96000.0);
        rig.useSinePatch();
        rig.set ("lfo1_wave", 5.0f); // sample and hold draws at every wrap
        rig.set ("lfo1_rate", 13.0f);
        rig.set ("lfo1_delay", 0.05f);
        rig.set ("lfo1_fadein", 0.1f);
        rig.set ("lfo1_depth", 1.0f);
        if (readPerSample)
            rig.setSlot (1, 1, moddest::pitch, 0.0f);
        auto& v = rig.voice();
        v.lfos[0].random.setSeed (7);
        rig.noteOn (69);
        rig.render (rig.samples (0.4), 6, 300);
        return v.lfos[0];
    };
    const auto read = run (true);
    const auto unread = run (false);
    EXPECT_EQ (read.phase, unread.phase);
    EXPECT_EQ (read.delayCount, unread.delayCount);
    EXPECT_EQ (read.fadeCount, unread.fadeCount);
    EXPECT_EQ (read.shValue, unread.shValue);
    EXPECT_NE (read.shValue, 0.0f);
}
} // namespace
} // namespace zelv::test
