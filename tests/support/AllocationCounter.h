#pragma once

// Counts heap allocations made by the current thread. The test program's
// global operator new and delete are replaced (AllocationCounter.cpp) with
// versions that count while any counter is alive on the calling thread, so
// other threads (JUCE's timers, the test runner) never disturb a count.
//
// Under AddressSanitizer the allocator belongs to the sanitizer: nothing is
// replaced and nothing is counted (see isAvailable).

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ZELVARON_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZELVARON_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef ZELVARON_COUNTS_ALLOCATIONS
#define ZELVARON_COUNTS_ALLOCATIONS 1
#endif

namespace zelv::test
{
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    // False in a sanitizer build, where allocations cannot be counted.
    static constexpr bool isAvailable() noexcept { return ZELVARON_COUNTS_ALLOCATIONS != 0; }

    // Allocations on this thread since construction (or the last reset).
    std::size_t count() const noexcept;
    void reset() noexcept;

private:
    std::size_t start;
};
} // namespace zelv::test
