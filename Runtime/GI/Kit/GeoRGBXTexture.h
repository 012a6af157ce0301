#pragma once
// The kit's RGBX texture (a system's directionality data): width x height
// texels of 4 bytes, read from the kit's chunked container: every chunk is
// {uint32 identifier (four characters in file order), uint32 size, size
// bytes}; the file is one "FORM" chunk whose data starts with "RTEX",
// followed by "VERS" {uint32 version 1} and "BODY" {uint32 width, height,
// two uint32 0, texels}. Other chunks are skipped after "Unknown block :
// %c%c%c%c\n" on the console. Sizes are checked against the chunk that
// holds them, and the texels' last byte against the stream, before anything
// is allocated.
//
// Threads: one texture, one thread.

#include <cstdint>

#include "Runtime/GI/Kit/GeoStream.h"

namespace Geo
{
class GeoRGBXTexture
{
public:
    // Through the kit's allocator; null when that fails.
    static GeoRGBXTexture* Create();
    // The first operation: destroys and frees the texture. Null-safe through ReleaseRGBXTexture.
    virtual void Release();
    virtual ~GeoRGBXTexture();

    // Reads one container from the stream's position; false (texels freed)
    // on any layout fault or short read.
    bool ReadFromStream(IGeoStream& stream);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    // Row by row, 4 bytes per texel; null while empty.
    const uint8_t* GetTexels() const { return m_Texels; }
    uint8_t* GetTexels() { return m_Texels; }

    // Empty texture of the size (zeroed texels); false when the kit's
    // allocation fails. The writer's and tests' way to make one.
    bool Resize(int32_t width, int32_t height);

    static constexpr uint32_t kVersion = 1;

private:
    GeoRGBXTexture() = default;
    void FreeTexels();
    bool ReadBody(IGeoStream& stream, uint64_t size);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint8_t* m_Texels = nullptr;
};

inline void ReleaseRGBXTexture(GeoRGBXTexture* texture)
{
    if (texture != nullptr)
        texture->Release();
}
} // namespace Geo
