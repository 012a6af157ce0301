#pragma once
// TempBufferPool: temporary render textures (grab passes, image effects)
// handed out by size and settings and returned for reuse. A request takes
// a free texture with the same width, height, depth buffer, format and
// anti-aliasing, else makes a new one (hidden, never saved). Returned
// textures stay made until DestroyAll (texture classes' clean-up).
//
// Main thread only.

#include <cstdint>

class RenderTexture;

namespace TempBufferPool
{
// depthBits: 0 none, up to 16 a 16-bit buffer, more 24 bits with stencil.
// Null when the texture cannot be made.
RenderTexture* GetTempBuffer(int32_t width, int32_t height, int32_t depthBits, int32_t format, int32_t antiAliasing,
                             const char* name = "TempBuffer");
// Returns a texture to the pool (one it did not hand out is ignored).
void ReleaseTempBuffer(RenderTexture* texture);
// Destroys every pooled texture, free or not.
void DestroyAll();
// For tests: pooled textures and how many are handed out.
int32_t GetPooledCount();
int32_t GetTakenCount();
}
