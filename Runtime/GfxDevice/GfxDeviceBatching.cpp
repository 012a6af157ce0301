// Dynamic batching of the base device: small meshes transformed on the CPU
// into one dynamic-VBO chunk and drawn with one call.

#include <algorithm>

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Time/TimeSinceStartup.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The refusals, out of the per-mesh path.
__attribute__((noinline, cold)) void ReportVertexSizeMismatch(uint32_t meshSize, uint32_t batchSize,
                                                              uint32_t meshStride)
{
    // The three numbers tell the causes apart: a packed size unlike the batch's, or a stride too
    // short for the data read from it.
    ErrorString(FormatString("Dynamic batching: a mesh of %u bytes per vertex (stride %u) does not fit the batch's "
                             "%u bytes; it is not drawn.",
                             meshSize, meshStride, batchSize));
}

__attribute__((noinline, cold)) void ReportBatchFull(uint32_t vertexCount, uint32_t indexCount, uint32_t vertexTotal,
                                                     uint32_t maxVertices, uint32_t indexTotal, uint32_t maxIndices)
{
    ErrorString(FormatString("Dynamic batching: a mesh of %u vertices and %u indices does not fit the batch "
                             "(%u of %u vertices and %u of %u indices used); it is not drawn.",
                             vertexCount, indexCount, vertexTotal, maxVertices, indexTotal, maxIndices));
}
}

// Opens the batch that DynamicBatchMesh fills and EndDynamicBatching draws. All three share
// m_Batch, so a device has one batch open at a time. The stride is the size of a packed output
// vertex; a mesh that packs to another size is refused later. Without a chunk the batch still
// opens, but its meshes are dropped and the end draws nothing.
void GfxDevice::BeginDynamicBatching(const VertexChannelBindings& bindings, uint32_t channelMask, uint32_t stride,
                                     VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                     GfxPrimitiveType topology)
{
    DynamicBatchState& batch = m_Batch;
    batch.startTime = GetTimeSinceStartup();
    batch.bindings = bindings;
    batch.channelMask = channelMask;
    batch.stride = stride;
    batch.declaration = declaration;
    batch.topology = topology;
    // 16-bit indices reach 65536 vertices at most.
    batch.maxVertices = std::min<uint32_t>(maxVertices, 0x10000u);
    // Each quad is written as two triangles, so four incoming indices need room for six: a maximum
    // of 10 gives 10 / 4 * 6 = 12, the two left over being no whole quad.
    batch.maxIndices = topology == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    batch.vertexTotal = batch.indexTotal = batch.meshCount = 0;
    // A kernel suits one layout, one set of channels and one topology, so nothing accepted in an
    // earlier batch may carry over. The null kernels send the first mesh through
    // DynamicBatchMeshChecked.
    batch.layoutChecked = false;
    batch.vertexKernel = batch.listKernel = nullptr;
    batch.normal = (channelMask & (1u << kShaderChannelNormal)) != 0;
    batch.tangent = (channelMask & (1u << kShaderChannelTangent)) != 0;
    batch.chunk = DynamicVBOChunkHandle();
    const GfxPrimitiveType chunkTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    batch.haveChunk = GetDynamicVBO().GetChunk(stride, batch.maxVertices, batch.maxIndices, chunkTopology, &batch.chunk);
    batch.vertexWrite = batch.haveChunk ? static_cast<uint8_t*>(batch.chunk.vertexData) : nullptr;
    batch.indexWrite = batch.haveChunk ? batch.chunk.indexData : nullptr;
    if (batch.maxIndices != 0 && batch.indexWrite == nullptr)
        batch.haveChunk = false;
    batch.active = true;
}

