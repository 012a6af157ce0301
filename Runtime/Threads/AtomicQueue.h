#pragma once
// Lock-free first-in first-out queue of AtomicNode, safe for any number of
// enqueueing and dequeueing threads at once.
//
// The queue always holds one dummy node at its head. Dequeue hands back the
// old head node carrying the payload of the node that was enqueued, so the
// node a caller receives is in general not the node object that went in:
// nodes circulate, and the caller owns whatever node Dequeue returns (recycle
// it, e.g. onto an AtomicStack; never free a node while another thread may
// still be inside Dequeue). Create with CreateAtomicQueue (label Thread);
// DestroyAtomicQueue frees the dummy node and the queue, not queued nodes.

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

class AtomicQueue
{
public:
    explicit AtomicQueue(AtomicNode* dummy);

    // Any thread. The node's payload (data[0..2]) is what comes out.
    void Enqueue(AtomicNode* node);
    // Enqueues a chain already linked from first to last, in that order.
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    // A node carrying the oldest payload, or null when empty.
    AtomicNode* Dequeue();
    bool IsEmpty() const;

    // The dummy node currently at the head (for DestroyAtomicQueue).
    AtomicNode* GetHeadNode() const { return static_cast<AtomicNode*>(m_Head.pointer); }

private:
    AtomicPointerPair m_Head;
    // Producers and consumers work on different cache lines.
    alignas(64) AtomicNode* m_Tail;
};

AtomicQueue* CreateAtomicQueue();
void DestroyAtomicQueue(AtomicQueue* queue);
