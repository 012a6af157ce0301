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

// Memory-barrier kinds of BarrierForRead used by render-texture copies.
enum
{
    kBarrierKindPixelBufferGLES = 6,
    kBarrierKindTextureUpdateGLES = 7,
    kBarrierKindFramebufferGLES = 9,
};
