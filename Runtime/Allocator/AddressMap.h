#pragma once
// AddressMap: the set of live user pointers of an allocator, at 16-byte
// granularity, so that ownership questions are answered without touching
// the block. A radix tree per 4 GiB region:
//   level 1: address bits 25-31 (128 children)
//   level 2: bits 18-24 (128 children)
//   level 3: bits 13-17 (32 children)
//   leaf:    bits 9-12 choose one of 16 words, bits 4-8 the bit.
// Regions are looked up by address bits 32-63; addresses below 4 GiB use
// entry 0. The region table starts with five entries and grows, so every
// address of a 64-bit process can be recorded.
//
// Threads: any number of threads may add, remove and test at once without a
// lock. Bits are set and cleared atomically; a missing node is created zeroed
// and installed with a compare-and-swap. Nodes are therefore never freed
// while the map lives (a reader may be inside one): the tree keeps the shape
// of every address range the heap has used, about 1% of that range at most,
// and reuses it when the heap reuses those addresses. Claiming a new region
// takes a mutex.
//
// Nodes come from the owning allocator's low-level allocator (the system heap
// unless it says otherwise).

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Threads/Mutex.h"

class AddressMap
{
public:
    // Zeroed node storage (count, size) and its release.
    typedef void* (*NodeAllocateFunction)(uint64_t count, uint64_t size);
    typedef void (*NodeFreeFunction)(void* node);

    explicit AddressMap(NodeAllocateFunction allocateNode = &LowLevelAllocator::Calloc,
                        NodeFreeFunction freeNode = &LowLevelAllocator::Free);
    ~AddressMap();
    AddressMap(const AddressMap&) = delete;
    AddressMap& operator=(const AddressMap&) = delete;

    // Records ptr (a multiple of 16). False when a node could not be had.
    bool Add(const void* ptr);
    // Forgets ptr; false when it was not recorded.
    bool Remove(const void* ptr);
    bool Contains(const void* ptr) const;
    // Bytes of nodes and region tables.
    uint64_t OverheadBytes() const { return m_OverheadBytes.load(std::memory_order_relaxed); }
    int32_t RegionCount() const;

    struct Leaf;
    struct Level3;
    struct Level2;
    struct Level1;
    struct RegionTable;

private:
    Level1* FindRegion(uint32_t highWord) const;
    Level1* FindOrClaimRegion(uint32_t highWord);
    Leaf* FindLeaf(const void* ptr) const;
    template<class Node, class Child> Child* ChildOrCreate(Node* node, uint32_t index);
    // Zeroed storage is a valid node or table (atomics of zero).
    template<class T> T* NewZeroed(uint64_t bytes) const { return static_cast<T*>(m_AllocateNode(1, bytes)); }

    NodeAllocateFunction m_AllocateNode;
    NodeFreeFunction m_FreeNode;

    std::atomic<RegionTable*> m_Table;
    std::atomic<uint64_t> m_OverheadBytes{0};
    Mutex m_RegionMutex;
};
