#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Allocator/AllocatorPoisoning.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
const uint64_t kHeaderSize = 16;
const uint64_t kLiveMarker = 0xA11C0DE;
const uint64_t kFreedMarker = 0xF4EED0E;
const uint64_t kMarkerMask = 0xFFFFFFF;
const uint64_t kOverflowBit = uint64_t(1) << 8;
// The distance field holds 23 bits.
const int32_t kMaxAlignment = 1 << 22;

uint64_t EffectiveAlignment(int32_t alignment)
{
    return alignment <= 16 ? 16 : static_cast<uint64_t>(alignment);
}

// Headers lie in memory that stays poisoned under the sanitizer (so that an
// overflow of the block below is reported); only these routines touch them.
TAVIX_NO_SANITIZE_ADDRESS uint64_t ReadSize(const void* ptr)
{
    return *reinterpret_cast<const uint64_t*>(static_cast<const char*>(ptr) - 16);
}
TAVIX_NO_SANITIZE_ADDRESS uint64_t ReadFlags(const void* ptr)
{
    return *reinterpret_cast<const uint64_t*>(static_cast<const char*>(ptr) - 8);
}
TAVIX_NO_SANITIZE_ADDRESS void WriteHeader(void* ptr, uint64_t size, uint64_t flags)
{
    *reinterpret_cast<uint64_t*>(static_cast<char*>(ptr) - 16) = size;
    *reinterpret_cast<uint64_t*>(static_cast<char*>(ptr) - 8) = flags;
}
TAVIX_NO_SANITIZE_ADDRESS void WriteFlags(void* ptr, uint64_t flags)
{
    *reinterpret_cast<uint64_t*>(static_cast<char*>(ptr) - 8) = flags;
}

uint64_t Distance(uint64_t flags) { return (flags >> 9) & 0x7FFFFF; }
uint64_t Marker(uint64_t flags) { return (flags >> 32) & kMarkerMask; }

void LogInvalidPointer()
{
    ErrorString("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
}
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int32_t blockSize, int32_t blockCapacity, const char* name)
    : BaseAllocator(name)
    , m_BlockSize(blockSize < 64 ? 64 : blockSize)
    , m_BlockCapacity(blockCapacity < 1 ? 1 : (blockCapacity > 256 ? 256 : blockCapacity))
{
    m_Blocks = static_cast<BlockDescriptor*>(std::calloc(m_BlockCapacity, sizeof(BlockDescriptor)));
    if (m_Blocks == nullptr)
        return; // every request overflows
    for (int32_t i = 0; i < m_BlockCapacity; ++i)
        new (&m_Blocks[i]) BlockDescriptor{ nullptr, {0}, {0} };
    m_OverheadBytes = sizeof(BlockDescriptor) * m_BlockCapacity;
    m_Blocks[0].memory = static_cast<char*>(std::malloc(m_BlockSize));
    if (m_Blocks[0].memory != nullptr)
    {
        TAVIX_POISON_MEMORY(m_Blocks[0].memory, m_BlockSize);
        m_BlockCount.store(1);
        m_CurrentBlockIndex.store(0);
    }
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Blocks == nullptr)
        return;
    for (int32_t i = 0; i < m_BlockCount.load(); ++i)
    {
        TAVIX_UNPOISON_MEMORY(m_Blocks[i].memory, m_BlockSize);
        std::free(m_Blocks[i].memory);
    }
    std::free(m_Blocks);
    m_Blocks = nullptr;
    m_BlockCount.store(0);
    m_CurrentBlockIndex.store(-1);
}

