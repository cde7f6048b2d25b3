// The voice filter against the analytic response of the bilinear
// state-variable filter, and the cutoff paths through the voice.

#include <gtest/gtest.h>

#include "voice/FilterResponse.h"
#include "voice/VoiceFilter.h"
#include "voice/VoiceRig.h"

#include <cmath>

namespace zelv::test
{
namespace
{
// Uses the voice filter's own resonance-to-damping mapping, so only the filter's response is under
// test.
double analyticGainDb (double f, double sr, float fc, float q, bool highPass, bool twoStages)
{
    return filterGainDb (f, sr, fc, VoiceFilter::dampingFor (q), highPass, twoStages);
}

double measuredGainDb (double f, double sr, float fc, float q, bool highPass, bool twoStages)
{
    // Drives VoiceFilter::processChannel directly with a unit sine, starting from a zeroed state.
    const auto c = VoiceFilter::Coefficients::make (fc, sr, VoiceFilter::dampingFor (q));
    float state[2][2] {};
    const int settle = (int) sr; // one second for the low, resonant cases to settle
    // The measured span is a whole number of periods and roughly 0.1 s long: at 96000 Hz, 1000 Hz
    // gives a period of 96 and 100 periods, or 9600 samples; the span never falls below one
    // period.
    const int period = (int) std::lround (sr / f);
    const int measure = period * std::max (1, (int) (sr / 10 / period));
    std::vector<float> out ((size_t) measure);
    for (int i = 0; i < settle + measure; ++i)
    {
        const float x = (float) std::sin (juce::MathConstants<double>::twoPi * f * i / sr);
        // The 2x2 state array is passed as one flat pointer to its four floats.
        const float y = VoiceFilter::processChannel (x, c, &state[0][0], highPass, twoStages);
        if (i >= settle)
            out[(size_t) (i - settle)] = y;
    }
    // The input has amplitude 1, so the output amplitude is the gain itself.
    return 20.0 * std::log10 (sineAmplitude (out.data(), measure, f, sr));
}

struct FilterCase
{
    bool highPass;
    bool twoStages;
    float fc;
    float q;
    double f;
};

TEST (VoiceFilter, OneStageAndTwoStagesMatchTheAnalyticResponse)
{
    constexpr double sr = 96000.0;
    // Test frequencies divide the rate, so the measurement spans whole periods.
    const FilterCase cases[] = {
        { false, false, 1000.0f, 0.7f, 1000.0 },   { false, false, 1000.0f, 0.7f, 250.0 },
        { false, false, 1000.0f, 0.7f, 4000.0 },   { false, false, 1000.0f, 4.0f, 1000.0 },
        { false, false, 1000.0f, 4.0f, 800.0 },    { false, false, 1000.0f, 0.1f, 1000.0 },
        { false, false, 12000.0f, 2.0f, 12000.0 }, { false, false, 20000.0f, 0.7f, 16000.0 },
        { false, true, 1000.0f, 0.7f, 1000.0 },    { false, true, 1000.0f, 0.7f, 4000.0 },
        { false, true, 2000.0f, 4.0f, 2000.0 },    { false, true, 500.0f, 1.0f, 250.0 },
        { true, false, 1000.0f, 0.7f, 1000.0 },    { true, false, 1000.0f, 0.7f, 250.0 },
        { true, false, 1000.0f, 4.0f, 1000.0 },    { true, false, 4000.0f, 0.1f, 2000.0 },
        { true, true, 1000.0f, 0.7f, 1000.0 },     { true, true, 1000.0f, 0.7f, 500.0 },
        { true, true, 3000.0f, 4.0f, 3000.0 },     { true, true, 200.0f, 0.7f, 1000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.highPass ? "HP" : "LP") << (c.twoStages ? " 24 dB" : " 12 dB") << " fc "
                                         << c.fc << " Q " << c.q << " at " << c.f << " Hz");
        const double expected = analyticGainDb (c.f, sr, c.fc, c.q, c.highPass, c.twoStages);
        EXPECT_NEAR (measuredGainDb (c.f, sr, c.fc, c.q, c.highPass, c.twoStages), expected, 0.1);
    }
    // The resonance peak: at the cutoff one stage gives 1 / k.
    EXPECT_NEAR (analyticGainDb (1000.0, sr, 1000.0f, 4.0f, false, false), 20.0 * std::log10 (4.0), 1.0e-3);
}

TEST (VoiceFilter, DampingFromResonance)
{
    // 1 / 0.1 is exactly 10, so the boundary value and everything below it give the same damping.
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (0.1f), 10.0f);
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (0.099f), 10.0f);
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (-5.0f), 10.0f);
    // Q 0.5 gives a damping of 2; Q is capped at 4, so both 4 and 40 give 0.25.
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (0.5f), 2.0f);
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (4.0f), 0.25f);
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (40.0f), 0.25f);
}

