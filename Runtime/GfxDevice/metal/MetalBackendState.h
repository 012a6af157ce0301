#pragma once
// What every part of the Metal back end shares, once per process: the
// MTLDevice, the frame counter and the last completed frame, the current
// command buffer and render encoder, the descriptor classes looked up by
// name, the constant-buffer ring of the device and the buffer upload
// counters. The device fills it at construction; tests that build parts
// alone fill what they use (ResetMetalBackendState first).
//
// Threads: the device's thread; lastCompletedFrame is written by
// completion handlers (a stale value only delays a ring buffer's reuse).

#include <atomic>
#include <cstdint>

#include "Runtime/Platform/Metal/MetalCommandBuffer.h"
#include "Runtime/Platform/Metal/MetalDescriptors.h"
#include "Runtime/Platform/Metal/MetalDevice.h"

class ConstantBufferRing;

enum MetalDescriptorClass : int32_t
{
    kMetalClassDepthStencilDescriptor,
    kMetalClassStencilDescriptor,
    kMetalClassRenderPipelineDescriptor,
    kMetalClassRenderPipelineColorAttachmentDescriptor,
    kMetalClassRenderPassDescriptor,
    kMetalClassRenderPassAttachmentDescriptor,
    kMetalClassRenderPassColorAttachmentDescriptor,
    kMetalClassRenderPassDepthAttachmentDescriptor,
    kMetalClassRenderPassStencilAttachmentDescriptor,
    kMetalClassSamplerDescriptor,
    kMetalClassVertexDescriptor,
    kMetalClassVertexAttributeDescriptor,
    kMetalClassVertexBufferLayoutDescriptor,
    kMetalClassTextureDescriptor,
    kMetalClassCount
};

struct MetalBufferUploadStats
{
    uint32_t uploads = 0;
    uint64_t bytes = 0;
};

struct MetalBackendState
{
    MetalRef<MTLDevice> device;
    std::atomic<uint32_t> frameCounter{0};
    std::atomic<uint32_t> lastCompletedFrame{0};
    MetalRef<MTLCommandBuffer> commandBuffer;
    MetalRef<MTLRenderCommandEncoder> encoder;
    const MTLClass* classes[kMetalClassCount] = {};
    ConstantBufferRing* constantBuffers = nullptr;
    // By GfxBufferKind: 0 vertex, 1 index.
    MetalBufferUploadStats bufferUploads[2];
};

MetalBackendState& GetMetalBackendState();
// Clears the state (dropping its references) and keeps the device given.
void ResetMetalBackendState(MTLDevice* device);
// Looks the descriptor classes up in the bundle (the shell's, or the
// stand-in's own when the shell has none); false, logged, when one is
// missing.
bool LookUpMetalDescriptorClasses(const MetalBundle* bundle);

// A new descriptor of a class (the caller owns the reference); the
// stand-in's own class when the lookup has not run.
template<class T>
T* MetalNewDescriptor(MetalDescriptorClass which)
{
    const MTLClass* metalClass = GetMetalBackendState().classes[which];
    return metalClass != nullptr ? metalClass->newInstance<T>() : new T();
}
