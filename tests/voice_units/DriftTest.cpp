/*
 * Checks the per-voice drift generator from the outside: its wander must repeat exactly for the
 * same voice seed and block sizes, its targets must come from a juce::Random seeded per voice and
 * drawn channel by channel, a depth threshold switches it off, its factors stay within fixed
 * ranges, and tiny or unset rates neither move nor hang it. Helpers take a snapshot of the three
 * channel values and the four outputs after each update, so whole runs compare with a single ==.
 * Most tests call prepare before update; one skips prepare on purpose to show that the state then
 * stands still while the outputs still apply.
 */
#include <gtest/gtest.h>

#include "voice/DriftState.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
// One observable state after an update, compared with exact equality, so two runs match only if
// every value is bit-identical.
struct Snapshot
{
    float values[DriftState::numChannels];
    double pitch;
    float level, cutoff, source;

    bool operator== (const Snapshot& o) const
    {
        return std::equal (std::begin (values), std::end (values), std::begin (o.values)) && pitch == o.pitch
               && level == o.level && cutoff == o.cutoff && source == o.source;
    }
};

// Fills the fields in declaration order: channels 0 to 2, then the pitch, level, cutoff and
// modulation outputs.
Snapshot snapshot (const DriftState& d)
{
    return { { d.channelValue (0), d.channelValue (1), d.channelValue (2) },
             d.getPitchFactor(),
             d.getLevelFactor(),
             d.getCutoffOffset(),
             d.getModulationValue() };
}

// Runs one fresh voice at 176400 Hz through the block sizes 200 times over, keeping a snapshot
// after each update; six block sizes give 1200 snapshots.
std::vector<Snapshot> run (int voiceIndex, const std::vector<int>& blockSizes, float rate, float depth)
{
    DriftState drift (voiceIndex);
    drift.prepare (176400.0);
    std::vector<Snapshot> out;

    for (int repeat = 0; repeat < 200; ++repeat)
    {
        for (auto n : blockSizes)
        {
            drift.update (rate, depth, n);
            out.push_back (snapshot (drift));
        }
    }

    return out;
}
} // namespace

TEST (DriftStateSequence, SameSeedAndBlocksGiveTheSameWander)
{
    // Pins the seeds of voices 0 and 7 to fixed values, so a change to the seeding fails here
    // before the sequence checks below.
    EXPECT_EQ (DriftState::seedForVoice (0), 24301);
    EXPECT_EQ (DriftState::seedForVoice (7), 79734);

    // The sizes range from a single sample to 4096, so one run covers both tiny and large steps.
    const std::vector<int> blocks { 32, 512, 17, 4096, 1, 960 };

    // Two fresh runs of each voice must match exactly, so the wander depends only on the voice,
    // the blocks, rate and depth.
    for (int voice = 0; voice < 8; ++voice)
        EXPECT_TRUE (run (voice, blocks, 0.8f, 0.6f) == run (voice, blocks, 0.8f, 0.6f)) << "voice " << voice;

    // A different voice must give a different sequence.
    EXPECT_FALSE (run (0, blocks, 0.8f, 0.6f) == run (7, blocks, 0.8f, 0.6f));
    // The same voice fed other block sizes must also give a different result.
    EXPECT_FALSE (run (3, blocks, 0.8f, 0.6f) == run (3, { 64, 64 }, 0.8f, 0.6f));
}

TEST (DriftStateSequence, TargetsAreDrawnInChannelOrder)
{
    // Replays the generator by hand: the re-prime draws (next, phase) per
    // channel, a block with a step between 2 and 3 wraps every channel twice,
    // and only the last two targets of each channel remain.
    constexpr double rate = 1000.0;
    DriftState drift (5);
    drift.prepare (rate);

    // Seeded like voice 5, this generator must yield exactly the draws DriftState made, so any
    // extra or reordered draw inside DriftState breaks the match.
    juce::Random reference (DriftState::seedForVoice (5));
    float next[3], phase[3];

    for (int c = 0; c < 3; ++c)
    {
        // Maps a draw in [0, 1) to a target in [-1, 1).
        next[c] = 2.0f * reference.nextFloat() - 1.0f;
        phase[c] = reference.nextFloat();
        // After prepare the previous target is 0 and the phases come straight from the draws.
        EXPECT_EQ (drift.prev[c], 0.0f);
        EXPECT_EQ (drift.next[c], next[c]);
        EXPECT_EQ (drift.phase[c], (double) phase[c]);
    }

    // Rate 1: 4 Hz; 625 samples at 1000 Hz is a step of 2.5 cycles.
    drift.update (1.0f, 1.0f, 625);

    for (int c = 0; c < 3; ++c)
    {
        // Wraps are the integer part of start phase plus 2.5 cycles: a start phase of 0.3 gives
        // floor (2.8) = 2, while 0.7 gives floor (3.2) = 3.
        const auto wraps = (int) std::floor (phase[c] + 2.5);
        float prev = next[c];

        for (int w = 0; w < wraps; ++w)
        {
            // Each wrap moves next into prev and draws a fresh next; all of channel 0's draws come
            // before channel 1's.
            prev = next[c];
            next[c] = 2.0f * reference.nextFloat() - 1.0f;
        }

        EXPECT_EQ (drift.prev[c], prev) << "channel " << c;
        EXPECT_EQ (drift.next[c], next[c]) << "channel " << c;
        // The phase keeps only the fraction, e.g. 0.3 + 2.5 - 2 = 0.8.
        EXPECT_NEAR (drift.phase[c], phase[c] + 2.5 - wraps, 1e-12);
    }
}

