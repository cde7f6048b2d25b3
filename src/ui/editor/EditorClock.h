#pragma once

#include <juce_core/juce_core.h>

// Editor time: values of the 32-bit millisecond counter. On Linux it wraps
// every 49.7 days of uptime, at any moment while the app runs, so times are
// only ever compared by their signed difference, and 0 is kept for "never":
// a real start time or deadline that happens to be 0 is stored as 1.
namespace zelv::editorclock
{
using Ms = juce::uint32;

inline constexpr Ms never = 0;

// `now` as a start time or deadline to store: never 0.
constexpr Ms stamp (Ms now) noexcept { return now == never ? Ms (1) : now; }

// A deadline `delayMs` after `now`, never 0.
constexpr Ms deadlineAfter (Ms now, int delayMs) noexcept { return stamp (now + (Ms) delayMs); }

// Milliseconds from `start` to `now`, right across a wrap of the counter
// (negative when `start` lies ahead).
constexpr juce::int32 elapsedMs (Ms now, Ms start) noexcept { return (juce::int32) (now - start); }

// Seconds since `start` for the animation envelopes; negative for "never".
inline float secondsSince (Ms now, Ms start) noexcept
{
    return start == never ? -1.0f : (float) elapsedMs (now, start) / 1000.0f;
}

// True once `now` is past a set deadline; a deadline of `never` is never past.
constexpr bool isPast (Ms now, Ms deadline) noexcept { return deadline != never && elapsedMs (now, deadline) > 0; }

// The counter the editor reads unless a test puts its own clock in place.
inline Ms systemCounter() noexcept { return juce::Time::getMillisecondCounter(); }
} // namespace zelv::editorclock
