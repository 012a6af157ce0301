#pragma once
// The process-wide maps from a texture ID to the back end's record of it:
// one for textures, one for render-texture surfaces. Graphics initialisation
// creates them (CreateNativeTextureMaps), the device's clean-up destroys
// them. The records belong to the back ends; the maps hold pointers.
//
// Owned by the device's thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class NativeTextureMap
{
public:
    NativeTextureMap();
    ~NativeTextureMap();
    NativeTextureMap(const NativeTextureMap&) = delete;
    NativeTextureMap& operator=(const NativeTextureMap&) = delete;

    // The record of a texture, null when none.
    void* Find(TextureID texture) const;
    // Inserts or replaces. IDs -1 and -2 mark empty and deleted buckets and
    // are refused (logged).
    void Insert(TextureID texture, void* record);
    void Erase(TextureID texture);
    size_t Size() const;
    // Buckets in the table: 32 at first, a power of two kept at least twice
    // the live count; exposed for tests of the size policy.
    size_t BucketCount() const;
    // Calls visit with every ID and its record; visit must not change the map.
    void ForEach(void (*visit)(TextureID texture, void* record, void* context), void* context) const;

private:
    struct Table;
    Table* m_Table;
};

// The table's hash of an ID (Robert Jenkins' 32-bit integer hash): IDs are
// handed out in sequence, so the identity would pack them into runs.
uint32_t HashTextureID(TextureID texture);

// Creates both maps unless they exist.
void CreateNativeTextureMaps();
void DestroyNativeTextureMaps();
// Null before CreateNativeTextureMaps.
NativeTextureMap* GetNativeTextureMap();
NativeTextureMap* GetRenderSurfaceMap();
