#pragma once
// The Metal device's caches, kept for its lifetime: the engine-side blend,
// depth, stencil and raster records handed out by the four Create*State
// operations (the stored copy's address is the handle the set operations
// compare), the render pipeline states keyed by everything a pipeline
// depends on, the depth-stencil states and the sampler states. Every cache
// is an ordered map over a fixed-size key compared byte for byte; keys are
// zero-filled before their fields are written.
//
// A pipeline Metal refuses is logged once and cached as none.
//
// Threads: the device's thread. A hit allocates nothing.

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Platform/Metal/MetalDevice.h"

class GpuProgramMetal;
class VertexDeclarationMetal;

// Engine values to Metal's.
MTLBlendFactor TranslateBlendFactorMetal(int32_t factor);
MTLBlendOperation TranslateBlendOpMetal(int32_t operation);
MTLCompareFunction TranslateCompareFunctionMetal(int32_t function);
MTLStencilOperation TranslateStencilOpMetal(int32_t operation);
MTLCullMode TranslateCullModeMetal(int32_t cullMode);
// A channel's (format, dimension) as a vertex attribute format.
MTLVertexFormat TranslateVertexFormatMetal(uint8_t format, uint8_t dimension);

// Zero-filled on construction and by Clear; compared whole.
struct MetalPipelineKey
{
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    const VertexDeclarationMetal* declaration;
    const DeviceBlendState* blend;
    VertexChannelBindings bindings;
    uint8_t strides[4];
    MTLPixelFormat colorFormats[8];
    MTLPixelFormat depthFormat;
    MTLPixelFormat stencilFormat;
    uint32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t missingInput;
    uint8_t padding;

    MetalPipelineKey() { Clear(); }
    void Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};
static_assert(sizeof(MetalPipelineKey) == 160, "no hidden padding: the key is compared whole");

struct MetalDepthStencilKey
{
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    uint8_t invertProjection;
    uint8_t hasDepth;
    uint8_t hasStencil;
    uint8_t padding[5];

    MetalDepthStencilKey() { Clear(); }
    void Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};
static_assert(sizeof(MetalDepthStencilKey) == 24);

// A texture's sampler settings (also the registry's record of them).
struct MetalSamplerKey
{
    uint8_t filterMode = 0;  // 0 point, 1 bilinear, 2 trilinear
    uint8_t wrapMode = 0;    // 0 repeat, 1 clamp
    uint8_t anisoLevel = 0;
    uint8_t flags = 0;       // bit 0: has mip maps
};
static_assert(sizeof(MetalSamplerKey) == 4);

// The channel a shader input reads when the mesh has none: the default
// attribute buffer at index 5, four floats (1, 1, 1, 1), constant step.
constexpr uint8_t kMetalDefaultChannelStream = 4;

class RenderStateCachesMetal
{
public:
    RenderStateCachesMetal() = default;
    ~RenderStateCachesMetal();
    RenderStateCachesMetal(const RenderStateCachesMetal&) = delete;
    RenderStateCachesMetal& operator=(const RenderStateCachesMetal&) = delete;

    const DeviceBlendState* CreateBlendState(const GfxBlendState& description);
    const DeviceDepthState* CreateDepthState(const GfxDepthState& description);
    const DeviceStencilState* CreateStencilState(const GfxStencilState& description);
    const DeviceRasterState* CreateRasterState(const GfxRasterState& description);

    // colorCount: the render-target setup's colour count (attachments made).
    MTLRenderPipelineState* GetPipelineState(const MetalPipelineKey& key, int32_t colorCount);
    MTLDepthStencilState* GetDepthStencilState(const MetalDepthStencilKey& key);
    MTLSamplerState* GetSamplerState(const MetalSamplerKey& key);

    // Systems before 8.1 exchange the stencil faces of an inverted
    // projection (the shell says which system it is; default: 8.1 or later).
    void SetSystemAtLeast81(bool atLeast81) { m_SystemAtLeast81 = atLeast81; }

    size_t GetPipelineCount() const { return m_Pipelines.size(); }
    size_t GetDepthStencilCount() const { return m_DepthStencilCount; }
    size_t GetSamplerCount() const { return m_Samplers.size(); }
    size_t GetBlendStateCount() const { return m_Blend.size(); }
    // Every entry released and the maps emptied (device destruction).
    void Clear();

private:
    template<class Key>
    struct BytesLess
    {
        bool operator()(const Key& a, const Key& b) const { return std::memcmp(&a, &b, sizeof(Key)) < 0; }
    };
    template<class Key, class Value>
    using Cache = std::map<Key, Value, BytesLess<Key>, StlAllocator<std::pair<const Key, Value>, kMemGfxDevice>>;

    MTLRenderPipelineState* CreatePipelineState(const MetalPipelineKey& key, int32_t colorCount);

    Cache<GfxBlendState, DeviceBlendState> m_Blend;
    Cache<GfxDepthState, DeviceDepthState> m_Depth;
    Cache<GfxStencilState, DeviceStencilState> m_Stencil;
    Cache<GfxRasterState, DeviceRasterState> m_Raster;
    // Values hold one reference each (null: creation refused).
    Cache<MetalPipelineKey, MTLRenderPipelineState*> m_Pipelines;
    // The entry the last lookup found: draws in a row mostly share their
    // pipeline, and one compare then answers. Map entries stay where they
    // are until Clear, which forgets it.
    const std::pair<const MetalPipelineKey, MTLRenderPipelineState*>* m_LastPipelineEntry = nullptr;
    Cache<MetalDepthStencilKey, MTLDepthStencilState*> m_DepthStencil;
    Cache<MetalSamplerKey, MTLSamplerState*> m_Samplers;
    int32_t m_DepthStencilCount = 0;
    bool m_SystemAtLeast81 = true;
};
