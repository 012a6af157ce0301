#pragma once
// Lock-free last-in first-out stack of AtomicNode, safe for any number of
// pushing and popping threads at once.
//
// The head and a change counter form one 16-byte unit replaced by one
// compare-and-swap, so a pop that read a stale next pointer fails even when
// the same node is back at the head (no ABA). Create with CreateAtomicStack
// (label Thread, 16-byte aligned) and destroy with DestroyAtomicStack; the
// stack never owns the nodes pushed onto it.

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

class AtomicStack
{
public:
    AtomicStack();

    // Any thread.
    void Push(AtomicNode* node);
    // Pushes a chain already linked from first to last (first becomes the top).
    void PushAll(AtomicNode* first, AtomicNode* last);
    // The top node, or null when empty.
    AtomicNode* Pop();
    // The whole chain (top first), or null when empty; the stack is left empty.
    AtomicNode* PopAll();
    bool IsEmpty() const;

private:
    AtomicPointerPair m_Top;
};

AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
