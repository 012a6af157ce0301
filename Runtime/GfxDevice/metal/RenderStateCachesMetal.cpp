/*
 * Turns engine render state into Metal objects and keeps the results, so a repeated request is
 * answered from a map. The records come first: their addresses go into the pipeline and
 * depth-stencil keys, where equal descriptions therefore give equal bytes. On a miss, a lookup
 * fills a descriptor through the translation functions, has the device of the shared back-end
 * state (or the system default when none is set) make the object, and stores it. Clear drops
 * records and Metal objects together, so handles from before it must not be used again.
 */
#include "Runtime/GfxDevice/metal/RenderStateCachesMetal.h"

#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalBackendState.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

// --- Enumerations ----------------------------------------------------------------

MTLBlendFactor TranslateBlendFactorMetal(int32_t factor)
{
    // The engine numbers the factors in its own order, hence a table: 5 gives SourceAlpha and 10
    // gives OneMinusSourceAlpha, the usual alpha blend. Values outside 0 to 10 become One.
    static const MTLBlendFactor kFactors[11] = {
        MTLBlendFactorZero,
        MTLBlendFactorOne,
        MTLBlendFactorDestinationColor,
        MTLBlendFactorSourceColor,
        MTLBlendFactorOneMinusDestinationColor,
        MTLBlendFactorSourceAlpha,
        MTLBlendFactorOneMinusSourceColor,
        MTLBlendFactorDestinationAlpha,
        MTLBlendFactorOneMinusDestinationAlpha,
        MTLBlendFactorSourceAlphaSaturated,
        MTLBlendFactorOneMinusSourceAlpha,
    };
    return factor >= 0 && factor < 11 ? kFactors[factor] : MTLBlendFactorOne;
}

MTLBlendOperation TranslateBlendOpMetal(int32_t operation)
{
    // The range 0 to 4 is cast as it stands, so it relies on engine and Metal numbering the five
    // operations alike; other values mean Add.
    return operation >= 0 && operation <= 4 ? MTLBlendOperation(operation) : MTLBlendOperationAdd;
}

MTLCompareFunction TranslateCompareFunctionMetal(int32_t function)
{
    static const MTLCompareFunction kFunctions[9] = {
        MTLCompareFunctionAlways,  MTLCompareFunctionNever,    MTLCompareFunctionLess,
        MTLCompareFunctionEqual,   MTLCompareFunctionLessEqual, MTLCompareFunctionGreater,
        MTLCompareFunctionNotEqual, MTLCompareFunctionGreaterEqual, MTLCompareFunctionAlways,
    };
    return function >= 0 && function < 9 ? kFunctions[function] : MTLCompareFunctionAlways;
}

MTLStencilOperation TranslateStencilOpMetal(int32_t operation)
{
    return operation >= 0 && operation <= 7 ? MTLStencilOperation(operation) : MTLStencilOperationKeep;
}

MTLCullMode TranslateCullModeMetal(int32_t cullMode)
{
    return cullMode == kCullFront ? MTLCullModeFront : cullMode == kCullBack ? MTLCullModeBack : MTLCullModeNone;
}

MTLVertexFormat TranslateVertexFormatMetal(uint8_t format, uint8_t dimension)
{
    switch (format)
    {
    case kChannelFormatFloat:
        if (dimension >= 1 && dimension <= 4)
            return MTLVertexFormat(MTLVertexFormatFloat + (dimension - 1));
        break;
    case kChannelFormatFloat16:
        // Half and byte formats start at two components here, hence the - 2: a dimension of 4
        // gives Half2 + 2, which is Half4. One component ends up as Invalid.
        if (dimension >= 2 && dimension <= 4)
            return MTLVertexFormat(MTLVertexFormatHalf2 + (dimension - 2));
        break;
    case kChannelFormatColor: return MTLVertexFormatUChar4Normalized;
    case kChannelFormatByte:
        if (dimension >= 2 && dimension <= 4)
            return MTLVertexFormat(MTLVertexFormatUChar2 + (dimension - 2));
        break;
    }
    return MTLVertexFormatInvalid;
}

// --- State records ---------------------------------------------------------------

RenderStateCachesMetal::~RenderStateCachesMetal() { Clear(); }

void RenderStateCachesMetal::Clear()
{
    // The maps hold plain pointers, so emptying them alone would leak the references; these are
    // dropped first.
    for (auto& entry : m_Pipelines)
        MetalRelease(entry.second);
    for (auto& entry : m_DepthStencil)
        MetalRelease(entry.second);
    for (auto& entry : m_Samplers)
        MetalRelease(entry.second);
    m_Pipelines.clear();
    // The remembered entry points into the map just emptied; kept, it would make the next lookup
    // read a freed node.
    m_LastPipelineEntry = nullptr;
    m_DepthStencil.clear();
    m_Samplers.clear();
    m_Blend.clear();
    m_Depth.clear();
    m_Stencil.clear();
    m_Raster.clear();
    m_DepthStencilCount = 0;
}

