/*
 * Checks DistortionADAA, a waveshaper whose prevY is the difference quotient of a curve's
 * antiderivative between consecutive driven inputs, followed by a DC blocker. Static tests pin
 * each curve's antiderivative, known values and drive laws. Process tests trace the state fields
 * prevY, lastType and dcState through single samples, curve switches, send mixing, and extreme or
 * non-finite input. An aliasing test feeds the same sine to the shaper and to the plain curve with
 * an identical DC blocker, then compares their worst aliases through SpectrumProbe. The last test
 * bounds the tabulated softplus against the library functions.
 */
#include <gtest/gtest.h>

#include "voice/DistortionADAA.h"
#include "voice_units/SpectrumProbe.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <vector>

namespace
{
// typeNames is indexed by these type values, so it relies on tube, clip and overdrive being 0, 1
// and 2.
const int allTypes[] = { DistortionADAA::tube, DistortionADAA::clip, DistortionADAA::overdrive };
const char* const typeNames[] = { "Tube", "Clip", "Overdrive" };
} // namespace

TEST (DistortionCurves, AntiderivativeDerivesToTheCurve)
{
    // Central differences over a wide range, densest around the knees
    // (Clip at +-1, Overdrive at +-0.55 / 1.8).
    std::vector<double> points;

    // Steps of 0.0173 give about 6937 points between -60 and 60.
    for (double v = -60.0; v <= 60.0; v += 0.0173)
        points.push_back (v);

    // 0.55 / 1.8 is about 0.3056; each knee and its mirror get points 2e-4 and 1e-3 to either
    // side.
    for (double knee : { 1.0, 0.55 / 1.8, -1.1 })
    {
        for (double d : { -1e-3, -2e-4, 2e-4, 1e-3 })
        {
            points.push_back (knee + d);
            points.push_back (-knee + d);
        }
    }

    for (const auto type : allTypes)
    {
        double worst = 0;

        for (const auto v : points)
        {
            // h = 1e-5 keeps the central difference's truncation error small next to the 2e-6
            // limit.
            const auto h = 1e-5;
            const auto numeric =
                (DistortionADAA::antiderivative (type, v + h) - DistortionADAA::antiderivative (type, v - h))
                / (2.0 * h);
            worst = std::max (worst, std::abs (numeric - DistortionADAA::curve (type, v)));
        }

        EXPECT_LT (worst, 2e-6) << typeNames[type];

        // Slopes far out: the curves' limits.
        for (double v : { 1.0e3, 1.0e6, -1.0e3, -1.0e6 })
        {
            // Far out the curves are flat, so even a step of 1 returns their limit.
            const auto h = 1.0;
            const auto numeric =
                (DistortionADAA::antiderivative (type, v + h) - DistortionADAA::antiderivative (type, v - h))
                / (2.0 * h);
            EXPECT_NEAR (numeric, DistortionADAA::curve (type, v), 1e-6) << typeNames[type] << " at " << v;
        }
    }
}

TEST (DistortionCurves, KnownValues)
{
    using D = DistortionADAA;
    EXPECT_NEAR (dist::tanhTubeBias, 0.8004990, 5e-8);
    EXPECT_DOUBLE_EQ (D::curve (D::tube, 0.0), 0.0);
    // The tube curve is asymmetric: +1 maps to about 0.17 and -1 to about -0.70.
    EXPECT_NEAR (D::curve (D::tube, 1.0), 0.1700, 5e-5);
    EXPECT_NEAR (D::curve (D::tube, -1.0), -0.7008, 5e-5);
    EXPECT_DOUBLE_EQ (D::curve (7, 1.0), D::curve (D::tube, 1.0)); // unknown types are Tube
    // 0.3 lies below the overdrive knee near 0.306, so the output is 0.54.
    EXPECT_DOUBLE_EQ (D::curve (D::overdrive, 0.3), 1.8 * 0.3); // linear below the knee
    EXPECT_NEAR (D::curve (D::overdrive, 50.0), 1.0, 1e-12);
    EXPECT_NEAR (D::curve (D::overdrive, -50.0), -1.0, 1e-12);
    EXPECT_DOUBLE_EQ (D::curve (D::clip, -3.0), -1.0);
}

