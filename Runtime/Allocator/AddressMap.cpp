/*
 * Records pointers as single bits in a lazily built radix tree, one tree per 4 GiB region. Add
 * finds or claims the region, creates the missing nodes on the way down and sets the bit; Remove
 * and Contains walk the same path but create nothing. Nodes and tables are published with release
 * stores or compare-and-swap and read with acquire loads, so lookups take no lock. Only claiming a
 * region takes the mutex. Published nodes and outgrown tables are freed only by the destructor,
 * which must not overlap other use of the map.
 */
#include "Runtime/Allocator/AddressMap.h"


// 16 words of 32 bits give 512 bits, one per 16 bytes, so a leaf covers 8 KiB. A Level3 therefore
// spans 256 KiB, a Level2 32 MiB and a Level1 4 GiB.
struct AddressMap::Leaf
{
    std::atomic<uint32_t> words[16];
};
struct AddressMap::Level3
{
    std::atomic<Leaf*> children[32];
};
struct AddressMap::Level2
{
    std::atomic<Level3*> children[128];
};
struct AddressMap::Level1
{
    std::atomic<Level2*> children[128];
};

// Entry 0 is the region below 4 GiB. A table that grows is copied into a
// larger one; the old one stays readable (and is freed with the map).
struct AddressMap::RegionTable
{
    struct Region
    {
        std::atomic<uint32_t> highWord;
        std::atomic<Level1*> node; // set before the entry is counted
    };
    // Links to the smaller table this one replaced, so the destructor can free the whole chain.
    RegionTable* previous;
    int32_t capacity;
    std::atomic<int32_t> count;
    // capacity entries follow the table

    Region* Regions() { return reinterpret_cast<Region*>(this + 1); }
};

namespace
{
constexpr int32_t kInitialRegions = 5;

struct Path
{
    uint32_t high, i1, i2, i3, word, bit;
};

// Example: 0x123456780 gives high 1, i1 17, i2 81, i3 11, word 3, bit 24. The lowest four bits are
// dropped, so all addresses within one 16-byte unit share a bit.
Path Split(const void* ptr)
{
    uint64_t a = reinterpret_cast<uintptr_t>(ptr);
    return Path{uint32_t(a >> 32), uint32_t(a >> 25) & 127, uint32_t(a >> 18) & 127, uint32_t(a >> 13) & 31,
                uint32_t(a >> 9) & 15, uint32_t(a >> 4) & 31};
}

uint64_t TableBytes(int32_t capacity)
{
    return sizeof(AddressMap::RegionTable) + sizeof(AddressMap::RegionTable::Region) * uint64_t(capacity);
}
}

AddressMap::AddressMap(NodeAllocateFunction allocateNode, NodeFreeFunction freeNode)
    : m_AllocateNode(allocateNode)
    , m_FreeNode(freeNode)
{
    RegionTable* table = NewZeroed<RegionTable>(TableBytes(kInitialRegions));
    // If the allocation failed the map stays without a table: Add then answers false, and lookups
    // find nothing.
    if (table != nullptr)
    {
        table->capacity = kInitialRegions;
        table->count.store(1, std::memory_order_relaxed); // entry 0: below 4 GiB
        m_OverheadBytes.store(TableBytes(kInitialRegions), std::memory_order_relaxed);
    }
    m_Table.store(table, std::memory_order_release);
}

AddressMap::~AddressMap()
{
    RegionTable* table = m_Table.load(std::memory_order_acquire);
    if (table == nullptr)
        return;
    // Only the newest table is walked. Older ones hold copies of the same node pointers, and
    // walking them too would free nodes twice.
    for (int32_t r = 0; r < table->count.load(std::memory_order_acquire); ++r)
    {
        Level1* l1 = table->Regions()[r].node.load(std::memory_order_acquire);
        if (l1 == nullptr)
            continue;
        for (auto& c2 : l1->children)
        {
            Level2* l2 = c2.load(std::memory_order_relaxed);
            if (l2 == nullptr)
                continue;
            for (auto& c3 : l2->children)
            {
                Level3* l3 = c3.load(std::memory_order_relaxed);
                if (l3 == nullptr)
                    continue;
                for (auto& leaf : l3->children)
                    m_FreeNode(leaf.load(std::memory_order_relaxed));
                m_FreeNode(l3);
            }
            m_FreeNode(l2);
        }
        m_FreeNode(l1);
    }
    while (table != nullptr)
    {
        RegionTable* previous = table->previous;
        m_FreeNode(table);
        table = previous;
    }
}

int32_t AddressMap::RegionCount() const
{
    RegionTable* table = m_Table.load(std::memory_order_acquire);
    // This is the table's capacity, not the number of regions in use: a new map answers 5 with
    // only entry 0 counted.
    return table != nullptr ? table->capacity : 0;
}

AddressMap::Level1* AddressMap::FindRegion(uint32_t highWord) const
{
    RegionTable* table = m_Table.load(std::memory_order_acquire);
    if (table == nullptr)
        return nullptr;
    // Entry 0 is reserved for high word 0, so the search below starts at 1. Its node stays null
    // until an address below 4 GiB is added.
    if (highWord == 0)
        return table->Regions()[0].node.load(std::memory_order_acquire);
    // Pairs with the release store of count in FindOrClaimRegion: every entry below the count read
    // here is fully written, so its high word can be read relaxed.
    int32_t count = table->count.load(std::memory_order_acquire);
    for (int32_t r = 1; r < count; ++r)
    {
        if (table->Regions()[r].highWord.load(std::memory_order_relaxed) == highWord)
            return table->Regions()[r].node.load(std::memory_order_acquire);
    }
    return nullptr;
}

