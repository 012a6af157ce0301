#pragma once
// StackAllocator: one thread's scratch memory for label TempAlloc, a block
// taken from the system heap and handed out last in first out.
//
// Threads: only the owning thread touches a StackAllocator (the
// TLSAllocator gives every attached thread its own).
//
// Each allocation has a 16-byte header right before the user pointer: the
// previous top of the stack (u64) and the size word (u32, size << 1 | freed).
// Freeing the top pops it and every freed block below it; freeing a block in
// the middle only marks it, and its space returns once everything above has
// been popped. A request the block cannot hold is taken from the overflow
// allocator (the memory manager gives the TempJobAlloc allocator) and
// counted; at the next frame end with an empty stack the block grows so that
// it would have covered that demand. The block never shrinks.
//
// In a sanitizer build every byte of the block but the live blocks' own is
// poisoned, headers included.

#include "Runtime/Allocator/BaseAllocator.h"

#include <cstdint>

class StackAllocator : public BaseAllocator
{
public:
    // blockSize 0 gives an empty block (every request overflows).
    StackAllocator(uint64_t blockSize, const char* name, BaseAllocator* overflowAllocator = nullptr);
    ~StackAllocator() override;

    void* Allocate(uint64_t size, int32_t alignment) override;
    void* Reallocate(void* ptr, uint64_t size, int32_t alignment) override;
    void Deallocate(void* ptr) override;
    // Accepts null; frees stack blocks and overflow blocks alike. False only
    // when an overflow-looking block cannot be handed to an overflow allocator.
    bool TryDeallocate(void* ptr) override;
    // The top block, any pointer inside the block while the stack is not
    // empty, or what the overflow allocator contains.
    bool Contains(const void* ptr) const override;
    uint64_t BlockSize(const void* ptr) const override;
    // Grows the block after an overflow (cleanup is ignored).
    void EndFrame(bool cleanup) override;

    // Replaces the block with one of size bytes; the stack must be empty
    // (logged and refused otherwise). False when refused or out of memory.
    bool ResizeBlock(uint64_t size);

    void SetOverflowAllocator(BaseAllocator* allocator) { m_OverflowAllocator = allocator; }
    BaseAllocator* GetOverflowAllocator() const { return m_OverflowAllocator; }
    uint64_t GetBlockSize() const { return m_BlockSize; }
    bool IsEmpty() const { return m_LastAllocation == nullptr; }
    int64_t GetOverflowBytes() const { return m_OverflowBytes; }
    int64_t GetOverflowPeak() const { return m_OverflowPeak; }

    // The block size EndFrame grows to: the smallest power of two (up to
    // 1 MiB) or multiple of 1 MiB not below the needed size.
    static uint64_t GrownBlockSize(uint64_t neededSize);

private:
    bool InBlock(const void* ptr) const
    {
        return ptr >= m_Block && ptr < m_Block + m_BlockSize;
    }
    // Header access; under the sanitizer the header stays poisoned between
    // these calls, so that an overflow of the block below it is reported.
    static uint64_t PreviousOf(const char* ptr);
    static uint32_t SizeWordOf(const char* ptr);
    static void WriteHeader(char* ptr, uint64_t previous, uint32_t sizeWord);
    static void WriteSizeWord(char* ptr, uint32_t sizeWord);
    static uint32_t SizeOf(const char* ptr) { return SizeWordOf(ptr) >> 1; }
    static bool IsFreed(const char* ptr) { return (SizeWordOf(ptr) & 1) != 0; }
    void ReleaseStatistics(char* ptr);

    char* m_Block = nullptr;
    uint64_t m_BlockSize = 0;
    char* m_LastAllocation = nullptr;
    int64_t m_OverflowBytes = 0;
    int64_t m_OverflowPeak = 0;
    BaseAllocator* m_OverflowAllocator;
};
