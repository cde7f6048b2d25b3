#pragma once

#include <cmath>

//==============================================================================
/**
    sin (2 pi t) for a phase t in cycles, as an inlined polynomial.

    Folded onto a quarter cycle and evaluated with the Taylor series up to the
    19th power, the error stays below 1e-15, far under a float's resolution,
    at about a third of the cost of std::sin. Phases outside [0, 1) are
    wrapped first.
*/
inline double cycleSine (double t) noexcept
{
    if (! (t >= 0.0 && t < 1.0))
        t -= std::floor (t);

    // sin (2 pi t) = -sin (2 pi x) with x = t - 0.5 in [-0.5, 0.5); the half
    // beyond a quarter cycle folds back by sin (pi - a) = sin (a).
    auto x = t - 0.5;

    if (x > 0.25)
        x = 0.5 - x;
    else if (x < -0.25)
        x = -0.5 - x;

    const auto a = 6.283185307179586476925 * x; // |a| <= pi / 2
    const auto a2 = a * a;

    // 1/3!, 1/5!, ... 1/19! with alternating signs.
    constexpr double c3 = -1.0 / 6.0, c5 = 1.0 / 120.0, c7 = -1.0 / 5040.0, c9 = 1.0 / 362880.0,
                     c11 = -1.0 / 39916800.0, c13 = 1.0 / 6227020800.0, c15 = -1.0 / 1307674368000.0,
                     c17 = 1.0 / 355687428096000.0, c19 = -1.0 / 121645100408832000.0;

    // Estrin's scheme: a short dependency chain, so the neighbouring work of a
    // sample loop overlaps it.
    const auto a4 = a2 * a2;
    const auto a8 = a4 * a4;
    const auto low = (c3 + c5 * a2) + (c7 + c9 * a2) * a4;
    const auto high = (c11 + c13 * a2) + (c15 + c17 * a2) * a4;
    const auto p = low + (high + c19 * a8) * a8;

    return -(a + a * a2 * p);
}
