#pragma once
// Making one shader pass current on the device before a draw
// (Tessary::Pass::ApplyPass, declared with the pass in RuntimeShader.h), the
// program-values hash materials keep, the grab pass and its per-frame
// textures, and the warm-up draw.
//
// A normal pass: the variants of its programs for the context's keywords
// (a variant that fails adds its keyword sets to the failing lists of every
// program and the choice starts again, at most 10 times); a pass left
// without programs draws with the error shader's first pass and queues its
// shader (changed when variants failed, else unsupported). The programs are
// bound with their values (a threadable device gets them packed into one
// buffer that is reused from draw to draw), then the blend, depth, raster and
// stencil objects of the state key, but for those the context's callerStates
// leave to the caller.
//
// A grab pass copies what the current camera rendered so far into a
// temporary render texture and binds it as "_GrabTexture" (unnamed) or the
// pass's texture name. A named grab fills its texture once per frame;
// ReleaseGrabTextures, once per frame, returns the textures to the pool.
// Cameras and render textures live above this layer: GrabPassSeams.
//
// Threads: main thread (render loop).

#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Utilities/Seam.h"

class Shader;
class ShaderPropertySheet;
class Texture;
class ShaderKeywordSet;
struct ShaderPassContext;

namespace Tessary
{
class Pass;
}

// The current camera as a grab pass reads it.
struct GrabPassCamera
{
    float viewportWidth = 0.0f;   // its screen viewport rectangle, in pixels
    float viewportHeight = 0.0f;
    float renderX = 0.0f;         // the pixel rectangle being rendered into
    float renderY = 0.0f;
    float renderWidth = 0.0f;
    float renderHeight = 0.0f;
    bool hdr = false;
};

TAVIX_SEAMS(GrabPassSeams,
    // The camera rendering now; false (grab passes do nothing) when none.
    bool (*getCurrentCamera)(GrabPassCamera* camera);
    // The active render texture's size; false when none is active.
    bool (*getActiveRenderTextureSize)(int32_t* width, int32_t* height);
    // A temporary render texture of the pool (depth bits value, render
    // texture format, anti-aliasing), named; null when none can be made.
    Texture* (*getTempBuffer)(int32_t width, int32_t height, int32_t depth, int32_t format, int32_t antiAliasing,
                              const char* name);
    // Returns a temporary texture to the pool.
    void (*releaseTempBuffer)(Texture* texture);
    // Copies the rectangle of the active target into the texture, marks its
    // texels upright and sets bilinear filtering.
    void (*grabPixels)(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
)

// Returns this frame's grab textures (shared and named) to the pool.
void ReleaseGrabTextures();

namespace ShaderPrograms
{
// MurmurHash2 (seed 0x9747b28c) over the pass pointer, the keyword set and,
// per program slot, the values the variant chosen for the keywords reads.
uint32_t ComputeValuesHash(const Tessary::Pass& pass, const ShaderKeywordSet& keywords,
                           const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                           const Shader* shader);
}

// Draws the chunk with the pass applied for the keywords (set into the
// global pass context) with the shader's default properties and key 0.
void WarmUpDraw(const Shader& shader, Tessary::Pass& pass, const ShaderKeywordSet& keywords, DynamicVBO& vbo,
                const DynamicVBOChunkHandle& chunk);
