#pragma once
// ChainedRingQueue: a single-producer single-consumer queue of fixed-size
// entries kept in a singly linked chain of blocks. Each block is a ring: the
// producer writes at its write counter, the consumer reads at its read
// counter (both modulo the block size, a power of two); an entry never
// straddles a block end. When the tail block cannot take another whole
// entry the producer chains a new block, so the queue grows without ever
// moving what is queued; the consumer frees a head block once it has read
// it completely and a next block exists.
//
// Threads: one producer thread pushes, one consumer thread pops (they may
// differ and run at the same time). Reset and destruction belong to a
// single owner while neither side is active.

#include <atomic>
#include <cstddef>
#include <cstdint>

class ChainedRingQueue
{
public:
    // firstBlockSize and blockSize are raised to powers of two.
    ChainedRingQueue(uint32_t entrySize, uint32_t firstBlockSize, uint32_t blockSize, int32_t memoryLabel);
    ~ChainedRingQueue();
    ChainedRingQueue(const ChainedRingQueue&) = delete;
    ChainedRingQueue& operator=(const ChainedRingQueue&) = delete;

    // Producer: copies one entry (entrySize bytes). False only when no block
    // could be allocated.
    bool Push(const void* entry);

    // Consumer: true when a whole entry is readable; Peek copies it without
    // consuming, Pop copies and consumes it.
    bool CanRead();
    bool Peek(void* entry);
    bool Pop(void* entry);

    // Bytes queued and bytes of block storage (approximate while both sides run).
    int64_t GetSize() const { return m_Size.load(std::memory_order_acquire); }
    int64_t GetCapacity() const { return m_Capacity.load(std::memory_order_acquire); }
    bool IsEmpty() const { return GetSize() == 0; }
    uint32_t GetEntrySize() const { return m_EntrySize; }

    // Owner: frees every block; the next push starts a new first block.
    void FreeBlocks();

private:
    struct Block
    {
        uint8_t* storage;
        bool ownsStorage;
        int32_t label;
        uint32_t size;
        std::atomic<uint64_t> readCounter;
        std::atomic<uint64_t> writeCounter;
        std::atomic<Block*> next;
    };

    Block* AllocateBlock(uint32_t size);
    void FreeBlock(Block* block);
    // The head block once every entry of the blocks before it was read.
    Block* AdvanceHead();
    uint32_t WritableRoom(const Block& block) const;

    uint32_t m_FirstBlockSize;
    uint32_t m_BlockSize;
    uint32_t m_EntrySize;
    int32_t m_Label;
    std::atomic<int64_t> m_Capacity{0};
    std::atomic<int64_t> m_Size{0};
    // Consumer's end and producer's end. The head is published to the
    // consumer through the chain: it only follows next links.
    std::atomic<Block*> m_Head{nullptr};
    Block* m_Tail = nullptr;
};
