/*
 * Draws a rendered texture over the whole of another surface with one indexed quad in a render
 * pass of its own. MetalBlitToDisplaySurface is the full path: it picks the texture to read,
 * registers it under an ID, switches the device to the destination, then prepares and draws.
 * Prepare creates the objects it lacks, keeps them in MetalFinalBlitState and notes the target
 * there; Draw takes target and pipeline from that state, so it must follow a Prepare for the same
 * destination.
 */
#include "Runtime/GfxDevice/metal/FinalBlitMetal.h"

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Logging/LogAssert.h"

const char kMetalFinalBlitSource[] =
    "#include <metal_stdlib>\n"
    "using namespace metal;\n"
    "struct BlitInput { float4 position [[attribute(0)]]; };\n"
    "struct BlitOutput { float4 position [[position]]; float2 uv; };\n"
    "struct BlitColor { half4 color [[color(0)]]; };\n"
    "vertex BlitOutput vprog(BlitInput input [[stage_in]])\n"
    "{\n"
    "    BlitOutput output;\n"
    "    output.position = float4(input.position.xy, 0.0, 1.0);\n"
    "    output.uv = input.position.zw;\n"
    "    return output;\n"
    "}\n"
    "constexpr sampler blitSampler(address::clamp_to_edge, filter::linear);\n"
    "fragment BlitColor fshader(BlitOutput input [[stage_in]], texture2d<half> source [[texture(0)]])\n"
    "{\n"
    "    BlitColor output;\n"
    "    output.color = source.sample(blitSampler, input.uv);\n"
    "    return output;\n"
    "}\n";

