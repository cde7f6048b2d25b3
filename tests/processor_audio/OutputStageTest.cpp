// Output gain and limiter, meters, oversampling-switch fades and the voice mix.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "processor/OutputStage.h"
#include "processor/VoiceMix.h"

namespace
{
// Each row gives an input, the exact output wanted and a tolerance, where 0 demands the exact
// float. The rows pin halving up to at least 1.782 (giving 0.891), a bend that reaches exactly 1
// by an input of 4, clamping of huge and infinite input to ±1, and NaN mapped to 0.
TEST (OutputStage, LimiterCurve)
{
    struct Case
    {
        float in, out, tolerance;
    };
    const std::vector<Case> cases = {
        { 0.0f, 0.0f, 0.0f },
        { 1.0f, 0.5f, 0.0f },
        { -1.0f, -0.5f, 0.0f },
        { 1.782f, 0.891f, 1e-7f },
        { 2.0f, 0.9740f, 1e-4f },
        { 2.5f, 0.9997f, 1e-4f },
        { 4.0f, 1.0f, 0.0f },
        { -4.0f, -1.0f, 0.0f },
        { 1.0e30f, 1.0f, 0.0f },
        { std::numeric_limits<float>::infinity(), 1.0f, 0.0f },
        { -std::numeric_limits<float>::infinity(), -1.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (OutputStage::limit (c.in), c.out, c.tolerance) << c.in;

    // EXPECT_FLOAT_EQ allows only a few ULPs, so this holds the range constant to its exact value
    // even when every tabulated point still passes.
    EXPECT_FLOAT_EQ (OutputStage::limiterRange, 0.10900003f);
}

TEST (OutputStage, LimiterIsContinuousMonotonicAndBounded)
{
    float previous = OutputStage::limit (-100.0f);
    // x is a float accumulator, so each step drifts slightly from 0.001 through rounding; the
    // checks only compare neighbouring outputs, so the drift does not matter.
    for (float x = -100.0f; x <= 100.0f; x += 0.001f)
    {
        const float y = OutputStage::limit (x);
        ASSERT_LE (std::abs (y), 1.0f) << x;
        ASSERT_GE (y, previous) << x;
        // On the halving part the rise per step is about 0.0005, so a limit of 0.001 leaves twice
        // that before a jump in the curve trips it.
        ASSERT_LT (y - previous, 0.001f) << x; // slope never above 0.5 x 2
        previous = y;
    }
}

// Three channels rather than stereo, so the whole buffer has to be processed, not just two
// channels. Each expected value equals limit() of its input: NaN to 0, 8 to the ceiling of 1, and
// -0.2 and 1 halved.
TEST (OutputStage, GainAndLimiterCoversEveryChannel)
{
    juce::AudioBuffer<float> buffer (3, 4);
    const float values[] = { std::nanf (""), 8.0f, -0.2f, 1.0f };
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 4; ++i)
            buffer.setSample (ch, i, values[i]);

    OutputStage::applyGainAndLimiter (buffer, 4);
    for (int ch = 0; ch < 3; ++ch)
    {
        // Exact comparison because the NaN input must come out as a real zero.
        EXPECT_EQ (buffer.getSample (ch, 0), 0.0f);
        EXPECT_FLOAT_EQ (buffer.getSample (ch, 1), 1.0f);
        EXPECT_FLOAT_EQ (buffer.getSample (ch, 2), -0.1f);
        EXPECT_FLOAT_EQ (buffer.getSample (ch, 3), 0.5f);
    }
}

// The peak is written as a negative sample, so blockPeak must return a magnitude for the meter to
// read 0.6, and raiseMeter must keep the larger of the old and new values.
TEST (OutputStage, MetersHoldTheLargestPeakUntilTaken)
{
    std::atomic<float> meter { 0.0f };
    juce::AudioBuffer<float> block (2, 64);
    auto render = [&] (float peak)
    {
        // Cleared on every render so that only the single sample set below counts toward the
        // block's peak.
        block.clear();
        if (peak != 0.0f)
            block.setSample (0, 10, -peak);
        OutputStage::raiseMeter (meter, OutputStage::blockPeak (block, 0, 64));
    };

    render (0.6f);
    EXPECT_FLOAT_EQ (meter.load(), 0.6f);
    render (0.3f);
    EXPECT_FLOAT_EQ (meter.load(), 0.6f);
    render (0.0f); // a silent block leaves the meter alone
    EXPECT_FLOAT_EQ (meter.load(), 0.6f);

    // exchange(0) is how a reader takes the held peak and resets it; afterwards the smaller 0.3
    // peak registers again.
    EXPECT_FLOAT_EQ (meter.exchange (0.0f), 0.6f);
    render (0.3f);
    EXPECT_FLOAT_EQ (meter.load(), 0.3f);
}

TEST (OutputStage, SwitchFadeLengths)
{
    struct Case
    {
        double rate;
        int numSamples, expected;
    };
    // The expected lengths are 5 ms of samples, cut down to a whole number: 44100 × 0.005 = 220.5
    // gives 220, and 96000 gives 480. A 128-sample block caps the length at 128. A zero-length
    // block, or a 100 Hz rate (0.5 samples), still gives 1.
    for (const auto& c : std::vector<Case> { { 44100.0, 512, 220 },
                                             { 48000.0, 512, 240 },
                                             { 44100.0, 128, 128 },
                                             { 96000.0, 1024, 480 },
                                             { 48000.0, 0, 1 },
                                             { 100.0, 64, 1 } })
        EXPECT_EQ (OutputStage::switchFadeLength (c.rate, c.numSamples), c.expected) << c.rate << " " << c.numSamples;
}

TEST (OutputStage, SwitchFadesShapeTheBlock)
{
    struct Case
    {
        bool fadeIn, fadeOut;
    };
    // With 100 samples and 40-sample fades, the ramps cover 0–39 and 60–99 and never overlap. The
    // fade-in gain is i/40, from 0 up to 0.975. The fade-out gain is (99 − i)/40, from 0.975 at
    // sample 60 down to 0 at sample 99.
    const int n = 100, fade = 40;

    for (const auto& c : std::vector<Case> { { true, false }, { false, true }, { true, true } })
    {
        juce::AudioBuffer<float> buffer (2, n);
        // Filled with 1, so each sample equals the gain applied at its position.
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, n);

        OutputStage::applySwitchFades (buffer, n, fade, c.fadeIn, c.fadeOut);

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < n; ++i)
            {
                float expected = 1.0f;
                if (c.fadeIn && i < fade)
                    expected *= (float) i / fade;
                if (c.fadeOut && i >= n - fade)
                    expected *= (float) (n - 1 - i) / fade;
                ASSERT_FLOAT_EQ (buffer.getSample (ch, i), expected) << i;
            }
        }
        if (c.fadeIn)
        {
            EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
        }
        if (c.fadeOut)
        {
            EXPECT_EQ (buffer.getSample (1, n - 1), 0.0f);
        }
    }
}

