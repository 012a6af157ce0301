/*
 * Builds and frees the heap block that holds a mesh's geometry; CreateCopy duplicates a whole
 * block, so that an editor can change the duplicate while readers keep the source.
 */
#include "Runtime/Mesh/SharedMeshData.h"

#include <new>

SharedMeshData::SharedMeshData() {}

SharedMeshData* SharedMeshData::CreateCopy(const SharedMeshData& source)
{
    void* storage = OperatorNewWithLabel(sizeof(SharedMeshData), kMemVertexData, 16, "", __LINE__);
    SharedMeshData* copy = new (storage) SharedMeshData();
    // The vertex data copy keeps every present channel in its layout.
    VertexData vertices(source.m_VertexData, source.m_VertexData.GetChannelMask());
    // Swapping hands the copied vertices to the block without copying them again; the block's own
    // empty vertex data goes to the local and dies with it.
    copy->m_VertexData.Swap(vertices);
    copy->m_IndexBuffer = dynamic_array<uint8_t>(source.m_IndexBuffer, source.m_IndexBuffer.get_memory_label());
    copy->m_SubMeshes = dynamic_array<SubMesh>(source.m_SubMeshes, source.m_SubMeshes.get_memory_label());
    copy->m_BindPose = dynamic_array<Matrix4x4f>(source.m_BindPose, source.m_BindPose.get_memory_label());
    copy->m_Skin = dynamic_array<BoneInfluence>(source.m_Skin, source.m_Skin.get_memory_label());
    copy->m_Skin2 = dynamic_array<BoneInfluence2>(source.m_Skin2, source.m_Skin2.get_memory_label());
    copy->m_Skin1 = dynamic_array<int32_t>(source.m_Skin1, source.m_Skin1.get_memory_label());
    return copy;
}

void SharedMeshData::DeleteSelf()
{
    // Must name the label that CreateCopy allocated under.
    DeleteWithLabel(this, kMemVertexData);
}
