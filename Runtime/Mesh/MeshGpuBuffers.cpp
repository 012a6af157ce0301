// A mesh's way to the GPU: uploading what changed and handing draws the
// buffers and declaration for a channel mask; and its buffers again after
// the device lost its context.

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/SharedMeshRenderingData.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Shaders/DeviceDrawing.h"

// Makes the rendering data exclusively ours before an upload changes its buffers. A reference
// count of 1 means nobody shares it, so it is kept. The copy is taken before Release, because
// after that nothing of ours keeps the source alive.
void Mesh::UnshareRenderingData()
{
    if (m_RenderData->GetRefCount() == 1)
        return;
    SharedMeshRenderingData* copy = SharedMeshRenderingData::CreateCopy(*m_RenderData);
    m_RenderData->Release();
    m_RenderData = copy;
}

// Sends the parts marked changed to the device and clears both marks. GetGfxDevice is called
// unconditionally, so a device has to exist; PrepareAfterLoad tests for one first. Buffers are
// created on first use and refilled afterwards.
void Mesh::UploadMeshData()
{
    GfxDevice& device = GetGfxDevice();
    const int32_t usage = (m_State & kDynamicUsageHint) != 0 ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
    const int32_t mode = (m_State & kSecondUsageHint) != 0 ? 1 : 0;
    // The triangulated ranges are written into the submeshes below, so the
    // block must be ours before the device's reference is taken.
    UnshareMeshData();
    SharedMeshData* data = AcquireSharedMeshData();
    UnshareRenderingData();

    const VertexData& vertices = data->m_VertexData;
    // A mesh whose CPU copy was dropped keeps the buffers it has.
    if ((m_State & kVertexDataChanged) != 0 && (vertices.GetData() != nullptr || vertices.GetVertexCount() == 0))
    {
        ReleaseSkinBuffers();
        const uint32_t vertexCount = vertices.GetVertexCount();
        for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = vertices.GetStream(s);
            VertexStreamSource& entry = m_RenderData->m_VertexStreams[s];
            // A stream without channels, or a mesh without vertices, gives its buffer back.
            // GetMeshBuffers takes a non-null buffer as a stream in use, so an old one must not
            // linger.
            if (stream.channelMask == 0 || vertexCount == 0)
            {
                m_RenderData->ReleaseVertexBuffer(s);
                continue;
            }
            if (entry.buffer == nullptr)
                entry.buffer = device.CreateVertexBuffer();
            if (entry.buffer == nullptr)
                continue;
            // Stride 32 and 100 vertices make 3200 bytes, read from the stream's own offset. The
            // last argument is 1 for mesh data, which the acquired reference keeps alive, and 0
            // for the triangulated array below, which is gone when its scope ends.
            device.UpdateBuffer(entry.buffer, usage, mode, size_t(stream.stride) * vertexCount,
                                vertices.GetData() + stream.offset, 1);
            entry.stride = stream.stride;
        }
        m_RenderData->m_Layout =
            GetVertexChannelLayoutCache().GetLayout(MakeChannelLayoutKey(vertices.GetChannels()));
    }

    if ((m_State & kIndexDataChanged) != 0)
    {
        const dynamic_array<uint8_t>& indexBytes = data->m_IndexBuffer;
        // Indices are 16 bits wide, so fewer than 2 bytes hold none. The plain upload further down
        // masks off an odd last byte: 7 bytes send 6.
        if (indexBytes.size() < 2)
            m_RenderData->ReleaseIndexBuffer();
        else
        {
            if (m_RenderData->m_IndexBuffer == nullptr)
                m_RenderData->CreateIndexBuffer();
            bool converted = false;
            for (const SubMesh& s : data->m_SubMeshes)
                converted |= s.topology == kSubMeshTriangleStrip || s.topology == kSubMeshQuads;
            if (m_RenderData->m_IndexBuffer == nullptr)
                converted = false;  // no device buffer: nothing to fill
            if (converted)
            {
                dynamic_array<uint16_t> triangulated(kMemTempAlloc);
                triangulated.assign(data->GetIndices(), data->GetIndices() + data->GetIndexCount());
                TriangulateStripsAndQuads(data->m_SubMeshes.data(), data->m_SubMeshes.size(), triangulated);
                device.UpdateBuffer(m_RenderData->m_IndexBuffer, usage, mode, triangulated.size() * 2,
                                    triangulated.data(), 0);
            }
            else if (m_RenderData->m_IndexBuffer != nullptr)
                device.UpdateBuffer(m_RenderData->m_IndexBuffer, usage, mode, indexBytes.size() & ~size_t(1),
                                    indexBytes.data(), 1);
        }
    }

    // A threaded device lets go of the data once it has consumed the uploads.
    device.ReleaseSharedMeshData(data);
    m_State &= uint8_t(~(kVertexDataChanged | kIndexDataChanged));
    // The vertex branch has released these already; this call covers an upload of indices alone.
    ReleaseSkinBuffers();
}