TEST (VoiceFilter, CutoffStaysBelowNyquistAtEveryRate)
{
    EXPECT_FLOAT_EQ (VoiceFilter::maxCutoffFor (88200.0), 20000.0f);
    // g is tan(pi fc / sr): tan(pi * 20000 / 88200) is about 0.8637.
    EXPECT_NEAR (VoiceFilter::Coefficients::make (20000.0f, 88200.0, 1.0f).g, 0.8637f, 1.0e-4f);
    // At low rates the top cutoff stays below Nyquist, so the tan in g stays finite and positive.
    for (const double sr : { 16000.0, 22050.0, 32000.0, 44100.0 })
    {
        const float top = VoiceFilter::maxCutoffFor (sr);
        EXPECT_LT (top, 0.5 * sr);
        const auto c = VoiceFilter::Coefficients::make (top, sr, 0.25f);
        EXPECT_TRUE (std::isfinite (c.g));
        EXPECT_GT (c.g, 0.0f);
    }
}

//==============================================================================
// Through the voice.

struct CutoffCase
{
    const char* name;
    int note;
    float keyFollow;
    int cc74; // -1: not sent
    float envAmount;
    double expectedFactor;
};

TEST (VoiceFilterInVoice, KeyFollowControllerAndEnvelopeShiftTheCutoff)
{
    // The expected factors are octaves as powers of two: key follow 1 at note 72 is one octave
    // above 60, giving 2, and key follow 0.5 twenty-four notes up also gives 2. CC74 is centred on
    // 64 with 32 steps per octave, so 0 gives 0.25, 127 gives 2^(63/32), and 96 plus one octave of
    // key follow gives 4. An envelope amount of 1 pins the cutoff at 20000 Hz, and -0.4 sends it
    // two octaves down.
    const CutoffCase cases[] = {
        { "plain", 60, 0.0f, -1, 0.0f, 1.0 },
        { "key follow 1 at note 72", 72, 1.0f, -1, 0.0f, 2.0 },
        { "key follow 1 at note 48", 48, 1.0f, -1, 0.0f, 0.5 },
        { "key follow 0.5 at note 84", 84, 0.5f, -1, 0.0f, 2.0 },
        { "controller 74 at 0", 60, 0.0f, 0, 0.0f, 0.25 },
        { "controller 74 at 127", 60, 0.0f, 127, 0.0f, std::pow (2.0, 63.0 / 32.0) },
        { "controller 74 at 96 with key follow", 72, 1.0f, 96, 0.0f, 4.0 },
        { "envelope amount 1 at sustain 1 clamps", 60, 0.0f, -1, 1.0f, 20000.0 / 1000.0 },
        { "envelope amount -0.4", 60, 0.0f, -1, -0.4f, 0.25 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VoiceRig rig (96000.0);
        rig.useSinePatch();
        rig.set ("filter_cutoff", 1000.0f);
        rig.set ("filter_keyfollow", c.keyFollow);
        rig.set ("filter_env_amount", c.envAmount);
        rig.set ("filter_attack", 0.001f);
        rig.set ("filter_sustain", 1.0f);
        rig.noteOn (c.note);
        if (c.cc74 >= 0) // controllers reach only the voices sounding on their channel
            rig.controller (74, c.cc74);
        rig.render (2048);
        // Compares as a ratio, to a relative error of 1e-4.
        EXPECT_NEAR (rig.voice().getLastCutoff() / (1000.0 * c.expectedFactor), 1.0, 1.0e-4);
    }
}

TEST (VoiceFilterInVoice, CutoffIsClampedBelowNyquistAtALowVoiceRate)
{
    // At a voice rate of 16000 Hz the cutoff must stay at or below 7200 Hz, and with Q 4 the
    // output must stay finite and still audible.
    VoiceRig rig (16000.0);
    rig.useSinePatch();
    rig.set ("filter_resonance", 4.0f);
    rig.noteOn (69);
    const auto out = rig.render (16000);
    EXPECT_LE (rig.voice().getLastCutoff(), 0.45f * 16000.0f);
    EXPECT_TRUE (std::isfinite (out.getMagnitude (0, 0, out.getNumSamples())));
    EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.1f);
}

