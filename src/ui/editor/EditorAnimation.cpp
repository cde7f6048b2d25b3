/*
 * Turns a stored flash start time into a brightness between 0 and 1 through editorclock and a
 * three-part envelope, and moves other animated values one fixed step per tick.
 */
#include "ui/editor/EditorAnimation.h"

#include <algorithm>
#include <cmath>

namespace zelv::animation
{
float envelope (float t, FlashShape shape) noexcept
{
    if (! (t >= 0.0f) || t >= shape.fall)
        return 0.0f;
    if (t < shape.rise)
    {
        const float x = t / shape.rise;
        // Smoothstep: halfway through the rise (x = 0.5) it gives 0.5.
        return (3.0f - 2.0f * x) * x * x;
    }
    if (t < shape.hold)
        return 1.0f;
    // For ignite at t = 0.45 s, u = 0.5 and the value is 0.25.
    const float u = 1.0f - (t - shape.hold) / (shape.fall - shape.hold);
    return u * u;
}

float flashValue (editorclock::Ms& start, editorclock::Ms now, FlashShape shape) noexcept
{
    if (start == editorclock::never)
        return 0.0f;

    const float t = editorclock::secondsSince (now, start);
    if (! (t >= 0.0f) || t >= shape.fall)
    {
        start = editorclock::never;
        return 0.0f;
    }
    return envelope (t, shape);
}

float approach (float value, float target, float stepUp, float stepDown) noexcept
{
    if (! std::isfinite (value))
        return target;
    if (value < target)
        return std::min (value + stepUp, target);
    if (value > target)
        return std::max (value - stepDown, target);
    return value;
}
} // namespace zelv::animation
