// Every parameter at its extremes, extreme matrix sums and long renders at
// full resonance and drive: the output stays finite and bounded and no state
// is left denormal.

#include <gtest/gtest.h>

#include "voice/ModMatrix.h"
#include "voice/VoiceRig.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace zelv::test
{
namespace
{
// Voice sample rate for the tests here that do not pick their own.
constexpr double rate = 96000.0;

// FLT_MIN is the smallest normal float, so this accepts exact zero and finite normal values and
// rejects NaN, infinity and denormals.
bool isCleanState (float v) { return v == 0.0f || (std::isfinite (v) && std::abs (v) >= FLT_MIN); }

::testing::AssertionResult statesAreClean (OrviksynthVoice& v)
{
    // Each filter channel holds two stages of two state values.
    for (int channel = 0; channel < FilterBank::numChannels; ++channel)
        for (int stage = 0; stage < 2; ++stage)
            for (int which = 0; which < 2; ++which)
                if (const auto s = v.filters.state (channel, stage, which); ! isCleanState (s))
                    return ::testing::AssertionFailure() << "filter state " << s;
    // The index numOscillators, one past the last oscillator, stands for the sub oscillator's
    // shaper.
    for (int osc = 0; osc <= OscillatorBank::numOscillators; ++osc)
    {
        auto& shaper =
            osc < OscillatorBank::numOscillators ? v.oscillators.shaperLanes (osc) : v.oscillators.subShaperLanes();
        for (int lane = 0; lane < voicelanes::width; ++lane)
            for (auto s : { shaper.prevX[lane], shaper.prevF[lane], shaper.prevY[lane], shaper.dc[lane] })
                if (! isCleanState (s))
                    return ::testing::AssertionFailure() << "shaper state " << s;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult finiteAndBounded (const juce::AudioBuffer<float>& out, float bound)
{
    // Reports only the first sample that is non-finite or beyond bound.
    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const float x = out.getSample (ch, i);
            if (! std::isfinite (x) || std::abs (x) > bound)
                return ::testing::AssertionFailure() << "channel " << ch << " sample " << i << ": " << x;
        }
    return ::testing::AssertionSuccess();
}

// Everything on: three oscillators, unison, sub, sends, both effect buses.
void busyPatch (VoiceRig& rig)
{
    rig.set ("osc2_level", 0.8f);
    rig.set ("osc3_level", 0.6f);
    rig.set ("osc3_wave", 5.0f);
    rig.set ("osc1_dist_send", 0.5f);
    rig.set ("osc2_dist_send", 0.3f);
    rig.set ("osc1_fx_pan", 0.3f);
    rig.set ("unison_voices", 4);
    rig.set ("unison_detune", 30.0f);
    rig.set ("sub_on", 1.0f);
    rig.set ("sub_dist_send", 0.5f);
    rig.set ("lfo1_depth", 1.0f);
    rig.set ("lfo1_rate", 7.0f);
    rig.set ("lfo2_depth", 1.0f);
    rig.set ("lfo2_wave", 5.0f);
    rig.set ("drift_depth", 1.0f);
    rig.set ("filter_env_amount", 0.5f);
    rig.set ("attack", 0.01f);
    rig.set ("release", 0.05f);
    rig.set ("osc1_release", 0.05f);
    // Slots 1 to 3 take sources 1, 2 and 3; the tests below that set slots by number overwrite
    // these.
    rig.setSlot (1, 1, moddest::cutoff, 0.5f);
    rig.setSlot (2, 2, moddest::pitch, 0.2f);
    rig.setSlot (3, 3, moddest::oscPulseWidth + 2, 1.0f);
}

// A note, a release and the silence after it; returns the whole render.
juce::AudioBuffer<float> playNote (VoiceRig& rig, double seconds)
{
    rig.noteOn (64, 1.0f);
    // Controller 71 at its top value is sent after the note, on the same default channel 1.
    rig.controller (71, 127);
    // Blocks of 500 and 333, instead of render's 512, put block edges at other sample offsets.
    auto held = rig.render (rig.samples (seconds), 6, 500);
    rig.noteOff (64);
    auto tail = rig.render (rig.samples (0.3), 6, 333);
    // At 96000 Hz with 0.1 s held, this is 9600 + 28800 = 38400 samples per channel.
    juce::AudioBuffer<float> all (6, held.getNumSamples() + tail.getNumSamples());
    for (int ch = 0; ch < 6; ++ch)
    {
        all.copyFrom (ch, 0, held, ch, 0, held.getNumSamples());
        all.copyFrom (ch, held.getNumSamples(), tail, ch, 0, tail.getNumSamples());
    }
    return all;
}

TEST (VoiceRobustness, EveryParameterAtItsMinimumAndMaximum)
{
    // One rig serves every parameter, so each one is put back to its original value after its two
    // extremes.
    VoiceRig rig (rate);
    busyPatch (rig);
    for (auto* parameter : rig.host->getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const float original = ranged->getValue();
        // Normalised 0 and 1 are the two ends of each parameter's range.
        for (const float extreme : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (testing::Message()
                          << ranged->getParameterID() << (extreme == 0.0f ? " at minimum" : " at maximum"));
            ranged->setValueNotifyingHost (extreme);
            const auto out = playNote (rig, 0.1);
            EXPECT_TRUE (finiteAndBounded (out, 200.0f));
            EXPECT_TRUE (statesAreClean (rig.voice()));
            // Stops every voice at once with no tail, so the next extreme starts from a fresh
            // note.
            rig.synth.allNotesOff (0, false);
        }
        ranged->setValueNotifyingHost (original);
    }
}

// Twelve slots on one destination give sums of +-12.
TEST (VoiceRobustness, ExtremeMatrixSumsOnEveryVoiceDestination)
{
    for (int dest = 0; dest < moddest::count - 1; ++dest)
    {
        if (moddest::isEffectDestination (dest))
            continue;
        for (const float amount : { 1.0f, -1.0f })
        {
            SCOPED_TRACE (testing::Message() << "destination " << dest << " amount " << amount);
            // A fresh rig for every destination and sign, so no run's slots carry over.
            VoiceRig rig (rate);
            busyPatch (rig);
            rig.set ("lfo1_wave", 4.0f); // square, full depth: the sum swings between +-12
            // The loop below gives six odd slots LFO1 and six even slots Gate, all on the same
            // destination.
            for (int slot = 1; slot <= 12; ++slot)
                rig.setSlot (slot, slot % 2 == 0 ? 9 : 1, dest, amount); // Gate and LFO1
            const auto out = playNote (rig, 0.15);
            // The looser 1e4 bound allows for the larger swings of a ±12 sum; only finiteness and
            // this limit are checked.
            EXPECT_TRUE (finiteAndBounded (out, 1.0e4f));
            EXPECT_TRUE (statesAreClean (rig.voice()));
        }
    }
}

// One long render; distType, filterType and slope go in as plain parameter values.
struct LongCase
{
    const char* name;
    int distType;
    int filterType;
    int slope;
    int pitchSlots; // slots of Gate on Pitch at -1: drives the pitch factor to its floor
};

TEST (VoiceRobustness, TenSecondsAtFullResonanceAndDrive)
{
    const LongCase cases[] = {
        { "tube, low-pass 24 dB", 0, 0, 1, 0 },
        { "clip, high-pass 12 dB", 1, 1, 0, 0 },
        { "overdrive, low-pass 12 dB, pitch held at its floor", 2, 0, 0, 12 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // 176400 Hz for ten seconds plus the 0.3 s tail is 1,816,920 samples per channel.
        VoiceRig rig (176400.0);
        busyPatch (rig);
        for (const auto* osc : { "osc1", "osc2", "osc3" })
        {
            rig.set (juce::String (osc) + "_dist_send", 1.0f);
            rig.set (juce::String (osc) + "_level", 1.0f);
        }
        rig.set ("sub_dist_send", 1.0f);
        rig.set ("sub_level", 1.0f);
        rig.set ("unison_voices", 8);
        rig.set ("fx_dist_type", (float) c.distType);
        rig.set ("fx_dist_drive", 10.0f);
        rig.set ("filter_type", (float) c.filterType);
        rig.set ("filter_slope_lp", (float) c.slope);
        rig.set ("filter_slope_hp", (float) c.slope);
        rig.set ("filter_resonance", 4.0f);
        rig.set ("hard_sync", 1.0f);
        for (int slot = 4; slot <= 12; ++slot)
            rig.setSlot (slot, 1, moddest::cutoff, 1.0f); // the cutoff sweeps across the whole range
        // Runs after the cutoff loop, so with pitchSlots 12 the slots 4 to 12 are rewritten to
        // Gate on Pitch and no cutoff slot remains.
        for (int slot = 1; slot <= c.pitchSlots; ++slot)
            rig.setSlot (slot, 9, moddest::pitch, -1.0f);
        const auto out = playNote (rig, 10.0);
        EXPECT_TRUE (finiteAndBounded (out, 200.0f));
        // Requires audible output on channel 0, so a voice that fell silent fails as well as one
        // that blew up.
        EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.01f);
        EXPECT_TRUE (statesAreClean (rig.voice()));
    }
}

// A state that is no longer finite is cleared before it can reach the output.
TEST (VoiceRobustness, NonFiniteStatesAreCleared)
{
    VoiceRig rig (96000.0);
    rig.useSinePatch();
    rig.set ("osc1_dist_send", 1.0f);
    rig.noteOn (69);
    // The note is already running before its states are overwritten.
    rig.render (1024);
    auto& v = rig.voice();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN and infinity are written straight into the first filter channels' states and into osc
    // 1's shaper lanes.
    v.filters.state (OrviksynthVoice::main1Left, 0, 0) = nan;
    v.filters.state (OrviksynthVoice::main1Right, 1, 1) = std::numeric_limits<float>::infinity();
    v.oscillators.shaperLanes (0).dc[0] = nan;
    v.oscillators.shaperLanes (0).prevF[0] = std::numeric_limits<float>::infinity();
    const auto out = rig.render (4096);
    for (int ch = 0; ch < 2; ++ch)
    {
        float peak = 0.0f;
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << i;
            peak = std::max (peak, std::abs (out.getSample (ch, i)));
        }
        // A peak above 0.1 on both channels means the voice recovered to sound, not merely to
        // silence.
        EXPECT_GT (peak, 0.1f);
    }
    // The shaper's DC state itself must have been replaced by a finite value.
    EXPECT_TRUE (std::isfinite (v.oscillators.shaperLanes (0).dc[0]));
}
} // namespace
} // namespace zelv::test
