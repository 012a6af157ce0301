/*
 * Moves fixed-size entries from a producer to a consumer without locks. Push copies into the tail
 * block and publishes the bytes with a release store of its write counter; CanRead acquires that
 * counter before Peek or Pop touches the storage. The read counter travels back the same way, so
 * the producer reuses only bytes already consumed. Full blocks gain a successor through their next
 * link, and AdvanceHead follows these links and frees what was drained.
 */
#include "Runtime/Preload/ChainedRingQueue.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Rounds up: 100 gives 128, while 0 and 1 give 1. The cap at 1 << 31 ends the loop, since one more
// shift would make power 0 and it would never reach value.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value && power < (1u << 31))
        power <<= 1;
    return power;
}
}

// Sizes are raised to the entry size before rounding, so an entry size of 24 with a requested
// block of 16 gives 32. Powers of two let a counter be turned into an offset with a mask.
ChainedRingQueue::ChainedRingQueue(uint32_t entrySize, uint32_t firstBlockSize, uint32_t blockSize, int32_t memoryLabel)
    : m_FirstBlockSize(NextPowerOfTwo(firstBlockSize < entrySize ? entrySize : firstBlockSize))
    , m_BlockSize(NextPowerOfTwo(blockSize < entrySize ? entrySize : blockSize))
    , m_EntrySize(entrySize == 0 ? 1 : entrySize)
    , m_Label(memoryLabel)
{
}

ChainedRingQueue::~ChainedRingQueue()
{
    FreeBlocks();
}

ChainedRingQueue::Block* ChainedRingQueue::AllocateBlock(uint32_t size)
{
    // Header and storage share one allocation, so FreeBlock releases both together.
    void* memory = TAVIX_MALLOC_NULL(m_Label, sizeof(Block) + size);
    if (memory == nullptr)
        return nullptr;
    Block* block = new (memory) Block;
    block->storage = reinterpret_cast<uint8_t*>(block + 1);
    block->ownsStorage = true;
    block->label = m_Label;
    block->size = size;
    block->readCounter.store(0, std::memory_order_relaxed);
    block->writeCounter.store(0, std::memory_order_relaxed);
    block->next.store(nullptr, std::memory_order_relaxed);
    m_Capacity.fetch_add(size, std::memory_order_acq_rel);
    return block;
}

void ChainedRingQueue::FreeBlock(Block* block)
{
    m_Capacity.fetch_sub(block->size, std::memory_order_acq_rel);
    // Copied out first, because the destructor ends the block's lifetime before the label is
    // needed.
    int32_t label = block->label;
    block->~Block();
    TAVIX_FREE(label, block);
}

// Bytes the producer can write in one piece. With size 64, write 48 and read 16, contiguous is 16
// and free is 64 - 32 = 32, so the result is 16. Counters only grow and are masked on use, so
// write - read stays the unread byte count after the ring wraps.
uint32_t ChainedRingQueue::WritableRoom(const Block& block) const
{
    const uint64_t write = block.writeCounter.load(std::memory_order_relaxed);
    // Pairs with the release store in Pop: the consumer has finished copying out before these
    // bytes are overwritten.
    const uint64_t read = block.readCounter.load(std::memory_order_acquire);
    const uint32_t contiguous = block.size - uint32_t(write & (block.size - 1));
    const uint64_t free = block.size - (write - read);
    return free < contiguous ? uint32_t(free) : contiguous;
}

