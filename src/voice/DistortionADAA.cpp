#include "voice/DistortionADAA.h"

namespace dist
{
// Each segment is fitted at Chebyshev nodes, then turned into plain powers of
// the segment's local coordinate so evaluation is one Horner loop.
SoftplusTable::SoftplusTable() noexcept
{
    constexpr int n = degree + 1;
    const double pi = juce::MathConstants<double>::pi;
    const double halfWidth = 0.5 / segmentsPerUnit;

    for (int segment = 0; segment < numSegments; ++segment)
    {
        const double centre = (segment + 0.5) / segmentsPerUnit;

        double values[n];
        for (int k = 0; k < n; ++k)
        {
            const double a = centre + halfWidth * std::cos (pi * (k + 0.5) / n);
            values[k] = std::log1p (std::exp (-2.0 * a));
        }

        // Chebyshev coefficients c_j of the interpolant.
        double cheb[n];
        for (int j = 0; j < n; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += values[k] * std::cos (pi * j * (k + 0.5) / n);
            cheb[j] = (j == 0 ? 1.0 : 2.0) * sum / n;
        }

        // Sum of c_j T_j(t) as powers of t, with T_j built by T_{j+1} = 2t T_j - T_{j-1}.
        double previous[n] = { 1.0 }; // T_0
        double current[n] = { 0.0, 1.0 }; // T_1
        double* power = coefficients[segment];
        std::fill (power, power + n, 0.0);
        power[0] += cheb[0];

        for (int j = 1; j < n; ++j)
        {
            for (int p = 0; p < n; ++p)
                power[p] += cheb[j] * current[p];

            double next[n] = {};
            for (int p = 0; p < n; ++p)
            {
                if (p + 1 < n)
                    next[p + 1] += 2.0 * current[p];
                next[p] -= previous[p];
            }
            std::copy (current, current + n, previous);
            std::copy (next, next + n, current);
        }
    }
}

const SoftplusTable softplus;
} // namespace dist
