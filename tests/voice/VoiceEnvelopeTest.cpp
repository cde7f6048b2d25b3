// The voice envelope: attack, decay and sustain as juce::ADSR, and a release
// that is fixed when the note is released.

#include <gtest/gtest.h>

#include "voice/VoiceEnvelope.h"
#include "voice/VoiceRig.h"

#include <cmath>
#include <vector>

namespace zelv::test
{
namespace
{
// At this rate a 10 ms attack lasts 480 samples.
constexpr double envRate = 48000.0;

// Runs until idle or maxSamples; returns the number of samples the release took.
int samplesUntilIdle (VoiceEnvelope& env, int maxSamples)
{
    // The count includes the sample that made the envelope idle; the function returns -1 if it is
    // still active after maxSamples.
    for (int i = 0; i < maxSamples; ++i)
    {
        env.getNextSample();
        if (! env.isActive())
            return i + 1;
    }
    return -1;
}

TEST (VoiceEnvelope, AttackDecaySustainMatchJuceAdsr)
{
    const juce::ADSR::Parameters params[] = {
        { 0.01f, 0.05f, 0.5f, 0.1f },
        { 0.001f, 0.2f, 0.0f, 0.3f },
        { 0.3f, 0.1f, 1.0f, 0.2f },
        { 0.02f, 0.001f, 0.25f, 1.0f },
    };
    for (const auto& p : params)
    {
        juce::ADSR reference;
        reference.setSampleRate (envRate);
        reference.setParameters (p);
        VoiceEnvelope env;
        env.setSampleRate (envRate);
        env.setParameters (p);
        reference.noteOn();
        env.noteOn();
        // Covers the attack and the decay plus 200 samples of sustain; for the first case (0.01 +
        // 0.05) * 48000 + 200 = 3080.
        const int n = (int) ((p.attack + p.decay) * envRate) + 200;
        std::vector<float> ours, theirs;
        for (int i = 0; i < n; ++i)
        {
            ours.push_back (env.getNextSample());
            theirs.push_back (reference.getNextSample());
        }
        // juce::ADSR sums in single precision, so a stage may end one sample apart.
        for (int i = 1; i < n - 1; ++i)
        {
            // Each of our samples is compared with the reference at the same index and at both
            // neighbours, keeping the smallest difference; the first and last samples are skipped
            // because they lack a neighbour.
            float nearest = 1.0f;
            for (int j = i - 1; j <= i + 1; ++j)
                nearest = std::min (nearest, std::abs (ours[(size_t) i] - theirs[(size_t) j]));
            ASSERT_LT (nearest, 1.0e-3f) << "sample " << i;
        }
    }
}

TEST (VoiceEnvelope, AttackPeaksAtTheAttackTime)
{
    VoiceEnvelope env;
    env.setSampleRate (envRate);
    env.setParameters ({ 0.01f, 0.1f, 0.5f, 0.1f });
    env.noteOn();
    int peakAt = -1;
    // peakAt is 1-based, so a 0.01 s attack at 48000 Hz should peak at sample 480.
    for (int i = 0; i < 2000 && peakAt < 0; ++i)
        if (env.getNextSample() >= 1.0f)
            peakAt = i + 1;
    EXPECT_NEAR (peakAt, 480, 1);
}

struct ReleaseCase
{
    const char* name;
    float sustain;
    float decay;
    int noteOffAfter;
    float release;
    // Parameters set every block during the release.
    juce::ADSR::Parameters duringRelease;
};

// A release falls from its level at note-off to zero over the release time
// that was set at note-off, whatever the parameters do afterwards.
TEST (VoiceEnvelope, ReleaseIsFixedAtNoteOff)
{
    // Each case's duringRelease differs from the note-off set-up; in the third case the release
    // becomes 5 s mid-release, yet the fall must still end after 0.2 s.
    const ReleaseCase cases[] = {
        { "sustain 0, released mid-decay", 0.0f, 1.0f, 4800, 0.2f, { 0.001f, 1.0f, 0.0f, 0.2f } },
        { "tiny sustain, released at the peak", 0.01f, 2.0f, 480, 0.2f, { 0.001f, 2.0f, 0.01f, 0.2f } },
        { "release time changed mid-release", 0.8f, 0.01f, 4800, 0.2f, { 0.001f, 0.01f, 0.8f, 5.0f } },
        { "sustain changed mid-release", 0.5f, 0.01f, 4800, 0.1f, { 0.001f, 0.01f, 1.0f, 0.1f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceEnvelope env;
        env.setSampleRate (envRate);
        const juce::ADSR::Parameters p { 0.01f, c.decay, c.sustain, c.release };
        env.setParameters (p);
        env.noteOn();
        float level = 0.0f;
        // For example, 4800 samples is 0.1 s, part way through a 1 s decay in the first case.
        for (int i = 0; i < c.noteOffAfter; ++i)
            level = env.getNextSample();
        ASSERT_GT (level, 0.0f);
        env.noteOff();

        // For example, 0.2 s at 48000 Hz gives 9600 samples.
        const int expected = (int) std::lround (c.release * envRate);
        int taken = -1;
        float previous = level;
        // The loop is bounded at four times the expected length, so a release that never ends
        // still stops the loop.
        for (int i = 0; i < 4 * expected && taken < 0; ++i)
        {
            // Setting parameters every 64 samples stands in for per-block updates from a host.
            if (i % 64 == 0)
                env.setParameters (c.duringRelease);
            const float v = env.getNextSample();
            // The release must never rise; the 1e-7 covers float rounding.
            ASSERT_LE (v, previous + 1.0e-7f);
            // Linear from the note-off level.
            if (env.isActive())
            {
                // A straight line from the note-off level: with level 0.8 and 9600 expected
                // samples, sample 4800 should be near 0.4.
                ASSERT_NEAR (v, level * (1.0f - (float) (i + 1) / (float) expected), 1.0e-3f);
            }
            previous = v;
            if (! env.isActive())
                taken = i + 1;
        }
        // Allows two samples of rounding in where the line reaches zero.
        EXPECT_NEAR (taken, expected, 2);
    }
}

TEST (VoiceEnvelope, RateChangeMidReleaseKeepsTheReleaseTimeInSeconds)
{
    VoiceEnvelope env;
    env.setSampleRate (envRate);
    env.setParameters ({ 0.001f, 0.01f, 1.0f, 0.2f });
    env.noteOn();
    for (int i = 0; i < 1000; ++i)
        env.getNextSample();
    env.noteOff();
    // 4800 of the 9600 release samples at 48000 Hz have passed, leaving 0.1 s.
    for (int i = 0; i < 4800; ++i) // half of the release
        env.getNextSample();
    env.setSampleRate (2.0 * envRate);
    // The remaining 0.1 s now takes 9600 samples at 96000 Hz, so the release keeps its length in
    // seconds.
    EXPECT_NEAR (samplesUntilIdle (env, 100000), 9600, 2);
}

TEST (VoiceEnvelope, FirstNoteAfterConstructionHasItsAttack)
{
    VoiceEnvelope env;
    env.setSampleRate (envRate);
    env.noteOn();
    // With the default parameters the first sample starts near zero instead of jumping to full
    // level.
    EXPECT_LT (env.getNextSample(), 0.01f);
}

//==============================================================================
// The same rules through the voice.

TEST (VoiceEnvelopeInVoice, AttackPeakSample)
{
    // At 96000 Hz a 0.02 s attack peaks at sample 1920.
    VoiceRig rig (96000.0);
    rig.useSinePatch();
    rig.set ("attack", 0.02f);
    rig.set ("decay", 1.0f);
    rig.set ("sustain", 0.5f);
    rig.noteOn (69);
    auto& v = rig.voice();
    int peakAt = -1;
    float peak = 0.0f;
    // The voice writes six channels; rendering one sample at a time lets envAmpValue be read after
    // every sample.
    juce::AudioBuffer<float> buffer (6, 1);
    for (int i = 0; i < 4000; ++i)
    {
        rig.renderInto (buffer, 0, 1);
        if (v.envAmpValue > peak)
        {
            peak = v.envAmpValue;
            peakAt = i + 1;
        }
    }
    EXPECT_FLOAT_EQ (peak, 1.0f);
    EXPECT_NEAR (peakAt, 1920, 1);
}

struct VoiceReleaseCase
{
    const char* name;
    float sustain;
    double noteOffAt;
    int releaseControllerDuring; // CC72 value sent mid-release, -1 none
};

TEST (VoiceEnvelopeInVoice, ReleaseFallsOverTheReleaseTimeAndFreesTheVoice)
{
    const VoiceReleaseCase cases[] = {
        { "sustain 0 during decay", 0.0f, 0.1, -1 },
        { "sustain 0.01 released early", 0.01f, 0.02, -1 },
        { "release controller moved mid-release", 0.7f, 0.3, 127 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig (96000.0);
        rig.useSinePatch();
        rig.set ("attack", 0.005f);
        rig.set ("decay", 0.5f);
        rig.set ("sustain", c.sustain);
        rig.set ("release", 0.25f);
        rig.set ("osc1_release", 0.01f); // the amplitude envelope decides when the voice ends
        rig.noteOn (69);
        // noteOffAt is in seconds; for example, 0.1 s falls within the 0.5 s decay.
        rig.render (rig.samples (c.noteOffAt));
        auto& v = rig.voice();
        const float level = v.envAmpValue;
        // There must be a level to release from, or the halving check below would mean nothing.
        ASSERT_GT (level, 0.05f);
        rig.noteOff (69);

        const int releaseSamples = rig.samples (0.25);
        // Renders half of the 0.25 s release.
        rig.render (releaseSamples / 2, 6, 256);
        // The release is linear, so halfway through it the level is half the note-off level.
        EXPECT_NEAR (v.envAmpValue, level * 0.5f, 0.01f);
        if (c.releaseControllerDuring >= 0)
            rig.controller (72, c.releaseControllerDuring);
        // Stops 300 samples short of the release's end, so the voice must still sound; the next
        // 600 samples go 300 past the end, so it must be free.
        rig.render (releaseSamples / 2 - 300, 6, 256);
        EXPECT_TRUE (v.isVoiceActive());
        EXPECT_GT (v.envAmpValue, 0.0f);
        rig.render (600, 6, 256);
        EXPECT_FALSE (v.isVoiceActive());
    }
}

TEST (VoiceEnvelopeInVoice, OwnOscillatorOneEnvelopeKeepsTheVoiceBusy)
{
    for (const bool own : { true, false })
    {
        SCOPED_TRACE (own ? "own envelope" : "shared envelope");
        VoiceRig rig (96000.0);
        rig.useSinePatch();
        rig.set ("release", 0.05f);
        rig.set ("osc1_adsr_own", own ? 1.0f : 0.0f);
        rig.set ("osc1_attack", 0.001f);
        rig.set ("osc1_sustain", 1.0f);
        rig.set ("osc1_release", 0.5f);
        rig.noteOn (69);
        rig.render (rig.samples (0.05));
        rig.noteOff (69);
        // 0.1 s after note-off, already past the 0.05 s amplitude release, the voice counts as
        // active in both cases; only with its own envelope is oscillator 1 still heard.
        rig.render (rig.samples (0.1));
        EXPECT_TRUE (rig.voice().isVoiceActive());
        const auto tail = rig.render (rig.samples (0.1));
        const double level = rms (tail.getReadPointer (0), tail.getNumSamples());
        if (own)
            EXPECT_GT (level, 0.05);
        else
            EXPECT_EQ (level, 0.0);
        // This brings the total to 0.6 s after note-off, past oscillator 1's 0.5 s release, so the
        // voice must be free in both cases.
        rig.render (rig.samples (0.4));
        EXPECT_FALSE (rig.voice().isVoiceActive());
    }
}

TEST (VoiceEnvelopeInVoice, StopWithoutTailOffFreesAtOnce)
{
    VoiceRig rig (96000.0);
    rig.useSinePatch();
    rig.noteOn (69);
    rig.render (256);
    // The false argument stops the voice with no tail-off: it is freed at once and the next render
    // is silent.
    rig.noteOff (69, 1, false);
    EXPECT_FALSE (rig.voice().isVoiceActive());
    const auto out = rig.render (512);
    EXPECT_EQ (out.getMagnitude (0, 0, 512), 0.0f);
}
} // namespace
} // namespace zelv::test