// A filter set-up of the voice: type (0 low-pass, 1 high-pass), slope (0 12 dB, 1 24 dB), resonance.
struct VoiceResponseCase
{
    int type;
    int slope;
    float q;
};

// The voice wires type, slope and resonance into the filter: the level of a
// sine at the cutoff, relative to the open filter, follows the analytic response.
TEST (VoiceFilterInVoice, TypeSlopeAndResonanceReachTheFilter)
{
    constexpr double sr = 96000.0;
    const double f = 440.0;
    const VoiceResponseCase cases[] = {
        { 0, 0, 0.7f }, { 0, 1, 0.7f }, { 0, 0, 4.0f }, { 1, 0, 2.0f }, { 1, 1, 0.7f }
    };
    // Renders one second to settle, then measures the 440 Hz tone of note 69 over a quarter
    // second.
    auto levelAt = [&] (const VoiceResponseCase& c, float cutoff)
    {
        VoiceRig rig (sr);
        rig.useSinePatch();
        rig.set ("filter_type", (float) c.type);
        rig.set (c.type == 0 ? "filter_slope_lp" : "filter_slope_hp", (float) c.slope);
        rig.set ("filter_resonance", c.q);
        rig.set ("filter_cutoff", cutoff);
        rig.noteOn (69);
        rig.render ((int) sr);
        const auto out = rig.render ((int) sr / 4);
        return sineAmplitude (out.getReadPointer (0), out.getNumSamples(), f, sr);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " slope " << c.slope << " Q " << c.q);
        const bool hp = c.type == 1;
        // The filter is fully open for its type (20 Hz for high-pass, 20000 Hz for low-pass), so
        // the ratio cancels every other gain in the voice.
        const float reference = hp ? 20.0f : 20000.0f;
        const double measured = 20.0 * std::log10 (levelAt (c, 440.0f) / levelAt (c, reference));
        // The expected value is the same ratio, taken from the analytic response.
        const double expected = analyticGainDb (f, sr, 440.0f, c.q, hp, c.slope == 1)
                                - analyticGainDb (f, sr, reference, c.q, hp, c.slope == 1);
        EXPECT_NEAR (measured, expected, 0.1);
    }
}

// How the voice reaches its filter: a steady cutoff takes one coefficient set
// per chunk, a moving one (here by a hair) a set per sample; oscillator 1's bus
// share runs the bus channels.
struct FilterPath
{
    const char* name;
    bool movingCutoff;
    float fxPan;
    int channel;
};