namespace
{
// The vertex pointer is left out on purpose: it differs from mesh to mesh and has no bearing on
// the checks or the choice of kernel.
inline bool SameMeshLayout(const DynamicBatchMeshData& mesh, const DynamicBatchMeshData& layout)
{
    return mesh.stride == layout.stride && mesh.extraOffset == layout.extraOffset &&
           mesh.extraBytes == layout.extraBytes && mesh.tangentOffset == layout.tangentOffset;
}
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, uint32_t)
{
    DynamicBatchState& batch = m_Batch;
    // The usual mesh first, with little kept in registers: a triangle list of
    // the layout checked last, copied by a vector kernel, that fits.
    const TransformVerticesFunc kernel = batch.listKernel;
    // A non-null listKernel implies a chunk and an accepted triangle-list layout, so neither is
    // tested here. The totals never pass the maxima, so the unsigned subtractions cannot wrap:
    // with 65000 of 65536 vertices used, a mesh of 600 fails 600 <= 536 and falls through to the
    // checked path, which reports it.
    if (kernel != nullptr && vertexCount != 0 && indices != nullptr && mesh.vertices != nullptr &&
        SameMeshLayout(mesh, batch.layout) && vertexCount <= batch.maxVertices - batch.vertexTotal &&
        indexCount <= batch.maxIndices - batch.indexTotal)
    {
        // Moves the indices from the mesh's range to the batch's. The offset may be negative and
        // then wraps in 16 bits: with 100 vertices in the batch and firstVertex 300 it is 65336,
        // and index 310 becomes 65646 - 65536 = 110, which is 100 + (310 - 300).
        CopyIndicesWithOffset(batch.indexWrite, indices, indexCount, uint16_t(batch.vertexTotal - firstVertex));
        uint8_t* const destination = batch.vertexWrite;
        batch.indexWrite += indexCount;
        batch.vertexWrite += size_t(vertexCount) * batch.stride;
        batch.indexTotal += indexCount;
        batch.vertexTotal += vertexCount;
        ++batch.meshCount;
        // The extra and tangent offsets count from the start of a vertex, so they are added to the
        // first copied vertex and not to mesh.vertices.
        const uint8_t* source = mesh.vertices + size_t(firstVertex) * mesh.stride;
        kernel(source, source + size_t(vertexCount) * mesh.stride,
               mesh.extraBytes != 0 ? source + mesh.extraOffset : nullptr, &matrix, destination, int32_t(mesh.stride),
               batch.tangent ? source + mesh.tangentOffset : nullptr);
        return;
    }
    DynamicBatchMeshChecked(matrix, mesh, firstVertex, vertexCount, indices, indexCount);
}

// Takes what the short path declines: a new layout, another topology, a layout without a kernel,
// an empty mesh or one that does not fit. Nothing is written and no total moves until the checks
// have passed, so after a refusal the batch is still whole and a smaller mesh can join it.
void GfxDevice::DynamicBatchMeshChecked(const Matrix4x4f& matrix, const DynamicBatchMeshData& mesh,
                                        uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                        uint32_t indexCount)
{
    DynamicBatchState& batch = m_Batch;
    // A null pointer matters only when its count says it would be read.
    if (!batch.haveChunk || (indexCount != 0 && indices == nullptr) || (vertexCount != 0 && mesh.vertices == nullptr))
        return;
    // Only the last accepted layout is remembered, so meshes that alternate between two layouts
    // are checked each time.
    if (!(batch.layoutChecked && SameMeshLayout(mesh, batch.layout)) && !AcceptMeshLayout(mesh))
        return;
    // The chunk holds what the begin reserved; a mesh past it would be
    // written beyond the chunk's memory.
    const bool join = batch.topology == kPrimitiveTriangleStrip && batch.indexTotal != 0;
    // Quads expand and a strip that follows another must be joined to it, so the room is tested
    // against the indices to be written, not those passed in.
    const uint32_t indicesToWrite = DynamicBatchIndexCount(indexCount, batch.topology, join);
    if (vertexCount > batch.maxVertices - batch.vertexTotal || indicesToWrite > batch.maxIndices - batch.indexTotal)
    {
        ReportBatchFull(vertexCount, indexCount, batch.vertexTotal, batch.maxVertices, batch.indexTotal,
                        batch.maxIndices);
        return;
    }

    uint32_t written = indexCount;
    if (batch.topology == kPrimitiveTriangles)
        CopyIndicesWithOffset(batch.indexWrite, indices, indexCount, uint16_t(batch.vertexTotal - firstVertex));
    else if (batch.topology == kPrimitiveQuads)
        written = DynamicBatchQuadIndexCopy(batch.indexWrite, indices, indexCount, firstVertex, batch.vertexTotal);
    else
        written = DynamicBatchIndexCopy(batch.indexWrite, indices, indexCount, firstVertex, batch.vertexTotal,
                                        batch.topology == kPrimitiveTriangleStrip, join);
    uint8_t* const destination = batch.vertexWrite;
    batch.indexWrite += written;
    batch.vertexWrite += size_t(vertexCount) * batch.stride;
    batch.indexTotal += written;
    batch.vertexTotal += vertexCount;
    ++batch.meshCount;

    // The vertex copy comes last, so that nothing is kept across it.
    if (vertexCount == 0)
        return;
    // Unlike listKernel, this one serves every topology; a layout without a kernel gets the
    // general copy below.
    if (const TransformVerticesFunc kernel = batch.vertexKernel)
    {
        const uint8_t* source = mesh.vertices + size_t(firstVertex) * mesh.stride;
        kernel(source, source + size_t(vertexCount) * mesh.stride,
               mesh.extraBytes != 0 ? source + mesh.extraOffset : nullptr, &matrix, destination, int32_t(mesh.stride),
               batch.tangent ? source + mesh.tangentOffset : nullptr);
        return;
    }
    DynamicBatchVertexCopy(matrix, mesh, firstVertex, vertexCount, batch.normal, batch.tangent, destination);
}