// emplace stores the description only when no byte-equal key exists; otherwise it yields the
// earlier entry. Either way the address returned is that of the map's own record, which stays put
// as others are added, so equal descriptions share one handle.
const DeviceBlendState* RenderStateCachesMetal::CreateBlendState(const GfxBlendState& description)
{
    return &m_Blend.emplace(description, DeviceBlendState{description}).first->second;
}

const DeviceDepthState* RenderStateCachesMetal::CreateDepthState(const GfxDepthState& description)
{
    return &m_Depth.emplace(description, DeviceDepthState{description}).first->second;
}

const DeviceStencilState* RenderStateCachesMetal::CreateStencilState(const GfxStencilState& description)
{
    return &m_Stencil.emplace(description, DeviceStencilState{description}).first->second;
}

const DeviceRasterState* RenderStateCachesMetal::CreateRasterState(const GfxRasterState& description)
{
    return &m_Raster.emplace(description, DeviceRasterState{description}).first->second;
}

// --- Pipelines ----------------------------------------------------------------------

namespace
{
void SetMetalBlending(MTLRenderPipelineColorAttachmentDescriptor& attachment, const GfxBlendState& blend)
{
    // Source times One plus destination times Zero is plain overwriting. An out-of-range operation
    // counts as Add here too, since the test runs on the translated value.
    const bool opaque = blend.srcBlend == 1 && blend.dstBlend == 0 && blend.srcBlendAlpha == 1 &&
                        blend.dstBlendAlpha == 0 && TranslateBlendOpMetal(blend.blendOp) == MTLBlendOperationAdd &&
                        TranslateBlendOpMetal(blend.blendOpAlpha) == MTLBlendOperationAdd;
    // Only an overwrite of all four channels can keep the descriptor's defaults. A mask of 7 goes
    // on, although its factors still overwrite, because the mask has to be set below.
    if (opaque && blend.renderTargetWriteMask == 15)
        return;
    attachment.blendingEnabled = true;
    attachment.rgbBlendOperation = TranslateBlendOpMetal(blend.blendOp);
    attachment.alphaBlendOperation = TranslateBlendOpMetal(blend.blendOpAlpha);
    attachment.sourceRGBBlendFactor = TranslateBlendFactorMetal(blend.srcBlend);
    attachment.destinationRGBBlendFactor = TranslateBlendFactorMetal(blend.dstBlend);
    attachment.sourceAlphaBlendFactor = TranslateBlendFactorMetal(blend.srcBlendAlpha);
    attachment.destinationAlphaBlendFactor = TranslateBlendFactorMetal(blend.dstBlendAlpha);
    attachment.writeMask = blend.renderTargetWriteMask & 15;
}

// Works from the shader's inputs, not the mesh's channels: an input with a binding gets an
// attribute, and the streams those attributes use then get a layout. The caller owns the
// descriptor returned.
MTLVertexDescriptor* MakeMetalVertexDescriptor(const MetalPipelineKey& key)
{
    MTLVertexDescriptor* descriptor = MetalNewDescriptor<MTLVertexDescriptor>(kMetalClassVertexDescriptor);
    bool streamUsed[5] = {};
    const ChannelInfo defaultChannel = {kMetalDefaultChannelStream, 0, kChannelFormatFloat, 4};
    for (int input = 0; input < 16; ++input)
    {
        // Vertex inputs occupy binding slots 12 to 27, so input 3 is tested at bit 15 of the slot
        // mask.
        const int slot = input + 12;
        if ((key.bindings.slotMask & (1u << slot)) == 0)
            continue;
        const uint8_t source = key.bindings.slots[slot];
        ChannelInfo channel = defaultChannel;
        if (source < kShaderChannelCount && key.declaration != nullptr)
        {
            const ChannelInfo& declared = key.declaration->GetChannel(source);
            // A channel the mesh lacks, or one on a stream no draw binds,
            // reads the default attribute.
            if (declared.dimension != 0 && declared.stream < kMetalDefaultChannelStream)
                channel = declared;
        }
        MTLVertexAttributeDescriptor* attribute = descriptor->attribute(input);
        attribute->format = TranslateVertexFormatMetal(channel.format, channel.dimension);
        attribute->offset = channel.offset;
        // Vertex streams start at buffer 1: streams 0 to 3 go to buffers 1 to 4 and the default
        // stream to 5. The layouts below must add the same 1.
        attribute->bufferIndex = uint64_t(channel.stream) + 1;
        // In range because a declared channel is taken only with a stream below 4, and the default
        // stream is 4, the last element.
        streamUsed[channel.stream] = true;
    }
    for (int stream = 0; stream < 4; ++stream)
        if (key.strides[stream] != 0 && streamUsed[stream])
        {
            MTLVertexBufferLayoutDescriptor* layout = descriptor->layout(stream + 1);
            layout->stride = key.strides[stream];
            layout->stepFunction = MTLVertexStepFunctionPerVertex;
            layout->stepRate = 1;
        }
    if (streamUsed[kMetalDefaultChannelStream])
    {
        MTLVertexBufferLayoutDescriptor* layout = descriptor->layout(kMetalDefaultChannelStream + 1);
        // Four floats take 16 bytes. With a constant step the same values serve every vertex, and
        // Metal wants a step rate of 0 for that.
        layout->stride = 16;
        layout->stepFunction = MTLVertexStepFunctionConstant;
        layout->stepRate = 0;
    }
    return descriptor;
}
}

