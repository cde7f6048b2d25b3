// Pitch through the whole voice: every tuning path ends at the oscillator
// phase step, measured here from the rendered output.

#include <gtest/gtest.h>

#include "voice/VoiceRig.h"

#include <cmath>
#include <functional>

namespace zelv::test
{
namespace
{
// One tuning path: patch runs after useSinePatch, wheel is the 14-bit pitch-wheel value sent
// before the note (8192 is centre), and channel carries both the wheel and the note.
struct PitchCase
{
    const char* name;
    std::function<void (VoiceRig&)> patch;
    int note;
    int channel;
    int wheel;
    double expectedHz;
};

// Frequency ratio of s equal-tempered semitones; semis (-9) is about 0.5946, which puts note 60
// near 261.63 Hz from 440.
double semis (double s) { return std::pow (2.0, s / 12.0); }
// Ratio for c cents; 1200 cents gives exactly 2.
double centsRatio (double c) { return std::pow (2.0, c / 1200.0); }

// Expected values are 440 Hz for note 69 times the tuning ratios. For example, wheel 16383 is
// 8191/8192 of the upward span, so range 2 gives just under 2 semitones, and 8192 + 4096 is half
// the upward span, so range 7 gives 3.5 semitones.
const PitchCase pitchCases[] = {
    { "note 69", [] (VoiceRig&) {}, 69, 1, 8192, 440.0 },
    { "note 60", [] (VoiceRig&) {}, 60, 1, 8192, 440.0 * semis (-9) },
    { "octave +2", [] (VoiceRig& r) { r.set ("osc1_octave", 2); }, 69, 1, 8192, 1760.0 },
    { "semitone -5", [] (VoiceRig& r) { r.set ("osc1_semitone", -5); }, 69, 1, 8192, 440.0 * semis (-5) },
    { "detune +37.5 cents", [] (VoiceRig& r) { r.set ("osc1_detune", 37.5f); }, 69, 1, 8192,
      440.0 * centsRatio (37.5) },
    { "master tune and octave",
      [] (VoiceRig& r)
      {
          r.set ("master_tune", -23.0f);
          // Octave -1 halves 440 to 220, and the -23 cents then lower it further.
          r.set ("master_octave", -1);
      },
      69, 1, 8192, 220.0 * centsRatio (-23.0) },
    { "bend full up, range 2", [] (VoiceRig&) {}, 69, 1, 16383, 440.0 * semis (2.0 * 8191.0 / 8192.0) },
    { "bend full down, range 12", [] (VoiceRig& r) { r.set ("pitchbend_down", 12); }, 69, 1, 0, 220.0 },
    { "bend half up, range 7", [] (VoiceRig& r) { r.set ("pitchbend_up", 7); }, 69, 1, 8192 + 4096,
      440.0 * semis (3.5) },
    { "sub one octave down",
      [] (VoiceRig& r)
      {
          // Osc 1 is silenced so only the sub is measured; a second tone would change the
          // zero-crossing count.
          r.set ("osc1_level", 0.0f);
          r.set ("sub_on", 1.0f);
      },
      69, 1, 8192, 220.0 },
    { "sub with master octave",
      [] (VoiceRig& r)
      {
          // Note 57 is 220 Hz; master octave +1 raises it to 440 and the sub plays one octave
          // below, back at 220.
          r.set ("osc1_level", 0.0f);
          r.set ("sub_on", 1.0f);
          r.set ("master_octave", 1);
      },
      57, 1, 8192, 220.0 },
    { "stack layer 3 of 3 is +8 cents", [] (VoiceRig& r) { r.set ("stack_voices", 3); }, 69, 3, 8192,
      440.0 * centsRatio (8.0) },
    { "stack layer 1 of 4 is -8 cents",
      [] (VoiceRig& r)
      {
          r.set ("stack_voices", 4);
          r.set ("voice_mode", 4);
      },
      69, 1, 8192, 440.0 * centsRatio (-8.0) },
    { "stack layer 2 of 3 is centred", [] (VoiceRig& r) { r.set ("stack_voices", 3); }, 69, 2, 8192, 440.0 },
    { "stack ignored in mono mode",
      [] (VoiceRig& r)
      {
          // Channel 3 with three stack voices gives +8 cents in the case above, so the expected
          // 440 Hz means this voice mode applies no stack offset.
          r.set ("stack_voices", 3);
          r.set ("voice_mode", 1);
      },
      69, 3, 8192, 440.0 },
};

// The parameter is the voice sample rate; each test runs once at every rate in the instantiation
// below.
class VoicePitch : public ::testing::TestWithParam<double>
{
};

TEST_P (VoicePitch, EveryTuningPathIsExact)
{
    const double rate = GetParam();
    for (const auto& c : pitchCases)
    {
        SCOPED_TRACE (c.name);
        // A fresh rig per case, so no case's parameters carry into the next.
        VoiceRig rig (rate);
        rig.useSinePatch();
        c.patch (rig);
        rig.pitchWheel (c.wheel, c.channel);
        rig.noteOn (c.note, 1.0f, c.channel);
        // The first 0.05 s is discarded to cover the attack; only the 0.5 s after it is measured.
        rig.render (rig.samples (0.05));
        const auto out = rig.render (rig.samples (0.5));
        const double hz = zeroCrossingFrequency (out.getReadPointer (0), out.getNumSamples(), rate);
        // A tolerance of 0.05 cents is about 0.0127 Hz at 440 Hz.
        EXPECT_NEAR (cents (hz, c.expectedHz), 0.0, 0.05) << hz << " Hz, expected " << c.expectedHz;
    }
}

TEST_P (VoicePitch, PitchWheelMovedDuringTheNoteRetunes)
{
    const double rate = GetParam();
    VoiceRig rig (rate);
    rig.useSinePatch();
    rig.noteOn (69);
    rig.render (rig.samples (0.02));
    // Wheel 0 is full down, and the expected 2 semitones below rests on the default pitchbend_down
    // range.
    rig.pitchWheel (0);
    rig.render (rig.samples (0.02));
    const auto out = rig.render (rig.samples (0.5));
    EXPECT_NEAR (cents (zeroCrossingFrequency (out.getReadPointer (0), out.getNumSamples(), rate), 440.0 * semis (-2)),
                 0.0, 0.05);
}

TEST_P (VoicePitch, InPlaceRateChangeKeepsThePitch)
{
    const double rate = GetParam();
    VoiceRig rig (rate);
    rig.useSinePatch();
    rig.set ("osc1_semitone", 3);
    rig.noteOn (69);
    rig.render (rig.samples (0.05));
    const double newRate = rate * 2.0;
    // Calls the voice directly, while rig.rate() and samples() still use the old rate, so the
    // render length and the measurement use newRate explicitly.
    rig.voice().rescaleSampleRate (newRate);
    const auto out = rig.render ((int) std::lround (0.5 * newRate));
    EXPECT_NEAR (
        cents (zeroCrossingFrequency (out.getReadPointer (0), out.getNumSamples(), newRate), 440.0 * semis (3)), 0.0,
        0.05);
}

INSTANTIATE_TEST_SUITE_P (OversampledRates, VoicePitch, ::testing::Values (96000.0, 176400.0));

TEST (VoicePitchLegato, LegatoMovesThePitchAtOnceWithoutGlide)
{
    // Each mode gets its own rig; 523.2511306 Hz is note 72, three semitones above 440.
    for (const int mode : { 1, 2, 3 })
    {
        VoiceRig rig (96000.0);
        rig.useSinePatch();
        rig.set ("voice_mode", (float) mode);
        rig.noteOn (60);
        rig.render (4096);
        rig.voice().legatoTo (72, 1.0f);
        // Measured straight after the legato, so any glide up from about 261.6 Hz would pull the
        // average below the target.
        const auto out = rig.render (rig.samples (0.25));
        EXPECT_NEAR (cents (zeroCrossingFrequency (out.getReadPointer (0), out.getNumSamples(), 96000.0), 523.2511306),
                     0.0, 0.05)
            << mode;
    }
}
} // namespace
} // namespace zelv::test