TEST (DistortionProcess, DifferenceQuotientMidpointAndDcBlocker)
{
    // Clip stepping from 0.5 to 3: (F (3) - F (0.5)) / 2.5 = 0.95.
    DistortionADAA shaper;
    // Stepping from the starting input 0, the clip antiderivative x²/2 gives (0.125 - 0) / 0.5 =
    // 0.25, which is also this sample's output.
    shaper.process (0.5f, 1.0f, DistortionADAA::clip);
    EXPECT_DOUBLE_EQ (shaper.prevY, 0.25);
    const auto out = shaper.process (3.0f, 1.0f, DistortionADAA::clip);
    EXPECT_DOUBLE_EQ (shaper.prevY, 0.95);
    // The blocker adds the change in prevY to 0.9997 of its last output: 0.9997 × 0.25 + (0.95 -
    // 0.25).
    EXPECT_NEAR (out, 0.9997 * 0.25 + 0.7, 1e-6);

    // Constant input: the midpoint path gives the curve, the blocker decays by 0.9997 a sample.
    DistortionADAA constant;
    constant.process (0.4f, 2.0f, DistortionADAA::tube);
    auto previous = (double) constant.process (0.4f, 2.0f, DistortionADAA::tube);
    // Equal consecutive inputs would make the quotient 0/0, so prevY here is the curve at the
    // driven input 0.8.
    EXPECT_NEAR (constant.prevY, DistortionADAA::curve (DistortionADAA::tube, (double) 0.4f * 2.0), 1e-12);

    for (int n = 0; n < 100; ++n)
    {
        const auto next = (double) constant.process (0.4f, 2.0f, DistortionADAA::tube);
        // prevY no longer changes, so the blocker only decays its previous output.
        EXPECT_NEAR (next, previous * 0.9997, 1e-6);
        previous = next;
    }
}

TEST (DistortionProcess, CurveChangeRecomputesThePreviousAntiderivative)
{
    for (const auto from : allTypes)
    {
        for (const auto to : allTypes)
        {
            DistortionADAA shaper;
            shaper.process (0.7f, 1.0f, from);
            // After the switch, the quotient uses the new curve's antiderivative at both inputs,
            // so no value from the old type enters it.
            shaper.process (0.2f, 1.0f, to);

            const auto u0 = (double) 0.7f, u1 = (double) 0.2f;
            const auto expected =
                (DistortionADAA::antiderivative (to, u1) - DistortionADAA::antiderivative (to, u0)) / (u1 - u0);
            EXPECT_NEAR (shaper.prevY, expected, 1e-12) << typeNames[from] << " -> " << typeNames[to];
            EXPECT_EQ (shaper.lastType, to);
        }
    }
}

