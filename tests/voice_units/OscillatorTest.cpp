/*
 * Tests the oscillator alone: measured pitch against note, detune, octave, semitone, step factor
 * and sub settings; alias suppression of the band-limited waves against a naive render; shape
 * identities, the polynomial sine, equal-RMS gains and the choice tables; independent noise; phase
 * bounds under extreme steps; hard sync; and the unison layout and block helper math. render
 * drives step with a pitch factor, which applies the band-limiting and the wave gain. renderNaive
 * instead evaluates renderWave with a zero step and advances the phase itself, giving the
 * unlimited reference the aliasing test measures against. makeOscillator sets the sample rate
 * before the frequency and then the wave and width directly.
 */
#include <gtest/gtest.h>

#include "voice/OrvikOscillator.h"
#include "voice_units/SpectrumProbe.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <limits>
#include <vector>

namespace
{
std::vector<float> render (OrvikOscillator& osc, int numSamples, double factor = 1.0)
{
    std::vector<float> out ((size_t) numSamples);

    for (auto& s : out)
        s = osc.step (factor);

    return out;
}

// The same wave without band-limiting: every sample evaluated with a zero step.
std::vector<float> renderNaive (OrvikOscillator& osc, int numSamples)
{
    std::vector<float> out ((size_t) numSamples);

    for (auto& s : out)
    {
        // A zero step turns the correction off; the table gain is applied here to match the level
        // that step gives.
        s = osc.renderWave (osc.phase, 0.0) * OrvikOscillator::gainForWave (osc.wave);
        osc.phase += osc.phaseStep (1.0);
        // Keeps the phase in [0, 1).
        osc.phase -= std::floor (osc.phase);
    }

    return out;
}

OrvikOscillator makeOscillator (int waveCode, double sampleRate, double hz, float pulseWidth = 0.5f)
{
    OrvikOscillator osc;
    osc.setSampleRate (sampleRate);
    osc.setFrequency (hz);
    osc.wave = waveCode;
    osc.pulseWidth = pulseWidth;
    return osc;
}
} // namespace

