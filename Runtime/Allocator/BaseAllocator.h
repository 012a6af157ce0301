#pragma once
// BaseAllocator: the interface every allocator of the memory manager
// implements. The manager (MemoryManager.h) never touches the system heap
// itself; it hands each request to one of these objects.
//
// Threads: each allocator documents its own thread safety. The statistics
// getters may be called from any thread; allocators that change their
// statistics under a lock take the same lock to read them.
//
// Alignment: the manager always passes a rounded alignment (0, or a multiple
// of 16); allocators used directly accept any power of two.

#include <cstdint>

class StackAllocator;

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Null when the allocator cannot serve the request.
    virtual void* Allocate(uint64_t size, int32_t alignment) = 0;
    // Null pointer allocates. Null result: the old block stays valid.
    virtual void* Reallocate(void* ptr, uint64_t size, int32_t alignment) = 0;
    virtual void Deallocate(void* ptr) = 0;
    // Frees the block when this allocator owns it; false otherwise (the block
    // is left alone).
    virtual bool TryDeallocate(void* ptr);
    // Whether ptr is the user pointer of a live block of this allocator.
    virtual bool Contains(const void* ptr) const = 0;
    // Size recorded for a live block of this allocator.
    virtual uint64_t BlockSize(const void* ptr) const = 0;
    // Whether the allocator can serve the calling thread.
    virtual bool IsReady() const { return true; }
    virtual bool VerifyIntegrity() { return true; }

    virtual uint64_t UsedBytes() const { return m_UsedBytes; }
    virtual uint64_t ReservedBytes() const { return m_ReservedBytes; }
    virtual uint64_t PeakUsedBytes() const { return m_PeakUsedBytes; }
    virtual uint64_t OverheadBytes() const { return m_OverheadBytes; }
    virtual int32_t AllocationCount() const { return m_AllocationCount; }

    // Hooks the memory manager calls around walks of the script heap; no
    // allocator needs them.
    virtual void ThreadLock() {}
    virtual void ThreadUnlock() {}

    // Per-thread temporary allocators (TLSAllocator) take the calling thread's
    // stack allocator here and destroy it on detach; others ignore both.
    virtual void AttachThread(StackAllocator* stackAllocator) { (void)stackAllocator; }
    virtual void DetachThread() {}
    // Once per frame (cleanup false) and once at shutdown (cleanup true).
    virtual void EndFrame(bool cleanup) { (void)cleanup; }
    // Reserved query; no allocator answers anything but 0.
    virtual uint64_t GetReservedQuery() const { return 0; }

    const char* GetName() const { return m_Name; }
    // Process-wide construction number, starting at 1.
    uint32_t GetIdentifier() const { return m_Identifier; }

protected:
    // Statistics helpers for allocators that keep the base fields.
    void RegisterAllocation(uint64_t usedBytes, uint64_t overheadBytes, uint64_t reservedBytes)
    {
        m_UsedBytes += usedBytes;
        m_OverheadBytes += overheadBytes;
        m_ReservedBytes += reservedBytes;
        m_AllocationCount += 1;
        if (m_UsedBytes > m_PeakUsedBytes)
            m_PeakUsedBytes = m_UsedBytes;
    }
    void RegisterDeallocation(uint64_t usedBytes, uint64_t overheadBytes, uint64_t reservedBytes)
    {
        m_UsedBytes -= usedBytes;
        m_OverheadBytes -= overheadBytes;
        m_ReservedBytes -= reservedBytes;
        m_AllocationCount -= 1;
    }

    const char* m_Name;
    uint32_t m_Identifier;
    int32_t m_AllocationCount = 0;
    uint64_t m_UsedBytes = 0;
    uint64_t m_ReservedBytes = 0;
    uint64_t m_PeakUsedBytes = 0;
    uint64_t m_OverheadBytes = 0;
};
