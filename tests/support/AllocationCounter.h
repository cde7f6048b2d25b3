#pragma once

// Counts heap allocations made by the current thread. The test program's
// global operator new and delete are replaced (AllocationCounter.cpp) with
// versions that count while any counter is alive on the calling thread, so
// other threads (JUCE's timers, the test runner) never disturb a count.

#include <cstddef>

namespace zelv::test
{
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    // Allocations on this thread since construction (or the last reset).
    std::size_t count() const noexcept;
    void reset() noexcept;

private:
    std::size_t start;
};
} // namespace zelv::test
