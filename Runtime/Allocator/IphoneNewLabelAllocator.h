#pragma once
// IphoneNewLabelAllocator ("IOS new_delete"): serves the global operator new
// and delete label straight from the system heap.
//
// Ownership: the manager asks every allocator whether it owns a pointer that
// may have come from anywhere, and the system heap can only be asked about
// its own blocks. So this allocator records the blocks it handed out in an
// address map and answers Contains from it; malloc_usable_size is only ever
// called on a recorded block.
//
// Threads: any thread; the address map has its own lock. No statistics.

#include "Runtime/Allocator/AddressMap.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name);

    void* Allocate(uint64_t size, int32_t alignment) override;
    void* Reallocate(void* ptr, uint64_t size, int32_t alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    uint64_t BlockSize(const void* ptr) const override;
    uint64_t OverheadBytes() const override;

private:
    bool Record(void* ptr);
    bool Forget(void* ptr);

    mutable Mutex m_Mutex;
    AddressMap m_Blocks;
};
