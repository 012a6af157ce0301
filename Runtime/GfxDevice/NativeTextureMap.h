#pragma once
// The process-wide maps from a texture ID to the back end's record of it:
// one for textures, one for render-texture surfaces. Graphics initialisation
// creates them (CreateNativeTextureMaps), the device's clean-up destroys
// them. The records belong to the back ends; the maps hold pointers.
//
// Owned by the device's thread.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The table's hash of an ID (Fibonacci hashing: the ID times 2^32 over the
// golden ratio); a table of 2^k buckets starts a walk at the hash's top k
// bits. IDs are handed out in sequence, and a sequence lands evenly spread
// over those bits, where the identity would pack it into one run.
inline uint32_t HashTextureID(TextureID texture)
{
    return static_cast<uint32_t>(texture) * 0x9e3779b9u;
}

class NativeTextureMap
{
public:
    NativeTextureMap();
    ~NativeTextureMap();
    NativeTextureMap(const NativeTextureMap&) = delete;
    NativeTextureMap& operator=(const NativeTextureMap&) = delete;

    // The record of a texture, null when none. Inline: every texture bind
    // looks one up.
    void* Find(TextureID texture) const;
    // Inserts or replaces. IDs -1 and -2 mark empty and deleted buckets and
    // are refused (logged).
    void Insert(TextureID texture, void* record);
    void Erase(TextureID texture);
    size_t Size() const { return m_NumElements - m_NumDeleted; }
    // Buckets in the table: 32 at first, a power of two kept at least twice
    // the live count; exposed for tests of the size policy.
    size_t BucketCount() const { return m_NumBuckets; }
    // Calls visit with every ID and its record; visit must not change the map.
    void ForEach(void (*visit)(TextureID texture, void* record, void* context), void* context) const;

    struct Bucket
    {
        TextureID key;
        void* value;
    };

private:
    void Probe(TextureID key, size_t& found, size_t& insertAt) const;
    void Rebuild(size_t newCount);
    void ReserveOne();
    void SetThresholds();

    Bucket* m_Buckets = nullptr;
    size_t m_NumBuckets = 0;
    uint32_t m_HashShift = 0; // 32 - log2(m_NumBuckets)
    size_t m_NumElements = 0; // live entries plus deleted buckets
    size_t m_NumDeleted = 0;
    size_t m_ShrinkThreshold = 0;
    size_t m_EnlargeThreshold = 0;
    bool m_ConsiderShrink = false;
};

// Open addressing with triangular probing (start, +1, +3, +6 ...). Empty and
// deleted buckets hold a null record, so a walk that meets the ID returns its
// record and one that meets an empty bucket returns null, whatever the ID
// (the marker IDs -1 and -2 included) and without telling deleted buckets
// apart.
inline void* NativeTextureMap::Find(TextureID texture) const
{
    const size_t mask = m_NumBuckets - 1;
    size_t b = HashTextureID(texture) >> m_HashShift;
    for (size_t i = 1;; ++i)
    {
        const Bucket& bucket = m_Buckets[b];
        if (bucket.key == texture || bucket.key == -1)
            return bucket.value;
        b = (b + i) & mask;
    }
}

// Creates both maps unless they exist.
void CreateNativeTextureMaps();
void DestroyNativeTextureMaps();
// Null before CreateNativeTextureMaps.
NativeTextureMap* GetNativeTextureMap();
NativeTextureMap* GetRenderSurfaceMap();
