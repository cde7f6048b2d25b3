#pragma once

// Measuring helpers for the voice unit tests: windowed spectra, alias levels
// and zero-crossing frequency estimates.

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace spectrum_probe
{
/** Magnitude spectrum (bins 0 .. N/2) of 2^order samples under a
        4-term Blackman-Harris window (side lobes below -92 dB). */
inline std::vector<double> magnitudeSpectrum (const std::vector<float>& signal, int order)
{
    const int size = 1 << order;
    jassert ((int) signal.size() >= size);

    std::vector<float> data ((size_t) size * 2, 0.0f);

    for (int n = 0; n < size; ++n)
    {
        const auto a = juce::MathConstants<double>::twoPi * n / (double) (size - 1);
        const auto w = 0.35875 - 0.48829 * std::cos (a) + 0.14128 * std::cos (2 * a) - 0.01168 * std::cos (3 * a);
        data[(size_t) n] = (float) (w * signal[(size_t) n]);
    }

    juce::dsp::FFT fft (order);
    fft.performFrequencyOnlyForwardTransform (data.data());

    return std::vector<double> (data.begin(), data.begin() + size / 2 + 1);
}

struct AliasReport
{
    double fundamental = 0; // magnitude of the fundamental's peak
    double worstAliasDb = 0; // strongest non-harmonic in-band peak, dB re the fundamental
    double worstAliasHz = 0;
};

/** Finds the strongest in-band component that is not a harmonic of f0. */
inline AliasReport analyseAliases (const std::vector<double>& magnitudes, double sampleRate, double f0,
                                   double bandLimitHz = 20000.0, int guardBins = 8)
{
    const auto fftSize = 2.0 * (double) (magnitudes.size() - 1);
    const auto binHz = sampleRate / fftSize;

    AliasReport report;
    const auto f0Bin = (int) std::lround (f0 / binHz);

    for (int b = f0Bin - guardBins; b <= f0Bin + guardBins; ++b)
        report.fundamental = std::max (report.fundamental, magnitudes[(size_t) b]);

    double worst = 0;
    const auto lastBin = (int) (bandLimitHz / binHz);

    for (int b = guardBins; b <= lastBin; ++b)
    {
        const auto hz = b * binHz;
        const auto nearestHarmonic = std::round (hz / f0) * f0;

        if (std::abs (hz - nearestHarmonic) <= guardBins * binHz)
            continue;

        if (magnitudes[(size_t) b] > worst)
        {
            worst = magnitudes[(size_t) b];
            report.worstAliasHz = hz;
        }
    }

    report.worstAliasDb = juce::Decibels::gainToDecibels (worst / report.fundamental, -400.0);
    return report;
}

/** Frequency from the rising zero crossings (linear interpolation) of a signal. */
inline double zeroCrossingFrequency (const std::vector<float>& signal, double sampleRate)
{
    double first = -1, last = -1;
    int crossings = 0;

    for (size_t n = 1; n < signal.size(); ++n)
    {
        const double a = signal[n - 1], b = signal[n];

        if (a < 0.0 && b >= 0.0)
        {
            const auto t = (double) (n - 1) + a / (a - b);

            if (first < 0)
                first = t;

            last = t;
            ++crossings;
        }
    }

    if (crossings < 2)
        return 0;

    return (double) (crossings - 1) * sampleRate / (last - first);
}
} // namespace spectrum_probe