TEST (DriftStateDepth, ThresholdSwitchesTheDriftOff)
{
    struct Case
    {
        float depth;
        bool active;
    };
    // 0.001 is the smallest depth that must switch the drift on and 0.0009 stays off; negative and
    // NaN depths must count as off.
    const Case cases[] = { { 0.0f, false }, { 0.0009f, false }, { 0.001f, true },
                           { 0.5f, true },  { -1.0f, false },   { std::numeric_limits<float>::quiet_NaN(), false } };

    for (const auto& c : cases)
    {
        DriftState drift (2);
        drift.prepare (48000.0);
        drift.update (1.0f, 1.0f, 5000); // move away from the start first
        const auto phase0 = drift.phase[0];

        drift.update (1.0f, c.depth, 5000);
        EXPECT_EQ (drift.isActive(), c.active) << "depth " << c.depth;

        if (c.active)
        {
            EXPECT_NE (drift.phase[0], phase0);
            // With the drift on, the modulation output is depth times channel 0's value.
            EXPECT_NEAR (drift.getModulationValue(), c.depth * drift.channelValue (0), 1e-7f);
        }
        else
        {
            EXPECT_EQ (drift.phase[0], phase0); // the state does not move
            // Off means neutral outputs: unit pitch and level, no cutoff offset and no modulation.
            EXPECT_EQ (drift.getPitchFactor(), 1.0);
            EXPECT_EQ (drift.getLevelFactor(), 1.0f);
            EXPECT_EQ (drift.getCutoffOffset(), 0.0f);
            EXPECT_EQ (drift.getModulationValue(), 0.0f);
        }
    }
}

TEST (DriftStateBounds, FactorsStayWithinTheirRanges)
{
    // The upper pitch bound is 1 + 0.000578 * 12, and the lower bound mirrors it around 1 as 2 -
    // max.
    const auto maxPitch = 1.0 + 0.000578 * 12.0;

    // Rates include zero and a negative value, and blocks reach 100000 samples, so the bounds must
    // hold for zero, reversed and very large steps.
    for (const auto rate : { 0.0f, 0.5f, 1.0f, 3.0f, -2.0f })
    {
        for (const auto block : { 1, 64, 4096, 100000 })
        {
            DriftState drift (4);
            drift.prepare (88200.0);

            for (int n = 0; n < 2000; ++n)
            {
                drift.update (rate, 1.0f, block);

                for (int c = 0; c < 3; ++c)
                {
                    // After each of the 2000 updates the phase stays in [0, 1) and every channel
                    // stays within [-1, 1]; ASSERT stops the run at the first breach.
                    ASSERT_GE (drift.phase[c], 0.0);
                    ASSERT_LT (drift.phase[c], 1.0);
                    ASSERT_LE (std::abs (drift.channelValue (c)), 1.0f);
                }

                ASSERT_LE (drift.getPitchFactor(), maxPitch);
                ASSERT_GE (drift.getPitchFactor(), 2.0 - maxPitch);
                // Level may move at most 0.15 either side of 1, with 1e-6 slack for float
                // rounding; the cutoff offset may move at most 0.5.
                ASSERT_LE (std::abs (drift.getLevelFactor() - 1.0f), 0.15f + 1e-6f);
                ASSERT_LE (std::abs (drift.getCutoffOffset()), 0.5f);
            }
        }
    }
}

TEST (DriftStateRate, NoMovementWithoutARateAndNoHangForHugeSteps)
{
    // Before the first rate the state stands still but the factors apply.
    DriftState idle (1);
    // No prepare, so no sample rate has been set; the hand-set target and phase must still feed
    // the outputs.
    idle.next[0] = 0.5f;
    idle.phase[0] = 0.5;
    idle.update (0.5f, 1.0f, 4096);
    EXPECT_EQ (idle.phase[0], 0.5);
    // Depth 1 times channel 0, which at phase 0.5 lies midway between prev 0 and next 0.5, so
    // 0.25.
    EXPECT_FLOAT_EQ (idle.getModulationValue(), 0.25f);

    // A rate so low that one block spans an astronomical number of cycles.
    for (const auto rate : { 1.0e-300, 1.0e-30, 0.5 })
    {
        DriftState drift (6);
        // The value given to prepare becomes the sample rate, so at 1e-300 one block of 2^20
        // samples is an enormous phase step; update must still return with every phase in [0, 1)
        // and finite values.
        drift.prepare (rate);
        drift.update (1.0f, 1.0f, 1 << 20);

        for (int c = 0; c < 3; ++c)
        {
            EXPECT_GE (drift.phase[c], 0.0);
            EXPECT_LT (drift.phase[c], 1.0);
            EXPECT_TRUE (std::isfinite (drift.channelValue (c)));
        }

        EXPECT_TRUE (std::isfinite (drift.getPitchFactor()));
    }

    // The in-place rate change keeps the state.
    DriftState moving (0);
    moving.prepare (48000.0);
    // Unlike prepare, setSampleRate must leave every snapshot value unchanged and only replace the
    // rate.
    const auto before = snapshot (moving);
    moving.setSampleRate (96000.0);
    EXPECT_TRUE (snapshot (moving) == before);
    EXPECT_EQ (moving.sampleRate, 96000.0);
}