TEST (DistortionProcess, DriveLawAndSendMix)
{
    struct Case
    {
        float parameter, modulation, expected;
    };

    const Case cases[] = { { 1.0f, 0.0f, 1.0f },
                           { 10.0f, -2.0f, 1.0f },
                           { 4.0f, 0.5f, 6.0f },
                           { 1.0f, -0.95f, 0.1f },
                           { 0.5f, -0.95f, 0.1f } };

    // 4 with modulation +0.5 gives 6, while strongly negative modulation leaves a positive drive
    // of 1 or 0.1, as listed.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (DistortionADAA::blockDrive (c.parameter, c.modulation), c.expected);

    EXPECT_FLOAT_EQ (DistortionADAA::oscillatorDrive (1.0f, 2.0f), 24.0f);
    EXPECT_FLOAT_EQ (DistortionADAA::subDrive (0.0f, -5.0f, 2.0f), 0.2f);

    // Send 0 leaves the input and the state untouched.
    DistortionADAA shaper;
    // lastType -1 is the state of a shaper that has processed nothing.
    EXPECT_EQ (shaper.mix (0.3f, 0.0f, 5.0f, DistortionADAA::tube), 0.3f);
    EXPECT_EQ (shaper.lastType, -1);

    // shaper has processed nothing yet, so a fresh reference starts from the same state and gives
    // the matching wet sample.
    DistortionADAA reference;
    const auto wet = reference.process (0.3f, 5.0f, DistortionADAA::tube);
    // Send 0.25 mixes 0.75 of the dry input with 0.25 of the wet sample.
    EXPECT_FLOAT_EQ (shaper.mix (0.3f, 0.25f, 5.0f, DistortionADAA::tube), 0.75f * 0.3f + 0.25f * wet);

    // Drive 0 returns 0 and clears the state.
    EXPECT_EQ (shaper.process (0.9f, 0.0f, DistortionADAA::clip), 0.0f);
    EXPECT_EQ (shaper.lastType, -1);
    EXPECT_EQ (shaper.dcState, 0.0);
}

TEST (DistortionProcess, FiniteAndBoundedForExtremeInputs)
{
    constexpr auto big = std::numeric_limits<float>::max();
    // Inputs run from zero and subnormals up to float max, in both signs.
    const float inputs[] = { 0.0f, 1.0e-30f, -1.0e-38f, 1.0e-45f, 0.5f, -3.0f, 1.0e6f, -1.0e12f, 1.0e30f, big, -big };
    const float drives[] = { 1.0e-30f, 0.1f, 1.0f, 120.0f, 1.0e10f, big };

    for (const auto type : allTypes)
    {
        for (const auto drive : drives)
        {
            DistortionADAA shaper;

            // Every input after every other, then a held value, then alternation.
            for (const auto a : inputs)
            {
                for (const auto b : inputs)
                {
                    // Each pair appears as a jump, a repeat, a sign flip and a return, so both the
                    // quotient path and the equal-input path run.
                    for (const auto x : { a, b, b, -a, a })
                    {
                        const auto y = shaper.process (x, drive, type);
                        ASSERT_TRUE (std::isfinite (y)) << typeNames[type] << " x " << x << " drive " << drive;
                        ASSERT_LT (std::abs (y), 50.0f) << typeNames[type] << " x " << x << " drive " << drive;
                        // prevY, the value before the blocker, must stay within [-1.81, 1] for
                        // every drive.
                        ASSERT_LE (shaper.prevY, 1.0 + 1e-9);
                        ASSERT_GE (shaper.prevY, -1.81);
                    }
                }
            }

            // A non-finite input does not poison the state.
            shaper.process (std::numeric_limits<float>::quiet_NaN(), drive, type);
            shaper.process (std::numeric_limits<float>::infinity(), drive, type);
            EXPECT_TRUE (std::isfinite (shaper.process (0.25f, drive, type)));
            EXPECT_TRUE (std::isfinite (shaper.dcState));
        }
    }
}

TEST (DistortionProcess, NeighbouringLargeInputsStayOnTheCurve)
{
    // Driven inputs near 1e12 one float step apart: the difference quotient of
    // two large, nearly equal antiderivatives must still land on the curve.
    for (const auto type : allTypes)
    {
        DistortionADAA shaper;
        // Float spacing near 1e6 is 0.0625, so with drive 1e6 consecutive driven inputs near 1e12
        // differ by 62500.
        auto x = 1.0e6f;

        for (int k = 0; k < 50; ++k)
        {
            const auto previous = (double) x * 1.0e6;
            x = std::nextafter (x, 2.0e6f);
            shaper.process (x, 1.0e6f, type);

            // The first call steps from the starting input rather than from a neighbour, so it is
            // not checked.
            if (k > 0)
            {
                // For a step this small next to the input, the quotient must equal the curve at
                // the midpoint of the two driven inputs.
                EXPECT_NEAR (shaper.prevY, DistortionADAA::curve (type, 0.5 * ((double) x * 1.0e6 + previous)), 1e-6)
                    << typeNames[type];
            }
        }
    }
}

