#pragma once
// A camera's shadow maps of one frame, by light: a camera that renders the
// scene more than once with the same lights (the eyes of a stereo camera)
// draws each light's map once and takes it from here for the later passes.
// The cache owns each entry's render texture (a temporary of the pool)
// while the entry exists; clearing gives them back.
//
// Main thread (camera rendering) only.

#include <cstdint>

#include "Runtime/RenderLoops/RenderLoopLighting.h"

// What sampling a light's map needs: the map (or its collected screen-space
// shadows) and its shadow values.
using CachedShadowMap = ForwardShadowSampling;

// Records live in blocks the cache keeps from frame to frame: clearing
// allocates and frees nothing, and a record's address stays put until the
// next clear (callers hold found records while they add others).
class ShadowMapCache
{
public:
    ShadowMapCache() = default;
    ~ShadowMapCache();
    ShadowMapCache(const ShadowMapCache&) = delete;
    ShadowMapCache& operator=(const ShadowMapCache&) = delete;

    int32_t GetCount() const { return m_Count; }
    const CachedShadowMap* Find(int32_t lightInstanceID) const;
    // False when the light has a record already (it stays).
    bool Add(const CachedShadowMap& record, int32_t lightInstanceID);
    // Every record's texture back to the temporary pool, then no records.
    void Clear();

private:
    struct Entry
    {
        int32_t lightInstanceID;
        CachedShadowMap record;
    };
    static constexpr int32_t kBlockEntries = 8;
    struct Block
    {
        Entry entries[kBlockEntries];
        Block* next = nullptr;
    };

    Block* m_First = nullptr;
    int32_t m_Count = 0;
};

// The cache as the camera holds it (it knows the name only).
class ShadowCache : public ShadowMapCache
{
};

ShadowMapCache* CreateShadowMapCache();
// Frees the entries (their textures stay where they are), then the cache.
void DestroyShadowMapCache(ShadowMapCache* cache);
// Every entry's texture back to the temporary pool, then no entries.
void ClearShadowMapCache(ShadowMapCache& cache);
// The light's record (the owner instance ID of its shared data), or null.
const CachedShadowMap* FindCachedShadowMap(const ShadowMapCache& cache, int32_t lightInstanceID);
// A copy under the light's key when it has none; a present entry stays
// (the copy's texture is not the cache's then).
void AddCachedShadowMap(ShadowMapCache& cache, const CachedShadowMap& record, int32_t lightInstanceID);

// The camera's: made with it, freed with it (CameraSeams).
ShadowCache* CreateCameraShadowCache();
void DestroyCameraShadowCache(ShadowCache* cache);
