#include "Runtime/GfxDevice/NativeTextureMap.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
const TextureID kEmptyKey = -1;
const TextureID kDeletedKey = -2;
const size_t kMinBuckets = 32;
const size_t kNoBucket = ~size_t(0);

NativeTextureMap* s_TextureMap = nullptr;
NativeTextureMap* s_SurfaceMap = nullptr;

using Bucket = NativeTextureMap::Bucket;

Bucket* AllocateBuckets(size_t count)
{
    Bucket* buckets = static_cast<Bucket*>(TAVIX_MALLOC(kMemSTL, count * sizeof(Bucket)));
    for (size_t i = 0; i < count; ++i)
        buckets[i] = Bucket{kEmptyKey, nullptr};
    return buckets;
}
}

// Erased entries keep a "deleted" key (and a null record) so lookups walk
// past them; they are dropped when the table is rebuilt. The table grows past
// half full and shrinks below a fifth. Triangular probing visits every bucket
// of a power-of-two table.
// Also the hash shift of the bucket count.
void NativeTextureMap::SetThresholds()
{
    m_HashShift = 32u - static_cast<uint32_t>(__builtin_ctzll(m_NumBuckets));
    m_EnlargeThreshold = m_NumBuckets / 2;
    m_ShrinkThreshold = static_cast<size_t>(m_NumBuckets * 0.2);
}

// found: the key's bucket or kNoBucket; insertAt: where the key would go
// (the first deleted bucket passed, else the empty bucket that ended the walk).
void NativeTextureMap::Probe(TextureID key, size_t& found, size_t& insertAt) const
{
    const size_t mask = m_NumBuckets - 1;
    size_t b = HashTextureID(key) >> m_HashShift;
    insertAt = kNoBucket;
    for (size_t i = 1;; ++i)
    {
        const TextureID k = m_Buckets[b].key;
        if (k == kEmptyKey)
        {
            found = kNoBucket;
            if (insertAt == kNoBucket)
                insertAt = b;
            return;
        }
        if (k == kDeletedKey && m_NumDeleted != 0)
        {
            if (insertAt == kNoBucket)
                insertAt = b;
        }
        else if (k == key)
        {
            found = b;
            return;
        }
        b = (b + i) & mask;
    }
}

void NativeTextureMap::Rebuild(size_t newCount)
{
    Bucket* old = m_Buckets;
    const size_t oldCount = m_NumBuckets;
    m_Buckets = AllocateBuckets(newCount);
    m_NumBuckets = newCount;
    m_NumElements = 0;
    m_NumDeleted = 0;
    SetThresholds(); // the walks below start from the new size's hash bits
    for (size_t i = 0; i < oldCount; ++i)
    {
        if (old[i].key == kEmptyKey || old[i].key == kDeletedKey)
            continue;
        size_t found, insertAt;
        Probe(old[i].key, found, insertAt);
        m_Buckets[insertAt] = old[i];
        ++m_NumElements;
    }
    TAVIX_FREE(kMemSTL, old);
}

// Makes room for one more element.
void NativeTextureMap::ReserveOne()
{
    if (m_ConsiderShrink)
    {
        const size_t live = Size();
        if (live < m_ShrinkThreshold && m_NumBuckets > kMinBuckets)
        {
            size_t size = m_NumBuckets / 2;
            while (size > kMinBuckets && live < static_cast<size_t>(size * 0.2))
                size /= 2;
            Rebuild(size);
        }
        m_ConsiderShrink = false;
    }
    if (m_NumElements + 1 <= m_EnlargeThreshold)
        return;
    size_t size = kMinBuckets;
    while (Size() >= size / 2)
        size *= 2;
    Rebuild(size);
}

NativeTextureMap::NativeTextureMap()
{
    m_Buckets = AllocateBuckets(kMinBuckets);
    m_NumBuckets = kMinBuckets;
    SetThresholds();
}

NativeTextureMap::~NativeTextureMap()
{
    TAVIX_FREE(kMemSTL, m_Buckets);
}

void NativeTextureMap::Insert(TextureID texture, void* record)
{
    if (texture == kEmptyKey || texture == kDeletedKey)
    {
        ErrorString(FormatString("Texture ID %d cannot be registered with a native texture.", texture));
        return;
    }
    ReserveOne();
    size_t found, insertAt;
    Probe(texture, found, insertAt);
    // Registering a texture again replaces its record.
    if (found != kNoBucket)
    {
        m_Buckets[found].value = record;
        return;
    }
    if (m_Buckets[insertAt].key == kDeletedKey)
        --m_NumDeleted;
    else
        ++m_NumElements;
    m_Buckets[insertAt] = Bucket{texture, record};
}

void NativeTextureMap::Erase(TextureID texture)
{
    if (texture == kEmptyKey || texture == kDeletedKey)
        return;
    size_t found, insertAt;
    Probe(texture, found, insertAt);
    if (found == kNoBucket)
        return;
    m_Buckets[found] = Bucket{kDeletedKey, nullptr};
    ++m_NumDeleted;
    m_ConsiderShrink = true;
}

void NativeTextureMap::ForEach(void (*visit)(TextureID texture, void* record, void* context), void* context) const
{
    for (size_t i = 0; i < m_NumBuckets; ++i)
    {
        const Bucket& bucket = m_Buckets[i];
        if (bucket.key != kEmptyKey && bucket.key != kDeletedKey)
            visit(bucket.key, bucket.value, context);
    }
}

void CreateNativeTextureMaps()
{
    if (s_TextureMap == nullptr)
        s_TextureMap = TAVIX_NEW(NativeTextureMap, kMemRenderer)();
    if (s_SurfaceMap == nullptr)
        s_SurfaceMap = TAVIX_NEW(NativeTextureMap, kMemRenderer)();
}

void DestroyNativeTextureMaps()
{
    TAVIX_DELETE(s_TextureMap, kMemRenderer);
    TAVIX_DELETE(s_SurfaceMap, kMemRenderer);
    s_TextureMap = nullptr;
    s_SurfaceMap = nullptr;
}

NativeTextureMap* GetNativeTextureMap()
{
    return s_TextureMap;
}

NativeTextureMap* GetRenderSurfaceMap()
{
    return s_SurfaceMap;
}
