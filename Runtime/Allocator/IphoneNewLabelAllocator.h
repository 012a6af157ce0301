#pragma once
// IphoneNewLabelAllocator ("IOS new_delete"): serves the global operator new
// and delete label straight from the system heap.
//
// Ownership: the manager asks every allocator whether it owns a pointer that
// may have come from anywhere, and the system heap can only be asked about
// its own blocks (malloc_usable_size on a foreign pointer is undefined). So
// each block carries a 16-byte header right before the user pointer:
//   {u64 tag = user address XOR a constant, u64 distance from the raw block}
// Contains compares the tag with the one the address must have; the tag is
// cleared when the block is freed, so a stale header never matches. Every
// engine block has at least 16 readable bytes in front of its user pointer
// (a header, a pool or a system heap chunk header), so the test reads no
// memory it may not. No lock is taken.
//
// Threads: any thread. No statistics.

#include "Runtime/Allocator/BaseAllocator.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(uint64_t size, int32_t alignment) override;
    void* Reallocate(void* ptr, uint64_t size, int32_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    // Usable bytes of the system heap block after the user pointer.
    uint64_t BlockSize(const void* ptr) const override;
};
