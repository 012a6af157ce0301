#include "Runtime/Allocator/AddressMap.h"

#include <cstring>

#include "Runtime/Allocator/LowLevelAllocator.h"

struct AddressMap::Leaf
{
    uint32_t words[16];
    int32_t count;
};
struct AddressMap::Level3
{
    Leaf* children[32];
    int32_t count;
};
struct AddressMap::Level2
{
    Level3* children[128];
    int32_t count;
};
struct AddressMap::Level1
{
    Level2* children[128];
    int32_t count;
};

namespace
{
struct Path
{
    uint32_t high, i1, i2, i3, word, bit;
};

Path Split(const void* ptr)
{
    uint64_t a = reinterpret_cast<uintptr_t>(ptr);
    return Path{uint32_t(a >> 32), uint32_t(a >> 25) & 127, uint32_t(a >> 18) & 127, uint32_t(a >> 13) & 31,
                uint32_t(a >> 9) & 15, uint32_t(a >> 4) & 31};
}

template<class Node>
Node* NewNode(uint64_t& overhead)
{
    Node* node = static_cast<Node*>(LowLevelAllocator::Calloc(1, sizeof(Node)));
    if (node != nullptr)
        overhead += sizeof(Node);
    return node;
}

template<class Node>
void DeleteNode(Node* node, uint64_t& overhead)
{
    overhead -= sizeof(Node);
    LowLevelAllocator::Free(node);
}
}

AddressMap::~AddressMap()
{
    for (int32_t i = 0; i < m_RegionCount; ++i)
        FreeNodes(m_Regions[i].node);
    if (m_Regions != m_InlineRegions)
        LowLevelAllocator::Free(m_Regions);
}

void AddressMap::FreeNodes(Level1* l1)
{
    if (l1 == nullptr)
        return;
    for (Level2* l2 : l1->children)
    {
        if (l2 == nullptr)
            continue;
        for (Level3* l3 : l2->children)
        {
            if (l3 == nullptr)
                continue;
            for (Leaf* leaf : l3->children)
                LowLevelAllocator::Free(leaf);
            LowLevelAllocator::Free(l3);
        }
        LowLevelAllocator::Free(l2);
    }
    LowLevelAllocator::Free(l1);
}

AddressMap::Region* AddressMap::FindRegion(uint32_t highWord) const
{
    if (highWord == 0)
        return &m_Regions[0];
    for (int32_t i = 1; i < m_RegionCount; ++i)
    {
        if (m_Regions[i].highWord == highWord && m_Regions[i].node != nullptr)
            return &m_Regions[i];
    }
    return nullptr;
}

AddressMap::Region* AddressMap::ClaimRegion(uint32_t highWord)
{
    for (int32_t i = 1; i < m_RegionCount; ++i)
    {
        if (m_Regions[i].node == nullptr)
        {
            m_Regions[i].highWord = highWord;
            return &m_Regions[i];
        }
    }
    // Every entry is taken: a 64-bit process spreads its heap over many 4 GiB
    // regions (thread arenas, mappings), so grow rather than lose the block.
    int32_t newCount = m_RegionCount * 2;
    Region* regions = static_cast<Region*>(LowLevelAllocator::Calloc(uint64_t(newCount), sizeof(Region)));
    if (regions == nullptr)
        return nullptr;
    std::memcpy(regions, m_Regions, sizeof(Region) * uint64_t(m_RegionCount));
    if (m_Regions != m_InlineRegions)
    {
        LowLevelAllocator::Free(m_Regions);
        m_OverheadBytes -= sizeof(Region) * uint64_t(m_RegionCount);
    }
    m_OverheadBytes += sizeof(Region) * uint64_t(newCount);
    Region* claimed = &regions[m_RegionCount];
    claimed->highWord = highWord;
    m_Regions = regions;
    m_RegionCount = newCount;
    return claimed;
}

