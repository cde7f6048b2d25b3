#pragma once

#include "ui/editor/EditorClock.h"

// The small pieces of arithmetic the animation timer is made of: the flash
// envelope and the fixed-step approach towards a target.
namespace zelv::animation
{
// A flash rises smoothly for `rise` seconds, stays at 1 until `hold` and
// falls as a square to 0 at `fall`.
struct FlashShape
{
    float rise, hold, fall;
};

inline constexpr FlashShape ignite { 0.3f, 0.3f, 0.6f };
inline constexpr FlashShape flicker { 0.2f, 1.0f, 2.5f };
inline constexpr FlashShape button { 0.12f, 0.5f, 1.6f };

// The envelope at `t` seconds after the start; 0 before the start and from `fall` on.
float envelope (float t, FlashShape shape) noexcept;

// The flash started at `start` (editorclock::never: none) as seen at `now`.
// Once the flash has ended, `start` is cleared to never: a start time kept
// for ever would, after 24.8 days, read as a start in the future and light
// the flash again.
float flashValue (editorclock::Ms& start, editorclock::Ms now, FlashShape shape) noexcept;

// One tick of a value moving towards `target` by fixed steps, stopping exactly
// on it. A non-finite value jumps to the target.
float approach (float value, float target, float stepUp, float stepDown) noexcept;
} // namespace zelv::animation
