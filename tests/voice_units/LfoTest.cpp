/*
 * Tests the LFO: its note-length table and tempo-synced period, clamping of bad tempos and note
 * indices, a zero sample rate, the value of each wave at chosen phases, the delay-then-fade
 * envelope and restart, sample-and-hold updating only after a wrap, and a phase that stays in [0,
 * 1) for extreme rates and tempos. makeLfo, the setup most tests share, calls prepare at a sample
 * rate first and only then writes wave and depth. Tests read and write public state such as phase,
 * increment, delayCount and shValue so they can check exact values rather than only the output.
 */
#include <gtest/gtest.h>

#include "voice/OrvikLfo.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
OrvikLfo makeLfo (int wave, double sampleRate, float depth = 1.0f)
{
    OrvikLfo lfo;
    lfo.prepare (sampleRate);
    lfo.wave = wave;
    lfo.depth = depth;
    return lfo;
}
} // namespace

TEST (OrvikLfoNotes, TableHoldsTheNoteLengthsInBeats)
{
    // {numerator, denominator} of each length in quarter notes, "1/64" .. "64/4".
    const int beats[OrvikLfo::numNoteLengths][2] = { { 1, 16 }, { 1, 8 }, { 1, 6 },  { 1, 4 },  { 1, 3 }, { 3, 8 },
                                                     { 1, 2 },  { 2, 3 }, { 3, 4 },  { 1, 1 },  { 4, 3 }, { 3, 2 },
                                                     { 2, 1 },  { 8, 3 }, { 3, 1 },  { 4, 1 },  { 5, 1 }, { 6, 1 },
                                                     { 7, 1 },  { 8, 1 }, { 16, 1 }, { 32, 1 }, { 64, 1 } };

    // Each entry must equal the fraction exactly as float division gives it, e.g. index 2 is 1/6
    // of a beat.
    for (int i = 0; i < OrvikLfo::numNoteLengths; ++i)
        EXPECT_EQ (OrvikLfo::mults[i], (float) beats[i][0] / (float) beats[i][1]) << "index " << i;
}

TEST (OrvikLfoNotes, SyncedPeriodAtOneHundredTwentyBpmFollowsTheTable)
{
    constexpr double sampleRate = 48000.0;

    for (int note = 0; note < OrvikLfo::numNoteLengths; ++note)
    {
        auto lfo = makeLfo (OrvikLfo::sawUp, sampleRate);
        lfo.setSynced (note, 120.0f);

        // At 120 bpm a beat lasts 0.5 s, so m beats last m * 0.5 * sampleRate samples; index 9,
        // one beat, is 24000 samples at 48000 Hz.
        const auto expectedSamples = (double) OrvikLfo::mults[note] * 0.5 * sampleRate;
        // 1 / increment is the period in samples, checked to a relative error of 1e-12.
        EXPECT_NEAR (1.0 / lfo.increment, expectedSamples, expectedSamples * 1e-12) << "note " << note;

        // Count the samples between the first two wraps of the running LFO.
        std::vector<long> wraps;
        double previousPhase = lfo.phase;

        // A wrap shows as the phase falling below its previous value; the distance between the
        // first two wraps is one full period.
        for (long n = 0; wraps.size() < 2; ++n)
        {
            lfo.getNextSample();

            if (lfo.phase < previousPhase)
                wraps.push_back (n);

            previousPhase = lfo.phase;
            // Fails instead of looping forever if no two wraps come within three expected periods.
            ASSERT_LT (n, (long) (3 * expectedSamples + 10));
        }

        EXPECT_NEAR ((double) (wraps[1] - wraps[0]), expectedSamples, 1.0) << "note " << note;
    }

    // "1/4" at 120 bpm is 2 Hz.
    auto lfo = makeLfo (OrvikLfo::sine, sampleRate);
    lfo.setSynced (9, 120.0f);
    // Increment is cycles per sample, so times the sample rate it gives Hz.
    EXPECT_DOUBLE_EQ (lfo.increment * sampleRate, 2.0);
}

