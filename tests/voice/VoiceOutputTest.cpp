// Where each part of the voice lands in the six output channels.

#include <gtest/gtest.h>

#include "voice/VoiceRig.h"

#include <array>
#include <cmath>
#include <functional>

namespace zelv::test
{
namespace
{
constexpr double rate = 96000.0;
// 0.8165 x cos (pi / 4) is about 0.577, the amplitude a centred sine is expected to reach in each
// channel of the main pair.
const double centred = 0.8165 * std::cos (juce::MathConstants<double>::pi / 4.0); // sine gain x centre pan
// About 1.249: the amplitude the sub cases expect in each main channel, higher than the
// oscillator's `centred` level.
const double subPeak = 1.53 * 0.8165;

// One routing row: `patch` runs before the note starts and `afterNoteOn` after it, then each
// channel's amplitude at `hz` is compared with its entry in `amplitude`.
struct OutputCase
{
    const char* name;
    std::function<void (VoiceRig&)> patch;
    std::function<void (VoiceRig&)> afterNoteOn;
    double hz;
    // Indexed by output channel: 0/1 is the main pair, 2/3 bus A and 4/5 bus B, each left then
    // right.
    std::array<double, 6> amplitude;
};

std::vector<OutputCase> outputCases()
{
    const double a = centred;
    auto nothing = [] (VoiceRig&) {};
    // Silences oscillator 1, so only the sub sounds, at 220 Hz, an octave under note 69.
    // `toFilter` picks its route, and a cutoff of 20 Hz closes the filter while 20000 Hz opens it.
    auto subPatch = [] (bool toFilter, float cutoff)
    {
        return [=] (VoiceRig& r)
        {
            r.set ("osc1_level", 0.0f);
            r.set ("sub_on", 1.0f);
            r.set ("sub_level", 1.0f);
            r.set ("sub_to_filter", toFilter ? 1.0f : 0.0f);
            r.set ("filter_cutoff", cutoff);
            r.set ("filter_slope_lp", 1.0f);
        };
    };
    // Builds an after-note-on step that sends controller 10, which these cases treat as the
    // balance.
    auto cc10 = [] (int value) { return [=] (VoiceRig& r) { r.controller (10, value); }; };
    // Value 96 lies 32 steps above the centre of 64 out of 63, so p is about 0.508 and the left
    // side keeps 1 - p of its level.
    const double p96 = 32.0 / 63.0;
    return {
        { "oscillator 1 dry", nothing, nothing, 440.0, { a, a, 0, 0, 0, 0 } },
        { "FX pan 0.5 splits oscillator 1 with bus A",
          [] (VoiceRig& r) { r.set ("osc1_fx_pan", 0.5f); },
          nothing,
          440.0,
          { a / 2, a / 2, a / 2, a / 2, 0, 0 } },
        { "FX pan -1 sends oscillator 1 to bus B only",
          [] (VoiceRig& r) { r.set ("osc1_fx_pan", -1.0f); },
          nothing,
          440.0,
          { 0, 0, 0, 0, a, a } },
        { "oscillator 2 ignores the FX pan",
          [] (VoiceRig& r)
          {
              // Oscillator 1 is sent fully to the FX side but muted, so any signal on buses A or B
              // could only come from oscillator 2.
              r.set ("osc1_fx_pan", 1.0f);
              r.set ("osc1_level", 0.0f);
              r.set ("osc2_wave", 0.0f);
              r.set ("osc2_level", 1.0f);
          },
          nothing,
          440.0,
          { a, a, 0, 0, 0, 0 } },
        { "controller 10 at 0 silences every right channel",
          [] (VoiceRig& r) { r.set ("osc1_fx_pan", 0.5f); },
          cc10 (0),
          440.0,
          { a / 2, 0, a / 2, 0, 0, 0 } },
        { "controller 10 at 127 silences every left channel", nothing, cc10 (127), 440.0, { 0, a, 0, 0, 0, 0 } },
        { "controller 10 at 96 turns the left side down", nothing, cc10 (96), 440.0, { a * (1 - p96), a, 0, 0, 0, 0 } },
        { "sub after the filter: unfiltered, centred, unbalanced",
          subPatch (false, 20.0f),
          cc10 (0),
          220.0,
          { subPeak, subPeak, 0, 0, 0, 0 } },
        { "sub through the open filter", subPatch (true, 20000.0f), nothing, 220.0, { subPeak, subPeak, 0, 0, 0, 0 } },
        { "sub through the closed filter", subPatch (true, 20.0f), nothing, 220.0, { 0, 0, 0, 0, 0, 0 } },
        { "sub through the filter is balanced",
          subPatch (true, 20000.0f),
          cc10 (0),
          220.0,
          { subPeak, 0, 0, 0, 0, 0 } },
        { "stack layer 2 of 3: centred at the layer gain",
          [] (VoiceRig& r) { r.set ("stack_voices", 3); },
          [] (VoiceRig& r)
          {
              // Ends the ordinary note and restarts it on channel 2, which these tests treat as
              // layer 2 of a 3-voice stack: centred pan and gain 1 / sqrt (3).
              r.noteOff (69);
              r.synth.allNotesOff (0, false);
              r.noteOn (69, 1.0f, 2);
          },
          440.0,
          { a / std::sqrt (3.0), a / std::sqrt (3.0), 0, 0, 0, 0 } },
    };
}

TEST (VoiceOutput, RoutingTable)
{
    for (const auto& c : outputCases())
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig (rate);
        rig.useSinePatch();
        c.patch (rig);
        rig.noteOn (69);
        c.afterNoteOn (rig);
        // This first 0.2 s is discarded so the envelope and filter settle before the measured
        // stretch.
        rig.render (rig.samples (0.2));
        const auto out = rig.render (rig.samples (0.25)); // whole periods of 440 and 220 Hz
        // The tolerance is 0.5 % of the expected amplitude, at least 0.005, plus 1e-4, so the
        // silent channels must stay under about 0.0051.
        for (int ch = 0; ch < 6; ++ch)
            EXPECT_NEAR (sineAmplitude (out.getReadPointer (ch), out.getNumSamples(), c.hz, rate),
                         c.amplitude[(size_t) ch], 0.005 * std::max (1.0, c.amplitude[(size_t) ch]) + 1.0e-4)
                << "channel " << ch;
    }
}

TEST (VoiceOutput, StackLayersSpreadPanAndGain)
{
    VoiceRig rig (rate, 3);
    rig.useSinePatch();
    rig.set ("stack_voices", 3);
    for (int channel = 1; channel <= 3; ++channel)
        rig.noteOn (69, 1.0f, channel);
    rig.render (512);
    const float expectedPan[] = { -0.4f, 0.0f, 0.4f };
    for (int i = 0; i < 3; ++i)
    {
        auto& v = rig.voice (i);
        const int layer = v.getBlockSetup().stackPan < -0.1f ? 0 : (v.getBlockSetup().stackPan > 0.1f ? 2 : 1);
        EXPECT_FLOAT_EQ (v.getBlockSetup().stackPan, expectedPan[layer]);
        // 0.5774 is 1 / sqrt (3), the per-layer gain for three layers.
        EXPECT_NEAR (v.getBlockSetup().stackGain, 0.5774f, 1.0e-4f);
        // Layers 0, 1 and 2 expect -8, 0 and +8 cents.
        EXPECT_FLOAT_EQ (v.getBlockSetup().stackDetuneCents, 16.0f * (layer / 2.0f - 0.5f));
    }

    // Layer 1 alone: pan -0.4 turns the right side down to 0.6.
    VoiceRig single (rate);
    single.useSinePatch();
    single.set ("stack_voices", 3);
    single.noteOn (69, 1.0f, 1);
    // This render settles the voice; only the following 0.25 s is measured.
    single.render (4096);
    const auto out = single.render (single.samples (0.25));
    EXPECT_NEAR (rms (out.getReadPointer (1), out.getNumSamples()) / rms (out.getReadPointer (0), out.getNumSamples()),
                 0.6, 1.0e-4);
}

// A buffer with fewer than six channels takes the pairs it lacks on its main pair.
TEST (VoiceOutput, FewerChannelsFoldThePairs)
{
    // Oscillator 1 is split with bus A, and oscillator 2 adds a second part on the main pair.
    // Zeroed phases make each channel count render identically, so the sums below can match sample
    // for sample.
    auto renderIn = [] (int channels)
    {
        VoiceRig rig (rate);
        rig.useSinePatch();
        rig.set ("osc1_fx_pan", 0.5f);
        rig.set ("osc2_wave", 3.0f);
        rig.set ("osc2_level", 0.5f);
        rig.zeroPhases();
        rig.noteOn (69);
        return rig.render (4096, channels);
    };
    const auto six = renderIn (6);
    const auto mono = renderIn (1);
    const auto stereo = renderIn (2);
    const auto three = renderIn (3);
    const auto four = renderIn (4);
    const auto five = renderIn (5);
    auto s = [&] (int ch, int i) { return six.getSample (ch, i); };
    // Bus A must carry signal, or the folding checks would pass on silence.
    ASSERT_GT (six.getMagnitude (2, 0, 4096), 0.1f);
    for (int i = 0; i < 4096; ++i)
    {
        for (int side = 0; side < 2; ++side)
        {
            // Two or three channels fold both buses onto the main pair. With three, channel 2
            // stays silent.
            EXPECT_FLOAT_EQ (stereo.getSample (side, i), s (side, i) + s (2 + side, i) + s (4 + side, i));
            EXPECT_FLOAT_EQ (three.getSample (side, i), s (side, i) + s (2 + side, i) + s (4 + side, i));
            // Four or five channels keep bus A on its own pair and fold only bus B onto the main
            // pair. With five, channel 4 stays silent.
            EXPECT_FLOAT_EQ (four.getSample (side, i), s (side, i) + s (4 + side, i));
            EXPECT_FLOAT_EQ (four.getSample (2 + side, i), s (2 + side, i));
            EXPECT_FLOAT_EQ (five.getSample (side, i), s (side, i) + s (4 + side, i));
        }
        EXPECT_EQ (three.getSample (2, i), 0.0f);
        EXPECT_EQ (five.getSample (4, i), 0.0f);
        float all = 0.0f;
        for (int ch = 0; ch < 6; ++ch)
            all += s (ch, i);
        // A single channel gets half the sum of all six.
        EXPECT_NEAR (mono.getSample (0, i), 0.5f * all, 1.0e-6f);
    }
}

TEST (VoiceOutput, AddsToTheBufferAndRendersNothingWhenIdle)
{
    VoiceRig rig (rate);
    rig.useSinePatch();
    juce::AudioBuffer<float> buffer (6, 512);
    for (int ch = 0; ch < 6; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 512);
    // Rendering adds to what the buffer holds, so an idle voice must leave the 0.25 fill
    // unchanged.
    rig.renderInto (buffer, 0, 512);
    for (int ch = 0; ch < 6; ++ch)
        EXPECT_EQ (buffer.findMinMax (ch, 0, 512), juce::Range<float> (0.25f, 0.25f));

    rig.noteOn (69);
    rig.renderInto (buffer, 100, 412);
    // Samples before the render offset of 100 stay untouched.
    EXPECT_EQ (buffer.findMinMax (0, 0, 100), juce::Range<float> (0.25f, 0.25f));
    EXPECT_GT (buffer.getMagnitude (0, 100, 412), 0.5f);
    // Nothing is sent to the FX pan, so bus A keeps only the fill.
    EXPECT_EQ (buffer.findMinMax (2, 0, 512), juce::Range<float> (0.25f, 0.25f));
}
} // namespace
} // namespace zelv::test
