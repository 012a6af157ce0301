#pragma once
// DeviceServicesGLES: what the OpenGL ES device's render-target code (the
// targets and their framebuffer cache, render-texture surfaces, resolves,
// grabs and read-back, the texture blitter) and its vertex input setup ask
// of the device. GfxDeviceGLES implements it; tests put a small device of
// their own behind it.
//
// Threads: the GL thread.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/IncludesGLES.h"
#include "Runtime/Math/Color.h"

class ApiGLES;
class DeviceStateGLES;
class RenderTargetsGLES;

// A vertex stream as GL sees it: buffer name (0: none) and stride in bytes.
struct VertexStreamGLES
{
    GLuint buffer = 0;
    uint32_t stride = 0;
};

class DeviceServicesGLES
{
public:
    // The device itself: state objects and their binding, viewport and
    // scissor, texture binding, texture IDs, surface records.
    virtual GfxDevice& GetDevice() = 0;
    virtual ApiGLES& GetApi() = 0;
    virtual DeviceStateGLES& GetDeviceState() = 0;
    // The render targets of the current GL context.
    virtual RenderTargetsGLES& GetTargets() = 0;

    // Clears the bound target with full write masks for what is cleared
    // (the overriding state objects stay bound).
    virtual void ClearWithStateOverride(bool clearColor, bool clearDepth, bool clearStencil, const ColorRGBAf& color,
                                        int32_t stencil, float depth) = 0;
    // A memory barrier of the kind before reading data last written by a
    // shader at the given barrier-counter value.
    virtual void BarrierForRead(uint32_t writeTime, int32_t kind) = 0;
    // The device's default vertex buffer 0 or 1 holding at least the given
    // number of vertices, as a GL stream ({0, 0} when there is none).
    virtual VertexStreamGLES GetDefaultVertexStream(int32_t kind, uint32_t vertexCount) = 0;

protected:
    ~DeviceServicesGLES() = default;
};

// Memory-barrier kinds (TranslateGLES::GetMemoryBarrier gives each its GL
// bit): what a read of data last written by a shader needs.
enum
{
    kBarrierKindVertexAttribArrayGLES = 0,
    kBarrierKindElementArrayGLES = 1,
    kBarrierKindUniformGLES = 2,
    kBarrierKindTextureFetchGLES = 3,
    kBarrierKindShaderImageAccessGLES = 4,
    kBarrierKindCommandGLES = 5,
    kBarrierKindPixelBufferGLES = 6,
    kBarrierKindTextureUpdateGLES = 7,
    kBarrierKindBufferUpdateGLES = 8,
    kBarrierKindFramebufferGLES = 9,
    kBarrierKindTransformFeedbackGLES = 10,
    kBarrierKindAtomicCounterGLES = 11,
    kBarrierKindShaderStorageGLES = 12,
    kBarrierKindCountGLES = 13,
};

// The GL barrier bits each kind of work may flush from the pending ones:
// draws (vertex attributes, elements, uniforms, texture fetches, images,
// framebuffer, transform feedback, atomic counters, storage), dispatches
// (uniforms, texture fetches, images, transform feedback, atomic counters,
// storage) and indirect draws (the draws' bits and commands).
constexpr uint32_t kBarrierMaskDrawGLES = 15407u;          // 0x3C2F
constexpr uint32_t kBarrierMaskDispatchGLES = 14380u;      // 0x382C
constexpr uint32_t kBarrierMaskIndirectDrawGLES = 15471u;  // 0x3C6F