bool ChainedRingQueue::Push(const void* entry)
{
    if (m_Tail == nullptr)
    {
        Block* first = AllocateBlock(m_FirstBlockSize);
        if (first == nullptr)
            return false;
        m_Tail = first;
        m_Head.store(first, std::memory_order_release);
    }
    if (WritableRoom(*m_Tail) < m_EntrySize)
    {
        // Only after a failed allocation below: the tail is full.
        Block* next = AllocateBlock(m_BlockSize);
        if (next == nullptr)
            return false;
        m_Tail->next.store(next, std::memory_order_release);
        m_Tail = next;
    }

    Block& tail = *m_Tail;
    const uint64_t write = tail.writeCounter.load(std::memory_order_relaxed);
    std::memcpy(tail.storage + (write & (tail.size - 1)), entry, m_EntrySize);
    tail.writeCounter.store(write + m_EntrySize, std::memory_order_release);
    // Runs after the entry is published, so a quick consumer may subtract first and the signed
    // total can dip below zero for a moment.
    m_Size.fetch_add(m_EntrySize, std::memory_order_acq_rel);

    // A tail that cannot take the next entry gets its successor now, so the
    // consumer can move on as soon as it has read this block.
    if (WritableRoom(tail) < m_EntrySize)
    {
        // With 64-byte blocks and 24-byte entries, the second push ends at 48 and leaves 16, so a
        // new block follows. A failure is not reported, because the entry is already queued; the
        // next Push tries again if there is still no room.
        Block* next = AllocateBlock(m_BlockSize);
        if (next != nullptr)
        {
            // From this store on the consumer may free the old tail, so it must not be touched
            // again.
            tail.next.store(next, std::memory_order_release);
            m_Tail = next;
        }
    }
    return true;
}

ChainedRingQueue::Block* ChainedRingQueue::AdvanceHead()
{
    Block* head = m_Head.load(std::memory_order_acquire);
    while (head != nullptr)
    {
        // The next link first: once it is set the producer never writes this
        // block again, so the write counter read after it is final.
        Block* next = head->next.load(std::memory_order_acquire);
        const uint64_t write = head->writeCounter.load(std::memory_order_acquire);
        const uint64_t read = head->readCounter.load(std::memory_order_relaxed);
        // A drained block without a successor stays the head, because the producer still writes to
        // it.
        if (next == nullptr || read != write)
            return head;
        m_Head.store(next, std::memory_order_release);
        FreeBlock(head);
        head = next;
    }
    return nullptr;
}

// Not a pure query: it can free drained blocks, so only the consumer may call it.
bool ChainedRingQueue::CanRead()
{
    Block* head = AdvanceHead();
    if (head == nullptr)
        return false;
    const uint64_t write = head->writeCounter.load(std::memory_order_acquire);
    const uint64_t read = head->readCounter.load(std::memory_order_relaxed);
    const uint32_t contiguous = head->size - uint32_t(read & (head->size - 1));
    return write - read >= m_EntrySize && contiguous >= m_EntrySize;
}

bool ChainedRingQueue::Peek(void* entry)
{
    if (!CanRead())
        return false;
    Block* head = m_Head.load(std::memory_order_acquire);
    const uint64_t read = head->readCounter.load(std::memory_order_relaxed);
    std::memcpy(entry, head->storage + (read & (head->size - 1)), m_EntrySize);
    return true;
}

bool ChainedRingQueue::Pop(void* entry)
{
    if (!Peek(entry))
        return false;
    // Loaded again, since the check inside Peek may have moved the head.
    Block* head = m_Head.load(std::memory_order_acquire);
    const uint64_t read = head->readCounter.load(std::memory_order_relaxed);
    head->readCounter.store(read + m_EntrySize, std::memory_order_release);
    m_Size.fetch_sub(m_EntrySize, std::memory_order_acq_rel);
    return true;
}

// Unread entries are dropped. Capacity falls block by block in FreeBlock, while the size is zeroed
// outright because these entries were never popped.
void ChainedRingQueue::FreeBlocks()
{
    Block* block = m_Head.load(std::memory_order_acquire);
    while (block != nullptr)
    {
        Block* next = block->next.load(std::memory_order_acquire);
        FreeBlock(block);
        block = next;
    }
    m_Head.store(nullptr, std::memory_order_release);
    m_Tail = nullptr;
    m_Size.store(0, std::memory_order_release);
}
