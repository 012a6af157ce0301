/*
 * Deforms a mesh's vertices on the CPU from a self-contained record. AllocateSkinRecord makes the
 * block, the caller fills it, and SkinRecordJob or DeformSkinnedMesh runs it: wait for the bone
 * matrices, add blend-shape deltas into a temporary copy, then run a skinning kernel from that
 * copy into the output. The mesh's own vertices are only read. Input that fails a check is skipped
 * without a message, so a caller that wants one must check beforehand. FreeSkinRecord ends a
 * record, called either by the job or by the caller, never by both.
 */
#include "Runtime/Mesh/SkinRecord.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Simd/MatrixKernels.h"
#include "Runtime/Mesh/BlendShapeData.h"
#include "Runtime/Mesh/SharedMeshData.h"

namespace
{
// Weights at or below this count as zero. SkinnedMeshRenderer.cpp counts active channels with a
// constant of its own; keep the two equal, or a channel could be counted there and dropped here.
const float kBlendShapeEpsilon = 0.0001f;

// Inlined into the delta loop, each float read and written on its own: as a
// call, three floats copied as one block went through the stack.
__attribute__((always_inline)) inline void AddScaled(uint8_t* target, const Vector3f& delta, float weight)
{
    float x, y, z;
    std::memcpy(&x, target, 4);
    std::memcpy(&y, target + 4, 4);
    std::memcpy(&z, target + 8, 4);
    x += weight * delta.x;
    y += weight * delta.y;
    z += weight * delta.z;
    std::memcpy(target, &x, 4);
    std::memcpy(target + 4, &y, 4);
    std::memcpy(target + 8, &z, 4);
}

// The deltas of vertices [first, end) at weight v, with the normal and
// tangent deltas as the template says.
template<bool Normals, bool Tangents>
void AddDeltas(const BlendShapeVertex* first, const BlendShapeVertex* end, float v, uint8_t* block, size_t stride,
               uint32_t vertexCount, int32_t normalOffset, int32_t tangentOffset)
{
    for (const BlendShapeVertex* delta = first; delta != end; ++delta)
    {
        // A stored index past the mesh's vertices names nothing.
        if (delta->index >= vertexCount)
            continue;
        uint8_t* vertex = block + size_t(delta->index) * stride;
        AddScaled(vertex, delta->vertex, v);
        if constexpr (Normals)
            AddScaled(vertex + normalOffset, delta->normal, v);
        // Only the first three floats of the tangent move; the fourth keeps its source value.
        if constexpr (Tangents)
            AddScaled(vertex + tangentOffset, delta->tangent, v);
    }
}

// One shape (a frame of a channel) at weight v, clamped to at most 1.
void ApplyShape(const SkinRecord& record, const BlendShapeData& data, uint32_t shapeIndex, float v, uint8_t* block)
{
    // The negated comparison also refuses a NaN weight, which a plain "less or equal" test would
    // let through.
    if (!(v > kBlendShapeEpsilon) || shapeIndex >= data.shapes.size())
        return;
    v = std::min(v, 1.0f);
    const MeshBlendShape& shape = data.shapes[shapeIndex];
    // Summed in 64 bits, because in 32 bits a large first vertex could wrap round and pass the
    // check below.
    const uint64_t end = uint64_t(shape.firstVertex) + shape.vertexCount;
    if (end > data.vertices.size())
        return;
    const bool normals = record.hasNormals != 0 && shape.hasNormals;
    // Tangent deltas go only together with normal deltas, so three versions of AddDeltas cover
    // every case.
    const bool tangents = normals && record.hasTangents != 0 && shape.hasTangents;
    const uint32_t vertexCount = uint32_t(std::max(record.vertexCount, 0));
    const BlendShapeVertex* first = data.vertices.data() + shape.firstVertex;
    const BlendShapeVertex* last = data.vertices.data() + end;
    const size_t stride = size_t(record.sourceStride);
    if (tangents)
        AddDeltas<true, true>(first, last, v, block, stride, vertexCount, record.normalOffset, record.tangentOffset);
    else if (normals)
        AddDeltas<true, false>(first, last, v, block, stride, vertexCount, record.normalOffset, record.tangentOffset);
    else
        AddDeltas<false, false>(first, last, v, block, stride, vertexCount, record.normalOffset, record.tangentOffset);
}

// Whether every channel the record names lies inside a vertex of the
// stride (12-byte position at 0; normal 12 bytes, tangent 16 at their
// offsets): the writes of a vertex then stay in its own bytes, or spill
// only into the next vertex's, which the kernels and the deltas expect.
bool ChannelsFit(const SkinRecord& record, int32_t stride, int32_t tangentBytes)
{
    if (stride < 12)
        return false;
    if (record.hasNormals != 0 && (record.normalOffset < 0 || record.normalOffset + 12 > stride))
        return false;
    if (record.hasTangents != 0 && (record.tangentOffset < 0 || record.tangentOffset + tangentBytes > stride))
        return false;
    return true;
}

// w / F, treating a full weight that is not positive as reached at once.
float FrameWeight(float w, float full)
{
    return full > 0.0f ? w / full : 1.0f;
}
}

