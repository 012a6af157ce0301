// Stress tests of the lock-free containers with several threads. They run in
// the threads suite (AddressSanitizer) and in the ThreadSanitizer suite.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "tests/Threads/ThreadTestUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace
{
intptr_t StressPayload(const AtomicNode* node) { return reinterpret_cast<intptr_t>(node->data[0]); }
void SetStressPayload(AtomicNode* node, intptr_t value) { node->data[0] = reinterpret_cast<void*>(value); }
}

// Threads pop nodes from a shared stack, count a visit and push them back.
// Lost or duplicated nodes (ABA) show up as a wrong node count or total.
TEST(AtomicStack, StressManyThreadsPushAndPop)
{
    const int kNodes = 64;
    const int kThreads = 4;
    const int kRounds = 20000;
    AtomicStack* stack = CreateAtomicStack();
    std::vector<AtomicNode> nodes(kNodes);
    for (AtomicNode& node : nodes)
    {
        SetStressPayload(&node, 0);
        stack->Push(&node);
    }
    std::atomic<int64_t> popped{0};
    RunOnThreads(kThreads, [&](int index) {
        AtomicNode* held[3];
        for (int round = 0; round < kRounds; ++round)
        {
            // Hold a few nodes at once so that heads change under other poppers.
            int count = 1 + (round + index) % 3;
            int got = 0;
            for (; got < count; ++got)
            {
                held[got] = stack->Pop();
                if (held[got] == nullptr)
                    break;
                __atomic_fetch_add(reinterpret_cast<intptr_t*>(&held[got]->data[0]), 1, __ATOMIC_RELAXED);
                popped++;
            }
            if (got == 2 && round % 2 == 0)
            {
                held[1]->SetNext(held[0]);
                stack->PushAll(held[1], held[0]);
            }
            else
            {
                for (int i = 0; i < got; ++i)
                    stack->Push(held[i]);
            }
        }
    });
    int count = 0;
    int64_t visits = 0;
    std::vector<bool> seen(kNodes, false);
    while (AtomicNode* node = stack->Pop())
    {
        ptrdiff_t index = node - nodes.data();
        ASSERT_TRUE(index >= 0 && index < kNodes);
        EXPECT_FALSE(seen[index]) << "node " << index << " was on the stack twice";
        seen[index] = true;
        visits += StressPayload(node);
        ++count;
    }
    EXPECT_EQ(count, kNodes);
    EXPECT_EQ(visits, popped.load());
    DestroyAtomicStack(stack);
}

// Producers enqueue (producer, sequence) with nodes taken from a shared free
// stack; consumers dequeue, check each producer's order and recycle nodes.
TEST(AtomicQueue, StressProducersAndConsumersKeepEveryPayloadOnceInOrder)
{
    const int kProducers = 3;
    const int kConsumers = 3;
    const int kPerProducer = 20000;
    AtomicQueue* queue = CreateAtomicQueue();
    AtomicStack* freeNodes = CreateAtomicStack();
    std::vector<AtomicNode> nodes(256);
    for (AtomicNode& node : nodes)
        freeNodes->Push(&node);

    std::vector<std::atomic<uint8_t>> received(kProducers * kPerProducer);
    std::atomic<int> producersDone{0};
    std::atomic<int> orderErrors{0};
    std::atomic<int> duplicates{0};
    RunOnThreads(kProducers + kConsumers, [&](int index) {
        if (index < kProducers)
        {
            for (int sequence = 0; sequence < kPerProducer; ++sequence)
            {
                AtomicNode* node;
                while ((node = freeNodes->Pop()) == nullptr)
                    ThreadSleep(0.00001);
                node->data[0] = reinterpret_cast<void*>(static_cast<intptr_t>(index));
                node->data[1] = reinterpret_cast<void*>(static_cast<intptr_t>(sequence));
                node->data[2] = reinterpret_cast<void*>(static_cast<intptr_t>(index * 7 + sequence));
                queue->Enqueue(node);
            }
            producersDone++;
            return;
        }
        int lastSeen[kProducers] = { -1, -1, -1 };
        for (;;)
        {
            AtomicNode* node = queue->Dequeue();
            if (node == nullptr)
            {
                if (producersDone.load() == kProducers && queue->IsEmpty())
                    return;
                continue;
            }
            intptr_t producer = reinterpret_cast<intptr_t>(node->data[0]);
            intptr_t sequence = reinterpret_cast<intptr_t>(node->data[1]);
            intptr_t check = reinterpret_cast<intptr_t>(node->data[2]);
            freeNodes->Push(node);
            if (producer < 0 || producer >= kProducers || check != producer * 7 + sequence)
            {
                orderErrors++;
                continue;
            }
            if (sequence <= lastSeen[producer])
                orderErrors++;
            lastSeen[producer] = static_cast<int>(sequence);
            if (received[producer * kPerProducer + sequence].fetch_add(1) != 0)
                duplicates++;
        }
    });
    EXPECT_EQ(orderErrors.load(), 0);
    EXPECT_EQ(duplicates.load(), 0);
    int missing = 0;
    for (auto& flag : received)
        missing += flag.load() == 0;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(queue->Dequeue(), nullptr);
    // Nodes circulate: the queue's heap-allocated dummy may be among the
    // free nodes now and one of the vector's nodes the dummy. Swap in a heap
    // dummy for DestroyAtomicQueue and free the heap node that circulated.
    auto isOurs = [&](AtomicNode* node) { return node >= nodes.data() && node < nodes.data() + nodes.size(); };
    if (isOurs(queue->GetHeadNode()))
    {
        AtomicNode* spare = static_cast<AtomicNode*>(TAVIX_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16));
        queue->Enqueue(spare);
        freeNodes->Push(queue->Dequeue());
        ASSERT_EQ(queue->GetHeadNode(), spare);
    }
    while (AtomicNode* node = freeNodes->Pop())
    {
        if (!isOurs(node))
            TAVIX_FREE(kMemThread, node);
    }
    DestroyAtomicQueue(queue);
    DestroyAtomicStack(freeNodes);
}

// Plain (non-atomic) data written before Push must be visible after Pop on
// another thread: the stack is a hand-over point for free lists of objects.
TEST(AtomicStack, StressHandsPlainDataOverBetweenThreads)
{
    struct Item
    {
        AtomicNode node;
        int64_t value;
        int64_t check;
    };
    const int kItems = 64;
    const int kThreads = 4;
    const int kRounds = 20000;
    AtomicStack* stack = CreateAtomicStack();
    std::vector<Item> items(kItems);
    for (Item& item : items)
    {
        item.node.data[0] = &item;
        item.value = 0;
        item.check = 0;
        stack->Push(&item.node);
    }
    std::atomic<int> mismatches{0};
    RunOnThreads(kThreads, [&](int index) {
        for (int round = 0; round < kRounds; ++round)
        {
            AtomicNode* node = stack->Pop();
            if (node == nullptr)
                continue;
            Item* item = static_cast<Item*>(node->data[0]);
            if (item->check != item->value * 3)
                mismatches++;
            item->value = round * kThreads + index;
            item->check = item->value * 3;
            stack->Push(node);
        }
    });
    EXPECT_EQ(mismatches.load(), 0);
    DestroyAtomicStack(stack);
}
