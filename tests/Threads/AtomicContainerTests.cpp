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
intptr_t Payload(const AtomicNode* node) { return reinterpret_cast<intptr_t>(node->data[0]); }
void SetPayload(AtomicNode* node, intptr_t value) { node->data[0] = reinterpret_cast<void*>(value); }
}

TEST(AtomicStack, PopsLastInFirstOutAndPopAllTakesTheWholeChain)
{
    AtomicStack* stack = CreateAtomicStack();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 16, 0u);
    AtomicNode a{}, b{}, c{};
    EXPECT_TRUE(stack->IsEmpty());
    EXPECT_EQ(stack->Pop(), nullptr);
    EXPECT_EQ(stack->PopAll(), nullptr);

    stack->Push(&a);
    stack->Push(&b);
    stack->Push(&c);
    EXPECT_EQ(stack->Pop(), &c);
    EXPECT_EQ(stack->Pop(), &b);
    EXPECT_EQ(stack->Pop(), &a);
    EXPECT_EQ(stack->Pop(), nullptr);

    stack->Push(&a);
    stack->Push(&b);
    stack->Push(&c);
    AtomicNode* chain = stack->PopAll();
    EXPECT_TRUE(stack->IsEmpty());
    ASSERT_EQ(chain, &c);
    ASSERT_EQ(chain->Next(), &b);
    ASSERT_EQ(chain->Next()->Next(), &a);
    EXPECT_EQ(a.Next(), nullptr);

    // The chain goes back in one piece with its first node on top.
    stack->PushAll(&c, &a);
    EXPECT_EQ(stack->Pop(), &c);
    EXPECT_EQ(stack->Pop(), &b);
    EXPECT_EQ(stack->Pop(), &a);
    DestroyAtomicStack(stack);
}

TEST(AtomicQueue, DequeuesPayloadsFirstInFirstOutInRecycledNodes)
{
    AtomicQueue* queue = CreateAtomicQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->Dequeue(), nullptr);

    AtomicNode nodes[3] = {};
    for (int i = 0; i < 3; ++i)
    {
        SetPayload(&nodes[i], i + 1);
        queue->Enqueue(&nodes[i]);
    }
    EXPECT_FALSE(queue->IsEmpty());
    std::vector<AtomicNode*> received;
    for (int expected = 1; expected <= 3; ++expected)
    {
        AtomicNode* node = queue->Dequeue();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Payload(node), expected);
        received.push_back(node);
    }
    EXPECT_EQ(queue->Dequeue(), nullptr);
    EXPECT_TRUE(queue->IsEmpty());
    // The first node out is the original dummy, and the last node in stays
    // behind as the new dummy.
    EXPECT_NE(received[0], &nodes[0]);
    EXPECT_EQ(queue->GetHeadNode(), &nodes[2]);

    // A linked chain goes in in order. Chaining nodes[0] -> original dummy
    // leaves the heap-allocated dummy at the head afterwards, which
    // DestroyAtomicQueue frees.
    AtomicNode* originalDummy = received[0];
    received[1]->SetNext(originalDummy);
    SetPayload(received[1], 10);
    SetPayload(originalDummy, 11);
    queue->EnqueueAll(received[1], originalDummy);
    AtomicNode* first = queue->Dequeue();
    AtomicNode* second = queue->Dequeue();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Payload(first), 10);
    EXPECT_EQ(Payload(second), 11);
    EXPECT_EQ(queue->Dequeue(), nullptr);
    ASSERT_EQ(queue->GetHeadNode(), originalDummy);
    DestroyAtomicQueue(queue); // frees the current dummy: the one allocated at creation
}
