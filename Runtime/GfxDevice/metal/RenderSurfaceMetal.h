#pragma once
// The Metal device's render surface record: the engine's fields, then the
// flipped flag (surfaces of the shell, whose rows the engine addresses
// bottom-up) and two textures, each holding one reference: the texture and
// the second texture (a multisampled colour surface's single-sample
// resolve texture, or a depth surface's stencil texture). Records are
// plain memory (the base allocates and copies them), so the references are
// taken and dropped by hand.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLTexture;

struct RenderSurfaceMetal : RenderSurfaceBase
{
    uint8_t flipped;
    MTLTexture* texture;
    MTLTexture* secondTexture;
};

inline RenderSurfaceMetal* AsMetalSurface(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}
inline RenderSurfaceMetal* AsMetalSurface(const RenderSurfaceHandle& handle)
{
    return static_cast<RenderSurfaceMetal*>(handle.object);
}
