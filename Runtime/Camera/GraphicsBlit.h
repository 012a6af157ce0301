#pragma once
// Full-screen copies: Graphics::Blit draws the unit quad through one pass
// (or every pass) of a material with the source bound as "_MainTex";
// BlitCopy does the same with the built-in copy material, or copies the
// active target's pixels into a render texture when no source is given.
//
// While an image filter runs, a blit into the filter chain's final target
// renders against the depth of the texture the camera drew the scene into,
// so filters that draw after the scene keep depth testing against it: the
// chain state below says what the chain is doing (ImageFilters sets it).
//
// Main thread only; the copy material and the chain state are unguarded
// process-wide values.

#include <cstdint>

#include "Runtime/Math/Vector2.h"

class Material;
class RenderTexture;
class Texture;
struct RenderSurfaceBase;

namespace Graphics
{
// pass -1 draws every pass of the material's active subshader in order; a
// pass outside the material logs and draws nothing. destination null is
// the back buffer; it becomes the target when setRenderTarget is set, the
// active target is multisampled or the device has a target it has not
// bound yet (else the quad goes to the active target).
void Blit(Texture* source, RenderTexture* destination, Material* material, int32_t pass, bool setRenderTarget,
          int32_t cubeFace, const Vector2f& textureScale, const Vector2f& textureOffset);
}

// The copy material over every pass into destination; with only a
// destination, the active target's pixels (the current camera's rectangle
// when one renders) are grabbed into it.
void BlitCopy(Texture* source, RenderTexture* destination);

// Made on first use from "Hidden/BlitCopy"; null, logged on every call,
// while that shader cannot be found.
Material* GetBlitCopyMaterial();

// Start-up: an error for each built-in shader a player with data needs and
// lacks (the error shader, "Hidden/BlitCopy" in the script mapper); false
// when one is missing. A player without a script mapper (no data yet) is
// not asked about the copy shader.
bool ReportMissingPlayerShaders();

// The destination's surfaces (see GetRenderSurfacesForTarget) become the
// single active target at mip 0.
void SetRenderTargetForBlit(RenderTexture* destination, uint32_t flags, int32_t cubeFace);

// The colour and depth surfaces drawing into texture binds (null: the back
// buffer's); false when the texture cannot be created. Inside a filter, the
// chain's final target of the chain source's size is paired with the
// chain source's depth.
bool GetRenderSurfacesForTarget(RenderTexture* texture, RenderSurfaceBase*& color, RenderSurfaceBase*& depth);

// What the running image-filter chain is doing; saved and restored around
// each chain.
struct ImageFilterChainState
{
    bool insideFilter = false;
    RenderTexture* source = nullptr;      // the texture the camera rendered into
    RenderTexture* finalTarget = nullptr; // where the chain's last filter writes
};
ImageFilterChainState& GetImageFilterChainState();
