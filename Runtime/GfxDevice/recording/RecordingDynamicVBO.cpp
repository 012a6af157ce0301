/*
 * Keeps a chunk of vertices and 16-bit indices in CPU memory and turns a draw of it into log text,
 * frame statistics and, while the device logs, a copied draw record. GetChunk reserves the
 * storage, ReleaseChunk states how much of it was filled, and DrawChunk reads only that released
 * part, so the calls go in that order. The vectors are reused, so a later GetChunk ends the life
 * of the pointers handed out before.
 */
#include "Runtime/GfxDevice/recording/RecordingDynamicVBO.h"

#include <algorithm>

#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Logging/LogAssert.h"

bool RecordingDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                   GfxPrimitiveType topology, DynamicVBOChunkHandle* outChunk)
{
    m_Device.Record("DynamicVBO::GetChunk(%u, %u, %u, %d)", stride, vertexCount, indexCount, topology);
    if (outChunk == nullptr)
        return false;
    *outChunk = AllocateChunkHandle();
    // Widening first keeps the sum from wrapping in 32 bits. 100 vertices of 32 bytes and 150
    // indices need 3200 + 300 = 3500 bytes.
    const uint64_t bytes = uint64_t(stride) * vertexCount + uint64_t(indexCount) * 2;
    if (m_Device.IsFailingDynamicVBOChunks() || bytes > kMaxChunkBytes)
    {
        // With nothing reserved, a ReleaseChunk after the refusal clamps to 0 and a DrawChunk
        // after that draws nothing.
        m_ReservedVertices = m_ReservedIndices = 0;
        return false;
    }
    m_Vertices.resize(size_t(stride) * vertexCount);
    m_Indices.resize(indexCount);
    m_Stride = stride;
    m_ReservedVertices = vertexCount;
    m_ReservedIndices = indexCount;
    // Nothing of the new chunk can be drawn until ReleaseChunk sets these.
    m_ReleasedVertices = m_ReleasedIndices = 0;
    m_Topology = topology;
    outChunk->vertexData = vertexCount != 0 ? m_Vertices.data() : nullptr;
    outChunk->indexData = indexCount != 0 ? m_Indices.data() : nullptr;
    return true;
}

void RecordingDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle&, uint32_t actualVertices, uint32_t actualIndices)
{
    m_Device.Record("DynamicVBO::ReleaseChunk(%u, %u)", actualVertices, actualIndices);
    // More than was reserved was never written into this chunk.
    m_ReleasedVertices = std::min(actualVertices, m_ReservedVertices);
    m_ReleasedIndices = std::min(actualIndices, m_ReservedIndices);
}

void RecordingDynamicVBO::DrawChunk(const DynamicVBOChunkHandle&, const VertexChannelBindings&, uint32_t,
                                    VertexDeclaration*, const DynamicVBODrawParams* params)
{
    uint32_t firstVertex = 0, vertexCount = m_ReleasedVertices, firstIndex = 0, indexCount = m_ReleasedIndices;
    if (params != nullptr)
    {
        // Clamping the start first keeps the subtraction below from wrapping. With stride 32, byte
        // 96 is vertex 3, and of 10 released vertices at most 7 remain.
        firstVertex = std::min(m_Stride != 0 ? params->firstVertexByte / m_Stride : 0u, m_ReleasedVertices);
        vertexCount = std::min(params->vertexCount, m_ReleasedVertices - firstVertex);
        firstIndex = std::min(params->firstIndexByte / 2, m_ReleasedIndices);
        indexCount = std::min(params->indexCount, m_ReleasedIndices - firstIndex);
    }
    m_Device.Record("DynamicVBO::DrawChunk(%u, %u, %d)", vertexCount, indexCount, m_Topology);
    if (vertexCount == 0)
        return;
    m_Device.BeforeDrawCall();
    const uint32_t primitives = GetPrimitiveCount(indexCount != 0 ? indexCount : vertexCount, m_Topology);
    GfxDrawStats& stats = m_Device.GetFrameStats().GetDrawStats();
    ++stats.batches;
    stats.AddDraw(primitives, vertexCount);
    // Copying the bytes is only worth it when RecordDraw will keep them.
    if (!m_Device.IsLogging())
        return;
    RecordedDraw draw;
    draw.topology = m_Topology;
    draw.stride = m_Stride;
    draw.vertexCount = vertexCount;
    draw.indexCount = indexCount;
    draw.dynamicVBO = true;
    draw.firstVertex = firstVertex;
    draw.firstIndexByte = firstIndex * 2;
    const uint8_t* vertices = m_Vertices.data() + size_t(firstVertex) * m_Stride;
    draw.vertices.assign(vertices, vertices + size_t(vertexCount) * m_Stride);
    draw.indices.assign(m_Indices.data() + firstIndex, m_Indices.data() + firstIndex + indexCount);
    m_Device.RecordDraw(std::move(draw));
}