//==============================================================================
TEST (VoiceMix, SaturationWideningAndPairs)
{
    // Channels pair up as (0,1), (2,3) and (4,5), and the pair sums give left and right. The
    // expected values fit x / (1 + 0.3|x|) applied to each side before the widening. A sum of 1
    // gives 1/1.3, and a sum of 0.5 gives 0.5/1.15. A left-only input then spreads to 1.06 and
    // −0.06 of 1/1.3.
    struct Case
    {
        float channels[6];
        float left, right;
    };
    const float l = 1.0f / 1.3f;
    const float half = 0.5f / 1.15f;
    const std::vector<Case> cases = {
        // Left only: left = 1.06 L, right = -0.06 L.
        { { 1.0f, 0, 0, 0, 0, 0 }, 1.06f * l, -0.06f * l },
        // Equal channels pass the widening unchanged.
        { { 1.0f, 1.0f, 0, 0, 0, 0 }, l, l },
        // The three pairs are summed before the saturation.
        { { 0.25f, 0.25f, 0.125f, 0.125f, 0.125f, 0.125f }, half, half },
        { { 0, 0, 0, 0, 1.0f, 1.0f }, l, l },
        { { 0, 0, 0, 0, 0, 0 }, 0.0f, 0.0f },
    };

    // One work buffer is reused, and each case overwrites all six channels.
    juce::AudioBuffer<float> work (6, 1);
    for (const auto& c : cases)
    {
        for (int ch = 0; ch < 6; ++ch)
            work.setSample (ch, 0, c.channels[ch]);
        // Preset to -9 so that an output the mix never writes fails the check.
        float left = -9.0f, right = -9.0f;
        VoiceMix::mixWorkBuffer (work, &left, &right, 1);
        EXPECT_NEAR (left, c.left, 1e-6f);
        EXPECT_NEAR (right, c.right, 1e-6f);
    }
}

TEST (VoiceMix, NonFiniteSumsBecomeSilence)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Channels 0 and 2 both carry the value, so the left sum is non-finite in every sample. The
    // sums are NaN, +inf, −inf, and float max plus float max, which overflows to +inf.
    const float bad[] = { std::nanf (""), inf, -inf, std::numeric_limits<float>::max() };
    juce::AudioBuffer<float> work (6, 4);
    work.clear();
    for (int i = 0; i < 4; ++i)
    {
        work.setSample (0, i, bad[i]);
        work.setSample (2, i, bad[i]);
        work.setSample (1, i, 0.5f);
    }

    float left[4], right[4];
    VoiceMix::mixWorkBuffer (work, left, right, 4);
    for (int i = 0; i < 4; ++i)
    {
        // The right side is checked as well, because the widening feeds part of the left into it.
        EXPECT_TRUE (std::isfinite (left[i])) << i;
        EXPECT_TRUE (std::isfinite (right[i])) << i;
        EXPECT_LT (std::abs (left[i]), 4.0f);
    }
}
} // namespace
