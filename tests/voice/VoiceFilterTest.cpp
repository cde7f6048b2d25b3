// The voice filter against the analytic response of the bilinear
// state-variable filter, and the cutoff paths through the voice.

#include <gtest/gtest.h>

#include "voice/VoiceFilter.h"
#include "voice/VoiceRig.h"

#include <cmath>
#include <complex>

namespace zelv::test
{
namespace
{
using cd = std::complex<double>;

// The trapezoidal SVF is the bilinear transform of 1 / (s^2 + k s + 1) with the
// cutoff prewarped: the response at f is the analog one at tan(pi f / sr) / g.
cd stageResponse (double f, double sr, double g, double k, bool highPass)
{
    const double w = std::tan (juce::MathConstants<double>::pi * f / sr) / g;
    const cd s (0.0, w);
    const cd denominator = s * s + k * s + 1.0;
    return highPass ? (s * s) / denominator : 1.0 / denominator;
}

double analyticGainDb (double f, double sr, float fc, float q, bool highPass, bool twoStages)
{
    const auto c = VoiceFilter::Coefficients::make (fc, sr, VoiceFilter::dampingFor (q));
    auto h = stageResponse (f, sr, c.g, c.k, highPass);
    if (twoStages)
        h *= stageResponse (f, sr, c.g, std::sqrt (2.0), highPass);
    return 20.0 * std::log10 (std::abs (h));
}

double measuredGainDb (double f, double sr, float fc, float q, bool highPass, bool twoStages)
{
    const auto c = VoiceFilter::Coefficients::make (fc, sr, VoiceFilter::dampingFor (q));
    float state[2][2] {};
    const int settle = (int) sr; // one second for the low, resonant cases to settle
    const int period = (int) std::lround (sr / f);
    const int measure = period * std::max (1, (int) (sr / 10 / period));
    std::vector<float> out ((size_t) measure);
    for (int i = 0; i < settle + measure; ++i)
    {
        const float x = (float) std::sin (juce::MathConstants<double>::twoPi * f * i / sr);
        const float y = VoiceFilter::processChannel (x, c, &state[0][0], highPass, twoStages);
        if (i >= settle)
            out[(size_t) (i - settle)] = y;
    }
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
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (0.1f), 10.0f);
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (0.099f), 10.0f);
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (-5.0f), 10.0f);
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (0.5f), 2.0f);
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (4.0f), 0.25f);
    EXPECT_FLOAT_EQ (VoiceFilter::dampingFor (40.0f), 0.25f);
}

TEST (VoiceFilter, CutoffStaysBelowNyquistAtEveryRate)
{
    EXPECT_FLOAT_EQ (VoiceFilter::maxCutoffFor (88200.0), 20000.0f);
    EXPECT_NEAR (VoiceFilter::Coefficients::make (20000.0f, 88200.0, 1.0f).g, 0.8637f, 1.0e-4f);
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
        EXPECT_NEAR (rig.voice().getLastCutoff() / (1000.0 * c.expectedFactor), 1.0, 1.0e-4);
    }
}

TEST (VoiceFilterInVoice, CutoffIsClampedBelowNyquistAtALowVoiceRate)
{
    VoiceRig rig (16000.0);
    rig.useSinePatch();
    rig.set ("filter_resonance", 4.0f);
    rig.noteOn (69);
    const auto out = rig.render (16000);
    EXPECT_LE (rig.voice().getLastCutoff(), 0.45f * 16000.0f);
    EXPECT_TRUE (std::isfinite (out.getMagnitude (0, 0, out.getNumSamples())));
    EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.1f);
}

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
        const float reference = hp ? 20.0f : 20000.0f;
        const double measured = 20.0 * std::log10 (levelAt (c, 440.0f) / levelAt (c, reference));
        const double expected = analyticGainDb (f, sr, 440.0f, c.q, hp, c.slope == 1)
                                - analyticGainDb (f, sr, reference, c.q, hp, c.slope == 1);
        EXPECT_NEAR (measured, expected, 0.1);
    }
}
} // namespace
} // namespace zelv::test
