/*
 * Serves scratch requests by moving a top pointer through one malloc'd block, where each header
 * links back to the previous top. Allocate places blocks upward and sends what does not fit to the
 * overflow allocator; TryDeallocate pops, marks or passes on, depending on where the pointer lies.
 * Reallocate resizes in place where it can and otherwise builds on those two. The overflow
 * counters they keep drive EndFrame, which swaps in a larger block once the stack is empty and no
 * overflow is outstanding.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include "Runtime/Allocator/AllocatorPoisoning.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstdlib>
#include <cstring>

namespace
{
const uint64_t kHeaderSize = 16;
// Bit 0 of the size word is the freed flag, which leaves 31 bits for the size: this maximum
// shifted left once is 2^32 - 2 and still fits the u32.
const uint64_t kMaxStackAllocationSize = (uint64_t(1) << 31) - 1;
const uint64_t kOneMegabyte = 1048576;

// Requests below 16 bytes of alignment get 16 (the header needs 8 and the
// manager never passes less).
uint64_t EffectiveAlignment(int32_t alignment)
{
    return alignment <= 16 ? 16 : static_cast<uint64_t>(alignment);
}

// The alignment must be a power of two, since the mask clears the low bits: 36 at 16 gives 51 &
// ~15 = 48.
uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

int32_t OverflowAlignment(int32_t alignment)
{
    return ((alignment - 1) | 15) + 1;
}
}

TAVIX_NO_SANITIZE_ADDRESS uint64_t StackAllocator::PreviousOf(const char* ptr)
{
    return *reinterpret_cast<const uint64_t*>(ptr - 16);
}

TAVIX_NO_SANITIZE_ADDRESS uint32_t StackAllocator::SizeWordOf(const char* ptr)
{
    return *reinterpret_cast<const uint32_t*>(ptr - 8);
}

TAVIX_NO_SANITIZE_ADDRESS void StackAllocator::WriteHeader(char* ptr, uint64_t previous, uint32_t sizeWord)
{
    *reinterpret_cast<uint64_t*>(ptr - 16) = previous;
    *reinterpret_cast<uint32_t*>(ptr - 8) = sizeWord;
}

TAVIX_NO_SANITIZE_ADDRESS void StackAllocator::WriteSizeWord(char* ptr, uint32_t sizeWord)
{
    *reinterpret_cast<uint32_t*>(ptr - 8) = sizeWord;
}

StackAllocator::StackAllocator(uint64_t blockSize, const char* name, BaseAllocator* overflowAllocator)
    : BaseAllocator(name)
    , m_OverflowAllocator(overflowAllocator)
{
    if (blockSize != 0)
    {
        // m_BlockSize is set only on success, so a failed malloc leaves an empty block and
        // requests go to the overflow allocator.
        m_Block = static_cast<char*>(std::malloc(blockSize));
        if (m_Block != nullptr)
            m_BlockSize = blockSize;
    }
    m_ReservedBytes = m_BlockSize;
    TAVIX_POISON_MEMORY(m_Block, m_BlockSize);
}

StackAllocator::~StackAllocator()
{
    TAVIX_UNPOISON_MEMORY(m_Block, m_BlockSize);
    std::free(m_Block);
}

// 300,000 doubles up to 524,288; 1,500,000 leaves the loop at 1 MiB and is rounded to 2,097,152.
// Zero gives 1.
uint64_t StackAllocator::GrownBlockSize(uint64_t neededSize)
{
    uint64_t size = 1;
    while (size < neededSize && size < kOneMegabyte)
        size <<= 1;
    if (size >= neededSize)
        return size;
    return RoundUp(neededSize, kOneMegabyte);
}

void* StackAllocator::Allocate(uint64_t size, int32_t alignment)
{
    const uint64_t align = EffectiveAlignment(alignment);
    // The size limit also keeps the sums below from wrapping on huge requests.
    if (size <= kMaxStackAllocationSize && m_Block != nullptr)
    {
        // With a 16-aligned block start B, a first block of 20 bytes gets user pointer B + 16 and
        // ends at B + 36; the next one rounds up to B + 48 and gets B + 64. At alignment 64 the
        // header room is 64 bytes and the header fills its last 16.
        char* top = m_LastAllocation != nullptr ? m_LastAllocation + SizeOf(m_LastAllocation) : m_Block;
        uint64_t alignedTop = RoundUp(reinterpret_cast<uint64_t>(top), align);
        uint64_t headerRoom = RoundUp(kHeaderSize, align);
        uint64_t needed = RoundUp(size + headerRoom, align);
        uint64_t blockEnd = reinterpret_cast<uint64_t>(m_Block) + m_BlockSize;
        // Tested first because rounding up can pass the block's end, and the unsigned subtraction
        // would then wrap to a huge remainder.
        if (alignedTop < blockEnd && blockEnd - alignedTop >= needed)
        {
            char* user = reinterpret_cast<char*>(alignedTop + headerRoom);
            WriteHeader(user, reinterpret_cast<uint64_t>(m_LastAllocation), static_cast<uint32_t>(size << 1));
            TAVIX_UNPOISON_MEMORY(user, size);
            m_LastAllocation = user;
            RegisterAllocation(size, kHeaderSize, 0);
            return user;
        }
    }

    if (m_OverflowAllocator == nullptr)
        return nullptr;
    void* block = m_OverflowAllocator->Allocate(size, OverflowAlignment(static_cast<int32_t>(align)));
    if (block == nullptr)
        return nullptr;
    // Counts the size the overflow allocator reports, not the one requested, so that TryDeallocate
    // can subtract it knowing only the pointer.
    m_OverflowBytes += static_cast<int64_t>(m_OverflowAllocator->BlockSize(block));
    if (m_OverflowBytes > m_OverflowPeak)
        m_OverflowPeak = m_OverflowBytes;
    return block;
}

// Leaves the previous-top link in the header intact; TryDeallocate still follows it after this
// call.
void StackAllocator::ReleaseStatistics(char* ptr)
{
    RegisterDeallocation(SizeOf(ptr), kHeaderSize, 0);
    TAVIX_POISON_MEMORY(ptr, SizeOf(ptr));
    WriteSizeWord(ptr, SizeWordOf(ptr) | 1);
}

bool StackAllocator::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return true;
    char* ptr = static_cast<char*>(pointer);
    if (ptr == m_LastAllocation)
    {
        ReleaseStatistics(ptr);
        m_LastAllocation = reinterpret_cast<char*>(PreviousOf(ptr));
        // With A, B and C stacked and B freed earlier, freeing C passes over B and makes A the
        // top. Null means nothing live is left.
        while (m_LastAllocation != nullptr && IsFreed(m_LastAllocation))
            m_LastAllocation = reinterpret_cast<char*>(PreviousOf(m_LastAllocation));
        return true;
    }
    if (InBlock(ptr))
    {
        // Its space comes back when the blocks above it are popped.
        ReleaseStatistics(ptr);
        return true;
    }
    if (m_OverflowAllocator == nullptr)
        return false;
    // The size has to be asked for before the block is given back.
    m_OverflowBytes -= static_cast<int64_t>(m_OverflowAllocator->BlockSize(ptr));
    m_OverflowAllocator->Deallocate(ptr);
    return true;
}

void StackAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

void* StackAllocator::Reallocate(void* pointer, uint64_t size, int32_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    char* ptr = static_cast<char*>(pointer);
    const uint64_t align = EffectiveAlignment(alignment);

    if (!InBlock(ptr))
    {
        if (m_OverflowAllocator == nullptr)
            return nullptr;
        // Read up front, because the old block may be gone once Reallocate succeeds. On failure
        // the counters stay as they were.
        uint64_t oldBlockSize = m_OverflowAllocator->BlockSize(ptr);
        void* block = m_OverflowAllocator->Reallocate(ptr, size, OverflowAlignment(static_cast<int32_t>(align)));
        if (block == nullptr)
            return nullptr;
        m_OverflowBytes += static_cast<int64_t>(m_OverflowAllocator->BlockSize(block)) - static_cast<int64_t>(oldBlockSize);
        if (m_OverflowBytes > m_OverflowPeak)
            m_OverflowPeak = m_OverflowBytes;
        return block;
    }

    const uint64_t oldSize = SizeOf(ptr);
    const bool aligned = (reinterpret_cast<uint64_t>(ptr) & (align - 1)) == 0;
    const uint64_t blockEnd = reinterpret_cast<uint64_t>(m_Block) + m_BlockSize;
    // The top block may grow up to the block's end. One further down has a neighbour above it, so
    // it can only keep or lower its recorded size: shrunk from 100 to 60, it is moved when 80 is
    // asked for.
    const bool fits = ptr == m_LastAllocation ? blockEnd - reinterpret_cast<uint64_t>(ptr) >= size : oldSize >= size;
    if (aligned && fits && size <= kMaxStackAllocationSize)
    {
        WriteSizeWord(ptr, static_cast<uint32_t>(size << 1));
        if (size < oldSize)
            TAVIX_POISON_MEMORY(ptr + size, oldSize - size);
        else
            TAVIX_UNPOISON_MEMORY(ptr, size);
        // Adjusted by hand, as resizing in place neither adds nor removes an allocation.
        m_UsedBytes = m_UsedBytes - oldSize + size;
        if (m_UsedBytes > m_PeakUsedBytes)
            m_PeakUsedBytes = m_UsedBytes;
        return ptr;
    }

    void* block = Allocate(size, alignment);
    if (block == nullptr)
        return nullptr;
    // The copy comes before the release, which poisons the old bytes. If the new block is on the
    // stack too, the old one now lies below the top and is only marked.
    std::memcpy(block, ptr, oldSize < size ? oldSize : size);
    TryDeallocate(ptr);
    return block;
}

bool StackAllocator::Contains(const void* ptr) const
{
    // A zero-size top block can start exactly at the block's end, where InBlock says no.
    if (ptr != nullptr && ptr == m_LastAllocation)
        return true;
    if (m_LastAllocation != nullptr && InBlock(ptr))
        return true;
    return m_OverflowAllocator != nullptr && ptr != nullptr && m_OverflowAllocator->Contains(ptr);
}

uint64_t StackAllocator::BlockSize(const void* ptr) const
{
    if (!InBlock(ptr) && m_OverflowAllocator != nullptr)
        return m_OverflowAllocator->BlockSize(ptr);
    return SizeOf(static_cast<const char*>(ptr));
}

void StackAllocator::EndFrame(bool)
{
    // Swapping is possible only with no stack block alive, as user pointers and header links point
    // into the block; nothing needs copying then.
    if (m_LastAllocation != nullptr || m_OverflowBytes > 0 || m_OverflowPeak == 0)
        return;
    // A 1 MiB block with an overflow peak of 200,000 needs 1,248,576 bytes and grows to 2 MiB.
    uint64_t newSize = GrownBlockSize(m_BlockSize + static_cast<uint64_t>(m_OverflowPeak));
    char* block = static_cast<char*>(std::malloc(newSize));
    if (block == nullptr)
        return; // keep the old block; try again at the next frame end
    TAVIX_POISON_MEMORY(block, newSize);
    TAVIX_UNPOISON_MEMORY(m_Block, m_BlockSize);
    std::free(m_Block);
    m_Block = block;
    m_BlockSize = newSize;
    m_ReservedBytes = newSize;
    m_OverflowBytes = 0;
    m_OverflowPeak = 0;
}

bool StackAllocator::ResizeBlock(uint64_t size)
{
    if (m_LastAllocation != nullptr)
    {
        ErrorString("The temporary allocator's block can only be resized while nothing is allocated from it");
        return false;
    }
    TAVIX_UNPOISON_MEMORY(m_Block, m_BlockSize);
    // realloc with size 0 may free the block and return null, which would look like a failure, so
    // one byte is requested. On a real failure the old block survives and is poisoned again.
    char* block = static_cast<char*>(std::realloc(m_Block, size == 0 ? 1 : size));
    if (block == nullptr)
    {
        TAVIX_POISON_MEMORY(m_Block, m_BlockSize);
        return false;
    }
    m_Block = block;
    m_BlockSize = size;
    m_ReservedBytes = size;
    TAVIX_POISON_MEMORY(m_Block, m_BlockSize);
    return true;
}
