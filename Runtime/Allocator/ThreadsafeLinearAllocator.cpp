/*
 * Hands out short-lived memory by bumping an offset inside fixed blocks, and gets a separate block
 * from AllocateMemory when no block can serve. Allocate tries the calling thread's hinted block
 * first, then asks TakeBlock for another, and falls back to the overflow path last. A free marks
 * the header, then lowers the block's live count. The state word joins both sides: one atomic add
 * claims space, and a compare-and-swap rewinds an empty block. m_Mutex guards block switching, the
 * return from exhaustion and the set of overflow pointers.
 */
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include "Runtime/Allocator/AllocatorPoisoning.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

using namespace ThreadsafeLinearAllocatorDetail;

thread_local constinit BlockHint ThreadsafeLinearAllocatorDetail::t_Hints[kHintSlots] = {};

namespace
{
// The distance field holds 23 bits.
const int32_t kMaxAlignment = 1 << 22;
// So that a block's live allocations (at most a 32nd of its size) fit the
// state word's count.
const int32_t kMaxBlockSize = 1 << 30;

// Anything up to 16, including 0 and negative values, becomes 16, so the 16-byte header just below
// the user pointer is aligned too. Larger values must be powers of two, because callers use align
// - 1 as a mask.
uint64_t EffectiveAlignment(int32_t alignment)
{
    return alignment <= 16 ? 16 : static_cast<uint64_t>(alignment);
}

uint64_t PageSize()
{
    static const uint64_t size = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Bytes from the raw start to the user pointer, kept in bits 9 to 31 above the block index and
// overflow bit. The largest distance is alignment + 15, so an alignment of 1 << 22 gives at most
// 4194319, below the field's limit of 8388607.
uint64_t Distance(uint64_t flags) { return (flags >> 9) & 0x7FFFFF; }

void LogInvalidPointer()
{
    ErrorString("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
}
}

// Out-of-range arguments are clamped, not refused. The capacity stops at 256 because a header
// keeps the block index in eight bits. The smallest block, 64 bytes, leaves an inline limit of 32:
// a size of 32 needs 63 bytes, still below the block size.
ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int32_t blockSize, int32_t blockCapacity, const char* name)
    : BaseAllocator(name)
    , m_BlockSize(blockSize < 64 ? 64 : (blockSize > kMaxBlockSize ? kMaxBlockSize : blockSize))
    , m_InlineSizeLimit(static_cast<uint64_t>(m_BlockSize) - 32)
    , m_BlockCapacity(blockCapacity < 1 ? 1 : (blockCapacity > 256 ? 256 : blockCapacity))
{
    // A block size of 4096 gives a shift of 12; one of 3000 leaves the shift at -1 and FindBlock
    // divides instead.
    if ((m_BlockSize & (m_BlockSize - 1)) == 0)
        m_BlockShift = __builtin_ctz(static_cast<uint32_t>(m_BlockSize));
    m_Blocks = static_cast<BlockDescriptor*>(std::aligned_alloc(alignof(BlockDescriptor),
                                                                sizeof(BlockDescriptor) * m_BlockCapacity));
    if (m_Blocks == nullptr)
        return; // every request overflows
    // The marker and index are combined once here, so writing a header later only has to add the
    // distance and the generation.
    for (int32_t i = 0; i < m_BlockCapacity; ++i)
        new (&m_Blocks[i]) BlockDescriptor{ {0}, {0}, nullptr, (kLiveMarker << 32) | static_cast<uint64_t>(i) };
    m_OverheadBytes = sizeof(BlockDescriptor) * m_BlockCapacity;
    // Address space for every block; a block's pages are committed when it
    // is first taken.
    const uint64_t range = (static_cast<uint64_t>(m_BlockSize) * m_BlockCapacity + PageSize() - 1) & ~(PageSize() - 1);
    // PROT_NONE makes any touch of a block fault until CommitBlock opens its pages.
    void* mapping = mmap(nullptr, range, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // m_Base stays null and the committed size 0, so FindBlock matches no pointer, and the current
    // index of -1 sends requests to the overflow.
    if (mapping == MAP_FAILED)
        return;
    m_Base = static_cast<char*>(mapping);
    m_ReservedRange = range;
    if (CommitBlock(0))
        m_CurrentBlockIndex.store(0);
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Base != nullptr)
    {
        TAVIX_UNPOISON_MEMORY(m_Base, static_cast<uint64_t>(m_BlockCount.load()) * m_BlockSize);
        munmap(m_Base, m_ReservedRange);
        m_Base = nullptr;
    }
    std::free(m_Blocks);
    m_Blocks = nullptr;
    m_BlockCount.store(0);
    m_CommittedBytes.store(0);
    m_CurrentBlockIndex.store(-1);
}

// Blocks must be committed in index order, since the count and the committed size are both derived
// from index + 1. Returns false with nothing published when the pages cannot be opened.
bool ThreadsafeLinearAllocator::CommitBlock(int32_t index)
{
    const uint64_t page = PageSize();
    const uintptr_t start = reinterpret_cast<uintptr_t>(BlockMemory(index));
    // Widened to whole pages, as neighbouring blocks may share one. With 4096-byte pages and
    // 6000-byte blocks, block 1 spans offsets 6000 to 12000, so 4096 to 12288 is opened; the first
    // of those pages already serves block 0 and keeps its contents.
    const uintptr_t first = start & ~(page - 1);
    const uintptr_t end = (start + m_BlockSize + page - 1) & ~(page - 1);
    if (mprotect(reinterpret_cast<void*>(first), end - first, PROT_READ | PROT_WRITE) != 0)
        return false;
    TAVIX_POISON_MEMORY(BlockMemory(index), m_BlockSize);
    m_Blocks[index].state.store(0, std::memory_order_relaxed);
    m_Blocks[index].ownerStamp.store(0, std::memory_order_relaxed);
    m_Blocks[index].memory = BlockMemory(index);
    // Stored after the descriptor is filled in, with release order, so a thread that acquires the
    // new count sees an initialised block.
    m_BlockCount.store(index + 1, std::memory_order_release);
    m_CommittedBytes.store(static_cast<uint64_t>(index + 1) * m_BlockSize, std::memory_order_release);
    return true;
}

void ThreadsafeLinearAllocator::LeaveExhaustion(int32_t index)
{
    // Every block was busy: this idle one serves again.
    Mutex::AutoLock lock(m_Mutex);
    // Checked again under the lock because several frees may have seen -1 at once. TryReset fails
    // if a thread with an old hint has allocated from the block meanwhile.
    if (m_CurrentBlockIndex.load() == -1 && TryReset(index))
        m_CurrentBlockIndex.store(index, std::memory_order_release);
}

__attribute__((always_inline)) inline bool ThreadsafeLinearAllocator::ValidateHeader(const void* ptr,
                                                                                     uint64_t& flags) const
{
    if (ptr == nullptr)
        return false;
    // Only read a header known to lie in memory of ours: a pointer into a
    // block, or the user pointer of a live overflow block.
    int32_t index = FindBlock(ptr);
    if (index >= 0)
    {
        // FindBlock has refused pointers less than 16 bytes into a block, so this read stays
        // within the same committed block.
        flags = ReadFlags(ptr);
        // One compare covers the marker, a clear overflow bit and the index. A pointer already
        // freed carries the freed marker and fails here, as long as its header has not been
        // overwritten.
        return (flags & kFreeCheckMask) == ((kLiveMarker << 32) | static_cast<uint64_t>(index));
    }
    if (m_LiveOverflowAllocations.load(std::memory_order_relaxed) == 0)
        return false;
    return ValidateOverflowHeader(ptr, flags);
}

bool ThreadsafeLinearAllocator::ValidateOverflowHeader(const void* ptr, uint64_t& flags) const
{
    Mutex::AutoLock lock(m_Mutex);
    // The lookup comes before the header read, since the bytes below an unknown pointer may not be
    // readable.
    if (m_OverflowBlocks.find(ptr) == m_OverflowBlocks.end())
        return false;
    flags = ReadFlags(ptr);
    return Marker(flags) == kLiveMarker && (flags & kOverflowBit) != 0;
}

void* ThreadsafeLinearAllocator::Allocate(uint64_t size, int32_t alignment)
{
    // Null here means an alignment above 16, a size of 0 or over the inline limit, no hint, or a
    // full block.
    if (void* user = TryAllocateFast(size, alignment))
        return user;
    if (alignment > kMaxAlignment)
        return nullptr;
    const uint64_t align = EffectiveAlignment(alignment);
    // Keeps the sum below from wrapping around.
    if (size > (uint64_t(1) << 62))
        return nullptr;
    // Room for the header and the worst padding: 16 + (align - 1). A size of 100 at alignment 16
    // needs 131 bytes. If it starts at offset 131 of block 0, the user pointer lands at 160 and
    // ends at 260, within the claimed 262.
    const uint64_t need = size + align + 15;
    const uint64_t frameState = m_FrameState.load(std::memory_order_relaxed);

    char* raw = nullptr;
    int32_t index = -1;
    if (need < static_cast<uint64_t>(m_BlockSize))
    {
        index = HintedBlock();
        for (;;)
        {
            if (index < 0)
            {
                // Exhausted: straight to the overflow, without the lock.
                if (m_CurrentBlockIndex.load(std::memory_order_acquire) < 0)
                    break;
                index = TakeBlock(-1, need);
                if (index < 0)
                    break;
            }
            BlockDescriptor& block = m_Blocks[index];
            // The old value gives this thread a range no other thread can get, and the raised
            // count keeps the block from being reset while the header is written.
            const uint64_t old = block.state.fetch_add((need << kLiveBits) + 1, std::memory_order_acq_rel);
            const uint64_t offset = old >> kLiveBits;
            if (offset + need <= static_cast<uint64_t>(m_BlockSize))
            {
                raw = BlockMemory(index) + offset;
                const uint32_t stamp = OwnerStampOf(frameState);
                if (block.ownerStamp.load(std::memory_order_relaxed) != stamp)
                    block.ownerStamp.store(stamp, std::memory_order_relaxed);
                break;
            }
            // Takes back the count but not the offset, so the block stays full for later requests
            // until it empties. With 4096-byte blocks, a request of 131 at offset 4000 leaves the
            // offset at 4131.
            ReleaseOne(index);
            index = TakeBlock(index, need);
            if (index < 0)
                break;
        }
    }

    if (raw != nullptr)
        return WriteAllocation(raw, size, align, m_Blocks[index].liveFlags, frameState);

    raw = static_cast<char*>(AllocateMemory(need, 16, kMemTempOverflow, 0, "", __LINE__));
    if (raw == nullptr)
        return nullptr;
    // Raised before the pointer is returned, because ValidateHeader skips the overflow lookup
    // while this count is 0.
    m_LiveOverflowAllocations.fetch_add(1);
    // The slack and the header of an overflow block are ours to poison too;
    // the whole block is unpoisoned again before it goes back.
    TAVIX_POISON_MEMORY(raw, need);
    void* user = WriteAllocation(raw, size, align, (kLiveMarker << 32) | kOverflowBit, frameState);
    Mutex::AutoLock lock(m_Mutex);
    m_OverflowBlocks.insert(user);
    return user;
}

// True when the block was stamped in this frame or the previous one: with stamp 0x80000005, an
// owner of 0x80000004 counts and 0x80000003 does not. The stamp does not say which thread set it,
// so TakeBlock clears the caller's own stamp first.
bool ThreadsafeLinearAllocator::OwnedByAnotherThread(int32_t index, uint32_t stamp) const
{
    const uint32_t owner = m_Blocks[index].ownerStamp.load(std::memory_order_relaxed);
    return owner != 0 && stamp - owner <= 1;
}

bool ThreadsafeLinearAllocator::TryReset(int32_t index)
{
    uint64_t state = m_Blocks[index].state.load(std::memory_order_acquire);
    if ((state & kLiveMask) != 0)
        return false;
    // Fails if an allocation changed the word since the load. An empty block can still have a
    // non-zero offset, because TryAllocateFast undoes its add by lowering the count alone.
    return m_Blocks[index].state.compare_exchange_strong(state, 0, std::memory_order_acq_rel);
}

int32_t ThreadsafeLinearAllocator::TakeBlock(int32_t leaving, uint64_t need)
{
    Mutex::AutoLock lock(m_Mutex);
    const uint32_t stamp = OwnerStampOf(m_FrameState.load(std::memory_order_relaxed));
    if (leaving >= 0)
        m_Blocks[leaving].ownerStamp.store(0, std::memory_order_relaxed);
    const int32_t current = m_CurrentBlockIndex.load();
    const int32_t count = m_BlockCount.load();
    // Only an estimate, as other threads may claim the space right after. The caller's atomic add
    // decides, and Allocate comes back here if it fails.
    auto hasRoom = [&](int32_t index) {
        return (m_Blocks[index].state.load() >> kLiveBits) + need <= static_cast<uint64_t>(m_BlockSize);
    };

    int32_t chosen = -1;
    // The current block while it has room and no other thread allocates from
    // it (another thread may have switched already).
    if (current >= 0 && hasRoom(current) && !OwnedByAnotherThread(current, stamp))
        chosen = current;
    // The first idle block, other than the full one, that no other thread
    // allocates from.
    for (int32_t i = 0; i < count && chosen < 0; ++i)
    {
        if (i != leaving && !OwnedByAnotherThread(i, stamp) && TryReset(i))
            chosen = i;
    }
    if (chosen < 0 && count < m_BlockCapacity && CommitBlock(count))
        chosen = count;
    // At the capacity, an idle block another thread allocates from is taken
    // over (the two share it from then on), so a thread that stopped
    // allocating never keeps its block from serving; then the current block
    // shared; then the full block itself once idle.
    for (int32_t i = 0; i < count && chosen < 0; ++i)
    {
        if (i != leaving && TryReset(i))
            chosen = i;
    }
    if (chosen < 0 && current >= 0 && hasRoom(current))
        chosen = current;
    if (chosen < 0 && leaving >= 0 && TryReset(leaving))
        chosen = leaving;

    // A stored -1 makes threads without a hint skip this lock and overflow, until a free that
    // empties a block calls LeaveExhaustion.
    m_CurrentBlockIndex.store(chosen, std::memory_order_release);
    if (chosen >= 0)
        m_Blocks[chosen].ownerStamp.store(stamp, std::memory_order_relaxed);
    SetHint(chosen);
    return chosen;
}

void ThreadsafeLinearAllocator::SetHint(int32_t index)
{
    // Identifiers 3 and 11 share slot 3, so each replaces the other's hint. Clearing writes
    // identifier 0 because TryAllocateFast indexes m_Blocks with a matching hint without checking
    // for -1.
    t_Hints[GetIdentifier() % kHintSlots] = index >= 0 ? BlockHint{ GetIdentifier(), index } : BlockHint{ 0, -1 };
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* ptr)
{
    Deallocate(ptr);
    return true;
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    DeallocateFast(ptr);
}

void ThreadsafeLinearAllocator::DeallocateSlow(void* ptr)
{
    if (ptr == nullptr)
        return;
    uint64_t flags = 0;
    if (!ValidateHeader(ptr, flags))
    {
        LogInvalidPointer();
        return;
    }
    // Marked before the memory is given back, so a second free of the same pointer is refused. The
    // local flags keep the distance needed below.
    WriteFlags(ptr, (flags & ~(kMarkerMask << 32)) | (kFreedMarker << 32));
    TAVIX_POISON_MEMORY(ptr, ReadSize(ptr));

    if ((flags & kOverflowBit) != 0)
    {
        char* raw = static_cast<char*>(ptr) - Distance(flags);
        {
            // The pointer leaves the set before FreeMemory runs. Otherwise another thread could
            // receive the same address and insert it, and this erase would remove the new entry.
            Mutex::AutoLock lock(m_Mutex);
            m_OverflowBlocks.erase(ptr);
        }
        TAVIX_UNPOISON_MEMORY(raw, static_cast<uint64_t>(static_cast<char*>(ptr) - raw) + ReadSize(ptr));
        FreeMemory(raw, kMemTempOverflow);
        m_LiveOverflowAllocations.fetch_sub(1);
        return;
    }
    ReleaseOne(static_cast<int32_t>(flags & 0xFF));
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
    // The header keeps the old size when the block is reused, so growing back up to it also stays
    // in place. A size of 0 therefore does not free the block.
    if (oldSize >= size && (reinterpret_cast<uint64_t>(ptr) & (align - 1)) == 0)
        return ptr;
    void* block = Allocate(size, alignment);
    // The old allocation is untouched and still belongs to the caller.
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

// The header is read unchecked, so ptr must be a live allocation of this allocator.
uint64_t ThreadsafeLinearAllocator::BlockSize(const void* ptr) const
{
    return ReadSize(ptr);
}

// Counts claimed space, including headers, padding and freed allocations in blocks that still have
// live ones. Idle blocks count as 0 and overflow blocks are left out.
uint64_t ThreadsafeLinearAllocator::UsedBytes() const
{
    uint64_t used = 0;
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint64_t state = m_Blocks[i].state.load();
        if ((state & kLiveMask) > 0)
        {
            const uint64_t offset = state >> kLiveBits;
            // Clamped because failed requests push the offset past the end of the block.
            used += offset > static_cast<uint64_t>(m_BlockSize) ? static_cast<uint64_t>(m_BlockSize) : offset;
        }
    }
    uint64_t peak = m_PeakUsed.load();
    // A failed exchange reloads peak, so the loop ends once this sample is stored or a higher one
    // is found.
    while (used > peak && !m_PeakUsed.compare_exchange_weak(peak, used))
    {
    }
    return used;
}

// Covers committed blocks, not the whole address range: 3 committed blocks out of a capacity of 16
// count as 3.
uint64_t ThreadsafeLinearAllocator::ReservedBytes() const
{
    return static_cast<uint64_t>(m_BlockCount.load()) * static_cast<uint64_t>(m_BlockSize);
}

uint64_t ThreadsafeLinearAllocator::PeakUsedBytes() const
{
    // Takes a fresh sample first. A rise and fall between two samples goes unseen.
    UsedBytes();
    return m_PeakUsed.load();
}

int32_t ThreadsafeLinearAllocator::AllocationCount() const
{
    int32_t live = m_LiveOverflowAllocations.load();
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
        live += static_cast<int32_t>(m_Blocks[i].state.load() & kLiveMask);
    return live;
}

// Frees nothing; blocks are recycled by their live counts, not by frames.
void ThreadsafeLinearAllocator::EndFrame(bool cleanup)
{
    UsedBytes(); // samples the peak once per frame
    uint64_t state = m_FrameState.load();
    uint64_t next;
    do
    {
        const uint64_t generation = state >> kGenerationShift;
        // The generation runs 0, 1, 2, 0 while the counter rises separately: generation 2 with
        // counter 7 becomes generation 0 with counter 8. Both change in one exchange, so an
        // allocation never reads a mixed pair.
        next = (((state & kFrameCounterMask) + 1) & kFrameCounterMask) |
               ((generation >= 2 ? 0 : generation + 1) << kGenerationShift);
    } while (!m_FrameState.compare_exchange_weak(state, next));
    if (!cleanup)
        return;
    if (AllocationCount() > 0)
        ErrorString("There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance");
}
