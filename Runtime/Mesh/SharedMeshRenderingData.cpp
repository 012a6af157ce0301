/*
 * Keeps a mesh's device buffers in a reference-counted block and prepares index data for upload.
 * Copies share the buffer pointers, so deleting a buffer through one block leaves a dead pointer
 * in any other block that names it. Freeing a block does not delete its buffers: ReleaseBuffers
 * has to come first, from the last block that names them. The strip and quad conversion works on
 * plain index arrays and touches no block.
 */
#include "Runtime/Mesh/SharedMeshRenderingData.h"

#include <new>

#include "Runtime/Geometry/TriangleStrip.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mesh/SharedMeshData.h"

SharedMeshRenderingData* SharedMeshRenderingData::Create()
{
    void* storage = OperatorNewWithLabel(sizeof(SharedMeshRenderingData), kMemVertexData, 16, "", __LINE__);
    return new (storage) SharedMeshRenderingData();
}

SharedMeshRenderingData* SharedMeshRenderingData::CreateCopy(const SharedMeshRenderingData& source)
{
    SharedMeshRenderingData* copy = Create();
    copy->m_IndexBuffer = source.m_IndexBuffer;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        copy->m_VertexStreams[s] = source.m_VertexStreams[s];
    copy->m_Layout = source.m_Layout;
    return copy;
}

void SharedMeshRenderingData::DeleteSelf()
{
    DeleteWithLabel(this, kMemVertexData);
}

void SharedMeshRenderingData::ReleaseBuffers()
{
    ReleaseIndexBuffer();
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        ReleaseVertexBuffer(s);
    m_Layout = nullptr;
}

void SharedMeshRenderingData::ReleaseIndexBuffer()
{
    if (m_IndexBuffer == nullptr)
        return;
    // Without a device its buffers are gone with it.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteBuffer(m_IndexBuffer);
    m_IndexBuffer = nullptr;
}

void SharedMeshRenderingData::ReleaseVertexBuffer(int32_t stream)
{
    VertexStreamSource& entry = m_VertexStreams[stream];
    if (entry.buffer != nullptr)
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->DeleteBuffer(entry.buffer);
    // Cleared even without a device, so a second release finds nothing to delete.
    entry.buffer = nullptr;
    entry.stride = 0;
}

void SharedMeshRenderingData::CreateIndexBuffer()
{
    // Overwrites the pointer without deleting what it named, so an existing buffer has to be
    // released first.
    m_IndexBuffer = GetGfxDevice().CreateIndexBuffer();
}

void TriangulateStripsAndQuads(SubMesh* subMeshes, size_t subMeshCount, dynamic_array<uint16_t>& indices)
{
    // Taken once, before anything is appended, so that a submesh range cannot reach into the
    // triangle lists added for earlier submeshes.
    const size_t sourceCount = indices.size();
    for (size_t i = 0; i < subMeshCount; ++i)
    {
        SubMesh& s = subMeshes[i];
        const size_t first = s.firstByte / 2;
        const uint32_t n = s.indexCount;
        const size_t before = indices.size();
        if (first + n > sourceCount)
            continue;  // never read past the submeshes' own indices
        if (s.topology == kSubMeshTriangleStrip && n > 2)
        {
            // Room for the most a strip can give, n - 2 triangles: 5 indices reserve 3 * 5 - 6 =
            // 9. The second resize trims what dropped triangles left unused.
            indices.resize_uninitialized(before + 3 * size_t(n) - 6);
            // The source range lies before the appended part: read it after
            // the array has grown.
            const int32_t written = ConvertStripToTriangleList(indices.data() + first, int32_t(n), indices.data() + before);
            indices.resize_uninitialized(before + size_t(written));
            s.triangulatedFirstByte = uint32_t(2 * before);
            s.triangulatedIndexCount = uint32_t(written);
        }
        else if (s.topology == kSubMeshQuads && n > 3)
        {
            // Whole division drops an incomplete quad: 9 indices give 2 quads and 12 output
            // indices. Corners 0 1 2 3 become triangles 0 1 2 and 0 2 3, which keeps the winding.
            const size_t quads = n / 4;
            indices.resize_uninitialized(before + quads * 6);
            uint16_t* out = indices.data() + before;
            const uint16_t* in = indices.data() + first;
            for (size_t q = 0; q < quads; ++q, in += 4, out += 6)
            {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = in[0];
                out[4] = in[2];
                out[5] = in[3];
            }
            s.triangulatedFirstByte = uint32_t(2 * before);
            s.triangulatedIndexCount = uint32_t(quads * 6);
        }
    }
}
