/*
 * Checks the caches that turn engine state records and lookup keys into Metal pipeline,
 * depth-stencil and sampler objects. The fixture builds two programs and a vertex declaration, and
 * MakeKey combines them into a pipeline key in which a test varies just the blend record or a
 * stride. The tests then look a key up and read the descriptor kept by the returned state object.
 * Pointer equality, creation counts and numbered labels tell a cache hit from a newly made object.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/RenderStateCachesMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "tests/GfxDeviceMetal/MetalTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace
{
const char kCachesMetalSource[] = "vertex float4 xlatMtlMain() { return float4(1.0); }\n";

class RenderStateCachesMetalTest : public MetalFixture
{
protected:
    void SetUp() override
    {
        MetalFixture::SetUp();
        GpuProgramSource source;
        source.data = kCachesMetalSource;
        // The size leaves out the terminating NUL that sizeof counts for a literal.
        source.size = uint32_t(sizeof(kCachesMetalSource) - 1);
        m_Vertex = TAVIX_NEW(GpuProgramMetal, kMemGfxDevice)(23, source);
        m_Fragment = TAVIX_NEW(GpuProgramMetal, kMemGfxDevice)(24, source);
        // Only the fragment program gets a label, so a pipeline carrying this text must have taken
        // it from there.
        m_Fragment->SetLabel("Sprites/Default");
        // Each entry gives stream, byte offset, format and component count. Stream 0 interleaves
        // three floats (bytes 0 to 11) with a four-byte colour at offset 12, 16 bytes in all;
        // stream 1 holds two half floats, 4 bytes. MakeKey's strides must agree with these sizes.
        ChannelLayoutKey layout{};
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        layout.channels[kShaderChannelTexCoord0] = {1, 0, kChannelFormatFloat16, 2};
        m_Declaration = TAVIX_NEW(VertexDeclarationMetal, kMemGfxDevice)(layout);
    }
    void TearDown() override
    {
        // Pipeline keys refer to the programs and the declaration by pointer, so the caches are
        // emptied while those objects still exist.
        m_Caches.Clear();
        TAVIX_DELETE(m_Vertex, kMemGfxDevice);
        TAVIX_DELETE(m_Fragment, kMemGfxDevice);
        TAVIX_DELETE(m_Declaration, kMemGfxDevice);
        MetalFixture::TearDown();
    }
    // Position (input 0), colour (input 1) and a normal the mesh lacks (input 2).
    MetalPipelineKey MakeKey(const DeviceBlendState* blend)
    {
        MetalPipelineKey key;
        key.vertexProgram = m_Vertex;
        key.fragmentProgram = m_Fragment;
        key.declaration = m_Declaration;
        key.blend = blend;
        // The second argument is the shader input index plus 12: targets 12, 13 and 14 turn up as
        // attributes 0, 1 and 2 of the vertex descriptor.
        key.bindings.Bind(kShaderChannelVertex, 12);
        key.bindings.Bind(kShaderChannelColor, 13);
        key.bindings.Bind(kShaderChannelNormal, 14);
        key.strides[0] = 16;
        key.strides[1] = 4;
        // Only colour slot 0 gets a format, which is why the pipeline is expected to have no
        // second colour attachment.
        key.colorFormats[0] = MTLPixelFormatBGRA8Unorm;
        key.depthFormat = MTLPixelFormatDepth32Float;
        key.sampleCount = 1;
        return key;
    }

    RenderStateCachesMetal m_Caches;
    GpuProgramMetal* m_Vertex = nullptr;
    GpuProgramMetal* m_Fragment = nullptr;
    VertexDeclarationMetal* m_Declaration = nullptr;
};

// Uses the same factors and operation for colour and alpha, so one set of expectations covers
// both.
GfxBlendState MakeBlendState(uint8_t src, uint8_t dst, uint8_t op, uint32_t mask)
{
    GfxBlendState state;
    state.srcBlend = state.srcBlendAlpha = src;
    state.dstBlend = state.dstBlendAlpha = dst;
    state.blendOp = state.blendOpAlpha = op;
    state.renderTargetWriteMask = mask;
    return state;
}
}

TEST_F(RenderStateCachesMetalTest, StateRecordsAreSharedByEqualDescriptions)
{
    const GfxBlendState blend = MakeBlendState(5, 10, 0, 15);
    // A pipeline key stores the record's pointer, not its contents. Equal descriptions must
    // therefore share one record, or equal states would lead to separate pipelines.
    EXPECT_EQ(m_Caches.CreateBlendState(blend), m_Caches.CreateBlendState(blend));
    EXPECT_NE(m_Caches.CreateBlendState(blend), m_Caches.CreateBlendState(MakeBlendState(1, 0, 0, 15)));
    GfxDepthState depth;
    EXPECT_EQ(m_Caches.CreateDepthState(depth), m_Caches.CreateDepthState(depth));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    // The record keeps the description it was made from, so callers can read the settings back.
    EXPECT_EQ(kCullOff, m_Caches.CreateRasterState(raster)->sourceState.cullMode);
}

TEST_F(RenderStateCachesMetalTest, OpaqueBlendingIsOffUnlessTheWriteMaskNeedsIt)
{
    struct Case
    {
        GfxBlendState blend;
        bool enabled;
        MTLBlendFactor source, destination;
        MTLColorWriteMask mask;
    };
    // Factors one and zero with add just replace the target's colour, so blending can stay off
    // when mask 15 writes all four channels. Mask 7 leaves out red in Metal's bit order, and
    // blending is then expected on although the factors are unchanged. Operation 6 with the full
    // mask ends up in the same state as plain add.
    const Case cases[] = {
        {MakeBlendState(1, 0, 0, 15), false, MTLBlendFactorOne, MTLBlendFactorZero, 15},
        {MakeBlendState(1, 0, 0, 7), true, MTLBlendFactorOne, MTLBlendFactorZero, 7},
        {MakeBlendState(5, 10, 0, 15), true, MTLBlendFactorSourceAlpha, MTLBlendFactorOneMinusSourceAlpha, 15},
        // Logical and advanced operations blend as add.
        {MakeBlendState(1, 0, 6, 15), false, MTLBlendFactorOne, MTLBlendFactorZero, 15},
    };
    for (const Case& c : cases)
    {
        MTLRenderPipelineState* state = m_Caches.GetPipelineState(MakeKey(m_Caches.CreateBlendState(c.blend)), 1);
        ASSERT_NE(nullptr, state);
        const MTLRenderPipelineColorAttachmentDescriptor* attachment = state->descriptor()->colorAttachments[0].Get();
        EXPECT_EQ(c.enabled, attachment->blendingEnabled);
        EXPECT_EQ(c.source, attachment->sourceRGBBlendFactor);
        EXPECT_EQ(c.destination, attachment->destinationRGBBlendFactor);
        EXPECT_EQ(c.mask, attachment->writeMask);
        EXPECT_EQ(MTLPixelFormatBGRA8Unorm, attachment->pixelFormat);
        EXPECT_FALSE(state->descriptor()->colorAttachments[1]);
        // The vertex program has no label, so this name comes from the fragment program.
        EXPECT_EQ("Sprites/Default", state->label());
    }
}

TEST_F(RenderStateCachesMetalTest, VertexDescriptorReadsDeclaredChannelsAndTheDefaultAttribute)
{
    // A key without a blend record is valid and still yields a pipeline.
    MTLRenderPipelineState* state = m_Caches.GetPipelineState(MakeKey(nullptr), 1);
    ASSERT_NE(nullptr, state);
    const MTLVertexDescriptor* vertex = state->descriptor()->vertexDescriptor.Get();
    EXPECT_EQ(MTLVertexFormatFloat3, vertex->attribute(0)->format);
    // Stream n is read from vertex buffer n + 1, so stream 0 appears as buffer 1 and stream 1
    // would be buffer 2.
    EXPECT_EQ(1u, vertex->attribute(0)->bufferIndex);
    EXPECT_EQ(MTLVertexFormatUChar4Normalized, vertex->attribute(1)->format);
    EXPECT_EQ(12u, vertex->attribute(1)->offset);
    // The normal: the default channel, buffer 5 with a constant step.
    EXPECT_EQ(MTLVertexFormatFloat4, vertex->attribute(2)->format);
    EXPECT_EQ(5u, vertex->attribute(2)->bufferIndex);
    // Attributes past the last bound input stay undefined.
    EXPECT_EQ(MTLVertexFormatInvalid, vertex->attribute(3)->format);
    EXPECT_EQ(16u, vertex->layout(1)->stride);
    EXPECT_EQ(0u, vertex->layout(2)->stride);  // stream 1 is read by no input
    // The default attribute is one float4, hence 16 bytes.
    EXPECT_EQ(16u, vertex->layout(5)->stride);
    EXPECT_EQ(MTLVertexStepFunctionConstant, vertex->layout(5)->stepFunction);
    // Metal requires a step rate of 0 with the constant step function.
    EXPECT_EQ(0u, vertex->layout(5)->stepRate);
}

TEST_F(RenderStateCachesMetalTest, AnUnreadStreamsStrideMakesAnotherKeyWithAnEqualDescriptor)
{
    MetalPipelineKey key = MakeKey(nullptr);
    MTLRenderPipelineState* first = m_Caches.GetPipelineState(key, 1);
    EXPECT_EQ(first, m_Caches.GetPipelineState(key, 1));
    // The stride belongs to the key even though the texture coordinate channel is not bound, so
    // the lookup misses and a second pipeline is made.
    key.strides[1] = 8;  // stream 1: no input reads it
    MTLRenderPipelineState* second = m_Caches.GetPipelineState(key, 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(2u, m_Caches.GetPipelineCount());
    // Back and forth: each key its own pipeline, whichever was looked up last.
    EXPECT_EQ(first, m_Caches.GetPipelineState(MakeKey(nullptr), 1));
    EXPECT_EQ(second, m_Caches.GetPipelineState(key, 1));
    // Five lookups so far, but just two creations: the repeated ones were answered from the cache.
    EXPECT_EQ(2, MetalPipelineStateCreationCount());
    for (int i = 0; i < kMetalMaxBufferArguments; ++i)
    {
        EXPECT_EQ(first->descriptor()->vertexDescriptor->layout(i)->stride,
                  second->descriptor()->vertexDescriptor->layout(i)->stride);
    }
}

TEST_F(RenderStateCachesMetalTest, ARefusedPipelineIsLoggedOnceAndNotRetried)
{
    LogCapture log;
    MetalInjectPipelineRefusal("Fragment input mismatch", "color not written");
    const MetalPipelineKey key = MakeKey(nullptr);
    // The failure is remembered under its key. The second lookup returns null again without asking
    // the device, which keeps a broken shader from costing a creation attempt and a log line for
    // every draw.
    EXPECT_EQ(nullptr, m_Caches.GetPipelineState(key, 1));
    EXPECT_EQ(nullptr, m_Caches.GetPipelineState(key, 1));
    EXPECT_EQ(1, MetalPipelineStateCreationCount());
    EXPECT_EQ(1, CountOccurrences(log.Stop(),
                                  "Metal: Error creating pipeline state: Fragment input mismatch\ncolor not written\n"));
}

TEST_F(RenderStateCachesMetalTest, DepthStencilStatesAreLabelledAndSkipDisabledFaces)
{
    GfxDepthState depth;
    depth.depthWrite = 1;
    // A function of 0 means different things here: the depth test becomes Always, while a stencil
    // face with function 0 gets no stencil descriptor at all.
    depth.depthFunc = 0;
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.stencilFuncFront = 0;
    stencil.stencilFuncBack = 3;
    stencil.stencilPassOpBack = 2;
    // Operation 8 comes out as Keep, whereas the pass operation 2 above is a real one, Replace.
    stencil.stencilFailOpBack = 8;
    stencil.readMask = 0x0F;
    MetalDepthStencilKey key;
    key.depth = m_Caches.CreateDepthState(depth);
    key.stencil = m_Caches.CreateStencilState(stencil);
    key.hasDepth = 1;
    key.hasStencil = 1;
    MTLDepthStencilState* state = m_Caches.GetDepthStencilState(key);
    // Labels count the states in order of creation from 0. The repeated lookup below takes no
    // number, so the next new state is #1.
    EXPECT_EQ("DepthState_#0", state->label());
    const MTLDepthStencilDescriptor* descriptor = state->descriptor();
    EXPECT_EQ(MTLCompareFunctionAlways, descriptor->depthCompareFunction);
    EXPECT_TRUE(descriptor->depthWriteEnabled);
    EXPECT_FALSE(descriptor->frontFaceStencil);
    ASSERT_TRUE(descriptor->backFaceStencil);
    EXPECT_EQ(MTLCompareFunctionEqual, descriptor->backFaceStencil->stencilCompareFunction);
    EXPECT_EQ(MTLStencilOperationReplace, descriptor->backFaceStencil->depthStencilPassOperation);
    EXPECT_EQ(MTLStencilOperationKeep, descriptor->backFaceStencil->stencilFailureOperation);
    EXPECT_EQ(0x0Fu, descriptor->backFaceStencil->readMask);
    EXPECT_EQ(state, m_Caches.GetDepthStencilState(key));

    // Without a depth target nothing is written; older systems exchange
    // the faces under an inverted projection.
    key.hasDepth = 0;
    key.invertProjection = 1;
    m_Caches.SetSystemAtLeast81(false);
    MTLDepthStencilState* second = m_Caches.GetDepthStencilState(key);
    EXPECT_EQ("DepthState_#1", second->label());
    EXPECT_FALSE(second->descriptor()->depthWriteEnabled);
    // The enabled back-face settings have moved to the front descriptor, and the disabled front
    // ones leave the back empty.
    EXPECT_TRUE(second->descriptor()->frontFaceStencil);
    EXPECT_FALSE(second->descriptor()->backFaceStencil);
}

TEST_F(RenderStateCachesMetalTest, SamplersFollowTheTextureSettings)
{
    struct Case
    {
        MetalSamplerKey key;
        const char* label;
        MTLSamplerMinMagFilter filter;
        MTLSamplerMipFilter mip;
        MTLSamplerAddressMode address;
        uint64_t anisotropy;
    };
    // The label is built from the first two key values. The third is the anisotropy, held between
    // 1 and 16: 0 becomes 1, 32 becomes 16 and 4 stays 4.
    const Case cases[] = {
        {{0, 0, 0, 0}, "Sampler_flt0_wrap0", MTLSamplerMinMagFilterNearest, MTLSamplerMipFilterNearest,
         MTLSamplerAddressModeRepeat, 1},
        {{2, 1, 32, 1}, "Sampler_flt2_wrap1", MTLSamplerMinMagFilterLinear, MTLSamplerMipFilterLinear,
         MTLSamplerAddressModeClampToEdge, 16},
        {{1, 1, 4, 0}, "Sampler_flt1_wrap1", MTLSamplerMinMagFilterLinear, MTLSamplerMipFilterNearest,
         MTLSamplerAddressModeClampToEdge, 4},
    };
    for (const Case& c : cases)
    {
        MTLSamplerState* sampler = m_Caches.GetSamplerState(c.key);
        EXPECT_EQ(c.label, sampler->label());
        EXPECT_EQ(c.filter, sampler->descriptor()->minFilter);
        EXPECT_EQ(c.filter, sampler->descriptor()->magFilter);
        EXPECT_EQ(c.mip, sampler->descriptor()->mipFilter);
        EXPECT_EQ(c.address, sampler->descriptor()->sAddressMode);
        EXPECT_EQ(c.address, sampler->descriptor()->rAddressMode);
        EXPECT_EQ(c.anisotropy, sampler->descriptor()->maxAnisotropy);
        EXPECT_EQ(sampler, m_Caches.GetSamplerState(c.key));
    }
    // Each key was looked up twice, yet one sampler per distinct key remains.
    EXPECT_EQ(3u, m_Caches.GetSamplerCount());
}
