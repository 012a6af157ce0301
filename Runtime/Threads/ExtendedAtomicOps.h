#pragma once
// Low-level atomic helpers shared by the lock-free containers and the stream
// buffer. Any thread may call them.
//
// The lock-free stack and queue keep {pointer, change counter} as one 16-byte
// unit updated with cmpxchg16b (`-mcx16`). GCC's 16-byte std::atomic is not
// lock-free (it calls libatomic), so the pair goes through the __sync builtin,
// which the compiler inlines as `lock cmpxchg16b` and which is a full barrier.

#include <cstdint>

// Full memory barrier (loads and stores on both sides stay on their side).
inline void AtomicMemoryBarrier()
{
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

// Waits a little after a lost compare-and-swap, twice as long after each
// further loss (up to 64 pauses): threads contending for one cache line then
// take turns instead of pulling it away from each other on every try.
class AtomicBackoff
{
public:
    void Pause()
    {
        for (uint32_t i = 0; i < m_Pauses; ++i)
        {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        }
        if (m_Pauses < 64)
            m_Pauses *= 2;
    }

private:
    uint32_t m_Pauses = 1;
};

// {pointer, counter} as one 16-byte unit.
struct alignas(16) AtomicPointerPair
{
    void* pointer;
    uint64_t counter;
};
static_assert(sizeof(AtomicPointerPair) == 16, "the pair must be one 16-byte unit");

// Reads the pair as two 8-byte atomic loads (counter first). The halves may
// come from different moments; callers only use the result as the expected
// value of AtomicCompareExchangePair, which then fails, and they only follow
// the pointer into nodes that are never freed while the container lives.
inline AtomicPointerPair AtomicLoadPair(const AtomicPointerPair* pair)
{
    AtomicPointerPair result;
    result.counter = __atomic_load_n(&pair->counter, __ATOMIC_ACQUIRE);
    result.pointer = __atomic_load_n(&pair->pointer, __ATOMIC_ACQUIRE);
    return result;
}

// One cmpxchg16b: when *pair equals expected it becomes desired and true is
// returned; otherwise expected receives the current value (one consistent
// snapshot) and false is returned.
inline bool AtomicCompareExchangePair(AtomicPointerPair* pair, AtomicPointerPair& expected, AtomicPointerPair desired)
{
    unsigned __int128 expectedBits;
    unsigned __int128 desiredBits;
    __builtin_memcpy(&expectedBits, &expected, 16);
    __builtin_memcpy(&desiredBits, &desired, 16);
    unsigned __int128 previous = __sync_val_compare_and_swap(reinterpret_cast<unsigned __int128*>(pair),
                                                             expectedBits, desiredBits);
    if (previous == expectedBits)
        return true;
    __builtin_memcpy(&expected, &previous, 16);
    return false;
}
