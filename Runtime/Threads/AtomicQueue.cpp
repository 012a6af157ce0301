#include "Runtime/Threads/AtomicQueue.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Reads the payload of a node that may be leaving the queue on another
// thread at this moment: when it does, its new owner may already be writing
// the payload, and our compare-and-swap of the head then fails and the words
// read here are dropped. ThreadSanitizer would report that harmless overlap
// (a read whose result is discarded), so only this copy is not instrumented.
__attribute__((no_sanitize("thread"), noinline))
void ReadPayloadSpeculatively(const AtomicNode* node, void* out[3])
{
    const void* volatile* words = const_cast<const void* volatile*>(node->data);
    out[0] = const_cast<void*>(words[0]);
    out[1] = const_cast<void*>(words[1]);
    out[2] = const_cast<void*>(words[2]);
}
}

AtomicQueue::AtomicQueue(AtomicNode* dummy)
{
    dummy->_next = nullptr;
    m_Head.pointer = dummy;
    m_Head.counter = 0;
    m_Tail = dummy;
}

void AtomicQueue::Enqueue(AtomicNode* node)
{
    EnqueueAll(node, node);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->SetNext(nullptr);
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    // Until this store the chain is invisible to consumers: the queue ends at
    // previous.
    previous->SetNext(first);
}

AtomicNode* AtomicQueue::Dequeue()
{
    AtomicPointerPair expected = AtomicLoadPair(&m_Head);
    AtomicBackoff backoff;
    for (;;)
    {
        AtomicNode* head = static_cast<AtomicNode*>(expected.pointer);
        AtomicNode* next = head->Next();
        if (next == nullptr)
        {
            // A stale head (already dequeued and enqueued again at the tail)
            // also has no next: only report empty when the head is unchanged.
            AtomicPointerPair current = AtomicLoadPair(&m_Head);
            if (current.pointer == expected.pointer && current.counter == expected.counter)
                return nullptr;
            expected = current;
            continue;
        }
        void* payload[3];
        ReadPayloadSpeculatively(next, payload);
        AtomicPointerPair desired = { next, expected.counter + 1 };
        if (AtomicCompareExchangePair(&m_Head, expected, desired))
        {
            // next is the new dummy; the old head leaves with next's payload.
            head->data[0] = payload[0];
            head->data[1] = payload[1];
            head->data[2] = payload[2];
            return head;
        }
        backoff.Pause();
    }
}

bool AtomicQueue::IsEmpty() const
{
    AtomicNode* head = static_cast<AtomicNode*>(__atomic_load_n(&m_Head.pointer, __ATOMIC_ACQUIRE));
    return head->Next() == nullptr;
}

AtomicQueue* CreateAtomicQueue()
{
    void* memory = TAVIX_MALLOC_ALIGNED(kMemThread, sizeof(AtomicQueue), alignof(AtomicQueue));
    if (memory == nullptr)
        return nullptr;
    AtomicNode* dummy = static_cast<AtomicNode*>(TAVIX_MALLOC_ALIGNED(kMemThread, sizeof(AtomicNode), 16));
    if (dummy == nullptr)
    {
        TAVIX_FREE(kMemThread, memory);
        return nullptr;
    }
    return new (memory) AtomicQueue(dummy);
}

void DestroyAtomicQueue(AtomicQueue* queue)
{
    if (queue == nullptr)
        return;
    TAVIX_FREE(kMemThread, queue->GetHeadNode());
    queue->~AtomicQueue();
    TAVIX_FREE(kMemThread, queue);
}
