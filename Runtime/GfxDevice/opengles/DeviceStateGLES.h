#pragma once
// DeviceStateGLES: the state block the OpenGL ES device keeps on top of
// ApiGLES's caches — which program its draws use (and the dirty bits that
// make the next draw upload the built-in matrices again), per texture unit
// the texture, dimension and built-in sampler kind the device bound, and the
// render state: the state-object caches, the bound objects and their
// defaults, viewport, scissor and the front-face and sRGB flags.
// One per device; g_DeviceStateGLES names the current device's block, so the
// GL layer can mark its vertex input dirty.
//
// Threads: the GL thread only.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceServicesGLES.h"
#include "Runtime/GfxDevice/opengles/RenderStateCachesGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

// Built-in sampler kinds of SetTexture: 0 point clamp, 1 linear clamp,
// 2 point repeat, 3 linear repeat; kSamplerKindNoneGLES (and above) leaves
// the texture's own parameters in charge (sampler 0).
enum
{
    kBuiltinSamplerCountGLES = 4,
    kSamplerKindNoneGLES = 4,
};

// The dirty bits (1 world, 2 view, 4 projection): the built-in matrices the
// next draw must upload. A new program or a new vertex input sets all three.
enum : uint32_t
{
    kDeviceStateWorldDirtyGLES = 1u,
    kDeviceStateViewDirtyGLES = 2u,
    kDeviceStateProjectionDirtyGLES = 4u,
};
constexpr uint32_t kDeviceStateAllDirtyGLES = 7u;

class DeviceStateGLES
{
public:
    struct Unit
    {
        GLuint texture = kInvalidNameGLES;   // not cached
        int32_t samplerKind = kSamplerKindNoneGLES;
        TextureDimension dimension = kTexDim2D;
    };

    explicit DeviceStateGLES(ApiGLES& api);
    // The built-in samplers must have been released (ReleaseBuiltinSamplers)
    // while the context was current.
    ~DeviceStateGLES();
    DeviceStateGLES(const DeviceStateGLES&) = delete;
    DeviceStateGLES& operator=(const DeviceStateGLES&) = delete;

    ApiGLES& GetApi() { return *m_Api; }

    // Forgets the unit records and the per-frame fields, then Init.
    void Reset(GLuint defaultFramebuffer, GLuint& defaultVertexArray, bool resetGL);
    // With resetGL, ApiGLES::InitState for the context's framebuffer and
    // vertex array. The default state objects are taken from the caches;
    // with resetGL they are recorded as bound (they describe what InitState
    // leaves in GL), as are the scissor test off and framebuffer sRGB not
    // applied.
    void Init(GLuint defaultFramebuffer, GLuint& defaultVertexArray, bool resetGL);

    // Uses the program (re-binding it where the driver needs that) and sets
    // the patch size of a program that draws patches. A program other than
    // the one in use marks every built-in matrix dirty.
    void SetProgram(GLuint program, bool drawsPatches, int32_t patchVertices);
    // Binds the texture on the unit with a built-in sampler kind; a unit
    // beyond those used so far is always bound (and raises the count).
    void SetTexture(GLuint texture, TextureDimension dimension, int32_t unit, int32_t samplerKind);
    void MarkVertexInputDirty() { dirtyBits |= kDeviceStateAllDirtyGLES; }

    // Deletes the built-in sampler objects made so far.
    void ReleaseBuiltinSamplers();

    uint32_t dirtyBits = kDeviceStateAllDirtyGLES;
    // Transforms: world and projection as set, world-view = view x world
    // (the view, the device projection and view-projection live in the
    // device's built-in block). The product is recomputed only after world
    // or view changed; that is apart from the dirty bits, which say what the
    // program has not received yet.
    Matrix4x4f worldMatrix;         // identity at construction
    Matrix4x4f projectionMatrix;    // identity at construction
    Matrix4x4f worldViewMatrix;     // identity at construction
    bool worldViewStale = false;
    int32_t activeUnit = -1;     // -1: not known
    int32_t usedUnitCount = 0;   // units below it have been bound since the reset
    Unit units[kMaxTextureUnitsGLES];
    GLuint builtinSamplers[kBuiltinSamplerCountGLES] = {};

    // --- Render state -------------------------------------------------------------
    RenderStateCachesGLES stateCaches;
    // The bound objects (null before the first Init).
    const DeviceBlendStateGLES* blendState = nullptr;
    const DeviceDepthStateGLES* depthState = nullptr;
    const DeviceStencilStateGLES* stencilState = nullptr;
    int32_t stencilRef = 0;
    const DeviceRasterStateGLES* rasterState = nullptr;
    // The raster state last asked for, before the global depth bias and the
    // forced cull mode made their variant of it.
    const DeviceRasterStateGLES* requestedRasterState = nullptr;
    // Defaults (Init): blend {write mask 15, one, zero} without blending;
    // depth with comparison 0 (test off) and no writes; stencil off (read and
    // write masks 255, always, keep); cull back without bias; and the blend
    // state that stands for "write no colour".
    const DeviceBlendStateGLES* defaultBlendState = nullptr;
    const DeviceBlendStateGLES* noColorWriteBlendState = nullptr;
    const DeviceDepthStateGLES* disabledDepthState = nullptr;
    const DeviceStencilStateGLES* defaultStencilState = nullptr;
    const DeviceRasterStateGLES* defaultRasterState = nullptr;

    RectInt viewport;
    RectInt scissor;
    bool scissorEnabled = false;
    // Front faces are clockwise when these two are equal. The user flag is
    // the device's own: the base device's InvalidateState clears its copy.
    bool oddNegativeScale = false;
    bool userBackface = false;
    // sRGB write as asked, as applied to GL, and whether the active target is
    // an off-screen target none of whose colour surfaces is sRGB (kept by
    // the render-target code).
    bool sRGBWrite = false;
    bool sRGBWriteApplied = false;
    bool activeTargetIsLinear = false;

    // --- Memory barriers (compute) -------------------------------------------------
    // Not touched by Reset: resources keep write times against the counter.
    // The counter moves on at every flush; each kind (DeviceServicesGLES.h)
    // remembers the counter value it was last issued at; pending and
    // allowed are GL barrier bits.
    uint32_t barrierCounter = 1;
    uint32_t lastBarrierTimes[kBarrierKindCountGLES] = {};
    uint32_t pendingBarriers = 0;
    uint32_t allowedBarriers = kBarrierMaskDrawGLES;
    // Adds the kind's GL bit to the pending ones when data written at
    // writeTime has not been behind a barrier of that kind since.
    void RequireBarrier(uint32_t writeTime, int32_t kind)
    {
        if (writeTime > lastBarrierTimes[kind])
            pendingBarriers |= TranslateGLES::GetMemoryBarrier(kind);
    }

private:
    GLuint GetBuiltinSampler(int32_t kind);

    ApiGLES* m_Api;
};

// The current device's block (null when there is none).
extern DeviceStateGLES* g_DeviceStateGLES;
