/*
 * Maps device surface pointers to the render textures that own them, with an open-addressing hash
 * table held in one static pointer. Lookups and erasures share FindBucket; insertion first looks
 * for the key, then resizes, then probes for a free bucket. Erasing leaves a deleted marker, which
 * keeps probe chains whole until the next rehash. At least half of the buckets stay empty, and the
 * probe loops rely on that to end.
 */
#include "Runtime/Textures/RenderSurfaceMap.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// These two values are reserved as markers, so no surface pointer may equal either of them.
constexpr uintptr_t kEmptyKey = ~uintptr_t(0);
constexpr uintptr_t kDeletedKey = ~uintptr_t(0) - 1;
constexpr uint32_t kMinimumBuckets = 32;
constexpr uint64_t kHashMultiplier = 0x106689D45497FDB5ull;

struct Bucket
{
    uintptr_t key;
    RenderTexture* value;
};

struct SurfaceTable
{
    Bucket* buckets = nullptr;
    uint32_t bucketCount = 0;
    uint32_t liveCount = 0;
    uint32_t deletedCount = 0;
    bool shrinkPending = false;
};

SurfaceTable* s_Table = nullptr;

// The mask works as a modulo because bucket counts are powers of two.
uint32_t HomeBucket(uintptr_t key, uint32_t mask) { return uint32_t((uint64_t(key) * kHashMultiplier) & mask); }

Bucket* AllocateBuckets(uint32_t count)
{
    Bucket* buckets = static_cast<Bucket*>(TAVIX_MALLOC(kMemSTL, sizeof(Bucket) * count));
    for (uint32_t i = 0; i < count; ++i)
        buckets[i] = Bucket{kEmptyKey, nullptr};
    return buckets;
}

// The bucket holding the key, or null.
Bucket* FindBucket(const SurfaceTable& table, uintptr_t key)
{
    const uint32_t mask = table.bucketCount - 1;
    uint32_t index = HomeBucket(key, mask);
    // Growing steps visit each bucket of a power-of-two table once: from 5 the walk goes to 6, 8,
    // 11, 15. Deleted buckets do not stop it; an empty one proves the key is absent.
    for (uint32_t step = 1; step <= table.bucketCount; ++step)
    {
        Bucket& bucket = table.buckets[index];
        if (bucket.key == key)
            return &bucket;
        if (bucket.key == kEmptyKey)
            return nullptr;
        index = (index + step) & mask;
    }
    return nullptr;
}

void Rehash(SurfaceTable& table, uint32_t newCount)
{
    Bucket* old = table.buckets;
    const uint32_t oldCount = table.bucketCount;
    table.buckets = AllocateBuckets(newCount);
    table.bucketCount = newCount;
    table.deletedCount = 0;
    const uint32_t mask = newCount - 1;
    for (uint32_t i = 0; i < oldCount; ++i)
    {
        if (old[i].key == kEmptyKey || old[i].key == kDeletedKey)
            continue;
        // Keys are unique in the old table, so the walk looks for an empty bucket without
        // comparing keys.
        uint32_t index = HomeBucket(old[i].key, mask);
        for (uint32_t step = 1; table.buckets[index].key != kEmptyKey; ++step)
            index = (index + step) & mask;
        table.buckets[index] = old[i];
    }
    TAVIX_FREE(kMemSTL, old);
}

// Before an insertion: shrink after erases when few entries are live, grow
// when the insertion would fill more than half of the buckets.
void ResizeForInsertion(SurfaceTable& table)
{
    if (table.shrinkPending)
    {
        table.shrinkPending = false;
        // With 10 live entries in 128 buckets, 50 < 128 starts the shrink; 64 is still too large,
        // so the table goes to 32.
        if (uint64_t(table.liveCount) * 5 < table.bucketCount && table.bucketCount > kMinimumBuckets)
        {
            // The largest of half, a quarter, ... at which the live entries
            // still reach a fifth.
            uint32_t size = table.bucketCount / 2;
            while (size > kMinimumBuckets && uint64_t(table.liveCount) * 5 < size)
                size /= 2;
            if (size < kMinimumBuckets)
                size = kMinimumBuckets;
            Rehash(table, size);
        }
    }
    // Deleted buckets count as used because they lengthen probes. In 32 buckets, 16 live entries
    // grow the table to 64, while 6 live and 10 deleted rehash at 32 and just lose the markers.
    if (uint64_t(table.liveCount) + table.deletedCount + 1 > table.bucketCount / 2)
    {
        uint32_t size = kMinimumBuckets;
        while (uint64_t(table.liveCount) + 1 > size / 2)
            size *= 2;
        Rehash(table, size);
    }
}
}

namespace RenderSurfaceMap
{
void Initialize()
{
    if (s_Table != nullptr)
        return;
    s_Table = TAVIX_NEW(SurfaceTable, kMemRenderer)();
    s_Table->buckets = AllocateBuckets(kMinimumBuckets);
    s_Table->bucketCount = kMinimumBuckets;
}

void Cleanup()
{
    if (s_Table == nullptr)
        return;
    TAVIX_FREE(kMemSTL, s_Table->buckets);
    TAVIX_DELETE(s_Table, kMemRenderer);
    s_Table = nullptr;
}

void Register(const RenderSurfaceBase* surface, RenderTexture* texture)
{
    if (s_Table == nullptr || surface == nullptr)
        return;
    const uintptr_t key = reinterpret_cast<uintptr_t>(surface);
    // Searched to the end of the chain first: taking an earlier deleted bucket at once could store
    // the same surface twice.
    if (Bucket* present = FindBucket(*s_Table, key))
    {
        present->value = texture;
        return;
    }
    ResizeForInsertion(*s_Table);
    // The mask and home bucket are computed after the resize, which may have changed the bucket
    // count.
    SurfaceTable& table = *s_Table;
    const uint32_t mask = table.bucketCount - 1;
    uint32_t index = HomeBucket(key, mask);
    for (uint32_t step = 1; table.buckets[index].key != kEmptyKey && table.buckets[index].key != kDeletedKey; ++step)
        index = (index + step) & mask;
    if (table.buckets[index].key == kDeletedKey)
        --table.deletedCount;
    table.buckets[index] = Bucket{key, texture};
    ++table.liveCount;
}

void Unregister(const RenderSurfaceBase* surface)
{
    if (s_Table == nullptr || surface == nullptr)
        return;
    Bucket* bucket = FindBucket(*s_Table, reinterpret_cast<uintptr_t>(surface));
    if (bucket == nullptr)
        return;
    // Marked deleted and not empty, since an empty bucket would cut off keys stored further along
    // the same chain.
    bucket->key = kDeletedKey;
    bucket->value = nullptr;
    --s_Table->liveCount;
    ++s_Table->deletedCount;
    // The shrink is left to the next insertion, so a run of erasures does not rehash.
    s_Table->shrinkPending = true;
}

RenderTexture* Find(const RenderSurfaceBase* surface)
{
    if (s_Table == nullptr || surface == nullptr)
        return nullptr;
    const Bucket* bucket = FindBucket(*s_Table, reinterpret_cast<uintptr_t>(surface));
    return bucket != nullptr ? bucket->value : nullptr;
}

uint32_t GetEntryCount() { return s_Table != nullptr ? s_Table->liveCount : 0; }
uint32_t GetBucketCount() { return s_Table != nullptr ? s_Table->bucketCount : 0; }
}