namespace
{
// {x, y, u, v}: uv (0, 0) at the top-left corner, so nothing is flipped.
const float kMetalBlitQuad[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
// Two triangles: top-left, bottom-left, bottom-right, then bottom-right, top-right, top-left.
const uint16_t kMetalBlitIndices[6] = {0, 1, 2, 2, 3, 0};

// Falls back to the system's default device while the backend state holds none.
MTLDevice* MetalBlitDevice()
{
    MetalBackendState& backend = GetMetalBackendState();
    return backend.device.Get() != nullptr ? backend.device.Get() : GetMetalSystemDefaultDevice();
}
}

bool MetalFinalBlitPrepare(MetalFinalBlitState& state, GfxDeviceMetal&, RenderSurfaceBase* target)
{
    if (!state.vertexFunction)
    {
        // The size leaves out the string's closing zero byte.
        MTLLibrary* library = MetalNewLibraryFromSource(kMetalFinalBlitSource, sizeof(kMetalFinalBlitSource) - 1);
        if (library != nullptr)
        {
            state.vertexFunction.Adopt(library->newFunctionWithName("vprog"));
            state.fragmentFunction.Adopt(library->newFunctionWithName("fshader"));
            library->release();
        }
        MTLDevice* device = MetalBlitDevice();
        state.vertexBuffer.Adopt(device->newBufferWithBytes(kMetalBlitQuad, sizeof(kMetalBlitQuad), 0));
        state.indexBuffer.Adopt(device->newBufferWithBytes(kMetalBlitIndices, sizeof(kMetalBlitIndices), 0));
        MTLVertexDescriptor* descriptor = MetalNewDescriptor<MTLVertexDescriptor>(kMetalClassVertexDescriptor);
        descriptor->attribute(0)->format = MTLVertexFormatFloat4;
        descriptor->attribute(0)->offset = 0;
        descriptor->attribute(0)->bufferIndex = 0;
        // One vertex is four floats, 16 bytes, which the shader reads as a single float4: xy the
        // position, zw the texture coordinate.
        descriptor->layout(0)->stride = 16;
        descriptor->layout(0)->stepFunction = MTLVertexStepFunctionPerVertex;
        descriptor->layout(0)->stepRate = 1;
        state.vertexDescriptor.Adopt(descriptor);
    }
    const RenderSurfaceMetal* surface = AsMetalSurface(target);
    // A target without a texture yields the invalid format; Draw then returns before encoding a
    // pass.
    const MTLPixelFormat format =
        surface != nullptr && surface->texture != nullptr ? surface->texture->pixelFormat() : MTLPixelFormatInvalid;
    // Stored before the early return, since Draw reads the target from the state even when the
    // pipeline is kept.
    state.target = target;
    // builtFor is tested only for null, as a sign that a build was made; another target with the
    // same format keeps the pipeline.
    if (state.builtFor != nullptr && state.builtFormat == format)
        return bool(state.vertexFunction);
    MTLRenderPipelineDescriptor* descriptor =
        MetalNewDescriptor<MTLRenderPipelineDescriptor>(kMetalClassRenderPipelineDescriptor);
    // Metal wants the pipeline's attachment formats to match the pass, and the pass made in
    // MetalFinalBlitDraw has one colour attachment and no depth or stencil.
    descriptor->depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    descriptor->stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    descriptor->sampleCount = 1;
    MTLRenderPipelineColorAttachmentDescriptor* color =
        MetalNewDescriptor<MTLRenderPipelineColorAttachmentDescriptor>(kMetalClassRenderPipelineColorAttachmentDescriptor);
    color->pixelFormat = format;
    color->blendingEnabled = false;
    descriptor->colorAttachments[0].Adopt(color);
    descriptor->vertexFunction = state.vertexFunction;
    descriptor->fragmentFunction = state.fragmentFunction;
    descriptor->vertexDescriptor = state.vertexDescriptor;
    descriptor->label = "Final Blit";
    NSError* error = nullptr;
    state.pipeline.Adopt(MetalBlitDevice()->newRenderPipelineStateWithDescriptor(descriptor, &error));
    if (error != nullptr)
        PrintConsoleMessage("Metal: Error creating pipeline state: %s\n%s\n",
                            error->localizedDescription() != nullptr ? error->localizedDescription() : "",
                            error->localizedFailureReason() != nullptr ? error->localizedFailureReason() : "");
    descriptor->release();
    state.builtFor = target;
    state.builtFormat = format;
    return bool(state.vertexFunction);
}

void MetalFinalBlitDraw(MetalFinalBlitState& state, GfxDeviceMetal& device, TextureID source)
{
    MetalBackendState& backend = GetMetalBackendState();
    // A command buffer can have just one open encoder, so the device's own must end before the
    // blit's pass begins.
    if (backend.encoder)
    {
        backend.encoder->endEncoding();
        backend.encoder.Reset();
    }
    const RenderSurfaceMetal* target = AsMetalSurface(const_cast<RenderSurfaceBase*>(state.target));
    // Without a pipeline nothing useful can be drawn.
    if (!state.pipeline || target == nullptr || target->texture == nullptr)
        return;
    MTLRenderPassDescriptor* pass = MetalNewDescriptor<MTLRenderPassDescriptor>(kMetalClassRenderPassDescriptor);
    MTLRenderPassColorAttachmentDescriptor* color =
        MetalNewDescriptor<MTLRenderPassColorAttachmentDescriptor>(kMetalClassRenderPassColorAttachmentDescriptor);
    color->texture.Set(target->texture);
    // The quad covers the target from edge to edge, so its old contents need not be loaded.
    color->loadAction = MTLLoadActionDontCare;
    color->storeAction = MTLStoreActionStore;
    pass->colorAttachments[0].Adopt(color);
    MTLRenderCommandEncoder* encoder = device.EnsureCommandBuffer()->renderCommandEncoderWithDescriptor(pass);
    pass->release();
    if (encoder == nullptr)
        return;
    encoder->setRenderPipelineState(state.pipeline.Get());
    encoder->setCullMode(MTLCullModeNone);
    encoder->setVertexBuffer(state.vertexBuffer.Get(), 0, 0);
    // The ID must already be registered; MetalBlitToDisplaySurface does that before drawing.
    encoder->setFragmentTexture(device.GetTextures().FindTexture(source), 0);
    encoder->drawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, state.indexBuffer.Get(), 0, 1);
    encoder->endEncoding();
}

void MetalBlitToDisplaySurface(MetalFinalBlitState& state, GfxDeviceMetal& device, RenderSurfaceBase* source,
                               RenderSurfaceBase* color, RenderSurfaceBase* depth, TextureID textureID)
{
    RenderSurfaceMetal* rendered = AsMetalSurface(source);
    if (rendered == nullptr || color == nullptr || textureID == 0)
        return;
    // On a colour surface secondTexture is the resolved image of a multisampled one, on a depth
    // surface it holds stencil, hence the colorSurface test.
    MTLTexture* texture = rendered->secondTexture != nullptr && rendered->colorSurface != 0 ? rendered->secondTexture
                                                                                          : rendered->texture;
    device.GetTextures().Register(textureID, texture);
    GfxRenderTargetSetup setup;
    setup.color[0] = RenderSurfaceHandle(color);
    setup.depth = RenderSurfaceHandle(depth);
    setup.colorCount = 1;
    // A change of targets ends the open pass, so the source's rendering and resolve are encoded
    // before the blit samples it.
    device.SetRenderTargets(setup);
    if (MetalFinalBlitPrepare(state, device, color))
        MetalFinalBlitDraw(state, device, textureID);
}