TEST (DistortionAliasing, AntiderivativeShaperAliasesLessThanTheNaiveCurve)
{
    constexpr double sampleRate = 88200.0;
    // At 88200 Hz the Nyquist limit is 44100 Hz, so the 15th harmonic at 45000 Hz folds down to
    // 43200 Hz.
    constexpr double f0 = 3000.0;
    constexpr int fftOrder = 16;
    constexpr int warmUp = 30000;
    // 65536 analysed samples after a 30000-sample warm-up, 95536 in all.
    constexpr int length = (1 << fftOrder) + warmUp;

    for (const auto drive : { 4.0f, 12.0f })
    {
        for (const auto type : allTypes)
        {
            DistortionADAA shaper;
            double naiveDc = 0, naivePrev = 0;
            std::vector<float> adaa, naive;

            for (int n = 0; n < length; ++n)
            {
                const auto x = (float) std::sin (juce::MathConstants<double>::twoPi * f0 * n / sampleRate);
                const auto y = shaper.process (x, drive, type);

                // Same curve and DC blocker, sampled directly.
                const auto direct = DistortionADAA::curve (type, (double) drive * x);
                // Nothing but the antiderivative step separates this path from the shaper, so the
                // comparison measures that step alone.
                naiveDc = DistortionADAA::dcBlockerPole * naiveDc + (direct - naivePrev);
                naivePrev = direct;

                if (n >= warmUp)
                {
                    adaa.push_back (y);
                    naive.push_back ((float) naiveDc);
                }
            }

            const auto a =
                spectrum_probe::analyseAliases (spectrum_probe::magnitudeSpectrum (adaa, fftOrder), sampleRate, f0);
            const auto b =
                spectrum_probe::analyseAliases (spectrum_probe::magnitudeSpectrum (naive, fftOrder), sampleRate, f0);

            std::cout << "[adaa] " << std::left << std::setw (10) << typeNames[type] << std::right << std::fixed
                      << std::setprecision (1) << " drive " << std::setw (4) << drive << ": worst alias "
                      << a.worstAliasDb << " dB, naive " << b.worstAliasDb << " dB, improvement "
                      << b.worstAliasDb - a.worstAliasDb << " dB\n";

            // For each type and drive, the shaper's worst alias must sit at least 8 dB below the
            // naive one.
            EXPECT_GE (b.worstAliasDb - a.worstAliasDb, 8.0) << typeNames[type] << " drive " << drive;
        }
    }
}

TEST (DistortionADAA, TabulatedSoftplusMatchesTheLibraryFunction)
{
    // The antiderivatives rest on log(1 + exp(-2a)); its table must be exact
    // enough that differences of antiderivatives stay clean.
    double worst = 0.0;
    // About 102,400 points; the extra 1e-7 makes them drift off exact multiples of 1/4096.
    for (double a = 0.0; a < 25.0; a += 1.0 / 4096.0 + 1.0e-7)
        worst = std::max (worst, std::abs (dist::softplus (a) - std::log1p (std::exp (-2.0 * a))));
    // Spot checks at 0, just below and at 20, and at 1e6.
    for (double a : { 0.0, 0.125, 1.0, 19.999999, 20.0, 1.0e6 })
        worst = std::max (worst, std::abs (dist::softplus (a) - std::log1p (std::exp (-2.0 * a))));
    EXPECT_LT (worst, 1.0e-13);
    // At infinity exp(-2a) is 0 and log1p(0) is 0, so the table must return exactly 0.
    EXPECT_EQ (dist::softplus (std::numeric_limits<double>::infinity()), 0.0);
}
