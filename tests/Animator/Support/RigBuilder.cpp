#include "tests/Animator/Support/RigBuilder.h"

namespace rig_builder
{
Rig::Rig(const std::vector<int32_t>& parents, const std::vector<uint32_t>& ids) : m_Blocks(1 << 16)
{
    m_Skeleton = kinovar::CreateBlobRecord<kinovar::Skeleton>(&m_Blocks, 16);
    const uint32_t count = uint32_t(parents.size());
    kinovar::ResizeBlobArray(m_Skeleton->m_Node, count, &m_Blocks);
    kinovar::ResizeBlobArray(m_Skeleton->m_ID, count, &m_Blocks);
    // Room for one axes record per node, counted as they are set.
    kinovar::ResizeBlobArray(m_Skeleton->m_AxesArray, count, &m_Blocks);
    m_Skeleton->m_AxesArray.count = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        m_Skeleton->m_Node[i].m_ParentId = parents[i];
        m_Skeleton->m_ID[i] = i < ids.size() ? ids[i] : i + 1;
    }
    m_Reference = kinovar::CreateSkeletonPose(*m_Skeleton, m_Blocks);
}

kinovar::Axes& Rig::SetAxes(int32_t node, const kinovar::Axes& axes)
{
    kinovar::SkeletonNode& record = m_Skeleton->m_Node[uint32_t(node)];
    if (record.m_AxesId < 0)
        record.m_AxesId = int32_t(m_Skeleton->m_AxesArray.count++);
    kinovar::Axes& stored = m_Skeleton->m_AxesArray[uint32_t(record.m_AxesId)];
    stored = axes;
    return stored;
}

kinovar::Human& Rig::MakeHuman(const std::vector<int32_t>& bones)
{
    m_Human = kinovar::CreateBlobRecord<kinovar::Human>(&m_Blocks, 16);
    m_Human->m_Skeleton.Set(m_Skeleton);
    m_Human->m_SkeletonPose.Set(m_Reference);
    for (uint32_t b = 0; b < kinovar::kHumanBoneCount; ++b)
    {
        m_Human->m_HumanBoneIndex[b] = b < bones.size() ? bones[b] : -1;
        m_Human->m_HumanBoneMass[b] = m_Human->m_HumanBoneIndex[b] >= 0 ? 1.0f : 0.0f;
    }
    return *m_Human;
}
}
