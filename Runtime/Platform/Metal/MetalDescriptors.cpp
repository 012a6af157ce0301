/*
 * Builds vertex descriptors with all their slots filled and backs the lookup of descriptor classes
 * by name. A caller takes the bundle, asks classNamed for an entry of a constant table, and the
 * entry's maker function creates the object. The table is not changed after start, so lookups
 * share no mutable state.
 */
#include "Runtime/Platform/Metal/MetalDescriptors.h"

#include <cstring>

#include "Runtime/Platform/Metal/MetalDevice.h"

// Fills each slot up front, so attribute() and layout() return an object for any index in range
// and callers can write to it directly.
MTLVertexDescriptor::MTLVertexDescriptor()
{
    for (MetalRef<MTLVertexAttributeDescriptor>& attribute : m_Attributes)
        attribute.Adopt(new MTLVertexAttributeDescriptor());
    for (MetalRef<MTLVertexBufferLayoutDescriptor>& layout : m_Layouts)
        layout.Adopt(new MTLVertexBufferLayoutDescriptor());
}

MTLVertexAttributeDescriptor* MTLVertexDescriptor::attribute(int index) const
{
    // Index 30 is the last valid one; -1 and 31 give null instead of reading past the array.
    return index >= 0 && index < kMetalMaxVertexAttributes ? m_Attributes[index].Get() : nullptr;
}

MTLVertexBufferLayoutDescriptor* MTLVertexDescriptor::layout(int index) const
{
    return index >= 0 && index < kMetalMaxBufferArguments ? m_Layouts[index].Get() : nullptr;
}

namespace
{
// Each instantiation is a plain function whose address fits MTLClass::Maker, so T needs a default
// constructor.
template<class T>
MTLObject* MakeMetalDescriptor()
{
    return new T();
}

const MTLClass kMetalDescriptorClasses[] = {
    {"MTLDepthStencilDescriptor", &MakeMetalDescriptor<MTLDepthStencilDescriptor>},
    {"MTLStencilDescriptor", &MakeMetalDescriptor<MTLStencilDescriptor>},
    {"MTLRenderPipelineDescriptor", &MakeMetalDescriptor<MTLRenderPipelineDescriptor>},
    {"MTLRenderPipelineColorAttachmentDescriptor", &MakeMetalDescriptor<MTLRenderPipelineColorAttachmentDescriptor>},
    {"MTLRenderPassDescriptor", &MakeMetalDescriptor<MTLRenderPassDescriptor>},
    {"MTLRenderPassAttachmentDescriptor", &MakeMetalDescriptor<MTLRenderPassAttachmentDescriptor>},
    {"MTLRenderPassColorAttachmentDescriptor", &MakeMetalDescriptor<MTLRenderPassColorAttachmentDescriptor>},
    {"MTLRenderPassDepthAttachmentDescriptor", &MakeMetalDescriptor<MTLRenderPassDepthAttachmentDescriptor>},
    {"MTLRenderPassStencilAttachmentDescriptor", &MakeMetalDescriptor<MTLRenderPassStencilAttachmentDescriptor>},
    {"MTLSamplerDescriptor", &MakeMetalDescriptor<MTLSamplerDescriptor>},
    {"MTLVertexDescriptor", &MakeMetalDescriptor<MTLVertexDescriptor>},
    {"MTLVertexAttributeDescriptor", &MakeMetalDescriptor<MTLVertexAttributeDescriptor>},
    {"MTLVertexBufferLayoutDescriptor", &MakeMetalDescriptor<MTLVertexBufferLayoutDescriptor>},
    {"MTLTextureDescriptor", &MakeMetalDescriptor<MTLTextureDescriptor>},
};
}

const MTLClass* MetalBundle::classNamed(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The match is exact and case-sensitive. The result points into the static table, so the
    // caller must not delete it.
    for (const MTLClass& metalClass : kMetalDescriptorClasses)
        if (std::strcmp(metalClass.name(), name) == 0)
            return &metalClass;
    return nullptr;
}

MetalBundle* GetMetalFrameworkBundle()
{
    static MetalBundle bundle;
    return &bundle;
}
