#include "Runtime/Lighting/ShadowMapCache.h"

#include "Runtime/Textures/TempBufferPool.h"

ShadowMapCache* CreateShadowMapCache()
{
    return TAVIX_NEW(ShadowCache, kMemRenderer)();
}

// Every cache is made as a ShadowCache.
void DestroyShadowMapCache(ShadowMapCache* cache)
{
    if (cache != nullptr)
    {
        ShadowCache* made = static_cast<ShadowCache*>(cache);
        TAVIX_DELETE(made, kMemRenderer);
    }
}

ShadowCache* CreateCameraShadowCache()
{
    return static_cast<ShadowCache*>(CreateShadowMapCache());
}

void DestroyCameraShadowCache(ShadowCache* cache)
{
    DestroyShadowMapCache(cache);
}

void ClearShadowMapCache(ShadowMapCache& cache)
{
    TempBufferPool* pool = GetTempBufferPool();
    for (auto& entry : cache.entries)
        if (entry.second.texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(entry.second.texture);
    cache.entries.clear();
}

const CachedShadowMap* FindCachedShadowMap(const ShadowMapCache& cache, int32_t lightInstanceID)
{
    auto found = cache.entries.find(lightInstanceID);
    return found != cache.entries.end() ? &found->second : nullptr;
}

void AddCachedShadowMap(ShadowMapCache& cache, const CachedShadowMap& record, int32_t lightInstanceID)
{
    cache.entries.emplace(lightInstanceID, record);
}
