/*
 * Holds the one process-wide Metal state and fills its table of descriptor classes by name;
 * MetalNewDescriptor later reads that table through GetMetalBackendState to decide what it
 * instantiates.
 */
#include "Runtime/GfxDevice/metal/MetalBackendState.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// Indexed by MetalDescriptorClass, so the order must follow that enumeration: index 1 is both
// kMetalClassStencilDescriptor and "MTLStencilDescriptor".
const char* const kMetalDescriptorClassNames[kMetalClassCount] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
};
}

MetalBackendState& GetMetalBackendState()
{
    static MetalBackendState state;
    return state;
}

// The classes array is left alone, so a lookup done earlier stays in force.
void ResetMetalBackendState(MTLDevice* device)
{
    MetalBackendState& state = GetMetalBackendState();
    state.encoder.Reset();
    state.commandBuffer.Reset();
    state.device.Set(device);
    state.frameCounter.store(0);
    state.lastCompletedFrame.store(0);
    state.constantBuffers = nullptr;
    state.bufferUploads[0] = MetalBufferUploadStats();
    state.bufferUploads[1] = MetalBufferUploadStats();
}

bool LookUpMetalDescriptorClasses(const MetalBundle* bundle)
{
    if (bundle == nullptr)
        bundle = GetMetalFrameworkBundle();
    MetalBackendState& state = GetMetalBackendState();
    bool all = true;
    for (int32_t i = 0; i < kMetalClassCount; ++i)
    {
        state.classes[i] = bundle->classNamed(kMetalDescriptorClassNames[i]);
        // A miss doesn't end the loop, so one run logs every missing name; the slot stays null,
        // which makes MetalNewDescriptor construct the type directly.
        if (state.classes[i] == nullptr)
        {
            ErrorString(FormatString("Metal: class %s not found", kMetalDescriptorClassNames[i]));
            all = false;
        }
    }
    return all;
}
