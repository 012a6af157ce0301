#pragma once
// Cube-map work of reflection probes: each face of a cube render texture is
// drawn as one full-screen quad whose texture coordinates are the face's
// corner directions, so a cube-sampling shader reads the source in exactly
// the direction of each destination texel.
//
// - CubemapBlend mixes two cubes into a third ("Hidden/CubeBlend").
// - CubemapConvolve copies and blurs a cube's mip chain into another and
//   back ("Hidden/CubeCopy", "Hidden/CubeBlur"); probes call it frame by
//   frame with a moving mip range and face mask.
//
// The three materials are made on first use and kept for the process (made
// again should one be destroyed). Main thread only.

#include <cstdint>

#include "Runtime/Shaders/ShaderPropertySheet.h"

class GfxDevice;
class Material;
class RenderTexture;
class Texture;
struct VertexChannelBindings;

// The material applied for the faces drawn next, and the per-draw values
// of the next face.
struct CubeFacePassContext
{
    explicit CubeFacePassContext(GfxDevice& gfxDevice) : device(&gfxDevice) {}
    // Applies pass 0 with the global pass context unless the material is
    // already the applied one; Invalidate after changing its textures.
    void SetMaterial(Material* newMaterial);
    void Invalidate() { material = nullptr; }

    Material* material = nullptr;
    const VertexChannelBindings* channels = nullptr;
    ShaderPropertySheet properties{kMemTempAlloc};
    GfxDevice* device;
};

// Face f of target at mip m as one quad at depth z.
void DrawCubeFace(GfxDevice& device, CubeFacePassContext& context, RenderTexture* target, int32_t mip, int32_t face,
                  float depth);

// t is clamped to [0, 1]; false when "Hidden/CubeBlend" cannot be found.
bool CubemapBlend(Texture* a, Texture* b, RenderTexture* destination, float t);

// -1 without source or destination, for a destination smaller than the
// source, or when a shader is missing; else 1 when the final stage ran and
// the mask holds face 5, else 0. flags bit 0: no copy before the first mip.
int32_t CubemapConvolve(RenderTexture* source, RenderTexture* destination, uint32_t flags, uint32_t faceMask,
                        int32_t firstMip, int32_t lastMip, bool final);