MTLRenderPipelineState* RenderStateCachesMetal::CreatePipelineState(const MetalPipelineKey& key, int32_t colorCount)
{
    MTLRenderPipelineDescriptor* descriptor =
        MetalNewDescriptor<MTLRenderPipelineDescriptor>(kMetalClassRenderPipelineDescriptor);
    descriptor->depthAttachmentPixelFormat = key.depthFormat;
    descriptor->stencilAttachmentPixelFormat = key.stencilFormat;
    descriptor->sampleCount = key.sampleCount;
    // colorFormats has eight entries, so the count is clamped: -1 makes no attachment and 12 makes
    // eight.
    const int32_t count = colorCount < 0 ? 0 : colorCount > 8 ? 8 : colorCount;
    for (int32_t i = 0; i < count; ++i)
    {
        MTLRenderPipelineColorAttachmentDescriptor* attachment =
            MetalNewDescriptor<MTLRenderPipelineColorAttachmentDescriptor>(
                kMetalClassRenderPipelineColorAttachmentDescriptor);
        attachment->pixelFormat = key.colorFormats[i];
        if (key.blend != nullptr && key.colorFormats[i] != MTLPixelFormatInvalid)
            SetMetalBlending(*attachment, key.blend->sourceState);
        // Adopt takes over the reference MetalNewDescriptor returned, as it does for the vertex
        // descriptor below, so only the outer descriptor is released at the end.
        descriptor->colorAttachments[i].Adopt(attachment);
    }
    if (key.vertexProgram != nullptr)
        descriptor->vertexFunction.Set(key.vertexProgram->GetFunction());
    if (key.fragmentProgram != nullptr)
    {
        descriptor->fragmentFunction.Set(key.fragmentProgram->GetFunction());
        if (!key.fragmentProgram->GetLabel().empty())
            descriptor->label = key.fragmentProgram->GetLabel();
    }
    descriptor->vertexDescriptor.Adopt(MakeMetalVertexDescriptor(key));

    MetalBackendState& state = GetMetalBackendState();
    MTLDevice* device = state.device.Get() != nullptr ? state.device.Get() : GetMetalSystemDefaultDevice();
    NSError* error = nullptr;
    MTLRenderPipelineState* pipeline = device->newRenderPipelineStateWithDescriptor(descriptor, &error);
    if (error != nullptr)
        PrintConsoleMessage("Metal: Error creating pipeline state: %s\n%s\n",
                            error->localizedDescription() != nullptr ? error->localizedDescription() : "",
                            error->localizedFailureReason() != nullptr ? error->localizedFailureReason() : "");
    descriptor->release();
    return pipeline;
}

// Tries the entry of the previous call, then the map, then creation. colorCount is used only for
// creation: a hit is decided by the key's bytes alone.
MTLRenderPipelineState* RenderStateCachesMetal::GetPipelineState(const MetalPipelineKey& key, int32_t colorCount)
{
    if (m_LastPipelineEntry != nullptr && std::memcmp(&m_LastPipelineEntry->first, &key, sizeof(key)) == 0)
        return m_LastPipelineEntry->second;
    auto found = m_Pipelines.find(key);
    if (found == m_Pipelines.end())
    {
        // Refused pipelines are cached as none: never tried again.
        MTLRenderPipelineState* pipeline = CreatePipelineState(key, colorCount);
        found = m_Pipelines.emplace(key, pipeline).first;
    }
    m_LastPipelineEntry = &*found;
    return found->second;
}

// --- Depth-stencil and samplers ----------------------------------------------------

