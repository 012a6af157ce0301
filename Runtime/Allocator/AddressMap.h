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
// address of a 64-bit process can be recorded. Nodes come zeroed from the
// system heap and are freed when their last pointer is removed.
//
// Not thread-safe: the owning allocator serialises every call.

#include <cstdint>

class AddressMap
{
public:
    AddressMap() = default;
    ~AddressMap();
    AddressMap(const AddressMap&) = delete;
    AddressMap& operator=(const AddressMap&) = delete;

    // Records ptr (a multiple of 16). False when a node could not be had.
    bool Add(const void* ptr);
    // Forgets ptr; false when it was not recorded.
    bool Remove(const void* ptr);
    bool Contains(const void* ptr) const;
    // Bytes of nodes and of a grown region table.
    uint64_t OverheadBytes() const { return m_OverheadBytes; }
    int32_t RegionCount() const { return m_RegionCount; }

    struct Leaf;
    struct Level3;
    struct Level2;
    struct Level1;

private:
    struct Region
    {
        uint32_t highWord;
        Level1* node;
    };
    enum { kInlineRegions = 5 };

    Region* FindRegion(uint32_t highWord) const;
    Region* ClaimRegion(uint32_t highWord);
    void FreeNodes(Level1* node);

    Region m_InlineRegions[kInlineRegions] = {};
    Region* m_Regions = m_InlineRegions;
    int32_t m_RegionCount = kInlineRegions;
    uint64_t m_OverheadBytes = 0;
};
