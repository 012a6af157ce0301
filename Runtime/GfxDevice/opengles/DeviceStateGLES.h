#pragma once
// DeviceStateGLES: the state block the OpenGL ES device keeps on top of
// ApiGLES's caches — which program its draws use (and the dirty bits that
// make the next draw upload the built-in matrices again), and per texture
// unit the texture, dimension and built-in sampler kind the device bound.
// One per device; g_DeviceStateGLES names the current device's block, so the
// GL layer can mark its vertex input dirty.
//
// Threads: the GL thread only.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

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
    // vertex array.
    void Init(GLuint defaultFramebuffer, GLuint& defaultVertexArray, bool resetGL);

    // Uses the program (re-binding it where the driver needs that) and sets
    // the patch size of a program that draws patches.
    void SetProgram(GLuint program, bool drawsPatches, int32_t patchVertices);
    // Binds the texture on the unit with a built-in sampler kind; a unit
    // beyond those used so far is always bound (and raises the count).
    void SetTexture(GLuint texture, TextureDimension dimension, int32_t unit, int32_t samplerKind);
    void MarkVertexInputDirty() { dirtyBits |= kDeviceStateAllDirtyGLES; }

    // Deletes the built-in sampler objects made so far.
    void ReleaseBuiltinSamplers();

    uint32_t dirtyBits = kDeviceStateAllDirtyGLES;
    int32_t activeUnit = -1;     // -1: not known
    int32_t usedUnitCount = 0;   // units below it have been bound since the reset
    Unit units[kMaxTextureUnitsGLES];
    GLuint builtinSamplers[kBuiltinSamplerCountGLES] = {};

private:
    GLuint GetBuiltinSampler(int32_t kind);

    ApiGLES* m_Api;
};

// The current device's block (null when there is none).
extern DeviceStateGLES* g_DeviceStateGLES;
