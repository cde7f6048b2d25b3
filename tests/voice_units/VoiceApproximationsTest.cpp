// The approximations that replace per-sample exponentials and tangents:
// relative error at most 1e-6 over their whole range.
#include <gtest/gtest.h>

#include "voice/Glide.h"
#include "voice/VoiceFilter.h"
#include "voice/VoiceLanes.h"

#include <cmath>
#include <vector>

namespace
{
// Relative rather than absolute error, so the 1e-6 bound weighs outputs near 20 Hz and near the
// top of the range alike; a zero reference would give infinity or NaN.
double relativeError (double value, double reference) { return std::abs (value - reference) / std::abs (reference); }

TEST (VoiceApproximations, Exp2TrackOverTheCutoffRange)
{
    // 4001 exponents from -20 to +20 in steps of 0.01 (i = 4000 gives -20 + 40 = 20); y is sized
    // to that count before exp2Track writes into it.
    std::vector<float> x, y (4001);
    for (int i = 0; i <= 4000; ++i)
        x.push_back (-20.0f + 0.01f * (float) i);

    voicelanes::exp2Track (x.data(), y.data(), (int) x.size());

    double worst = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        worst = std::max (worst, relativeError (y[i], std::exp2 ((double) x[i])));

    EXPECT_LE (worst, 1.0e-6);
}

TEST (VoiceApproximations, FilterCoefficientsFollowTheExactTangent)
{
    for (const double rate : { 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        const auto maxCutoff = VoiceFilter::maxCutoffFor (rate);

        // Exponents from 20 Hz to past the top of the range around a 1 kHz base.
        std::vector<float> exponent;
        // exponent gets exactly maxChunk entries, so the fixed-size output arrays below are filled
        // completely by one pass.
        for (int i = 0; i < voicelanes::maxChunk; ++i)
            exponent.push_back (-5.7f + 0.09f * (float) i);

        float g[voicelanes::maxChunk], h1[voicelanes::maxChunk], h2[voicelanes::maxChunk], fc[voicelanes::maxChunk];
        voicelanes::FilterTrackPass pass;
        pass.exponent = exponent.data();
        pass.numSamples = (int) exponent.size();
        pass.cutoffBase = 1000.0f;
        pass.cutoffMin = VoiceFilter::minCutoffFor (rate);
        pass.cutoffMax = maxCutoff;
        pass.piOverRate = (float) (juce::MathConstants<double>::pi / rate);
        pass.damping = 0.5f;
        pass.g = g;
        pass.h1 = h1;
        pass.h2 = h2;
        pass.cutoff = fc;
        voicelanes::filterTrack (pass);

        double worst = 0.0;
        for (int i = 0; i < pass.numSamples; ++i)
        {
            // The reference repeats the clamp to [cutoffMin, maxCutoff] in double precision, so
            // exponents past the top are compared against the clamped exact coefficients rather
            // than the raw exponential.
            const auto cutoff = juce::jlimit ((double) pass.cutoffMin, (double) maxCutoff,
                                              1000.0 * std::exp2 ((double) exponent[(size_t) i]));
            const auto exact = VoiceFilter::Coefficients::make ((float) cutoff, rate, 0.5f);
            worst = std::max ({ worst, relativeError (fc[i], cutoff), relativeError (g[i], exact.g),
                                relativeError (h1[i], exact.h1), relativeError (h2[i], exact.h2) });
        }

        EXPECT_LE (worst, 1.0e-6);
    }
}

TEST (VoiceApproximations, GlideRatioFollowsTheExactExponential)
{
    // Two octaves down over two seconds at 192 kHz, across chunks of every size.
    Glide glide;
    glide.start (880.0, 220.0, 2.0, 192000.0);
    double ratio[voicelanes::maxChunk];
    double worst = 0.0;
    int samples = 0;

    // chunk runs 1, 2, ..., maxChunk, then back to 1, because chunk % maxChunk + 1 maps maxChunk
    // to 1; the chunk boundaries therefore fall at many different points of the glide.
    for (int chunk = 1; glide.isGliding(); chunk = chunk % voicelanes::maxChunk + 1)
    {
        glide.render (ratio, chunk);
        for (int i = 0; i < chunk; ++i)
        {
            ++samples;
            // Two seconds at 192 kHz is 384000 samples, and the expected distance falls linearly
            // from 2 octaves to 0 and then holds at 0; for example sample 192000 expects 1 octave,
            // a ratio of 2.
            const auto octaves = std::max (0.0, 2.0 - 2.0 * samples / 384000.0);
            worst = std::max (worst, relativeError (ratio[i], std::exp2 (octaves)));
        }
    }

    EXPECT_EQ (glide.getOctaves(), 0.0);
    // The total sample count may differ from 384000 by up to 128, while the ratio is still checked
    // sample by sample against the linear ramp.
    EXPECT_NEAR (samples, 384000, 128);
    EXPECT_LE (worst, 1.0e-6);
}
} // namespace