namespace
{
MTLStencilDescriptor* MakeMetalStencilFace(const GfxStencilState& stencil, bool front)
{
    const uint8_t function = front ? stencil.stencilFuncFront : stencil.stencilFuncBack;
    // Function 0 means the face has no stencil test. It must be caught here: the translation table
    // would turn it into Always, and the face would then run its stencil operations.
    if (function == 0)
        return nullptr;
    MTLStencilDescriptor* face = MetalNewDescriptor<MTLStencilDescriptor>(kMetalClassStencilDescriptor);
    face->stencilCompareFunction = TranslateCompareFunctionMetal(function);
    face->stencilFailureOperation =
        TranslateStencilOpMetal(front ? stencil.stencilFailOpFront : stencil.stencilFailOpBack);
    face->depthFailureOperation =
        TranslateStencilOpMetal(front ? stencil.stencilZFailOpFront : stencil.stencilZFailOpBack);
    face->depthStencilPassOperation =
        TranslateStencilOpMetal(front ? stencil.stencilPassOpFront : stencil.stencilPassOpBack);
    face->readMask = stencil.readMask;
    face->writeMask = stencil.writeMask;
    return face;
}
}

MTLDepthStencilState* RenderStateCachesMetal::GetDepthStencilState(const MetalDepthStencilKey& key)
{
    auto found = m_DepthStencil.find(key);
    if (found != m_DepthStencil.end())
        return found->second;
    MTLDepthStencilDescriptor* descriptor =
        MetalNewDescriptor<MTLDepthStencilDescriptor>(kMetalClassDepthStencilDescriptor);
    MetalRef<MTLStencilDescriptor> front, back;
    if (key.stencil != nullptr && key.hasStencil)
    {
        front.Adopt(MakeMetalStencilFace(key.stencil->sourceState, true));
        back.Adopt(MakeMetalStencilFace(key.stencil->sourceState, false));
    }
    const GfxDepthState depth = key.depth != nullptr ? key.depth->sourceState : GfxDepthState();
    descriptor->depthCompareFunction = TranslateCompareFunctionMetal(depth.depthFunc);
    // Missing depth turns off only the write; the compare function still comes from the record, or
    // from GfxDepthState's defaults when the key has none.
    descriptor->depthWriteEnabled = depth.depthWrite != 0 && key.hasDepth != 0;
    // Before 8.1 an inverted projection swaps the faces: the back settings go to frontFaceStencil.
    // The system flag isn't part of the key, so states already cached keep the order they were
    // made with; set it before the first lookup.
    const bool exchange = !m_SystemAtLeast81 && key.invertProjection != 0;
    descriptor->frontFaceStencil = exchange ? back : front;
    descriptor->backFaceStencil = exchange ? front : back;
    descriptor->label = FormatString("DepthState_#%i", int(m_DepthStencilCount));
    MetalBackendState& state = GetMetalBackendState();
    MTLDevice* device = state.device.Get() != nullptr ? state.device.Get() : GetMetalSystemDefaultDevice();
    MTLDepthStencilState* result = device->newDepthStencilStateWithDescriptor(descriptor);
    descriptor->release();
    // The map keeps the reference the device returned; the caller gets a borrowed pointer that
    // lasts until Clear.
    m_DepthStencil.emplace(key, result);
    ++m_DepthStencilCount;
    return result;
}

MTLSamplerState* RenderStateCachesMetal::GetSamplerState(const MetalSamplerKey& key)
{
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second;
    MTLSamplerDescriptor* descriptor = MetalNewDescriptor<MTLSamplerDescriptor>(kMetalClassSamplerDescriptor);
    const bool point = key.filterMode == 0;
    // Mode 0 is nearest throughout, 1 filters within a mip level but picks the nearest level, and
    // 2 also blends between levels.
    descriptor->minFilter = point ? MTLSamplerMinMagFilterNearest : MTLSamplerMinMagFilterLinear;
    descriptor->magFilter = descriptor->minFilter;
    descriptor->mipFilter = key.filterMode == 2 ? MTLSamplerMipFilterLinear : MTLSamplerMipFilterNearest;
    // 0 leaves the descriptor's own default, as Metal accepts 1 to 16; a level of 20 becomes 16.
    if (key.anisoLevel != 0)
        descriptor->maxAnisotropy = key.anisoLevel > 16 ? 16 : key.anisoLevel;
    const MTLSamplerAddressMode address =
        key.wrapMode == 0 ? MTLSamplerAddressModeRepeat : MTLSamplerAddressModeClampToEdge;
    descriptor->rAddressMode = address;
    descriptor->tAddressMode = address;
    descriptor->sAddressMode = address;
    descriptor->label = FormatString("Sampler_flt%i_wrap%i", int(key.filterMode), int(key.wrapMode));
    MetalBackendState& state = GetMetalBackendState();
    MTLDevice* device = state.device.Get() != nullptr ? state.device.Get() : GetMetalSystemDefaultDevice();
    MTLSamplerState* sampler = device->newSamplerStateWithDescriptor(descriptor);
    descriptor->release();
    m_Samplers.emplace(key, sampler);
    return sampler;
}
