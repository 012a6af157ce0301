/*
 * Draws particle renderers from geometry that already lies in the device's dynamic vertex buffer,
 * as described by each renderer's draw record. Render wraps a single renderer as a batch of one,
 * so single and batched draws take the same path through RenderMultiple. That method walks the
 * batch twice: mesh particles first, each under its record's world matrix, then billboards under
 * the identity matrix. A record without particles, or whose chunk handle the buffer rejects, is
 * skipped.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/ParticleSystem/ParticleRendererDrawRecord.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Billboards: position, normal, colour, first texture coordinate, tangent.
StaticVertexLayout s_ParticleBillboardLayout(0x8F);
} // namespace

// The record is allocated under the kMemParticles label, so it has to be released through
// DeleteParticleDrawRecord, which names the same label.
ParticleRendererDrawRecord* NewParticleDrawRecord()
{
    return TAVIX_NEW(ParticleRendererDrawRecord, kMemParticles)();
}

void DeleteParticleDrawRecord(ParticleRendererDrawRecord* record)
{
    TAVIX_DELETE(record, kMemParticles);
}

// ---- Drawing ----

void ParticleSystemRenderer::Render(int32_t, const VertexChannelBindings& bindings)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera != nullptr)
    {
        // The callback takes an array of renderer pointers and a count; the address of this local
        // pointer serves as an array of one.
        BaseRenderer* self = this;
        GlobalCallbacks::Get().rendererBecameVisible[kRendererKindParticles].Invoke(static_cast<const void*>(&self), 1,
                                                                                  *camera);
    }
    BatchInstance instance{};
    instance.worldMatrix = Matrix4x4f::identity();
    instance.renderer = this;
    instance.nodeIndex = -1;
    BatchDrawDescriptor batch{&instance, 1, 0};
    RenderMultiple(batch, bindings);
}

void ParticleSystemRenderer::RenderMultiple(const BatchDrawDescriptor& batch, const VertexChannelBindings& bindings)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    // The cast is unchecked: a batch may hold only ParticleSystemRenderer instances, and each
    // needs a draw record, as both passes dereference it untested.
    const auto rendererOf = [&batch](int32_t i) -> ParticleSystemRenderer& {
        return static_cast<ParticleSystemRenderer&>(*static_cast<Renderer*>(batch.instances[i].renderer));
    };

    for (int32_t i = 0; i < batch.count; ++i)
    {
        ParticleSystemRenderer& renderer = rendererOf(i);
        const ParticleRendererDrawRecord& record = *renderer.m_DrawRecord;
        if (renderer.m_RenderMode != kParticleRenderMesh || record.particleCount == 0 || record.meshCount == 0 ||
            !vbo.IsHandleValid(record.chunk))
            continue;
        device.SetWorldMatrix(record.worldMatrix);
        const uint16_t chunks = std::min<uint16_t>(record.chunkCount, ParticleRendererDrawRecord::kMaxMeshChunks);
        for (uint16_t j = 0; j < chunks; ++j)
        {
            // Chunk ends are running totals, so a chunk starts where the one before it ends: ends
            // of 24 and 60 give the second chunk first vertex 24 and count 36. Indices take two
            // bytes each.
            const uint32_t a = j == 0 ? 0 : record.chunks[j - 1].endVertex;
            const uint32_t b = j == 0 ? 0 : record.chunks[j - 1].endIndex;
            DynamicVBODrawParams params;
            params.stride = record.vertexStride;
            params.firstVertexByte = record.vertexByteOffset + a * record.vertexStride;
            params.vertexCount = record.chunks[j].endVertex - a;
            params.firstIndexByte = record.indexByteOffset + 2 * b;
            params.indexCount = record.chunks[j].endIndex - b;
            vbo.DrawChunk(record.chunk, bindings, record.channelMask, record.declaration, &params);
        }
    }

    // The mesh pass leaves the last record's matrix on the device; billboards would be drawn under
    // it without this reset.
    device.SetWorldMatrix(Matrix4x4f::identity());

    VertexDeclaration* billboardDeclaration = nullptr;
    for (int32_t i = 0; i < batch.count; ++i)
    {
        ParticleSystemRenderer& renderer = rendererOf(i);
        const ParticleRendererDrawRecord& record = *renderer.m_DrawRecord;
        if (renderer.m_RenderMode == kParticleRenderMesh || record.particleCount == 0 || !vbo.IsHandleValid(record.chunk))
            continue;
        if (const ShaderPropertySheet* sheet = renderer.GetCustomProperties())
            device.SetShaderParameters(*sheet);
        if (billboardDeclaration == nullptr)
            billboardDeclaration = s_ParticleBillboardLayout.Get().GetVertexDeclaration(bindings.channelMask);
        for (uint32_t drawn = 0; drawn < record.particleCount; drawn += kMaxParticlesPerDraw)
        {
            const uint32_t count = std::min<uint32_t>(record.particleCount - drawn, kMaxParticlesPerDraw);
            DynamicVBODrawParams params;
            params.stride = kBillboardStride;
            // A particle takes four vertices and six indices. Later draws move the first vertex on
            // and start again at index 0: with 400 already drawn, the next draw begins 1600
            // vertices in.
            params.firstVertexByte = record.vertexByteOffset + drawn * 4 * kBillboardStride;
            params.vertexCount = 4 * count;
            params.firstIndexByte = 0;
            params.indexCount = 6 * count;
            vbo.DrawChunk(record.chunk, bindings, s_ParticleBillboardLayout.GetChannelMask(), billboardDeclaration,
                          &params);
        }
    }
}
