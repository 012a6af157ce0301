// The job temporary allocator under several threads: blocks are taken on one
// thread and freed on another while small blocks force block switches and
// exhaustion. Overlapping allocations show up as a damaged fill pattern.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "tests/Threads/ThreadTestUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

// Each worker fills a block, records its address, size and fill byte in a node and enqueues it.
// Whichever thread dequeues the node verifies the bytes and frees the block. The 512 nodes also
// limit how many blocks can wait in the queue.
TEST(ThreadsafeLinearAllocator, StressAllocateOnOneThreadFreeOnAnother)
{
    const int kThreads = 4;
    const int kPerThread = 4000;
    ThreadsafeLinearAllocator allocator(4096, 4, "ALLOC_TEMP_JOB");
    AtomicQueue* handOver = CreateAtomicQueue();
    AtomicStack* freeNodes = CreateAtomicStack();
    std::vector<AtomicNode> nodes(512);
    for (AtomicNode& node : nodes)
        freeNodes->Push(&node);

    std::atomic<int> damaged{0};
    std::atomic<int> freed{0};
    // Everything needed is copied out of the node first, and the node is pushed last: once it is
    // on the free stack another thread may pop it and overwrite its data. The break makes a
    // damaged block count once, however many bytes are wrong.
    auto check = [&](AtomicNode* node) {
        unsigned char* p = static_cast<unsigned char*>(node->data[0]);
        size_t size = reinterpret_cast<size_t>(node->data[1]);
        unsigned char fill = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(node->data[2]));
        for (size_t i = 0; i < size; ++i)
        {
            if (p[i] != fill)
            {
                damaged++;
                break;
            }
        }
        allocator.Deallocate(p);
        freed++;
        freeNodes->Push(node);
    };
    RunOnThreads(kThreads, [&](int index) {
        for (int i = 0; i < kPerThread; ++i)
        {
            // Sizes run from 8 to 707 bytes. The fill byte wraps at 256: index 1 with i 200 gives
            // 264, stored as 8.
            size_t size = 8 + static_cast<size_t>((i * 37 + index * 11) % 700);
            unsigned char fill = static_cast<unsigned char>(index * 64 + i);
            void* p = allocator.Allocate(size, (i % 5 == 0) ? 64 : 16);
            // A failed assertion returns from the lambda only, so it ends this worker's rounds
            // while the others go on.
            ASSERT_NE(p, nullptr);
            std::memset(p, fill, size);
            AtomicNode* node;
            // With no free node left, the worker empties the queue itself instead of just waiting,
            // since check is what puts nodes back. Otherwise all workers could spin here with
            // every node queued.
            while ((node = freeNodes->Pop()) == nullptr)
            {
                if (AtomicNode* other = handOver->Dequeue())
                    check(other);
            }
            node->data[0] = p;
            node->data[1] = reinterpret_cast<void*>(size);
            node->data[2] = reinterpret_cast<void*>(static_cast<uintptr_t>(fill));
            // From here the block belongs to whichever thread dequeues the node, so neither p nor
            // node may be touched again in this round.
            handOver->Enqueue(node);
            // Free someone's allocation most of the time so blocks empty.
            if (i % 4 != 0)
            {
                // At most 12000 of the 16000 enqueued blocks are taken here, because every fourth
                // round skips it. The surplus exceeds 512, so the nodes do run out and the loop
                // above has to drain the queue.
                if (AtomicNode* other = handOver->Dequeue())
                    check(other);
            }
        }
    });
    while (AtomicNode* node = handOver->Dequeue())
        check(node);
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(freed.load(), kThreads * kPerThread);
    EXPECT_EQ(allocator.AllocationCount(), 0);
    EXPECT_EQ(allocator.GetLiveOverflowAllocations(), 0);
    EXPECT_LE(allocator.GetBlockCount(), 4);

    // Nodes circulate through the queue; keep the heap dummy for destruction.
    auto isOurs = [&](AtomicNode* node) { return node >= nodes.data() && node < nodes.data() + nodes.size(); };
    if (isOurs(handOver->GetHeadNode()))
    {
        AtomicNode* spare = static_cast<AtomicNode*>(TAVIX_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16));
        // The queue is empty at this point, so the dequeue returns the old head node and leaves
        // spare as the new head, which DestroyAtomicQueue can then release.
        handOver->Enqueue(spare);
        freeNodes->Push(handOver->Dequeue());
    }
    while (AtomicNode* node = freeNodes->Pop())
    {
        if (!isOurs(node))
            TAVIX_FREE(kMemThread, node);
    }
    DestroyAtomicQueue(handOver);
    DestroyAtomicStack(freeNodes);
}

TEST(ThreadsafeLinearAllocator, StressMoreThreadsThanBlocksWhileFramesEnd)
{
    // Six threads over two blocks: threads share blocks, take over idle ones
    // and rewind emptied ones while frames end; each thread hands blocks to
    // the others through slots and frees what it finds there.
    const int kThreads = 6;
    const int kRounds = 3000;
    const int kSlots = 16;
    ThreadsafeLinearAllocator allocator(2048, 2, "ALLOC_TEMP_JOB");
    std::atomic<void*> slots[kSlots];
    for (std::atomic<void*>& slot : slots)
        slot.store(nullptr);
    std::atomic<int> damaged{0};
    // The fill byte is the low byte of the size, so the pointer alone is enough to verify a block:
    // BlockSize gives both the length and the expected value, such as 44 for 300 bytes. Null is
    // normal, as slots start out empty.
    auto release = [&](void* p) {
        if (p == nullptr)
            return;
        unsigned char* bytes = static_cast<unsigned char*>(p);
        const size_t size = allocator.BlockSize(p);
        for (size_t i = 0; i < size; ++i)
        {
            if (bytes[i] != static_cast<unsigned char>(size))
            {
                damaged++;
                break;
            }
        }
        allocator.Deallocate(p);
    };
    RunOnThreads(kThreads, [&](int index) {
        for (int i = 0; i < kRounds; ++i)
        {
            const size_t size = 8 + static_cast<size_t>((i * 53 + index * 17) % 300);
            void* own = allocator.Allocate(size, 16);
            ASSERT_NE(own, nullptr);
            std::memset(own, static_cast<unsigned char>(size), size);
            void* handed = allocator.Allocate(size, 16);
            ASSERT_NE(handed, nullptr);
            std::memset(handed, static_cast<unsigned char>(size), size);
            // The exchange gives each pointer to exactly one thread, so no block is released
            // twice. In the same round the six threads use different slots, but they drift apart
            // and then meet on the same ones.
            release(slots[(i + index) % kSlots].exchange(handed));
            release(own);
            // One thread ends all the frames, 30 in total, while the others still allocate, hold
            // and free blocks.
            if (index == 0 && i % 100 == 0)
                allocator.EndFrame(false);
        }
    });
    // Up to 16 blocks are still parked in the slots and must be released before the allocation
    // count can be zero.
    for (std::atomic<void*>& slot : slots)
        release(slot.exchange(nullptr));
    EXPECT_EQ(damaged.load(), 0);
    EXPECT_EQ(allocator.AllocationCount(), 0);
    EXPECT_EQ(allocator.GetLiveOverflowAllocations(), 0);
    EXPECT_LE(allocator.GetBlockCount(), 2);
}