bool AddressMap::Add(const void* ptr)
{
    Path p = Split(ptr);
    Region* region = FindRegion(p.high);
    if (region == nullptr)
        region = ClaimRegion(p.high);
    if (region == nullptr)
        return false;

    // Create the missing nodes bottom-up only once all of them exist, so that
    // a failed node allocation leaves no empty node behind.
    Level1* l1 = region->node;
    Level2* l2 = l1 != nullptr ? l1->children[p.i1] : nullptr;
    Level3* l3 = l2 != nullptr ? l2->children[p.i2] : nullptr;
    Leaf* leaf = l3 != nullptr ? l3->children[p.i3] : nullptr;
    Level1* newL1 = l1 == nullptr ? NewNode<Level1>(m_OverheadBytes) : nullptr;
    Level2* newL2 = l2 == nullptr ? NewNode<Level2>(m_OverheadBytes) : nullptr;
    Level3* newL3 = l3 == nullptr ? NewNode<Level3>(m_OverheadBytes) : nullptr;
    Leaf* newLeaf = leaf == nullptr ? NewNode<Leaf>(m_OverheadBytes) : nullptr;
    if ((l1 == nullptr && newL1 == nullptr) || (l2 == nullptr && newL2 == nullptr) ||
        (l3 == nullptr && newL3 == nullptr) || (leaf == nullptr && newLeaf == nullptr))
    {
        if (newL1) DeleteNode(newL1, m_OverheadBytes);
        if (newL2) DeleteNode(newL2, m_OverheadBytes);
        if (newL3) DeleteNode(newL3, m_OverheadBytes);
        if (newLeaf) DeleteNode(newLeaf, m_OverheadBytes);
        return false;
    }
    if (newL1) { region->node = l1 = newL1; }
    if (newL2) { l1->children[p.i1] = l2 = newL2; l1->count++; }
    if (newL3) { l2->children[p.i2] = l3 = newL3; l2->count++; }
    if (newLeaf) { l3->children[p.i3] = leaf = newLeaf; l3->count++; }

    uint32_t mask = 1u << p.bit;
    if ((leaf->words[p.word] & mask) == 0)
    {
        leaf->words[p.word] |= mask;
        leaf->count++;
    }
    return true;
}

bool AddressMap::Remove(const void* ptr)
{
    Path p = Split(ptr);
    Region* region = FindRegion(p.high);
    if (region == nullptr || region->node == nullptr)
        return false;
    Level1* l1 = region->node;
    Level2* l2 = l1->children[p.i1];
    if (l2 == nullptr)
        return false;
    Level3* l3 = l2->children[p.i2];
    if (l3 == nullptr)
        return false;
    Leaf* leaf = l3->children[p.i3];
    uint32_t mask = 1u << p.bit;
    if (leaf == nullptr || (leaf->words[p.word] & mask) == 0)
        return false;

    leaf->words[p.word] &= ~mask;
    if (--leaf->count > 0)
        return true;
    DeleteNode(leaf, m_OverheadBytes);
    l3->children[p.i3] = nullptr;
    if (--l3->count > 0)
        return true;
    DeleteNode(l3, m_OverheadBytes);
    l2->children[p.i2] = nullptr;
    if (--l2->count > 0)
        return true;
    DeleteNode(l2, m_OverheadBytes);
    l1->children[p.i1] = nullptr;
    if (--l1->count > 0)
        return true;
    DeleteNode(l1, m_OverheadBytes);
    region->node = nullptr;
    return true;
}

bool AddressMap::Contains(const void* ptr) const
{
    Path p = Split(ptr);
    const Region* region = FindRegion(p.high);
    if (region == nullptr || region->node == nullptr)
        return false;
    const Level2* l2 = region->node->children[p.i1];
    if (l2 == nullptr)
        return false;
    const Level3* l3 = l2->children[p.i2];
    if (l3 == nullptr)
        return false;
    const Leaf* leaf = l3->children[p.i3];
    return leaf != nullptr && (leaf->words[p.word] & (1u << p.bit)) != 0;
}
