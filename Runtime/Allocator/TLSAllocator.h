#pragma once
// TLSAllocator<StackAllocator>: the allocator behind label TempAlloc. It
// forwards every request to the calling thread's own StackAllocator, found
// through a thread-local slot, so label TempAlloc never takes a lock.
//
// Threads: AttachThread and DetachThread run on the thread concerned (the
// memory manager calls them from MemoryManager::AttachThread/DetachThread);
// the table of attached allocators, used only for statistics, is guarded by
// one process-wide mutex. Only one instance may exist (the slot is
// process-wide); constructing another is logged.

#include "Runtime/Allocator/BaseAllocator.h"

#include <cstdint>

template<class UnderlyingAllocator>
class TLSAllocator : public BaseAllocator
{
public:
    enum { kMaxThreads = 128 };

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    // Null when the calling thread has no stack allocator.
    void* Allocate(uint64_t size, int32_t alignment) override;
    void* Reallocate(void* ptr, uint64_t size, int32_t alignment) override;
    void Deallocate(void* ptr) override;
    // False when the calling thread has no stack allocator (the manager then
    // tries TempJobAlloc).
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    uint64_t BlockSize(const void* ptr) const override;
    // The calling thread has a stack allocator.
    bool IsReady() const override;

    // Sums over every attached thread's allocator.
    uint64_t UsedBytes() const override;
    uint64_t ReservedBytes() const override;
    uint64_t OverheadBytes() const override;

    // Makes allocator the calling thread's and records it in the table (not
    // recorded when 128 threads are attached already).
    void AttachThread(StackAllocator* allocator) override;
    // Takes the calling thread's allocator out, destroys it and frees it
    // under label Manager.
    void DetachThread() override;
    void EndFrame(bool cleanup) override;

    // The calling thread's allocator, or null.
    UnderlyingAllocator* GetCurrentAllocator() const;
};

// The one instantiation the engine uses.
class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