bool Mesh::GetMeshBuffers(MeshDrawBuffers& buffers, uint32_t wantedChannels, Mesh* additional)
{
    buffers = MeshDrawBuffers();
    if ((m_IsReadable || m_KeepVertices) && (m_State & (kVertexDataChanged | kIndexDataChanged)) != 0)
        UploadMeshData();
    const uint32_t vertexCount = GetVertexCount();
    if (m_RenderData->m_Layout == nullptr || vertexCount == 0)
        return false;

    uint32_t channels = GetChannelMask();
    buffers.indexBuffer = m_RenderData->m_IndexBuffer;
    for (int32_t s = 0; s < kMaxVertexStreams && m_RenderData->m_VertexStreams[s].buffer != nullptr; ++s)
        buffers.streams[buffers.streamCount++] = m_RenderData->m_VertexStreams[s];

    VertexChannelLayout* second = nullptr;
    if (additional != nullptr)
    {
        const SharedMeshRenderingData& other = *additional->m_RenderData;
        bool appended = false;
        for (int32_t s = 0; s < kMaxVertexStreams; ++s)
            if (other.m_VertexStreams[s].buffer != nullptr && buffers.streamCount < MeshDrawBuffers::kMaxStreams)
            {
                buffers.streams[buffers.streamCount++] = other.m_VertexStreams[s];
                appended = true;
            }
        // If no stream was appended, the additional mesh adds neither channels nor a layout, and
        // the declaration is built from this mesh alone.
        if (appended)
        {
            channels |= additional->GetChannelMask();
            second = other.m_Layout;
        }
    }

    GfxDevice& device = GetGfxDevice();
    AddDefaultStreamsToMeshBuffers(device, buffers.streams, buffers.streamCount, MeshDrawBuffers::kMaxStreams,
                                   vertexCount, wantedChannels, channels);
    buffers.declaration = m_RenderData->m_Layout->GetVertexDeclaration(wantedChannels, second);
    return buffers.indexBuffer != nullptr || buffers.streamCount > 0;
}

// Setting both marks is what makes UploadAfterContextLoss act on this mesh later; it returns at
// once when neither is set.
void Mesh::ReleaseBuffersOfLostContext()
{
    ReleaseSkinBuffers();
    m_RenderData->ReleaseBuffers();
    m_State |= kVertexDataChanged | kIndexDataChanged;
}

void Mesh::UploadAfterContextLoss()
{
    if ((m_State & (kVertexDataChanged | kIndexDataChanged)) == 0)
        return;
    const SharedMeshData& data = *m_SharedData;
    // Finds the furthest byte a submesh reads, at two bytes per index: firstByte 600 with 300
    // indices ends at 1200. With no submeshes the need is 0 and an empty index buffer will do.
    size_t indexBytes = 0;
    for (const SubMesh& subMesh : data.m_SubMeshes)
        indexBytes = std::max(indexBytes, size_t(subMesh.firstByte) + size_t(subMesh.indexCount) * 2);
    // Dropping the vertices keeps their count, so null data with a count above 0 means the copy is
    // gone, while a count of 0 has nothing to upload.
    const bool haveVertices = data.m_VertexData.GetData() != nullptr || data.m_VertexData.GetVertexCount() == 0;
    const bool haveIndices = data.m_IndexBuffer.size() >= indexBytes;
    // Both halves are required because UploadMeshData clears both marks: running it with the
    // vertices missing would leave the mesh unmarked and still without vertex buffers.
    if (haveVertices && haveIndices)
    {
        UploadMeshData();
        return;
    }
    // Dropped after loading: the file has it (reading it awakens the mesh,
    // which uploads it and drops the copies again).
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager != nullptr && IsPersistent())
        manager->ReloadFromDisk(this);
}

void Mesh::ReleaseAllBuffersOfLostContext()
{
    std::vector<Object*> meshes;
    Object::FindAllDerivedObjects(kClassMesh, meshes, false);
    for (Object* mesh : meshes)
        static_cast<Mesh*>(mesh)->ReleaseBuffersOfLostContext();
}

// The list is complete before the first upload, so a reload inside the loop cannot change what is
// being walked.
void Mesh::UploadAllAfterContextLoss()
{
    std::vector<Object*> meshes;
    Object::FindAllDerivedObjects(kClassMesh, meshes, false);
    for (Object* mesh : meshes)
        static_cast<Mesh*>(mesh)->UploadAfterContextLoss();
}