AddressMap::Level1* AddressMap::FindOrClaimRegion(uint32_t highWord)
{
    if (Level1* node = FindRegion(highWord))
        return node;
    Mutex::AutoLock lock(m_RegionMutex);
    // Looks again under the lock, since another thread may have claimed the region after the first
    // search; without this, one region could get two trees.
    if (Level1* node = FindRegion(highWord))
        return node;
    RegionTable* table = m_Table.load(std::memory_order_acquire);
    if (table == nullptr)
        return nullptr;
    Level1* node = NewZeroed<Level1>(sizeof(Level1));
    if (node == nullptr)
        return nullptr;
    m_OverheadBytes.fetch_add(sizeof(Level1), std::memory_order_relaxed);
    if (highWord == 0)
    {
        // Entry 0 has been counted since construction, so only its node is stored and count stays
        // unchanged.
        table->Regions()[0].node.store(node, std::memory_order_release);
        return node;
    }
    int32_t count = table->count.load(std::memory_order_relaxed);
    // Entry 0 takes one of the five initial places, so the fifth distinct non-zero high word finds
    // count 5 equal to capacity 5 and doubles the table to 10.
    if (count == table->capacity)
    {
        // A 64-bit process spreads its heap over many 4 GiB regions (thread
        // arenas, mappings): grow rather than lose the block.
        int32_t capacity = table->capacity * 2;
        RegionTable* grown = NewZeroed<RegionTable>(TableBytes(capacity));
        if (grown == nullptr)
        {
            m_FreeNode(node);
            m_OverheadBytes.fetch_sub(sizeof(Level1), std::memory_order_relaxed);
            return nullptr;
        }
        m_OverheadBytes.fetch_add(TableBytes(capacity), std::memory_order_relaxed);
        // The old table is kept because a reader may still be searching it without the lock.
        grown->previous = table;
        grown->capacity = capacity;
        for (int32_t r = 0; r < count; ++r)
        {
            grown->Regions()[r].highWord.store(table->Regions()[r].highWord.load(std::memory_order_relaxed),
                                             std::memory_order_relaxed);
            grown->Regions()[r].node.store(table->Regions()[r].node.load(std::memory_order_relaxed),
                                         std::memory_order_relaxed);
        }
        grown->count.store(count, std::memory_order_relaxed);
        // The copies above are relaxed; this release store makes them visible to any thread that
        // loads the new table.
        m_Table.store(grown, std::memory_order_release);
        table = grown;
    }
    table->Regions()[count].highWord.store(highWord, std::memory_order_relaxed);
    table->Regions()[count].node.store(node, std::memory_order_relaxed);
    // Must come after the two stores above: raising count is what lets readers see the entry.
    table->count.store(count + 1, std::memory_order_release);
    return node;
}

template<class Node, class Child>
Child* AddressMap::ChildOrCreate(Node* node, uint32_t index)
{
    std::atomic<Child*>& slot = node->children[index];
    Child* child = slot.load(std::memory_order_acquire);
    if (child != nullptr)
        return child;
    Child* fresh = NewZeroed<Child>(sizeof(Child));
    if (fresh == nullptr)
        return nullptr;
    // On failure the exchange loads the winner's pointer into child, which is returned below.
    // Overhead grows only for the node that was installed.
    if (slot.compare_exchange_strong(child, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        m_OverheadBytes.fetch_add(sizeof(Child), std::memory_order_relaxed);
        return fresh;
    }
    m_FreeNode(fresh); // another thread installed one first
    return child;
}

bool AddressMap::Add(const void* ptr)
{
    Path p = Split(ptr);
    Level1* l1 = FindOrClaimRegion(p.high);
    if (l1 == nullptr)
        return false;
    Level2* l2 = ChildOrCreate<Level1, Level2>(l1, p.i1);
    if (l2 == nullptr)
        return false;
    Level3* l3 = ChildOrCreate<Level2, Level3>(l2, p.i2);
    if (l3 == nullptr)
        return false;
    Leaf* leaf = ChildOrCreate<Level3, Leaf>(l3, p.i3);
    if (leaf == nullptr)
        return false;
    // An atomic OR keeps bits that other threads set in the same word. Adding a recorded pointer
    // again changes nothing and still answers true.
    leaf->words[p.word].fetch_or(1u << p.bit, std::memory_order_release);
    return true;
}

AddressMap::Leaf* AddressMap::FindLeaf(const void* ptr) const
{
    Path p = Split(ptr);
    Level1* l1 = FindRegion(p.high);
    if (l1 == nullptr)
        return nullptr;
    Level2* l2 = l1->children[p.i1].load(std::memory_order_acquire);
    if (l2 == nullptr)
        return nullptr;
    Level3* l3 = l2->children[p.i2].load(std::memory_order_acquire);
    if (l3 == nullptr)
        return nullptr;
    return l3->children[p.i3].load(std::memory_order_acquire);
}

bool AddressMap::Remove(const void* ptr)
{
    Leaf* leaf = FindLeaf(ptr);
    if (leaf == nullptr)
        return false;
    Path p = Split(ptr);
    uint32_t mask = 1u << p.bit;
    // The old word tells whether the bit was set, so when two threads remove the same recorded
    // pointer at once, only one gets true.
    return (leaf->words[p.word].fetch_and(~mask, std::memory_order_acq_rel) & mask) != 0;
}

bool AddressMap::Contains(const void* ptr) const
{
    Leaf* leaf = FindLeaf(ptr);
    // No leaf means nothing in that 8 KiB range was ever recorded. A leaf may also exist with all
    // bits clear, so the bit itself still has to be tested.
    if (leaf == nullptr)
        return false;
    Path p = Split(ptr);
    return (leaf->words[p.word].load(std::memory_order_acquire) & (1u << p.bit)) != 0;
}
