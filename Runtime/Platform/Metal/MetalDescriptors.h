/*
 * Carries the settings that a caller fills in before it asks the device for a texture, sampler,
 * pipeline or depth-stencil state, or begins a render pass. Larger descriptors hold references to
 * smaller ones, such as the attachments of a pass. Objects can be made by name through MetalBundle
 * and MTLClass, which hand back a base pointer that newInstance casts to the wanted type.
 */
#pragma once
// The descriptor classes of the Metal stand-in: plain records of the
// properties the Metal device sets, each a reference-counted object made
// from its class (MTLClass, looked up by name in the framework bundle) or
// directly. Defaults are Metal's.
//
// Threads: a descriptor belongs to the thread that fills it.

#include <string>

#include "Runtime/Platform/Metal/MetalObject.h"
#include "Runtime/Platform/Metal/MetalTypes.h"

class MTLFunction;
class MTLTexture;

constexpr int kMetalMaxColorAttachments = 8;
constexpr int kMetalMaxVertexAttributes = 31;
constexpr int kMetalMaxBufferArguments = 31;

class MTLStencilDescriptor : public MTLObject
{
public:
    // With these defaults the stencil test passes and leaves the stored stencil value as it was.
    MTLCompareFunction stencilCompareFunction = MTLCompareFunctionAlways;
    MTLStencilOperation stencilFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthFailureOperation = MTLStencilOperationKeep;
    MTLStencilOperation depthStencilPassOperation = MTLStencilOperationKeep;
    uint32_t readMask = 0xFFFFFFFF;
    uint32_t writeMask = 0xFFFFFFFF;
};

class MTLDepthStencilDescriptor : public MTLObject
{
public:
    // Always passing and not writing means that an untouched descriptor neither rejects fragments
    // nor changes the depth buffer.
    MTLCompareFunction depthCompareFunction = MTLCompareFunctionAlways;
    bool depthWriteEnabled = false;
    // This class creates no stencil descriptors: the caller must assign one before setting its
    // fields.
    MetalRef<MTLStencilDescriptor> frontFaceStencil;
    MetalRef<MTLStencilDescriptor> backFaceStencil;
    std::string label;
};

class MTLRenderPipelineColorAttachmentDescriptor : public MTLObject
{
public:
    MTLPixelFormat pixelFormat = MTLPixelFormatInvalid;
    bool blendingEnabled = false;
    // One, Zero and Add give source * 1 + destination * 0, so turning blending on without changing
    // the factors still just replaces the colour.
    MTLBlendFactor sourceRGBBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationRGBBlendFactor = MTLBlendFactorZero;
    MTLBlendOperation rgbBlendOperation = MTLBlendOperationAdd;
    MTLBlendFactor sourceAlphaBlendFactor = MTLBlendFactorOne;
    MTLBlendFactor destinationAlphaBlendFactor = MTLBlendFactorZero;
    MTLBlendOperation alphaBlendOperation = MTLBlendOperationAdd;
    // 15 is binary 1111, one bit for each of the four channels, so all are written.
    MTLColorWriteMask writeMask = 15;
};

class MTLVertexAttributeDescriptor : public MTLObject
{
public:
    MTLVertexFormat format = MTLVertexFormatInvalid;
    uint64_t offset = 0;
    uint64_t bufferIndex = 0;
};

class MTLVertexBufferLayoutDescriptor : public MTLObject
{
public:
    uint64_t stride = 0;
    // Per vertex with a rate of 1 moves to the next element at each vertex; per-instance data
    // needs another step function, and stepRate then counts instances.
    MTLVertexStepFunction stepFunction = MTLVertexStepFunctionPerVertex;
    uint64_t stepRate = 1;
};

// Attributes and layouts exist for every index, as in Metal.
class MTLVertexDescriptor : public MTLObject
{
public:
    MTLVertexDescriptor();
    MTLVertexAttributeDescriptor* attribute(int index) const;
    MTLVertexBufferLayoutDescriptor* layout(int index) const;

private:
    MetalRef<MTLVertexAttributeDescriptor> m_Attributes[kMetalMaxVertexAttributes];
    MetalRef<MTLVertexBufferLayoutDescriptor> m_Layouts[kMetalMaxBufferArguments];
};

