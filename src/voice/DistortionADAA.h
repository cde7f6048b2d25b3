#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace dist
{
/** Removes the Tube curve's offset so that it passes through zero. */
inline const double tanhTubeBias = std::tanh (1.1);

/** log(1 + exp(-2a)) for a >= 0 from piecewise polynomials: the two
        transcendental calls it replaces were most of the shaper's cost.
        Absolute error below 1e-13 (a test checks it), far inside what the
        antiderivative difference needs. */
struct SoftplusTable
{
    static constexpr int segmentsPerUnit = 8;
    static constexpr int degree = 8;
    // Past this, exp(-2a) is below half an ulp of a and the term vanishes.
    static constexpr double end = 20.0;
    static constexpr int numSegments = (int) end * segmentsPerUnit;

    double coefficients[numSegments][degree + 1];

    SoftplusTable() noexcept;

    double operator() (double a) const noexcept
    {
        if (! (a < end))
            return 0.0;

        const auto scaled = a * segmentsPerUnit;
        const auto index = (int) scaled;
        const auto t = 2.0 * (scaled - index) - 1.0; // -1..1 across the segment
        const auto* c = coefficients[index];
        auto y = c[degree];

        for (int k = degree - 1; k >= 0; --k)
            y = y * t + c[k];

        return y;
    }
};

extern const SoftplusTable softplus;
} // namespace dist

//==============================================================================
/**
    Memoryless saturation evaluated with first-order antiderivative
    anti-aliasing, followed by a DC blocker.

    One per oscillator copy and one for the sub oscillator; the state persists
    across notes.
*/
class DistortionADAA
{
public:
    enum CurveType
    {
        tube = 0,
        clip = 1,
        overdrive = 2
    };

    static constexpr double dcBlockerPole = 0.9997;

    DistortionADAA() = default;

    /** Back to the construction state. */
    void reset() noexcept
    {
        prevX = 0.0;
        prevF = 0.0;
        prevY = 0.0;
        dcState = 0.0;
        lastType = -1;
    }

    //==============================================================================
    /** Any type other than Clip and Overdrive is Tube. */
    static int normaliseType (int type) noexcept { return (type == clip || type == overdrive) ? type : tube; }

    /** ln cosh (w), finite for any finite w. */
    static double logCosh (double w) noexcept
    {
        const auto a = std::abs (w);
        return a + dist::softplus (a) - logOfTwo;
    }

    /** The curve of a type at a driven input v. */
    static double curve (int type, double v) noexcept
    {
        switch (normaliseType (type))
        {
            case clip:
                return juce::jlimit (-1.0, 1.0, v);

            case overdrive:
            {
                const auto y = 1.8 * v;
                const auto a = std::abs (y);

                if (a <= overdriveKnee)
                    return y;

                const auto s = overdriveKnee + overdriveSoftness * std::tanh ((a - overdriveKnee) / overdriveSoftness);
                return y < 0.0 ? -s : s;
            }

            default:
                return std::tanh (v + tubeOffset) - dist::tanhTubeBias;
        }
    }

    /** The antiderivative of curve (type, v). */
    static double antiderivative (int type, double v) noexcept
    {
        switch (normaliseType (type))
        {
            case clip:
            {
                const auto a = std::abs (v);
                return a <= 1.0 ? 0.5 * v * v : a - 0.5;
            }

            case overdrive:
            {
                const auto y = 1.8 * v;
                const auto a = std::abs (y);

                if (a <= overdriveKnee)
                    return 0.5 * y * y / 1.8;

                const auto z = (a - overdriveKnee) / overdriveSoftness;
                return (overdriveKnee * a + overdriveSoftness * overdriveSoftness * logCosh (z)
                        - 0.5 * overdriveKnee * overdriveKnee)
                       / 1.8;
            }

            default:
                return logCosh (v + tubeOffset) - dist::tanhTubeBias * v;
        }
    }

    //==============================================================================
    /** Block drive D from "fx_dist_drive" and the Dist Drive modulation sum; at least 0.1. */
    static float blockDrive (float driveParameter, float modulation) noexcept
    {
        return std::max (0.1f, std::max (0.1f, 1.0f + modulation) * driveParameter);
    }

    /** An oscillator's drive: a send of 1 multiplies the block drive by 12. */
    static float oscillatorDrive (float send, float driveOfBlock) noexcept
    {
        return (1.0f + 11.0f * send) * driveOfBlock;
    }

    /** The sub oscillator's drive with its own drive modulation sum. */
    static float subDrive (float send, float subDriveModulation, float driveOfBlock) noexcept
    {
        return (1.0f + 11.0f * send) * std::max (0.1f, 1.0f + subDriveModulation) * driveOfBlock;
    }

    //==============================================================================
    /** One shaped sample. A drive of 0 or below clears the state and gives 0. */
    float process (float x, float drive, int type) noexcept
    {
        if (! (drive > 0.0f))
        {
            reset();
            return 0.0f;
        }

        type = normaliseType (type);
        auto u = (double) drive * (double) x;

        if (! std::isfinite (u)) // keeps a non-finite input from poisoning the state
            u = 0.0;

        if (type != lastType)
        {
            prevF = antiderivative (type, prevX);
            lastType = type;
        }

        const auto fu = antiderivative (type, u);
        const auto du = u - prevX;

        // Nearly equal inputs make the difference quotient ill-conditioned;
        // the curve at the midpoint is used there instead.
        const auto y = std::abs (du) <= midpointTolerance ? curve (type, 0.5 * (u + prevX)) : (fu - prevF) / du;
        prevX = u;
        prevF = fu;

        dcState = dcBlockerPole * dcState + (y - prevY);
        prevY = y;
        return (float) dcState;
    }

    /** Dry/wet mix by the send: the dry input when the send is 0 (the state is
        left untouched), else (1 - send) x dry + send x shaped. */
    float mix (float x, float send, float drive, int type) noexcept
    {
        if (! (send > 0.0f))
            return x;

        return (1.0f - send) * x + send * process (x, drive, type);
    }

    //==============================================================================
    double prevX = 0.0;
    double prevF = 0.0;
    double prevY = 0.0;
    double dcState = 0.0;
    int lastType = -1;

    static constexpr double logOfTwo = 0.69314718055994530942;
    static constexpr double tubeOffset = 1.1;
    static constexpr double overdriveKnee = 0.55;
    static constexpr double overdriveSoftness = 0.45;
    static constexpr double midpointTolerance = 1.0e-5;
};