void* ThreadsafeLinearAllocator::Allocate(uint64_t size, int32_t alignment)
{
    if (alignment > kMaxAlignment)
        return nullptr;
    const uint64_t align = EffectiveAlignment(alignment);
    if (size > (uint64_t(1) << 62))
        return nullptr;
    const uint64_t need = size + align + 15;

    char* raw = nullptr;
    int32_t index = -1;
    if (need < static_cast<uint64_t>(m_BlockSize))
    {
        const int32_t needBytes = static_cast<int32_t>(need);
        for (;;)
        {
            index = m_CurrentBlockIndex.load(std::memory_order_acquire);
            if (index < 0)
                break;
            BlockDescriptor& block = m_Blocks[index];
            block.liveAllocations.fetch_add(1);
            int32_t newOffset = block.usedOffset.fetch_add(needBytes) + needBytes;
            if (newOffset <= m_BlockSize)
            {
                raw = block.memory + newOffset - needBytes;
                break;
            }
            block.liveAllocations.fetch_sub(1);
            SwitchBlock(index);
        }
    }

    uint64_t flags;
    if (raw == nullptr)
    {
        raw = static_cast<char*>(AllocateMemory(need, 16, kMemTempOverflow, 0, "", __LINE__));
        if (raw == nullptr)
            return nullptr;
        m_LiveOverflowAllocations.fetch_add(1);
        flags = kOverflowBit;
        // The slack and the header of an overflow block are ours to poison
        // too; the whole block is unpoisoned again before it goes back.
        TAVIX_POISON_MEMORY(raw, need);
    }
    else
    {
        flags = static_cast<uint64_t>(index);
    }

    char* user = reinterpret_cast<char*>((reinterpret_cast<uint64_t>(raw) + align + 15) & ~(align - 1));
    const uint64_t distance = static_cast<uint64_t>(user - raw);
    flags |= distance << 9;
    flags |= kLiveMarker << 32;
    flags |= static_cast<uint64_t>(m_FrameGeneration.load(std::memory_order_relaxed)) << 60;
    WriteHeader(user, size, flags);
    TAVIX_UNPOISON_MEMORY(user, size);
    if ((flags & kOverflowBit) != 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        m_OverflowBlocks.insert(user);
    }
    return user;
}

void ThreadsafeLinearAllocator::SwitchBlock(int32_t exhaustedIndex)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_CurrentBlockIndex.load() != exhaustedIndex)
        return; // another thread switched already
    const int32_t count = m_BlockCount.load();
    for (int32_t i = 0; i < count; ++i)
    {
        if (i != exhaustedIndex && m_Blocks[i].liveAllocations.load() == 0)
        {
            m_Blocks[i].usedOffset.store(0);
            m_CurrentBlockIndex.store(i, std::memory_order_release);
            return;
        }
    }
    if (count < m_BlockCapacity)
    {
        char* memory = static_cast<char*>(std::malloc(m_BlockSize));
        if (memory != nullptr)
        {
            TAVIX_POISON_MEMORY(memory, m_BlockSize);
            m_Blocks[count].memory = memory;
            m_Blocks[count].usedOffset.store(0);
            m_Blocks[count].liveAllocations.store(0);
            m_BlockCount.store(count + 1, std::memory_order_release);
            m_CurrentBlockIndex.store(count, std::memory_order_release);
            return;
        }
    }
    m_CurrentBlockIndex.store(-1, std::memory_order_release);
}

int32_t ThreadsafeLinearAllocator::FindBlock(const void* ptr) const
{
    const char* p = static_cast<const char*>(ptr);
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory;
        if (p >= memory + kHeaderSize && p < memory + m_BlockSize)
            return i;
    }
    return -1;
}

