#pragma once
// The node of AtomicStack and AtomicQueue: a next pointer followed by three
// payload words that belong to the user (32 bytes in all).
//
// The containers read and write `_next` atomically; user code must not touch
// it while the node is inside a container, and links chains for PushAll /
// EnqueueAll with SetNext (a late reader on another thread may still read
// the next pointer of a node that has just left a container). Nodes are recycled, never freed,
// while any container they passed through may still be read by another
// thread (a late reader may still look at a node that just left).

struct AtomicNode
{
    AtomicNode* _next;
    void* data[3];

    AtomicNode* Next() const { return __atomic_load_n(&_next, __ATOMIC_ACQUIRE); }
    void SetNext(AtomicNode* next) { __atomic_store_n(&_next, next, __ATOMIC_RELEASE); }
};
static_assert(sizeof(AtomicNode) == 32, "queue nodes are 32 bytes");
