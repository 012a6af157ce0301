/*
 * Fills the open-addressing table: Insert probes linearly for the key or a free slot, and Grow
 * doubles the array and rehashes the used entries under the new mask.
 */
#include "Runtime/Shaders/ShaderVariantCache.h"

#include <cstring>

ShaderVariantCache::~ShaderVariantCache()
{
    TAVIX_FREE(kMemShader, m_Entries);
}

void ShaderVariantCache::Insert(const ShaderKeywordSet& keywords, int32_t answer)
{
    // Tested before the key is looked up: with 4 of 8 slots used, (4 + 1) * 2 = 10 exceeds 8, so
    // even a replacement grows. The free slots kept this way end every probe loop.
    if (m_Entries == nullptr || (m_Count + 1) * 2 > m_Mask + 1)
        Grow();
    const uint64_t word0 = keywords.GetWord(0);
    const uint64_t word1 = keywords.GetWord(1);
    size_t slot = Hash(word0, word1) & m_Mask;
    while (m_Entries[slot].used && (m_Entries[slot].word0 != word0 || m_Entries[slot].word1 != word1))
        slot = (slot + 1) & m_Mask;
    Entry& entry = m_Entries[slot];
    if (!entry.used)
        ++m_Count;
    entry = Entry{word0, word1, answer, 1};
}

void ShaderVariantCache::Grow()
{
    const size_t oldSlots = m_Entries != nullptr ? m_Mask + 1 : 0;
    const size_t newSlots = oldSlots == 0 ? 8 : oldSlots * 2;
    Entry* old = m_Entries;
    m_Entries = static_cast<Entry*>(TAVIX_MALLOC(kMemShader, newSlots * sizeof(Entry)));
    std::memset(static_cast<void*>(m_Entries), 0, newSlots * sizeof(Entry));
    m_Mask = newSlots - 1;
    for (size_t i = 0; i < oldSlots; ++i)
    {
        if (!old[i].used)
            continue;
        size_t slot = Hash(old[i].word0, old[i].word1) & m_Mask;
        // Stored keys are distinct, so any free slot will do and no keys are compared.
        while (m_Entries[slot].used)
            slot = (slot + 1) & m_Mask;
        m_Entries[slot] = old[i];
    }
    TAVIX_FREE(kMemShader, old);
}