bool ThreadsafeLinearAllocator::ValidateHeader(const void* ptr, uint64_t& flags) const
{
    if (ptr == nullptr)
        return false;
    // Only read a header known to lie in memory of ours: a pointer into a
    // block, or the user pointer of a live overflow block.
    int32_t index = FindBlock(ptr);
    if (index >= 0)
    {
        flags = ReadFlags(ptr);
        return Marker(flags) == kLiveMarker && (flags & kOverflowBit) == 0 && static_cast<int32_t>(flags & 0xFF) == index;
    }
    Mutex::AutoLock lock(m_Mutex);
    if (m_OverflowBlocks.find(ptr) == m_OverflowBlocks.end())
        return false;
    flags = ReadFlags(ptr);
    return Marker(flags) == kLiveMarker && (flags & kOverflowBit) != 0;
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* ptr)
{
    Deallocate(ptr);
    return true;
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    uint64_t flags = 0;
    if (!ValidateHeader(ptr, flags))
    {
        LogInvalidPointer();
        return;
    }
    WriteFlags(ptr, (flags & ~(kMarkerMask << 32)) | (kFreedMarker << 32));
    TAVIX_POISON_MEMORY(ptr, ReadSize(ptr));

    if ((flags & kOverflowBit) != 0)
    {
        char* raw = static_cast<char*>(ptr) - Distance(flags);
        {
            Mutex::AutoLock lock(m_Mutex);
            m_OverflowBlocks.erase(ptr);
        }
        TAVIX_UNPOISON_MEMORY(raw, static_cast<uint64_t>(static_cast<char*>(ptr) - raw) + ReadSize(ptr));
        FreeMemory(raw, kMemTempOverflow);
        m_LiveOverflowAllocations.fetch_sub(1);
        return;
    }

    const int32_t index = static_cast<int32_t>(flags & 0xFF);
    BlockDescriptor& block = m_Blocks[index];
    if (block.liveAllocations.fetch_sub(1) == 1 && m_CurrentBlockIndex.load() == -1)
    {
        // Every block was busy: this idle one serves again.
        Mutex::AutoLock lock(m_Mutex);
        if (m_CurrentBlockIndex.load() == -1 && block.liveAllocations.load() == 0)
        {
            block.usedOffset.store(0);
            m_CurrentBlockIndex.store(index, std::memory_order_release);
        }
    }
}

void* ThreadsafeLinearAllocator::Reallocate(void* ptr, uint64_t size, int32_t alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    uint64_t flags = 0;
    if (!ValidateHeader(ptr, flags))
    {
        LogInvalidPointer();
        return nullptr;
    }
    const uint64_t oldSize = ReadSize(ptr);
    const uint64_t align = EffectiveAlignment(alignment);
    if (oldSize >= size && (reinterpret_cast<uint64_t>(ptr) & (align - 1)) == 0)
        return ptr;
    void* block = Allocate(size, alignment);
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return block;
}

bool ThreadsafeLinearAllocator::Contains(const void* ptr) const
{
    // Only live allocations: a freed block's memory stays inside a block
    // but is no longer ours to free.
    uint64_t flags;
    return ValidateHeader(ptr, flags);
}

uint64_t ThreadsafeLinearAllocator::BlockSize(const void* ptr) const
{
    return ReadSize(ptr);
}

uint64_t ThreadsafeLinearAllocator::UsedBytes() const
{
    uint64_t used = 0;
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
    {
        if (m_Blocks[i].liveAllocations.load() > 0)
        {
            int32_t offset = m_Blocks[i].usedOffset.load();
            used += static_cast<uint64_t>(offset > m_BlockSize ? m_BlockSize : offset);
        }
    }
    uint64_t peak = m_PeakUsed.load();
    while (used > peak && !m_PeakUsed.compare_exchange_weak(peak, used))
    {
    }
    return used;
}

uint64_t ThreadsafeLinearAllocator::ReservedBytes() const
{
    return static_cast<uint64_t>(m_BlockCount.load()) * static_cast<uint64_t>(m_BlockSize);
}

uint64_t ThreadsafeLinearAllocator::PeakUsedBytes() const
{
    UsedBytes();
    return m_PeakUsed.load();
}

int32_t ThreadsafeLinearAllocator::AllocationCount() const
{
    int32_t live = m_LiveOverflowAllocations.load();
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
        live += m_Blocks[i].liveAllocations.load();
    return live;
}

void ThreadsafeLinearAllocator::EndFrame(bool cleanup)
{
    UsedBytes(); // samples the peak once per frame
    int32_t generation = m_FrameGeneration.load();
    m_FrameGeneration.store(generation >= 2 ? 0 : generation + 1);
    if (!cleanup)
        return;
    if (AllocationCount() > 0)
        ErrorString("There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance");
}
