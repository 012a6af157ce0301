#pragma once
// The final blit of the Metal device: when the engine rendered into an
// offscreen target, one full-screen textured quad copies it into the
// display's drawable before presentation, drawn with a small built-in
// program ("vprog", "fshader") and Metal objects of its own. The pipeline
// is rebuilt only when the target's pixel format changes.
//
// Threads: the main thread.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Platform/Metal/MetalDevice.h"

class GfxDeviceMetal;

// The built-in program's source.
extern const char kMetalFinalBlitSource[];

struct MetalFinalBlitState
{
    MetalRef<MTLFunction> vertexFunction;
    MetalRef<MTLFunction> fragmentFunction;
    MetalRef<MTLBuffer> vertexBuffer;
    MetalRef<MTLBuffer> indexBuffer;
    MetalRef<MTLRenderPipelineState> pipeline;
    MetalRef<MTLVertexDescriptor> vertexDescriptor;
    const RenderSurfaceBase* builtFor = nullptr;  // not owned
    MTLPixelFormat builtFormat = MTLPixelFormatInvalid;
    const RenderSurfaceBase* target = nullptr;

    void Reset() { *this = MetalFinalBlitState(); }
};

// True when the program exists (compiled on the first call, again after a
// failed one).
bool MetalFinalBlitPrepare(MetalFinalBlitState& state, GfxDeviceMetal& device, RenderSurfaceBase* target);
// Encodes the blit of the texture into the prepared target; nothing without
// a pipeline.
void MetalFinalBlitDraw(MetalFinalBlitState& state, GfxDeviceMetal& device, TextureID source);
// The present path's order: the rendered colour texture (the source's
// resolve texture when it has one) registered under textureID, the
// display's surfaces made the target, prepare and draw.
void MetalBlitToDisplaySurface(MetalFinalBlitState& state, GfxDeviceMetal& device, RenderSurfaceBase* source,
                               RenderSurfaceBase* color, RenderSurfaceBase* depth, TextureID textureID);
