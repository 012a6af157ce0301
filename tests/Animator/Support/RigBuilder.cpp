/*
 * Lays out a skeleton, its reference pose and a human description in one allocator owned by the
 * builder, so they live and end together. The base constructor fills nodes and IDs and makes the
 * pose; axes records are appended afterwards, and the human is made over the result. The humanoid
 * variant runs these steps from one table, whose order also governs the names, parents and path
 * hashes.
 */
#include "tests/Animator/Support/RigBuilder.h"

#include <iterator>

#include "Runtime/Animation/BindingHashes.h"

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
    // The array was sized for every node first; setting the count back to zero keeps that room and
    // lets SetAxes append without allocating.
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
    // A node that already has a record keeps its slot and is overwritten, so the records cannot
    // outnumber the nodes they were reserved for.
    if (record.m_AxesId < 0)
        record.m_AxesId = int32_t(m_Skeleton->m_AxesArray.count++);
    kinovar::Axes& stored = m_Skeleton->m_AxesArray[uint32_t(record.m_AxesId)];
    stored = axes;
    return stored;
}

// Each call creates a new record and points m_Human at it. Entries past kHumanBoneCount are
// ignored.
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

namespace
{
struct HumanoidNode
{
    int32_t parent;
    int32_t bone;
    float x, y;
};
// Offsets are relative to the parent: the left foot, node 6, ends at y = 1.0 - 0.1 - 0.4 - 0.4 =
// 0.1. Parents come before their children, and the order must match NodeNames.
const HumanoidNode kHumanoidNodes[] = {
    {-1, -1, 0.0f, 0.0f}, {0, 0, 0.0f, 1.0f},     {1, 1, -0.2f, -0.1f}, {1, 2, 0.2f, -0.1f},  {2, 3, 0.0f, -0.4f},
    {3, 4, 0.0f, -0.4f},  {4, 5, 0.0f, -0.4f},    {5, 6, 0.0f, -0.4f},  {1, 7, 0.0f, 0.2f},   {8, 8, 0.0f, 0.2f},
    {9, 9, 0.0f, 0.2f},   {10, 10, 0.0f, 0.1f},   {9, 13, -0.2f, 0.15f}, {9, 14, 0.2f, 0.15f}, {12, 15, -0.3f, 0.0f},
    {13, 16, 0.3f, 0.0f}, {14, 17, -0.3f, 0.0f},  {15, 18, 0.3f, 0.0f},
};

std::vector<int32_t> HumanoidParents()
{
    std::vector<int32_t> parents;
    for (const HumanoidNode& node : kHumanoidNodes)
        parents.push_back(node.parent);
    return parents;
}
}

std::vector<const char*> HumanoidRig::NodeNames()
{
    return {"",          "Hips",        "LeftUpLeg",  "RightUpLeg", "LeftLeg",  "RightLeg",
            "LeftFoot",  "RightFoot",   "Spine",      "Chest",      "Neck",     "Head",
            "LeftArm",   "RightArm",    "LeftForeArm", "RightForeArm", "LeftHand", "RightHand"};
}

std::vector<int32_t> HumanoidRig::Parents()
{
    return HumanoidParents();
}

std::vector<uint32_t> HumanoidRig::PathIDs()
{
    const std::vector<const char*> names = NodeNames();
    const std::vector<int32_t> parents = HumanoidParents();
    std::vector<uint32_t> states(names.size(), BeginHashState());
    std::vector<uint32_t> ids(names.size(), 0u);
    // Each node continues its parent's hash state, which must already be computed, hence parents
    // first. LeftLeg, node 4, extends the state of node 2, which extends that of node 1. The root
    // is skipped: it has parent -1 and keeps ID 0.
    for (size_t i = 1; i < names.size(); ++i)
    {
        states[i] = AppendPathHash(states[size_t(parents[i])], names[i]);
        ids[i] = EndHashState(states[i]);
    }
    return ids;
}

HumanoidRig::HumanoidRig(const std::vector<uint32_t>& ids) : Rig(HumanoidParents(), ids)
{
    std::vector<int32_t> bones(kinovar::kHumanBoneCount, -1);
    kinovar::Axes axes;
    axes.m_LimitMin = kinovar::float4(-1.0f, -1.0f, -1.0f, 0.0f);
    axes.m_LimitMax = kinovar::float4(1.0f, 1.0f, 1.0f, 0.0f);
    axes.m_Length = 0.1f;
    axes.m_Type = 1;
    for (int32_t i = 0; i < int32_t(std::size(kHumanoidNodes)); ++i)
    {
        const HumanoidNode& node = kHumanoidNodes[i];
        ReferencePose().m_X[uint32_t(i)].t = kinovar::float4(node.x, node.y, 0.0f, 0.0f);
        if (node.bone < 0)
            continue;
        bones[uint32_t(node.bone)] = i;
        SetAxes(i, axes);
    }
    MakeHuman(bones);
}

int32_t HumanoidRig::Node(uint32_t bone) const
{
    return bone < kinovar::kHumanBoneCount ? m_Human->m_HumanBoneIndex[bone] : -1;
}
}
