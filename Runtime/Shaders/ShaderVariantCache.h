#pragma once
// ShaderVariantCache: requested keyword set -> chosen variant index (-1: no
// variant), the per-draw answer of a program's variant lookup. An open
// addressing table with linear probing over a power-of-two slot array kept
// at most half full, so a hit costs one hash and usually one probe, and
// nothing is allocated per lookup. Entries are never removed (a program's
// answers stay valid for its lifetime).
//
// Threads: one thread at a time (the thread that applies passes).

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"

class ShaderVariantCache
{
public:
    ShaderVariantCache() = default;
    ~ShaderVariantCache();
    ShaderVariantCache(const ShaderVariantCache&) = delete;
    ShaderVariantCache& operator=(const ShaderVariantCache&) = delete;

    // True with the stored answer when the set has one.
    bool Find(const ShaderKeywordSet& keywords, int32_t& answer) const
    {
        if (m_Count == 0)
            return false;
        const uint64_t word0 = keywords.GetWord(0);
        const uint64_t word1 = keywords.GetWord(1);
        size_t slot = Hash(word0, word1) & m_Mask;
        for (;;)
        {
            const Entry& entry = m_Entries[slot];
            if (!entry.used)
                return false;
            if (entry.word0 == word0 && entry.word1 == word1)
            {
                answer = entry.answer;
                return true;
            }
            slot = (slot + 1) & m_Mask;
        }
    }
    // Stores (or replaces) the answer for the set.
    void Insert(const ShaderKeywordSet& keywords, int32_t answer);
    size_t GetCount() const { return m_Count; }

    // The mix of the two words the slots are chosen by (also handy for
    // other tables keyed by keyword sets).
    static uint64_t Hash(uint64_t word0, uint64_t word1)
    {
        uint64_t h = word0 * 0x9E3779B97F4A7C15ull ^ (word1 + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return h;
    }

private:
    struct Entry
    {
        uint64_t word0;
        uint64_t word1;
        int32_t answer;
        int32_t used;
    };
    void Grow();

    Entry* m_Entries = nullptr;
    size_t m_Mask = 0;
    size_t m_Count = 0;
};