// A sine through the voice's own filter, its level against the analytic
// response, at resonances where the second stage's fixed damping and the
// resonant one part company.
TEST (VoiceFilterInVoice, ResponseFollowsTheAnalyticOneAtEveryResonanceSlopeAndType)
{
    constexpr double sr = 96000.0;
    constexpr int note = 93;
    const double f = OrviksynthVoice::frequencyOfNote (note); // 1760 Hz
    constexpr int lp = 0, hp = 1, dB12 = 0, dB24 = 1;
    const VoiceResponseCase rows[] = {
        { lp, dB12, 0.1f }, { lp, dB12, 1.0f }, { lp, dB12, 4.0f }, { lp, dB24, 0.1f }, { lp, dB24, 0.5f },
        { lp, dB24, 2.0f }, { lp, dB24, 4.0f }, { hp, dB12, 0.1f }, { hp, dB12, 4.0f }, { hp, dB24, 0.1f },
        { hp, dB24, 0.5f }, { hp, dB24, 2.0f }, { hp, dB24, 4.0f },
    };
    // The cutoff is f / ratio: at 1760 Hz, a ratio of 0.25 gives 7040 Hz and a ratio of 4 gives
    // 440 Hz.
    const double ratios[] = { 0.25, 0.7, 1.0, 1.4, 4.0 }; // sine frequency over cutoff
    // The third path pans oscillator 1 fully to bus B and reads channel 4 instead of channel 0.
    const FilterPath paths[] = { { "steady cutoff", false, 0.0f, 0 },
                                 { "per-sample cutoff", true, 0.0f, 0 },
                                 { "bus B", false, -1.0f, 4 } };

    struct Level
    {
        double amplitude, cutoff, q;
    };
    auto measure = [&] (const FilterPath& path, int type, int slope, float q, float cutoff)
    {
        VoiceRig rig (sr);
        rig.useSinePatch();
        rig.set ("osc1_fx_pan", path.fxPan);
        rig.set ("filter_type", (float) type);
        rig.set (type == 0 ? "filter_slope_lp" : "filter_slope_hp", (float) slope);
        rig.set ("filter_resonance", q);
        rig.set ("filter_cutoff", cutoff);
        if (path.movingCutoff) // a wobble of 0.0002 octaves, far below the tolerance
        {
            rig.set ("lfo1_depth", 0.01f);
            rig.setSlot (1, modsrc::lfo1, moddest::cutoff, 0.01f);
        }
        rig.noteOn (note);
        rig.render (rig.samples (0.1));
        const auto out = rig.render (rig.samples (0.05));
        // The expected response uses the cutoff and resonance that the parameters hold, not the
        // values that were requested.
        return Level { sineAmplitude (out.getReadPointer (path.channel), out.getNumSamples(), f, sr),
                       rig.get ("filter_cutoff"), rig.get ("filter_resonance") };
    };

    for (const auto& path : paths)
    {
        // The open low-pass filter is the reference level.
        const auto open = measure (path, lp, dB12, 0.7f, 20000.0f);
        // Subtracting the open filter's own small response at f leaves the voice's gain without
        // its filter.
        const auto openDb =
            20.0 * std::log10 (open.amplitude) - filterGainDb (f, sr, open.cutoff, dampingOf (open.q), false, false);

        for (const auto& row : rows)
        {
            for (const auto ratio : ratios)
            {
                SCOPED_TRACE (testing::Message() << path.name << (row.type == lp ? ", LP " : ", HP ")
                                                 << (row.slope == dB24 ? "24 dB" : "12 dB") << ", Q " << row.q
                                                 << ", at " << ratio << " x cutoff");
                const auto level = measure (path, row.type, row.slope, row.q, (float) (f / ratio));
                const auto expected =
                    filterGainDb (f, sr, level.cutoff, dampingOf (level.q), row.type == hp, row.slope == dB24);
                // Each filtered level, taken relative to the voice's unfiltered gain, must match
                // the analytic response within 0.05 dB.
                EXPECT_NEAR (20.0 * std::log10 (level.amplitude) - openDb, expected, 0.05);
            }
        }
    }
}
} // namespace
} // namespace zelv::test
