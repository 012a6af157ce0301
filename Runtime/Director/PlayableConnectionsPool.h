#pragma once
// The connection blocks of playable nodes and their process-wide pool.
//
// A block of size class c (0-4) is created with room for 4 << c inputs and
// as many outputs. Blocks are taken and given back through one lock-free
// free list per class, so building and growing graphs allocates nothing in
// steady state: when a class had to allocate (the grew flag), the per-frame
// refill (the director's frame time update) gives every class that has
// blocks but an empty free list as many new blocks as it ever created, so a
// starved class doubles once per frame instead of allocating per request.
//
// Threads: Take and Return from any thread (lock-free stacks, atomic
// counters); Refill and Purge on the main thread. Memory label "Director".

#include <cstdint>

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/AtomicNode.h"

class Playable;

struct PlayableInput
{
    float weight;
    Playable* node;
};

struct PlayableOutput
{
    Playable* node;
};

// A growable array of slots over storage that starts inside its block (so a
// traversal reads a node's block and its inputs from one allocation) and
// moves to storage of its own, label "Director", when it outgrows it.
template<class T>
class PlayableSlots
{
public:
    PlayableSlots() = default;
    PlayableSlots(const PlayableSlots&) = delete;
    PlayableSlots& operator=(const PlayableSlots&) = delete;
    ~PlayableSlots()
    {
        if (m_Owned != 0)
            FreeMemory(m_Data, kMemDirector);
    }

    void SetInlineStorage(T* storage, uint32_t capacity)
    {
        m_Data = storage;
        m_Capacity = capacity;
        m_Owned = 0;
    }

    uint32_t size() const { return m_Size; }
    uint32_t capacity() const { return m_Capacity; }
    bool empty() const { return m_Size == 0; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }

    void clear() { m_Size = 0; }
    void push_back(const T& value)
    {
        if (m_Size == m_Capacity)
            reserve(m_Capacity == 0 ? 4 : m_Capacity * 2);
        m_Data[m_Size++] = value;
    }
    void assign(const T* first, const T* last)
    {
        const uint32_t count = uint32_t(last - first);
        if (count > m_Capacity)
            reserve(count);
        std::memcpy(m_Data, first, sizeof(T) * count);
        m_Size = count;
    }
    void reserve(uint32_t capacity)
    {
        if (capacity <= m_Capacity)
            return;
        T* fresh = static_cast<T*>(AllocateMemory(sizeof(T) * capacity, alignof(T), kMemDirector, 0, "", __LINE__));
        if (m_Size != 0)
            std::memcpy(fresh, m_Data, sizeof(T) * m_Size);
        if (m_Owned != 0)
            FreeMemory(m_Data, kMemDirector);
        m_Data = fresh;
        m_Capacity = capacity;
        m_Owned = 1;
    }

private:
    T* m_Data = nullptr;
    uint32_t m_Size = 0;
    uint32_t m_Capacity : 31 = 0;
    uint32_t m_Owned : 1 = 0;
};

// One allocation: the header, then room for 4 << sizeClass inputs and as
// many outputs. The first word is the free-list link (the lock-free stack
// touches only a node's first word), used only while the block is pooled.
struct PlayableConnections
{
    AtomicNode* link;
    PlayableSlots<PlayableInput> inputs;
    PlayableSlots<PlayableOutput> outputs;
    uint32_t sizeClass;
};

enum { kPlayableConnectionsSizeClassCount = 5 };

struct PlayableConnectionsPoolStats
{
    int32_t created;
    int32_t inUse;
    int32_t free;
};

namespace PlayableConnectionsPool
{
// A block of the class with no inputs and no outputs (new when the class's
// free list is empty; the grew flag is then set).
PlayableConnections* Take(uint32_t sizeClass);
void Return(PlayableConnections* block);
// Once per frame: doubles every starved class when the grew flag is set.
void Refill();
// Frees every pooled block (they no longer count as created), and the
// pooled node blocks of the animation allocator; blocks in use stay theirs.
// Shut-down, and tests that start from an empty pool.
void Purge();

PlayableConnectionsPoolStats GetStats(uint32_t sizeClass);
bool GetGrewFlag();
}
