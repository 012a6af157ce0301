/*
 * Implements the stack as a linked chain whose top pointer and change counter are swapped
 * together. Each operation reads the pair, prepares a replacement with the counter one higher, and
 * retries if another thread got in between. A failed exchange refreshes the expected pair, so the
 * loops never reload it themselves.
 */
#include "Runtime/Threads/AtomicStack.h"

#include "Runtime/Allocator/MemoryMacros.h"

AtomicStack::AtomicStack()
{
    m_Top.pointer = nullptr;
    m_Top.counter = 0;
}

void AtomicStack::Push(AtomicNode* node)
{
    PushAll(node, node);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    AtomicPointerPair expected = AtomicLoadPair(&m_Top);
    AtomicBackoff backoff;
    for (;;)
    {
        // Relinked on every round, since a lost exchange means a different top. It must precede
        // the exchange, which makes the chain visible to other threads.
        last->SetNext(static_cast<AtomicNode*>(expected.pointer));
        AtomicPointerPair desired = { first, expected.counter + 1 };
        if (AtomicCompareExchangePair(&m_Top, expected, desired))
            return;
        backoff.Pause();
    }
}

AtomicNode* AtomicStack::Pop()
{
    AtomicPointerPair expected = AtomicLoadPair(&m_Top);
    AtomicBackoff backoff;
    for (;;)
    {
        AtomicNode* top = static_cast<AtomicNode*>(expected.pointer);
        if (top == nullptr)
            return nullptr;
        // top may already have been popped by another thread; its memory is
        // still a node (never freed while in use), and the counter makes the
        // exchange below fail in that case.
        AtomicPointerPair desired = { top->Next(), expected.counter + 1 };
        if (AtomicCompareExchangePair(&m_Top, expected, desired))
            return top;
        backoff.Pause();
    }
}

AtomicNode* AtomicStack::PopAll()
{
    AtomicPointerPair expected = AtomicLoadPair(&m_Top);
    for (;;)
    {
        if (expected.pointer == nullptr)
            return nullptr;
        // No node's next pointer is read here, unlike in Pop. The counter still rises, so a Pop
        // holding the old pair fails.
        AtomicPointerPair desired = { nullptr, expected.counter + 1 };
        if (AtomicCompareExchangePair(&m_Top, expected, desired))
            return static_cast<AtomicNode*>(expected.pointer);
    }
}

bool AtomicStack::IsEmpty() const
{
    // Only a momentary answer: another thread may push or pop before the caller acts on it.
    return __atomic_load_n(&m_Top.pointer, __ATOMIC_ACQUIRE) == nullptr;
}

AtomicStack* CreateAtomicStack()
{
    void* memory = TAVIX_MALLOC_ALIGNED(kMemThread, sizeof(AtomicStack), alignof(AtomicStack));
    if (memory == nullptr)
        return nullptr;
    return new (memory) AtomicStack();
}

void DestroyAtomicStack(AtomicStack* stack)
{
    if (stack == nullptr)
        return;
    // Placement new built the object, so its destructor is called by hand before the memory is
    // freed.
    stack->~AtomicStack();
    TAVIX_FREE(kMemThread, stack);
}
