#pragma once

#include <cmath>

//==============================================================================
/**
    A set of one-pole smoothed values sharing one coefficient: each value
    moves towards its target by v += c (t - v) per sample and lands on the
    target once within 1e-5 of it. The set knows whether anything still moves,
    so a settled set costs nothing per sample.
*/
template <int numValues>
class SmootherSet
{
public:
    static constexpr float snapDistance = 1.0e-5f;

    void setCoefficient (float c) noexcept { coefficient = c; }
    float getCoefficient() const noexcept { return coefficient; }

    /** New targets take effect from the next process(); the set moves again. */
    void setTarget (int index, float target) noexcept
    {
        targets[index] = target;
        moving = true;
    }

    float getTarget (int index) const noexcept { return targets[index]; }
    float getCurrent (int index) const noexcept { return current[index]; }
    void setCurrent (int index, float value) noexcept
    {
        current[index] = value;
        moving = true;
    }

    /** Every value jumps to its target. */
    void snapToTargets() noexcept
    {
        for (int i = 0; i < numValues; ++i)
            current[i] = targets[i];
    }

    bool isMoving() const noexcept { return moving; }

    /** One sample's step of every value; returns false once all have arrived. */
    bool process() noexcept
    {
        if (! moving)
            return false;

        auto stillMoving = false;

        for (int i = 0; i < numValues; ++i)
        {
            auto& v = current[i];
            const auto t = targets[i];
            v += coefficient * (t - v);

            if (std::abs (t - v) < snapDistance)
                v = t;
            else
                stillMoving = true;
        }

        moving = stillMoving;
        return moving;
    }

private:
    float current[numValues] {};
    float targets[numValues] {};
    float coefficient = 0.01f;
    bool moving = true;
};