class MTLRenderPipelineDescriptor : public MTLObject
{
public:
    // The device refuses a descriptor without a vertex function; it does not check for a fragment
    // function.
    MetalRef<MTLFunction> vertexFunction;
    MetalRef<MTLFunction> fragmentFunction;
    MetalRef<MTLVertexDescriptor> vertexDescriptor;
    // Unlike the slots of MTLVertexDescriptor, these are not created by the class, so a slot must
    // be assigned before it is used.
    MetalRef<MTLRenderPipelineColorAttachmentDescriptor> colorAttachments[kMetalMaxColorAttachments];
    MTLPixelFormat depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    uint64_t sampleCount = 1;
    std::string label;
};

class MTLRenderPassAttachmentDescriptor : public MTLObject
{
public:
    MetalRef<MTLTexture> texture;
    uint64_t level = 0;
    uint64_t slice = 0;
    uint64_t depthPlane = 0;
    // DontCare leaves the contents undefined at both ends of the pass. Set Load to keep earlier
    // contents, and Store to keep what the pass draws.
    MTLLoadAction loadAction = MTLLoadActionDontCare;
    MTLStoreAction storeAction = MTLStoreActionDontCare;
    MetalRef<MTLTexture> resolveTexture;
    uint64_t resolveLevel = 0;
    uint64_t resolveSlice = 0;
};

class MTLRenderPassColorAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    // Opaque black; it matters only when loadAction is Clear.
    MTLClearColor clearColor = {0.0, 0.0, 0.0, 1.0};
};

class MTLRenderPassDepthAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    // 1.0 is the far end of Metal's depth range, so with a less-than test nearer fragments pass
    // after a clear.
    double clearDepth = 1.0;
};

class MTLRenderPassStencilAttachmentDescriptor : public MTLRenderPassAttachmentDescriptor
{
public:
    uint32_t clearStencil = 0;
};

class MTLRenderPassDescriptor : public MTLObject
{
public:
    MetalRef<MTLRenderPassColorAttachmentDescriptor> colorAttachments[kMetalMaxColorAttachments];
    MetalRef<MTLRenderPassDepthAttachmentDescriptor> depthAttachment;
    MetalRef<MTLRenderPassStencilAttachmentDescriptor> stencilAttachment;
};

class MTLSamplerDescriptor : public MTLObject
{
public:
    MTLSamplerMinMagFilter minFilter = MTLSamplerMinMagFilterNearest;
    MTLSamplerMinMagFilter magFilter = MTLSamplerMinMagFilterNearest;
    // NotMipmapped samples only the base level, even if the texture has more.
    MTLSamplerMipFilter mipFilter = MTLSamplerMipFilterNotMipmapped;
    uint64_t maxAnisotropy = 1;
    MTLSamplerAddressMode sAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode tAddressMode = MTLSamplerAddressModeClampToEdge;
    MTLSamplerAddressMode rAddressMode = MTLSamplerAddressModeClampToEdge;
    std::string label;
};

class MTLTextureDescriptor : public MTLObject
{
public:
    MTLTextureType textureType = MTLTextureType2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatRGBA8Unorm;
    uint64_t width = 1;
    uint64_t height = 1;
    // Used for 3D textures only, but the device rejects 0 for any type.
    uint64_t depth = 1;
    // At most the full chain of the largest side: a 256 x 64 texture can have up to 9.
    uint64_t mipmapLevelCount = 1;
    uint64_t sampleCount = 1;
    // Ignored for cube textures, which have six slices; 0 counts as one slice.
    uint64_t arrayLength = 1;
    uint64_t usage = MTLTextureUsageShaderRead;
};

// A class of the framework bundle: its name and a maker of new instances
// ("alloc"/"init" in one, or "new": the caller owns the reference).
class MTLClass
{
public:
    typedef MTLObject* (*Maker)();
    // Keeps the pointer and does not copy the text, so the name must outlive the class; the table
    // passes string literals.
    MTLClass(const char* name, Maker maker) : m_Name(name), m_Maker(maker) {}
    const char* name() const { return m_Name; }
    MTLObject* newObject() const { return m_Maker(); }

    // The cast is not checked at run time: T must be the class that the maker creates, or one of
    // its bases.
    template<class T>
    T* newInstance() const
    {
        return static_cast<T*>(newObject());
    }

private:
    const char* m_Name;
    Maker m_Maker;
};

// The framework bundle: finds the 14 descriptor classes by name.
class MetalBundle
{
public:
    // Null for a name the bundle does not have.
    const MTLClass* classNamed(const char* name) const;
};

// The one bundle of the stand-in.
MetalBundle* GetMetalFrameworkBundle();