SkinRecord* AllocateSkinRecord(int32_t boneCount, int32_t channelCount)
{
    const int32_t channels = std::max(channelCount, 0);
    const int32_t bones = boneCount <= 0 && channels == 0 ? 1 : std::max(boneCount, 0);
    // For 2 bones and 3 channels the block is the header, 2 matrices and 3 floats, with the
    // weights starting two matrices after the header. The header type's alignment makes its size a
    // multiple of 64, so the matrices start aligned as well.
    const size_t bytes = sizeof(SkinRecord) + sizeof(Matrix4x4f) * size_t(bones) + sizeof(float) * size_t(channels);
    void* memory = TAVIX_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 64);
    if (memory == nullptr)
        return nullptr;
    // Only the header is zeroed; matrices and weights are undefined until the caller writes them.
    std::memset(memory, 0, sizeof(SkinRecord));
    SkinRecord* record = new (memory) SkinRecord();
    record->freeAfterRun = 1;
    uint8_t* after = static_cast<uint8_t*>(memory) + sizeof(SkinRecord);
    if (bones > 0)
        record->boneMatrices = reinterpret_cast<Matrix4x4f*>(after);
    if (channels > 0)
        record->blendShapeWeights = reinterpret_cast<float*>(after + sizeof(Matrix4x4f) * size_t(bones));
    return record;
}

void FreeSkinRecord(SkinRecord* record)
{
    if (record == nullptr)
        return;
    // The fenced job writes bone matrices into this very block, so it must end before the memory
    // goes.
    if (!record->dependency.IsEmpty())
        SyncJobFence(record->dependency);
    if (record->sharedMeshData != nullptr)
        record->sharedMeshData->Release();
    TAVIX_FREE(kMemTempJobAlloc, record);
}

void SkinRecordJob(void* data)
{
    SkinRecord* record = static_cast<SkinRecord*>(data);
    if (record->outputOverride != nullptr)
        record->outputVertices = static_cast<uint8_t*>(record->outputOverride);
    DeformSkinnedMesh(*record);
    // With the flag set the record no longer exists when the job returns. Whoever needs the record
    // afterwards has to clear the flag before the job starts.
    if (record->freeAfterRun != 0)
        FreeSkinRecord(record);
}

void ApplyBlendShapes(const SkinRecord& record, uint8_t* block)
{
    // 1.
    const size_t bytes = size_t(std::max(record.vertexCount, 0)) * size_t(std::max(record.sourceStride, 0));
    std::memcpy(block, record.sourceVertices, bytes);
    const BlendShapeData* data = record.blendShapeData;
    // The copy is already made, so a record that stops here still yields undeformed vertices.
    // Tangents need just 12 bytes, as the deltas leave the fourth float alone.
    if (data == nullptr || record.blendShapeWeights == nullptr || !ChannelsFit(record, record.sourceStride, 12))
        return;
    // 2.
    const int32_t channels = std::min<int32_t>(record.blendShapeCount, int32_t(data->channels.size()));
    const float* full = data->fullWeights.data();
    const size_t fullCount = data->fullWeights.size();
    for (int32_t c = 0; c < channels; ++c)
    {
        const float w = record.blendShapeWeights[c];
        if (!(w > kBlendShapeEpsilon))
            continue;
        const MeshBlendShapeChannel& channel = data->channels[size_t(c)];
        if (channel.frameIndex < 0 || channel.frameCount <= 0 ||
            uint64_t(channel.frameIndex) + uint64_t(channel.frameCount) > fullCount)
            continue;
        const uint32_t f = uint32_t(channel.frameIndex);
        const uint32_t n = uint32_t(channel.frameCount);
        // With full weights 50 and 100, w = 25 comes here and applies the first frame at 25 / 50 =
        // 0.5. A single frame comes here at any weight, and ApplyShape limits 150 / 100 to 1.
        if (w < full[f] || n == 1)
        {
            ApplyShape(record, *data, f, FrameWeight(w, full[f]), block);
            continue;
        }
        // Finds the last frame whose full weight is below w, or frame 0, given ascending full
        // weights. With 50 and 100, w = 75 stays at j = 0 and w = 120 reaches j = 1. The
        // comparison is strict, so w = 100 also stays at 0 and blends wholly to the upper frame.
        uint32_t j = 0;
        while (j < n - 1 && full[f + j + 1] < w)
            ++j;
        const uint32_t lower = f + j;
        if (j == n - 1)
        {
            // Past the last frame's full weight: the last frame, whole (the
            // clamp a single frame gets).
            ApplyShape(record, *data, lower, 1.0f, block);
            continue;
        }
        const uint32_t upper = lower + 1;
        const float span = full[upper] - full[lower];
        // Between 50 and 100, w = 75 gives t = 0.5, half of each frame. Two equal full weights
        // would divide by zero, so the upper frame is then taken whole. ApplyShape drops a share
        // of 0.
        const float t = span > 0.0f ? (w - full[lower]) / span : 1.0f;
        ApplyShape(record, *data, lower, 1.0f - t, block);
        ApplyShape(record, *data, upper, t, block);
    }
}

