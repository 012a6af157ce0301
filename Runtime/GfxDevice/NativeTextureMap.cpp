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

struct Bucket
{
    TextureID key;
    void* value;
};

Bucket* AllocateBuckets(size_t count)
{
    Bucket* buckets = static_cast<Bucket*>(TAVIX_MALLOC(kMemSTL, count * sizeof(Bucket)));
    for (size_t i = 0; i < count; ++i)
        buckets[i] = Bucket{kEmptyKey, nullptr};
    return buckets;
}
}

uint32_t HashTextureID(TextureID texture)
{
    uint32_t a = static_cast<uint32_t>(texture);
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// Open addressing with triangular probing (start, +1, +3, +6 ...), which
// visits every bucket of a power-of-two table. Erased entries keep a
// "deleted" key so lookups walk past them; they are dropped when the table
// is rebuilt. The table grows past half full and shrinks below a fifth.
struct NativeTextureMap::Table
{
    size_t numDeleted = 0;
    Bucket* buckets = nullptr;
    size_t numBuckets = 0;
    size_t numElements = 0; // live entries plus deleted buckets
    size_t shrinkThreshold = 0;
    size_t enlargeThreshold = 0;
    bool considerShrink = false;

    size_t Live() const { return numElements - numDeleted; }

    void SetThresholds()
    {
        enlargeThreshold = numBuckets / 2;
        shrinkThreshold = static_cast<size_t>(numBuckets * 0.2);
    }

    // found: the key's bucket or kNoBucket; insertAt: where the key would go
    // (the first deleted bucket passed, else the empty bucket that ended the walk).
    void Probe(TextureID key, size_t& found, size_t& insertAt) const
    {
        const size_t mask = numBuckets - 1;
        size_t b = HashTextureID(key) & mask;
        insertAt = kNoBucket;
        for (size_t i = 1;; ++i)
        {
            const TextureID k = buckets[b].key;
            if (k == kEmptyKey)
            {
                found = kNoBucket;
                if (insertAt == kNoBucket)
                    insertAt = b;
                return;
            }
            if (k == kDeletedKey && numDeleted != 0)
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

    void Rebuild(size_t newCount)
    {
        Bucket* old = buckets;
        const size_t oldCount = numBuckets;
        buckets = AllocateBuckets(newCount);
        numBuckets = newCount;
        numElements = 0;
        numDeleted = 0;
        for (size_t i = 0; i < oldCount; ++i)
        {
            if (old[i].key == kEmptyKey || old[i].key == kDeletedKey)
                continue;
            size_t found, insertAt;
            Probe(old[i].key, found, insertAt);
            buckets[insertAt] = old[i];
            ++numElements;
        }
        TAVIX_FREE(kMemSTL, old);
        SetThresholds();
    }

    // Makes room for one more element.
    void ReserveOne()
    {
        if (considerShrink)
        {
            const size_t live = Live();
            if (live < shrinkThreshold && numBuckets > kMinBuckets)
            {
                size_t size = numBuckets / 2;
                while (size > kMinBuckets && live < static_cast<size_t>(size * 0.2))
                    size /= 2;
                Rebuild(size);
            }
            considerShrink = false;
        }
        if (numElements + 1 <= enlargeThreshold)
            return;
        size_t size = kMinBuckets;
        while (Live() >= size / 2)
            size *= 2;
        Rebuild(size);
    }

    // Returns the key's bucket; inserted tells whether it was added (a
    // present key keeps its value).
    size_t Insert(TextureID key, void* value, bool& inserted)
    {
        ReserveOne();
        size_t found, insertAt;
        Probe(key, found, insertAt);
        if (found != kNoBucket)
        {
            inserted = false;
            return found;
        }
        if (buckets[insertAt].key == kDeletedKey)
            --numDeleted;
        else
            ++numElements;
        buckets[insertAt] = Bucket{key, value};
        inserted = true;
        return insertAt;
    }

    void Erase(TextureID key)
    {
        size_t found, insertAt;
        Probe(key, found, insertAt);
        if (found == kNoBucket)
            return;
        buckets[found] = Bucket{kDeletedKey, nullptr};
        ++numDeleted;
        considerShrink = true;
    }
};

NativeTextureMap::NativeTextureMap() : m_Table(TAVIX_NEW(Table, kMemRenderer)())
{
    m_Table->buckets = AllocateBuckets(kMinBuckets);
    m_Table->numBuckets = kMinBuckets;
    m_Table->SetThresholds();
}

NativeTextureMap::~NativeTextureMap()
{
    TAVIX_FREE(kMemSTL, m_Table->buckets);
    TAVIX_DELETE(m_Table, kMemRenderer);
}

void* NativeTextureMap::Find(TextureID texture) const
{
    if (texture == kEmptyKey || texture == kDeletedKey)
        return nullptr;
    size_t found, insertAt;
    m_Table->Probe(texture, found, insertAt);
    return found != kNoBucket ? m_Table->buckets[found].value : nullptr;
}

void NativeTextureMap::Insert(TextureID texture, void* record)
{
    if (texture == kEmptyKey || texture == kDeletedKey)
    {
        ErrorString(FormatString("Texture ID %d cannot be registered with a native texture.", texture));
        return;
    }
    // Registering a texture again replaces its record.
    bool inserted;
    const size_t bucket = m_Table->Insert(texture, record, inserted);
    if (!inserted)
        m_Table->buckets[bucket].value = record;
}

void NativeTextureMap::Erase(TextureID texture)
{
    if (texture != kEmptyKey && texture != kDeletedKey)
        m_Table->Erase(texture);
}

size_t NativeTextureMap::Size() const
{
    return m_Table->Live();
}

size_t NativeTextureMap::BucketCount() const
{
    return m_Table->numBuckets;
}

void NativeTextureMap::ForEach(void (*visit)(TextureID texture, void* record, void* context), void* context) const
{
    for (size_t i = 0; i < m_Table->numBuckets; ++i)
    {
        const Bucket& bucket = m_Table->buckets[i];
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