// Checks a layout once and picks its kernels for the meshes that follow. A refusal leaves the last
// accepted layout and its kernels in place, so meshes of that layout still take the short path.
bool GfxDevice::AcceptMeshLayout(const DynamicBatchMeshData& mesh)
{
    DynamicBatchState& batch = m_Batch;
    // The mesh's vertex must hold what the batch copies from it, and pack
    // into the batch's vertex size.
    const uint32_t vertexSize = DynamicBatchVertexSize(batch.normal, batch.tangent, mesh.extraBytes);
    // The sums are made in 64 bits because a large offset could wrap and pass: 0xFFFFFFFC + 8 is 4
    // in 32 bits.
    if (vertexSize != batch.stride || (mesh.extraBytes & 3) != 0 ||
        uint64_t(mesh.extraOffset) + mesh.extraBytes > mesh.stride ||
        mesh.stride < (batch.normal ? 24u : 12u) || (batch.tangent && uint64_t(mesh.tangentOffset) + 16 > mesh.stride))
    {
        ReportVertexSizeMismatch(vertexSize, batch.stride, mesh.stride);
        return false;
    }
    batch.layout = mesh;
    batch.layout.vertices = nullptr;
    batch.vertexKernel = DynamicBatchVertexKernel(mesh, batch.normal, batch.tangent);
    batch.listKernel = batch.topology == kPrimitiveTriangles ? batch.vertexKernel : nullptr;
    batch.layoutChecked = true;
    return true;
}

void GfxDevice::EndDynamicBatching(int32_t transformType)
{
    DynamicBatchState& batch = m_Batch;
    batch.active = false;
    // With this and haveChunk cleared, both mesh paths are shut until the next begin.
    batch.listKernel = nullptr;
    if (!batch.haveChunk)
        return;
    batch.haveChunk = false;
    DynamicVBO& vbo = GetDynamicVBO();
    // The counts are those written, which may be far below those reserved. An empty batch is
    // released too, but not drawn.
    vbo.ReleaseChunk(batch.chunk, batch.vertexTotal, batch.indexTotal);
    if (batch.vertexTotal != 0)
    {
        // The vertices already went through their meshes' matrices; any other world matrix would
        // transform them twice.
        Matrix4x4f identity;
        identity.SetIdentity();
        SetWorldMatrixAndType(identity, transformType);
        vbo.DrawChunk(batch.chunk, batch.bindings, batch.channelMask, batch.declaration);
    }
    batch.chunk = DynamicVBOChunkHandle();
    // indexTotal holds triangle indices for quads: 8 quad indices became 12, which count as 4
    // primitives.
    const GfxPrimitiveType drawn = batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : batch.topology;
    GfxDrawStats& stats = m_Stats.GetDrawStats();
    stats.dynamicBatchingTime += GetTimeSinceStartup() - batch.startTime;
    stats.dynamicBatching.Add(GetPrimitiveCount(batch.indexTotal, drawn), batch.vertexTotal, batch.meshCount);
}