// The slots end up null with or without a device, so repeated calls do nothing more. Without a
// device the pointers are only forgotten.
void Mesh::ReleaseSkinBuffers()
{
    for (GfxBuffer*& buffer : m_SkinBuffers)
    {
        if (buffer != nullptr)
            if (GfxDevice* device = GetUncheckedGfxDevice())
                device->DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

// Throws away what was derived from m_Skin: the 2-bone and 1-bone copies, the largest index and
// the device buffers. The block is unshared only if there is a copy to clear.
void Mesh::ClearSkinCache()
{
    if (!m_SharedData->m_Skin2.empty() || !m_SharedData->m_Skin1.empty())
    {
        UnshareMeshData();
        m_SharedData->m_Skin2.clear_dealloc();
        m_SharedData->m_Skin1.clear_dealloc();
    }
    m_MaxBoneIndex = -1;
    ReleaseSkinBuffers();
}

// m_MaxBoneIndex caches the scan: -1 means not scanned yet, -2 that a negative index was found,
// and 0 or more is the largest index. With a largest index of 31, 32 bones pass and 31 fail.
bool Mesh::CheckBoneIndices(int32_t boneCount)
{
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex >= 0)
        return m_MaxBoneIndex < boneCount;
    // Set to the failure value first, so that the early return below leaves it in place and later
    // calls fail without a scan.
    m_MaxBoneIndex = -2;
    int32_t largest = 0;
    for (const BoneInfluence& influence : m_SharedData->m_Skin)
    {
        for (int32_t index : influence.boneIndex)
        {
            if (index < 0)
                return false;
            largest = std::max(largest, index);
        }
    }
    m_MaxBoneIndex = largest;
    return largest < boneCount;
}

// Supports 4, 2 or 1 bones per vertex and returns null for other counts or an unskinned mesh. The
// reduced forms are built on first request and kept, so ClearSkinCache must run when m_Skin
// changes.
const void* Mesh::GetBoneInfluences(int32_t bonesPerVertex)
{
    if (m_SharedData->m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return m_SharedData->m_Skin.data();
    if (bonesPerVertex == 2)
    {
        if (m_SharedData->m_Skin2.empty())
        {
            UnshareMeshData();
            SharedMeshData& data = *m_SharedData;
            data.m_Skin2.resize_uninitialized(data.m_Skin.size());
            for (size_t i = 0; i < data.m_Skin.size(); ++i)
            {
                const BoneInfluence& from = data.m_Skin[i];
                BoneInfluence2& to = data.m_Skin2[i];
                // The two kept weights are scaled to sum to 1 again: 0.6 and 0.2 give 0.75 and
                // 0.25. The first two are taken as stored, without looking for the largest.
                const float sum = from.weight[0] + from.weight[1];
                // Both weights 0: the first bone whole rather than 0 / 0.
                to.weight[0] = sum != 0.0f ? from.weight[0] / sum : 1.0f;
                to.weight[1] = sum != 0.0f ? from.weight[1] / sum : 0.0f;
                to.boneIndex[0] = from.boneIndex[0];
                to.boneIndex[1] = from.boneIndex[1];
            }
        }
        return m_SharedData->m_Skin2.data();
    }
    if (bonesPerVertex == 1)
    {
        if (m_SharedData->m_Skin1.empty())
        {
            UnshareMeshData();
            SharedMeshData& data = *m_SharedData;
            data.m_Skin1.resize_uninitialized(data.m_Skin.size());
            for (size_t i = 0; i < data.m_Skin.size(); ++i)
                data.m_Skin1[i] = data.m_Skin[i].boneIndex[0];
        }
        return m_SharedData->m_Skin1.data();
    }
    return nullptr;
}

GfxBuffer* Mesh::GetSkinBuffer(int32_t bonesPerVertex)
{
    const void* influences = GetBoneInfluences(bonesPerVertex);
    if (influences == nullptr)
        return nullptr;
    MeshDrawBuffers buffers;
    // Comes before the slot is looked at, because a pending upload in here releases the skin
    // buffers, and a pointer read earlier would dangle.
    if (!GetMeshBuffers(buffers, GetChannelMask()) || buffers.indexBuffer == nullptr)
        return nullptr;
    GfxBuffer*& slot = m_SkinBuffers[bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : 2];
    if (slot != nullptr)
        return slot;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return nullptr;
    slot = device->CreateVertexBuffer();
    if (slot == nullptr)
        return nullptr;
    // Two bones take 2 weights and 2 indices of 4 bytes, 16 in all, so 1000 such vertices upload
    // 16000 bytes. The size follows the vertex count, so m_Skin needs one entry per vertex, which
    // PrepareAfterLoad enforces.
    const size_t bytesPerVertex = bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : bonesPerVertex == 4 ? 32 : 1;
    device->UpdateBuffer(slot, 0, 0, bytesPerVertex * GetVertexCount(), influences, 0);
    return slot;
}
