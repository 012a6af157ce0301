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
    // Calls visit with every ID and its record; visit must not change the map.
    void ForEach(void (*visit)(TextureID texture, void* record, void* context), void* context) const;

private:
    struct Table;
    Table* m_Table;
};

// Creates both maps unless they exist.
void CreateNativeTextureMaps();
void DestroyNativeTextureMaps();
// Null before CreateNativeTextureMaps.
NativeTextureMap* GetNativeTextureMap();
NativeTextureMap* GetRenderSurfaceMap();