TEST (OrvikLfoNotes, OutOfRangeTemposAndIndicesAreClamped)
{
    struct Case
    {
        int note;
        float tempo;
        double expectedSeconds;
    };

    // Tempos of 0, negative, 0.5 or NaN all make one beat last 60 s, as 1 bpm would; index -4
    // clamps to index 0 (1/16 beat, 0.03125 s at 120 bpm), 99 clamps to the last index (64 beats,
    // 32 s), and index 22 at 60 bpm gives 64 s.
    const Case cases[] = {
        { 9, 0.0f, 60.0 },
        { 9, -120.0f, 60.0 },
        { 9, 0.5f, 60.0 },
        { -4, 120.0f, 0.03125 },
        { 99, 120.0f, 32.0 },
        { 22, 60.0f, 64.0 },
        { 9, std::numeric_limits<float>::quiet_NaN(), 60.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ (OrvikLfo::noteLengthSeconds (c.note, c.tempo), c.expectedSeconds)
            << "note " << c.note << " tempo " << c.tempo;

        auto lfo = makeLfo (OrvikLfo::sine, 1000.0);
        lfo.setSynced (c.note, c.tempo);
        // Increment must be 1 over the period in samples, i.e. the period in seconds times 1000
        // Hz.
        EXPECT_NEAR (lfo.increment, 1.0 / (c.expectedSeconds * 1000.0), 1e-15);
    }

    // No rate, no increment.
    OrvikLfo lfo;
    // With a zero sample rate both setSynced and setRate must leave increment at 0.
    lfo.sampleRate = 0.0;
    lfo.setSynced (9, 120.0f);
    EXPECT_EQ (lfo.increment, 0.0);
    lfo.setRate (5.0);
    EXPECT_EQ (lfo.increment, 0.0);
}

TEST (OrvikLfoShape, WavesAtKeyPhases)
{
    struct Case
    {
        int wave;
        double phase;
        float expected;
    };

    // Depth 0.5 halves each listed value; sawUp at 0.75 is 2 * 0.75 - 1 = 0.5 and sawDown is its
    // negative; codes 6 and -1 lie outside the waves and must give 0.
    const Case cases[] = {
        { OrvikLfo::sine, 0.25, 1.0f },
        { OrvikLfo::triangle, 0.0, 1.0f },
        { OrvikLfo::triangle, 0.5, -1.0f },
        { OrvikLfo::sawUp, 0.0, -1.0f },
        { OrvikLfo::sawUp, 0.75, 0.5f },
        { OrvikLfo::sawDown, 0.75, -0.5f },
        { OrvikLfo::square, 0.4999, 1.0f },
        { OrvikLfo::square, 0.5, -1.0f },
        { 6, 0.3, 0.0f },
        { -1, 0.3, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto lfo = makeLfo (c.wave, 1000.0, 0.5f);
        // The returned sample is the wave at this phase, so the phase is read before it advances.
        lfo.phase = c.phase;
        EXPECT_NEAR (lfo.getNextSample(), 0.5f * c.expected, 1e-7f) << "wave " << c.wave << " phase " << c.phase;
    }
}

TEST (OrvikLfoEnvelope, DelayThenLinearFadeFromZero)
{
    constexpr double sampleRate = 48000.0;
    auto lfo = makeLfo (OrvikLfo::square, sampleRate, 0.8f);
    lfo.setRate (0.05); // stays in the first half-cycle: value +1
    lfo.setDelayAndFade (0.5, 0.25); // 24000 samples, then 12000

    // Each of the 24000 delay samples is exactly 0.
    for (int n = 0; n < 24000; ++n)
        ASSERT_EQ (lfo.getNextSample(), 0.0f) << "call " << n + 1;

    EXPECT_EQ (lfo.phase, 0.0); // nothing moves during the delay

    // The fade spans 12001 calls from 0 at k = 0 up to full depth at k = 12000; k = 6000 gives
    // 0.4.
    for (int k = 0; k <= 12000; ++k)
        ASSERT_NEAR (lfo.getNextSample(), 0.8f * (float) k / 12000.0f, 1e-6f) << "fade step " << k;

    // Past the fade the square's +1 at depth 0.8.
    EXPECT_FLOAT_EQ (lfo.getNextSample(), 0.8f);

    // A note start restarts delay and fade but not the phase without retrigger.
    const auto phase = lfo.phase;
    // restart (false) reopens delay and fade: the next sample is 0, delayCount reads 1 after that
    // one call, and the phase stays where it was.
    lfo.restart (false);
    EXPECT_EQ (lfo.getNextSample(), 0.0f);
    EXPECT_EQ (lfo.phase, phase);
    EXPECT_EQ (lfo.delayCount, 1.0);

    // With retrigger the phase also goes back to 0.
    lfo.restart (true);
    EXPECT_EQ (lfo.phase, 0.0);
}

TEST (OrvikLfoSampleAndHold, ValueChangesOnlyAfterAWrap)
{
    auto lfo = makeLfo (OrvikLfo::sampleAndHold, 1000.0);
    lfo.setRate (13.0); // a wrap every 76.9 samples

    EXPECT_EQ (lfo.getNextSample(), 0.0f); // after prepare the held value is 0

    float previousOut = 0.0f;
    double previousPhase = lfo.phase;
    bool wrappedBefore = false;
    int changes = 0;

    for (int n = 0; n < 5000; ++n)
    {
        const auto out = lfo.getNextSample();

        // wrappedBefore tells whether the previous call's advance wrapped the phase; a new held
        // value may appear only on the call right after such a wrap.
        if (out != previousOut)
        {
            EXPECT_TRUE (wrappedBefore) << "sample " << n;
            ++changes;
        }

        // Held values lie in [-1, 1).
        EXPECT_GE (out, -1.0f);
        EXPECT_LT (out, 1.0f);

        wrappedBefore = lfo.phase < previousPhase;
        previousPhase = lfo.phase;
        previousOut = out;
    }

    // 5000 samples at one wrap per 76.9 hold about 65 wraps; at least 56 changes are required.
    EXPECT_GT (changes, 55);

    // Switching to S&H shows the value last drawn until the next wrap;
    // other waves draw nothing.
    auto other = makeLfo (OrvikLfo::sawUp, 1000.0);
    other.setRate (100.0);
    for (int n = 0; n < 50; ++n)
        other.getNextSample();

    // A saw never draws, so shValue is still 0 and the first sample after the switch shows 0.
    EXPECT_EQ (other.shValue, 0.0f);
    other.wave = OrvikLfo::sampleAndHold;
    other.phase = 0.0;
    EXPECT_EQ (other.getNextSample(), 0.0f);
}

TEST (OrvikLfoExtremes, PhaseStaysInsideTheCycleForAnyRate)
{
    // Rates up to 3e38 Hz, negative ones and 1e-300; on every call the phase must stay in [0, 1)
    // and the output within [-1, 1].
    const double rates[] = { 1.0e9, 1.0e30, 3.0e38, 12345.678, 1000.0, -3.0, -1.0e20, 1.0e-300 };
    const float tempos[] = { 1.0e6f, 1.0e30f, std::numeric_limits<float>::max() };

    for (const auto wave : { OrvikLfo::sine, OrvikLfo::triangle, OrvikLfo::sampleAndHold })
    {
        for (const auto rate : rates)
        {
            auto lfo = makeLfo (wave, 1000.0);
            lfo.setRate (rate);

            for (int n = 0; n < 100; ++n)
            {
                const auto out = lfo.getNextSample();
                ASSERT_TRUE (std::isfinite (out)) << "rate " << rate;
                ASSERT_LE (std::abs (out), 1.0f);
                ASSERT_GE (lfo.phase, 0.0) << "rate " << rate;
                ASSERT_LT (lfo.phase, 1.0) << "rate " << rate;
            }
        }

        for (const auto tempo : tempos)
        {
            auto lfo = makeLfo (wave, 48000.0);
            // Note 0 at a huge tempo gives a huge increment, which must still be finite.
            lfo.setSynced (0, tempo);
            ASSERT_TRUE (std::isfinite (lfo.increment));

            for (int n = 0; n < 100; ++n)
            {
                ASSERT_TRUE (std::isfinite (lfo.getNextSample()));
                ASSERT_GE (lfo.phase, 0.0);
                ASSERT_LT (lfo.phase, 1.0) << "tempo " << tempo;
            }
        }
    }
}
