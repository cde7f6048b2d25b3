#pragma once

// The analytic response of the voice's state-variable filter, for the tests
// that measure it through the voice.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace zelv::test
{
// The trapezoidal SVF is the bilinear transform of 1 / (s^2 + k s + 1) with the
// cutoff prewarped: the response at f is the analog one at tan(pi f / sr) / g.
inline std::complex<double> stageResponse (double f, double sr, double g, double k, bool highPass)
{
    const double w = std::tan (juce::MathConstants<double>::pi * f / sr) / g;
    const std::complex<double> s (0.0, w);
    const auto denominator = s * s + k * s + 1.0;
    return highPass ? (s * s) / denominator : 1.0 / denominator;
}

// Gain in dB at f of the filter at cutoff fc with damping k; the 24 dB slope
// adds a second stage of the same type with the fixed damping sqrt 2.
inline double filterGainDb (double f, double sr, double fc, double k, bool highPass, bool twoStages)
{
    const double g = std::tan (juce::MathConstants<double>::pi * fc / sr);
    auto h = stageResponse (f, sr, g, k, highPass);
    if (twoStages)
        h *= stageResponse (f, sr, g, std::sqrt (2.0), highPass);
    return 20.0 * std::log10 (std::abs (h));
}

// Damping from the resonance: 10 below 0.1, else 1 / min (Q, 4).
inline double dampingOf (double q) { return q < 0.1 ? 10.0 : 1.0 / std::min (q, 4.0); }
} // namespace zelv::test