//==============================================================================
TEST (OrvikOscillatorPitch, MeasuredFrequencyWithinFiveHundredthsOfACent)
{
    struct Case
    {
        const char* name;
        double sampleRate;
        int waveChoice;
        double noteHz, detuneCents;
        int octaves, semitones;
        double factor; // unison ratio x pitch ratio
        bool asSub;
    };

    // The detuned case at 329.63 Hz with +37.3 cents, +1 octave and -5 semitones expects 329.63 *
    // 2^(0.0311 + 1 - 0.4167), about 504.6 Hz.
    const Case cases[] = {
        { "sine A4 88k2", 88200.0, 0, 440.0, 0.0, 0, 0, 1.0, false },
        { "saw A4 88k2", 88200.0, 2, 440.0, 0.0, 0, 0, 1.0, false },
        { "sine low 176k4", 176400.0, 0, 41.2034, 0.0, 0, 0, 1.0, false },
        { "saw C4 176k4", 176400.0, 2, 261.625565, 0.0, 0, 0, 1.0, false },
        { "saw detuned up 88k2", 88200.0, 2, 329.627557, 37.3, 1, -5, 1.0, false },
        { "sine detuned down 176k4", 176400.0, 0, 1046.502261, -63.9, -2, 7, 1.0, false },
        { "saw with factor 176k4", 176400.0, 2, 523.251131, 0.0, 0, 0, 1.01234, false },
        { "saw high 88k2", 88200.0, 2, 4186.009045, 12.0, 0, 0, 0.995, false },
        { "sub sine one octave down", 88200.0, 0, 440.0, 0.0, 0, 0, 1.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        OrvikOscillator osc;
        osc.setSampleRate (c.sampleRate);

        if (c.asSub)
        {
            // A sub takes a wave choice and the note and sounds one octave down, hence the 0.5
            // below.
            osc.setupAsSub (c.waveChoice, c.noteHz);
        }
        else
        {
            osc.setFrequency (c.noteHz);
            osc.setShape (
                OrvikOscillator::Shape::fromParameters (c.waveChoice, c.detuneCents, c.octaves, c.semitones, 0.5f));
        }

        // Expected Hz: the note times 2 to the combined cents, octaves and semitones, times the
        // step factor, halved for a sub.
        const auto expected = c.noteHz * std::exp2 (c.detuneCents / 1200.0 + c.octaves + c.semitones / 12.0) * c.factor
                              * (c.asSub ? 0.5 : 1.0);

        // Two seconds of signal, every step taken with the same factor.
        const auto signal = render (osc, (int) c.sampleRate * 2, c.factor);
        const auto measured = spectrum_probe::zeroCrossingFrequency (signal, c.sampleRate);
        // Error in cents, 1200 log2 of the ratio; 0.05 cents is a frequency ratio within about
        // 0.003 percent.
        const auto cents = 1200.0 * std::log2 (measured / expected);

        EXPECT_LT (std::abs (cents), 0.05) << "measured " << measured << " Hz, expected " << expected;
    }
}

//==============================================================================
TEST (OrvikOscillatorAliasing, BandLimitedWavesSuppressAliases)
{
    constexpr double sampleRate = 88200.0;
    // 2^16 = 65536 samples per spectrum, about 0.74 s at 88200 Hz.
    constexpr int fftOrder = 16;

    struct Case
    {
        const char* name;
        int waveCode;
        float pulseWidth;
        double aliasFloorDb; // worst in-band alias allowed, re the fundamental
    };

    // A narrow pulse puts less into its fundamental (sin (pi w) of a square's)
    // while its high harmonics stay as strong, so the same absolute alias level
    // reads about 8 dB higher relative to the fundamental at width 1/8.
    const Case waves[] = {
        { "saw", OrvikOscillator::saw, 0.5f, -45.0 },
        { "square", OrvikOscillator::square, 0.5f, -45.0 },
        { "pulse 0.3", OrvikOscillator::pulse, 0.3f, -45.0 },
        { "pulse 0.125", OrvikOscillator::pulse, 0.125f, -40.0 },
    };

    // Higher fundamentals put more harmonics past 44100 Hz: at 5000 Hz the ninth harmonic already
    // lies at 45000 Hz.
    const double fundamentals[] = { 1200.0, 3000.0, 5000.0 };

    for (const auto& w : waves)
    {
        for (const auto f0 : fundamentals)
        {
            SCOPED_TRACE (std::string (w.name) + " at " + std::to_string ((int) f0) + " Hz");

            auto osc = makeOscillator (w.waveCode, sampleRate, f0, w.pulseWidth);
            // A separate oscillator with the same settings, since rendering advances the phase.
            auto naiveOsc = makeOscillator (w.waveCode, sampleRate, f0, w.pulseWidth);

            const auto bandLimited = spectrum_probe::analyseAliases (
                spectrum_probe::magnitudeSpectrum (render (osc, 1 << fftOrder), fftOrder), sampleRate, f0);
            const auto naive = spectrum_probe::analyseAliases (
                spectrum_probe::magnitudeSpectrum (renderNaive (naiveOsc, 1 << fftOrder), fftOrder), sampleRate, f0);

            std::cout << "[alias] " << std::left << std::setw (12) << w.name << std::right << std::setw (6) << (int) f0
                      << " Hz: worst alias " << std::fixed << std::setprecision (1) << bandLimited.worstAliasDb
                      << " dB at " << std::setprecision (0) << bandLimited.worstAliasHz << " Hz, naive "
                      << std::setprecision (1) << naive.worstAliasDb << " dB, improvement "
                      << naive.worstAliasDb - bandLimited.worstAliasDb << " dB\n";

            // The band-limited worst alias must stay under the floor and at least 15 dB below the
            // naive one.
            EXPECT_LE (bandLimited.worstAliasDb, w.aliasFloorDb);
            EXPECT_GE (naive.worstAliasDb - bandLimited.worstAliasDb, 15.0);
        }
    }
}

//==============================================================================
TEST (OrvikOscillatorWaves, IdentitiesHold)
{
    OrvikOscillator osc;

    // Saw: exactly 0 at mid-cycle; just before the wrap the correction pulls towards 0.
    osc.wave = OrvikOscillator::saw;
    // renderWave (phase, step) gives one sample at that phase for that step size without moving
    // the oscillator.
    EXPECT_EQ (osc.renderWave (0.5, 0.01), 0.0f);
    EXPECT_LT (osc.renderWave (0.999, 0.01), 0.5f);
    EXPECT_GT (osc.renderWave (0.999, 0.01), 0.0f);
    EXPECT_NEAR (osc.renderWave (0.0, 0.01), 0.0f, 1e-7f); // both sides meet at the wrap

    // Triangle starts at +1, is -1 half-way; square is -1 from the half.
    osc.wave = OrvikOscillator::triangle;
    EXPECT_EQ (osc.renderWave (0.0, 0.01), 1.0f);
    EXPECT_EQ (osc.renderWave (0.5, 0.01), -1.0f);

    // Pulse at width 0.5 equals the square, corrections included.
    for (double dt : { 0.0, 0.003, 0.02, 0.2 })
    {
        // Compared at 1024 phases for each step size, zero included.
        for (double t = 0.0; t < 1.0; t += 1.0 / 1024.0)
        {
            osc.wave = OrvikOscillator::square;
            const auto sq = osc.renderWave (t, dt);
            osc.wave = OrvikOscillator::pulse;
            osc.pulseWidth = 0.5f;
            EXPECT_NEAR (osc.renderWave (t, dt), sq, 1e-6f) << "t " << t << " dt " << dt;
        }
    }

    // Pulse mean over a cycle is zero for every width, with and without correction.
    osc.wave = OrvikOscillator::pulse;

    for (float width : { 0.01f, 0.1f, 0.25f, 0.5f, 0.7f, 0.99f })
    {
        for (double dt : { 0.0, 0.01 })
        {
            osc.pulseWidth = width;
            constexpr int points = 1 << 16;
            double sum = 0;

            for (int n = 0; n < points; ++n)
                sum += osc.renderWave ((n + 0.5) / points, dt);

            EXPECT_NEAR (sum / points, 0.0, 1e-3) << "width " << width << " dt " << dt;
        }
    }
}

TEST (OrvikOscillatorWaves, PolynomialSineMatchesTheLibrarySine)
{
    double worst = 0;

    for (int n = 0; n < 200000; ++n)
    {
        const auto t = n / 200000.0 + 1.3e-7;
        // cycleSine takes its argument in cycles, so it is compared with sin of 2 pi t.
        worst = std::max (worst, std::abs (cycleSine (t) - std::sin (juce::MathConstants<double>::twoPi * t)));
    }

    EXPECT_LT (worst, 1e-15);
    EXPECT_EQ (cycleSine (0.0), 0.0);
    EXPECT_NEAR (cycleSine (0.25), 1.0, 1e-15);
    EXPECT_NEAR (cycleSine (0.75), -1.0, 1e-15);
    // Arguments outside [0, 1) wrap first: 3.125 is 0.125 of a cycle and sin (pi / 4) = sqrt
    // (0.5).
    EXPECT_NEAR (cycleSine (-0.25), -1.0, 1e-15); // wrapped into the cycle
    EXPECT_NEAR (cycleSine (3.125), std::sqrt (0.5), 1e-15);
}

TEST (OrvikOscillatorWaves, GainTableGivesEqualRms)
{
    // With the table gains every wave (pulse at width 0.5) has the RMS of a
    // full-scale saw, 1 / sqrt (3).
    const int codes[] = { OrvikOscillator::sine,   OrvikOscillator::triangle, OrvikOscillator::saw,
                          OrvikOscillator::square, OrvikOscillator::noise,    OrvikOscillator::pulse };

    for (const auto code : codes)
    {
        auto osc = makeOscillator (code, 88200.0, 100.0); // 882 samples a cycle
        // 200 whole cycles, so no partial cycle biases the RMS.
        const auto signal = render (osc, 882 * 200);

        double sumSquares = 0;
        for (auto s : signal)
            sumSquares += (double) s * s;

        const auto rms = std::sqrt (sumSquares / (double) signal.size());
        // Noise gets the looser 3e-3, since its RMS is a random estimate.
        EXPECT_NEAR (rms, 1.0 / std::sqrt (3.0), code == OrvikOscillator::noise ? 3e-3 : 2e-3) << "wave code " << code;
    }
}

TEST (OrvikOscillatorWaves, ChoiceTablesMapToWaveCodes)
{
    // Choices 4 and 5 map to codes 5 and 6, so no choice yields code 4.
    const int expectedOsc[] = { 0, 1, 2, 3, 5, 6 };
    for (int choice = 0; choice < 6; ++choice)
        EXPECT_EQ (OrvikOscillator::waveCodeForChoice (choice), expectedOsc[choice]);

    // Out-of-range choices clamp to the first or last entry.
    EXPECT_EQ (OrvikOscillator::waveCodeForChoice (-3), 0);
    EXPECT_EQ (OrvikOscillator::waveCodeForChoice (17), 6);

    // The sub table offers codes 0, 1 and 3; choice 9 clamps to the last.
    const int expectedSub[] = { 0, 1, 3 };
    for (int choice = 0; choice < 3; ++choice)
        EXPECT_EQ (OrvikOscillator::subWaveCodeForChoice (choice), expectedSub[choice]);

    EXPECT_EQ (OrvikOscillator::subWaveCodeForChoice (9), 3);
}

//==============================================================================
TEST (OrvikOscillatorNoise, IgnoresPitchAndEachCopyHasItsOwnGenerator)
{
    auto a = makeOscillator (OrvikOscillator::noise, 88200.0, 440.0);
    auto b = makeOscillator (OrvikOscillator::noise, 88200.0, 440.0);
    // Phase and lastDt are set to odd values on a only, to show that noise neither reads nor
    // changes them.
    a.phase = 0.25;
    a.lastDt = 0.125;

    int differing = 0;
    for (int n = 0; n < 256; ++n)
    {
        // A factor of 3 must make no difference to noise.
        const auto x = a.step (3.0);
        const auto y = b.step (3.0);
        EXPECT_GE (x, -1.0f);
        EXPECT_LT (x, 1.0f);
        // Noise never reports a wrap, which is what keeps it from syncing slaves.
        EXPECT_FALSE (a.wrapped);
        differing += x != y ? 1 : 0;
    }

    EXPECT_EQ (a.phase, 0.25);
    EXPECT_EQ (a.lastDt, 0.125);
    // Two fresh oscillators must differ on more than 250 of 256 samples.
    EXPECT_GT (differing, 250);
}

//==============================================================================
TEST (OrvikOscillatorPhase, ExtremeStepsStayInsideTheCycle)
{
    // Steps of a whole cycle or more, negative steps and huge or tiny ones.
    const double factors[] = { 1.0, 1.5, 37.25, 1.0e6, 1.0e12, 1.0e300, -0.3, -5.7, -1.0e12, -1.0e300, 1.0e-300, 0.0 };
    // Noise is left out, since it keeps no phase.
    const int codes[] = { OrvikOscillator::sine, OrvikOscillator::triangle, OrvikOscillator::saw,
                          OrvikOscillator::square, OrvikOscillator::pulse };

    for (const auto factor : factors)
    {
        for (const auto code : codes)
        {
            // increment 0.5: a factor of 2 or more is a step of at least one cycle
            auto osc = makeOscillator (code, 88200.0, 44100.0, 0.3f);
            osc.phase = 0.7;

            for (int n = 0; n < 64; ++n)
            {
                // Factor 1e300 times increment 0.5 is a step of 5e299 cycles; the phase must still
                // land in [0, 1).
                const auto out = osc.step (factor);
                ASSERT_TRUE (std::isfinite (out)) << "factor " << factor << " code " << code;
                ASSERT_GE (osc.phase, 0.0) << "factor " << factor;
                ASSERT_LT (osc.phase, 1.0) << "factor " << factor;
                // Even with such steps the corrected output must stay below 4 in magnitude.
                ASSERT_LT (std::abs (out), 4.0f);
            }
        }
    }

    // A step of exactly two cycles is marked as a wrap and lands on the same phase.
    auto osc = makeOscillator (OrvikOscillator::saw, 88200.0, 44100.0);
    osc.phase = 0.25;
    // Factor 4 times increment 0.5 is two whole cycles: 0.25 + 2 = 2.25 wraps back to 0.25.
    osc.step (4.0);
    EXPECT_TRUE (osc.wrapped);
    EXPECT_DOUBLE_EQ (osc.phase, 0.25);

    // A tiny negative step from 0 wraps to just below 1, never to 1 itself.
    osc.phase = 0.0;
    // Written directly, bypassing setFrequency.
    osc.increment = -1.0e-20;
    // In double, 1 - 1e-20 rounds to 1, which the wrapped phase must never take.
    osc.step (1.0);
    EXPECT_TRUE (osc.wrapped);
    EXPECT_GE (osc.phase, 0.0);
    EXPECT_LT (osc.phase, 1.0);
}

//==============================================================================
TEST (OrvikOscillatorSync, SlaveRepeatsWithTheMastersPeriod)
{
    constexpr double sampleRate = 88200.0;
    constexpr int masterPeriod = 200; // 441 Hz

    for (const auto slaveWave : { OrvikOscillator::saw, OrvikOscillator::sine, OrvikOscillator::pulse })
    {
        // Labels the trace with the slave's wave code.
        SCOPED_TRACE (slaveWave);

        auto master = makeOscillator (OrvikOscillator::saw, sampleRate, 441.0);
        auto slave = makeOscillator (slaveWave, sampleRate, 1234.567, 0.3f);
        // A copy of the slave that never syncs, to show that the repetition comes from sync.
        auto freeSlave = slave;

        std::vector<float> synced, free;

        for (int n = 0; n < masterPeriod * 20; ++n)
        {
            master.step (1.0);
            synced.push_back (slave.step (1.0));
            free.push_back (freeSlave.step (1.0));
            // Steps first and syncs after, the order the lanes test's reference also uses.
            slave.syncTo (master);
        }

        double maxDiff = 0, maxFreeDiff = 0;

        // Skips two master periods, then compares each sample with the one a master period later.
        for (size_t n = masterPeriod * 2; n + masterPeriod < synced.size(); ++n)
        {
            maxDiff = std::max (maxDiff, (double) std::abs (synced[n] - synced[n + masterPeriod]));
            maxFreeDiff = std::max (maxFreeDiff, (double) std::abs (free[n] - free[n + masterPeriod]));
        }

        EXPECT_LT (maxDiff, 1e-4);
        EXPECT_GT (maxFreeDiff, 0.1); // without sync it does not repeat
    }
}

TEST (OrvikOscillatorSync, ResetCarriesTheFractionSinceTheMastersWrap)
{
    auto master = makeOscillator (OrvikOscillator::saw, 1000.0, 300.0); // step 0.3
    auto slave = makeOscillator (OrvikOscillator::saw, 1000.0, 50.0); // step 0.05

    master.phase = 0.8;
    slave.phase = 0.4;
    master.step (1.0); // 0.8 + 0.3 -> 0.1, 1/3 of a sample past the wrap
    slave.step (1.0);
    ASSERT_TRUE (master.wrapped);

    slave.syncTo (master);
    // The master crossed 1 at 0.2 of its 0.3 step, leaving 0.1 = 1/3 of a step past the wrap; the
    // slave restarts at that fraction of its own step, 0.05 / 3.
    EXPECT_NEAR (slave.phase, 0.05 / 3.0, 1e-12);

    // No wrap, no reset.
    master.step (1.0);
    slave.step (1.0);
    const auto before = slave.phase;
    slave.syncTo (master);
    EXPECT_EQ (slave.phase, before);
}

TEST (OrvikOscillatorSync, NoiseMasterNeverSyncs)
{
    // Noise never sets wrapped, so syncTo must never reset the slave, which has to track an
    // unsynced copy sample for sample.
    auto master = makeOscillator (OrvikOscillator::noise, 88200.0, 441.0);
    auto slave = makeOscillator (OrvikOscillator::saw, 88200.0, 1234.567);
    auto reference = slave;

    for (int n = 0; n < 20000; ++n)
    {
        master.step (1.0);
        EXPECT_FALSE (master.wrapped);
        const auto a = slave.step (1.0);
        slave.syncTo (master);
        ASSERT_EQ (a, reference.step (1.0));
    }

    EXPECT_EQ (slave.phase, reference.phase);
}

//==============================================================================
TEST (UnisonLayoutTest, CopyCountFromParameterAndModulation)
{
    struct Case
    {
        float parameter, modulation;
        int expected;
    };

    // Modulation moves the count either way but the results stay within 1 to 8; a fractional 2.9
    // gives 2, modulation of plus or minus 0.12 leaves 4 alone, and NaN modulation keeps the
    // parameter's count.
    const Case cases[] = {
        { 8.0f, 0.5f, 8 },
        { 1.0f, -1.0f, 1 },
        { 3.0f, 0.3f, 5 },
        { 4.0f, -0.2f, 3 },
        { 4.0f, 0.12f, 4 },
        { 4.0f, -0.12f, 4 },
        { 2.9f, 0.0f, 2 },
        { 1.0f, 12.0f, 8 },
        { 8.0f, -1.0e9f, 1 },
        { 8.0f, 1.0e9f, 8 },
        { 5.0f, std::numeric_limits<float>::quiet_NaN(), 5 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (UnisonLayout::copyCountFor (c.parameter, c.modulation), c.expected)
            << "parameter " << c.parameter << " modulation " << c.modulation;

    EXPECT_DOUBLE_EQ (UnisonLayout::detuneCentsFor (50.0f, 2.0f), 200.0);
    EXPECT_DOUBLE_EQ (UnisonLayout::detuneCentsFor (50.0f, -1.0f), 0.0);
    EXPECT_FLOAT_EQ (UnisonLayout::spreadFor (0.5f, 0.75f), 1.0f);
}

TEST (UnisonLayoutTest, PositionsRatiosPansAndGain)
{
    struct Case
    {
        int count;
        double detune;
        float spread, pan;
    };

    const Case cases[] = {
        { 1, 50.0, 1.0f, 0.0f },  { 2, 30.0, 0.0f, 0.3f }, { 2, 100.0, 1.0f, 0.0f },  { 3, 0.0, 0.5f, -0.2f },
        { 5, 200.0, 0.7f, 0.1f }, { 8, 77.0, 1.0f, 0.0f }, { 8, 12.5, 0.25f, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("count " + std::to_string (c.count));

        UnisonLayout layout;
        layout.setCopies (c.count, c.detune);
        // Fills pan slot 1 only.
        layout.setPans (1, c.pan, c.spread);

        EXPECT_EQ (layout.count, c.count);
        // Equal-power sum: gain 1 / sqrt (count), about 0.354 for 8 copies.
        EXPECT_FLOAT_EQ (layout.gain, 1.0f / std::sqrt ((float) c.count));

        for (int u = 0; u < c.count; ++u)
        {
            // Positions spread evenly over [-0.5, 0.5]: 5 copies sit at -0.5, -0.25, 0, 0.25 and
            // 0.5, a single copy at 0.
            const auto pos = c.count > 1 ? (double) u / (c.count - 1) - 0.5 : 0.0;
            EXPECT_FLOAT_EQ (layout.position[u], (float) pos);
            // Ratio is 2 to the detune times position over 1200, so 2 copies at 100 cents get
            // 2^(-50/1200) and 2^(50/1200).
            EXPECT_DOUBLE_EQ (layout.ratio[u], std::pow (2.0, c.detune * pos / 1200.0));

            const auto l = layout.panLeft[1][u], r = layout.panRight[1][u];
            EXPECT_NEAR (l * l + r * r, 1.0f, 1e-6f); // constant power

            // Pan x is 2 * position * spread + pan clamped to [-1, 1], mapped to an angle from 0
            // (left) to pi / 2 (right).
            const auto x = juce::jlimit (-1.0, 1.0, 2.0 * pos * c.spread + c.pan);
            EXPECT_NEAR (std::atan2 (r, l), (x + 1.0) * juce::MathConstants<double>::pi / 4.0, 1e-6);
        }

        if (c.count > 1) // the copies span the whole detune, centred on the note
        {
            EXPECT_NEAR (1200.0 * std::log2 (layout.ratio[c.count - 1] / layout.ratio[0]), c.detune, 1e-9);
            // The outer ratios are reciprocal, so the spread is centred on the note.
            EXPECT_NEAR (layout.ratio[0] * layout.ratio[c.count - 1], 1.0, 1e-12);
        }
    }

    // Spread 1 with two copies puts them at pan - 1 and pan + 1 before clamping:
    // hard left and hard right at pan 0.
    UnisonLayout layout;
    layout.setCopies (2, 10.0);
    layout.setPans (0, 0.0f, 1.0f);
    EXPECT_NEAR (layout.panLeft[0][0], 1.0f, 1e-7f);
    EXPECT_NEAR (layout.panRight[0][0], 0.0f, 1e-7f);
    EXPECT_NEAR (layout.panLeft[0][1], 0.0f, 1e-7f);
    EXPECT_NEAR (layout.panRight[0][1], 1.0f, 1e-7f);
}

TEST (OrvikOscillatorSetup, BlockHelpersClampAndCombine)
{
    // Choice 5 gives pulse; 1200 cents, -1 octave and +12 semitones multiply to 2 * 0.5 * 2 = 2,
    // and width 1.5 clamps to 0.99.
    const auto shape = OrvikOscillator::Shape::fromParameters (5, 1200.0, -1, 12, 1.5f);
    EXPECT_EQ (shape.wave, OrvikOscillator::pulse);
    EXPECT_DOUBLE_EQ (shape.detuneRatio * shape.octaveRatio * shape.semitoneRatio, 2.0);
    EXPECT_FLOAT_EQ (shape.pulseWidth, 0.99f);

    // Width modulation adds to the base and clamps to [0.01, 0.99]: 0.5 + 0.2 gives 0.59, while
    // 0.5 - 2 clamps to 0.01.
    EXPECT_FLOAT_EQ (OrvikOscillator::pulseWidthFor (0.5f, -2.0f), 0.01f);
    EXPECT_FLOAT_EQ (OrvikOscillator::pulseWidthFor (0.5f, 0.2f), 0.59f);
    // Level targets clamp to [0, 1].
    EXPECT_FLOAT_EQ (OrvikOscillator::levelTargetFor (0.5f, 3.0f), 1.0f);
    EXPECT_FLOAT_EQ (OrvikOscillator::levelTargetFor (0.5f, -2.0f), 0.0f);
    EXPECT_DOUBLE_EQ (OrvikOscillator::detuneCentsFor (10.0f, -0.5f), -40.0);

    // Rescaling keeps the phase and the frequency.
    auto osc = makeOscillator (OrvikOscillator::saw, 88200.0, 440.0);
    osc.phase = 0.3;
    // Rescaling recomputes the increment for the new rate, 440 / 176400, and leaves the phase
    // alone.
    osc.rescaleSampleRate (176400.0);
    EXPECT_DOUBLE_EQ (osc.increment, 440.0 / 176400.0);
    EXPECT_EQ (osc.phase, 0.3);
}
