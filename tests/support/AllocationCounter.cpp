/*
 * Replaces the C allocator entry points and every global operator new and delete with versions
 * that forward to glibc's __libc_ functions, and that first bump a per-thread tally whenever at
 * least one AllocationCounter is alive on the calling thread. AllocationCounter records the tally
 * when it is constructed or reset and reports the difference. Its constructor and destructor raise
 * and lower the per-thread number of live counters. Nested counters share the one tally, so each
 * sees every allocation since its own start. With ZELVARON_COUNTS_ALLOCATIONS at 0 nothing is
 * replaced, the tally stays 0 and count() returns 0.
 */
#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

namespace
{
// Number of live counters on this thread; allocations are tallied only while it is above zero.
thread_local int activeCounters = 0;
// Only ever grows; counters never clear it but subtract their own starting value from it.
thread_local std::size_t allocations = 0;
} // namespace

#if ZELVARON_COUNTS_ALLOCATIONS

// glibc's own allocator entry points; the replacements below count and
// forward to them. JUCE's containers allocate with malloc/realloc, the
// standard library with operator new: both are counted.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void __libc_free (void*);
}

namespace
{
inline void noteAllocation() noexcept
{
    if (activeCounters > 0)
        ++allocations;
}

void* allocateOrThrow (std::size_t size)
{
    noteAllocation();
    // A zero-byte request asks for one byte, so operator new still returns a distinct non-null
    // pointer for size 0.
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    // A throwing operator new must report failure with bad_alloc rather than return null.
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    // Alignments below the pointer size are raised to it, so on a 64-bit build an alignment of 4
    // becomes 8.
    const auto align =
        static_cast<std::size_t> (alignment) < sizeof (void*) ? sizeof (void*) : static_cast<std::size_t> (alignment);
    if (void* p = __libc_memalign (align, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

//==============================================================================
extern "C"
{
    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size) noexcept
    {
        // A zero-size realloc is not tallied as an allocation.
        if (size != 0)
            noteAllocation();
        return __libc_realloc (p, size);
    }

    // Frees, like every operator delete below, forward straight to glibc and are never counted.
    void free (void* p) noexcept { __libc_free (p); }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** out, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        void* p = __libc_memalign (alignment, size);
        // Failure is reported through the return code, and *out is left untouched.
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAlignedOrThrow (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    // The nothrow aligned forms reuse the throwing helper and turn its bad_alloc into a null
    // result.
    try
    {
        return allocateAlignedOrThrow (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try
    {
        return allocateAlignedOrThrow (size, alignment);
    }
    catch (...)
    {
        return nullptr;
    }
}

void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free (p); }
#endif

namespace zelv::test
{
// The start is taken from the tally before this counter becomes active, so construction itself is
// not counted.
AllocationCounter::AllocationCounter() noexcept : start (allocations) { ++activeCounters; }

// The destructor only lowers the live count; the shared tally keeps its value for any outer
// counter.
AllocationCounter::~AllocationCounter() { --activeCounters; }

// For example, started at 10 with the tally now at 13, this returns 3.
std::size_t AllocationCounter::count() const noexcept { return allocations - start; }

// Later counts start from the present tally, and earlier allocations drop out.
void AllocationCounter::reset() noexcept { start = allocations; }
} // namespace zelv::test