void DeformSkinnedMesh(SkinRecord& record)
{
    // 1.
    if (!record.dependency.IsEmpty())
        SyncJobFence(record.dependency);
    // A record that cannot run leaves the output as it was. An output override must have been
    // moved into outputVertices before this point, as SkinRecordJob does.
    if (record.outputVertices == nullptr || record.sourceVertices == nullptr || record.vertexCount <= 0 ||
        record.sourceStride <= 0 || record.outputStride < record.sourceStride)
        return;
    const size_t count = size_t(record.vertexCount);
    const size_t sourceBytes = count * size_t(record.sourceStride);
    const bool blendShapes = record.blendShapeCount > 0 && record.blendShapeData != nullptr &&
                             record.blendShapeWeights != nullptr;
    const bool bones = record.boneCount > 0 && record.influences != nullptr && record.boneMatrices != nullptr;

    // 2.
    if (!blendShapes && !bones)
    {
        std::memcpy(record.outputVertices, record.sourceVertices, sourceBytes);
        // Without bones the pointer must be null or name a filled matrix, since any matrix found
        // here is applied. Its translation is ignored, and normals and tangents keep their source
        // values.
        if (record.boneMatrices != nullptr)
        {
            const Matrix4x4f& m = record.boneMatrices[0];
            for (size_t i = 0; i < count; ++i)
            {
                uint8_t* position = record.outputVertices + i * size_t(record.outputStride);
                Vector3f p;
                std::memcpy(&p, record.sourceVertices + i * size_t(record.sourceStride), sizeof(p));
                const Vector3f q(m.m_Data[0] * p.x + m.m_Data[4] * p.y + m.m_Data[8] * p.z,
                                 m.m_Data[1] * p.x + m.m_Data[5] * p.y + m.m_Data[9] * p.z,
                                 m.m_Data[2] * p.x + m.m_Data[6] * p.y + m.m_Data[10] * p.z);
                std::memcpy(position, &q, sizeof(q));
            }
        }
        return;
    }

    // 3.
    uint8_t* blended = nullptr;
    const uint8_t* source = record.sourceVertices;
    if (blendShapes)
    {
        // The source vertices are shared and must not change, so blending works on a temporary
        // copy, which then becomes the kernel's source.
        blended = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemTempAlloc, sourceBytes, 16));
        if (blended == nullptr)
            return;
        ApplyBlendShapes(record, blended);
        if (bones)
            source = blended;
        else
            std::memcpy(record.outputVertices, blended, sourceBytes);
    }

    // 4.
    const bool offsetsFit = ChannelsFit(record, std::min(record.sourceStride, record.outputStride), 16) &&
                            (!record.hasNormals || record.normalOffset <= kMaxSkinChannelOffset) &&
                            (!record.hasTangents || record.tangentOffset <= kMaxSkinChannelOffset);
    // For the kernels a tangent counts with all 16 bytes, not the 12 the deltas touch. The smaller
    // stride decides, because the same offsets serve for reading the source and writing the
    // output.
    if (bones && offsetsFit)
    {
        const bool normals = record.hasNormals != 0;
        const bool tangents = normals && record.hasTangents != 0;
        // Tangents without normals are not skinned: they go out as the source
        // has them, only the positions moved.
        if (record.hasTangents != 0 && !normals)
            std::memcpy(record.outputVertices, source, sourceBytes);
        if (SkinVerticesFunc kernel = GetSkinVerticesKernel(record.bonesPerVertex, normals, tangents))
        {
            const SkinVertexLayout layout{record.sourceStride, record.outputStride, record.normalOffset,
                                          record.tangentOffset};
            // The kernel is given no bone count, so the influence indices must have been checked
            // against boneCount before the record was built.
            kernel(record.boneMatrices, source, source + sourceBytes, record.influences, record.outputVertices, layout);
        }
    }

    // 5.
    if (blended != nullptr)
        TAVIX_FREE(kMemTempAlloc, blended);
}
