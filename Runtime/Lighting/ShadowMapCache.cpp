/*
 * Keeps shadow map records by light in a linked chain of fixed-size blocks, filled in order and
 * searched linearly. m_Count alone says which slots are live: Clear hands the textures back and
 * resets it but leaves the blocks and their old contents for reuse. The free functions at the end
 * wrap the class for callers.
 */
#include "Runtime/Lighting/ShadowMapCache.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Textures/TempBufferPool.h"

ShadowMapCache::~ShadowMapCache()
{
    for (Block* block = m_First; block != nullptr;)
    {
        // Read before the delete, since the link lives inside the block.
        Block* next = block->next;
        TAVIX_DELETE(block, kMemRenderer);
        block = next;
    }
}

const CachedShadowMap* ShadowMapCache::Find(int32_t lightInstanceID) const
{
    // Counts the live slots still to search, so stale ones past m_Count are never matched. With 10
    // records, the first block is searched for 8 and the second for 2.
    int32_t left = m_Count;
    for (const Block* block = m_First; block != nullptr && left > 0; block = block->next, left -= kBlockEntries)
        for (int32_t i = 0; i < kBlockEntries && i < left; ++i)
            if (block->entries[i].lightInstanceID == lightInstanceID)
                return &block->entries[i].record;
    return nullptr;
}

bool ShadowMapCache::Add(const CachedShadowMap& record, int32_t lightInstanceID)
{
    if (Find(lightInstanceID) != nullptr)
        return false;
    // The block that holds slot m_Count, made the first time a frame needs it.
    Block** link = &m_First;
    // Steps over the full blocks, which all exist already. With 8 records it skips one and the new
    // record takes slot 0 of the second block.
    for (int32_t skip = m_Count / kBlockEntries; skip > 0; --skip)
        link = &(*link)->next;
    if (*link == nullptr)
        *link = TAVIX_NEW(Block, kMemRenderer)();
    Entry& entry = (*link)->entries[m_Count % kBlockEntries];
    entry.lightInstanceID = lightInstanceID;
    entry.record = record;
    ++m_Count;
    return true;
}

void ShadowMapCache::Clear()
{
    TempBufferPool* pool = GetTempBufferPool();
    int32_t left = m_Count;
    for (Block* block = m_First; block != nullptr && left > 0; block = block->next, left -= kBlockEntries)
        for (int32_t i = 0; i < kBlockEntries && i < left; ++i)
            if (block->entries[i].record.texture != nullptr && pool != nullptr)
                pool->ReleaseTempBuffer(block->entries[i].record.texture);
    m_Count = 0;
}

ShadowMapCache* CreateShadowMapCache()
{
    return TAVIX_NEW(ShadowCache, kMemRenderer)();
}

// Every cache is made as a ShadowCache.
void DestroyShadowMapCache(ShadowMapCache* cache)
{
    if (cache != nullptr)
    {
        // The base destructor is not virtual, so the object must be deleted as the type it was
        // created with.
        ShadowCache* made = static_cast<ShadowCache*>(cache);
        TAVIX_DELETE(made, kMemRenderer);
    }
}

ShadowCache* CreateCameraShadowCache()
{
    // The downcast holds only while CreateShadowMapCache allocates a ShadowCache.
    return static_cast<ShadowCache*>(CreateShadowMapCache());
}

void DestroyCameraShadowCache(ShadowCache* cache)
{
    DestroyShadowMapCache(cache);
}

void ClearShadowMapCache(ShadowMapCache& cache)
{
    cache.Clear();
}

const CachedShadowMap* FindCachedShadowMap(const ShadowMapCache& cache, int32_t lightInstanceID)
{
    return cache.Find(lightInstanceID);
}

void AddCachedShadowMap(ShadowMapCache& cache, const CachedShadowMap& record, int32_t lightInstanceID)
{
    cache.Add(record, lightInstanceID);
}
