/*
 * Poses the chain from the root-motion skeleton's last node up to its root twice: first under an
 * identity root, to find where the bone ends up, then under a root moved by the motion, to find
 * the local transform that puts it back there. The two helpers lead from a skeleton node to an
 * avatar node and from there to a value slot, and the same lookups serve reading and writing. The
 * values are written only at the end, after both scratch poses have been created and the new
 * locals worked out.
 */
#include "Runtime/Director/Evaluation/RootMotionBone.h"

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/Director/Constant/ControllerConstant.h"
#include "Runtime/Director/Human/Skeleton.h"
#include "Runtime/Director/Memory/AvatarMemory.h"

namespace kinovar
{
namespace
{
// The avatar node of root-motion skeleton node node, or -1.
int32_t RootMotionAvatarNode(const AvatarConstant& avatar, uint32_t node)
{
    const BlobArray<int32_t>& map = avatar.m_RootMotionSkeletonIndexArray;
    return node < map.count ? map[node] : -1;
}

// The value slot of the avatar node's channel kind (0 position, 1 rotation,
// 2 scale), or null when it is not bound.
float4* BoundChannel(const int32_t* skeletonIndices, uint32_t skeletonNodeCount, ValueArray& values, int32_t avatarNode,
                     uint32_t kind)
{
    if (skeletonIndices == nullptr || avatarNode < 0 || uint32_t(avatarNode) >= skeletonNodeCount)
        return nullptr;
    BlobArray<float4>* parts[3] = {&values.m_PositionValues, &values.m_QuaternionValues, &values.m_ScaleValues};
    // Three indices are stored per avatar node, so the rotation (kind 1) of node 4 is looked up at
    // 4 * 3 + 1 = 13.
    const int32_t index = skeletonIndices[uint32_t(avatarNode) * 3 + kind];
    return index >= 0 && uint32_t(index) < parts[kind]->count ? &(*parts[kind])[uint32_t(index)] : nullptr;
}
}

void RemoveRootMotionBoneMotion(const AvatarConstant& avatar, const int32_t* skeletonIndices, uint32_t skeletonNodeCount,
                                const xform& motion, ValueArray& values, memory::Allocator& scratch)
{
    if (avatar.m_RootMotionSkeleton.IsNull())
        return;
    const Skeleton& skeleton = *avatar.m_RootMotionSkeleton;
    const uint32_t count = skeleton.m_Node.count;
    if (count < 2)
        return;
    SkeletonPose* local = CreateSkeletonPose(skeleton, scratch);
    SkeletonPose* global = CreateSkeletonPose(skeleton, scratch);
    if (local == nullptr || global == nullptr)
    {
        DestroySkeletonPose(local, scratch);
        DestroySkeletonPose(global, scratch);
        return;
    }
    const SkeletonPose* defaults = avatar.m_DefaultPose.IsNull() ? nullptr : avatar.m_DefaultPose.Get();
    const int32_t last = int32_t(count - 1);
    // Parents precede children, so a walk up visits the chain child first;
    // the order of reading does not matter.
    const auto parentOf = [&skeleton](int32_t node) {
        // A parent that does not come before its node counts as none, so the walks below strictly
        // descend and end even on a malformed parent link.
        const int32_t parent = skeleton.m_Node[uint32_t(node)].m_ParentId;
        return parent >= 0 && parent < node ? parent : -1;
    };
    for (int32_t node = last; node > 0; node = parentOf(node))
    {
        const int32_t avatarNode = RootMotionAvatarNode(avatar, uint32_t(node));
        xform x;
        // The default pose is indexed by avatar node, not by skeleton node. A component without a
        // bound channel keeps this value.
        if (defaults != nullptr && avatarNode >= 0 && uint32_t(avatarNode) < defaults->m_X.count)
            x = defaults->m_X[uint32_t(avatarNode)];
        float4* components[3] = {&x.t, &x.q, &x.s};
        for (uint32_t kind = 0; kind < 3; ++kind)
        {
            if (const float4* bound = BoundChannel(skeletonIndices, skeletonNodeCount, values, avatarNode, kind))
                *components[kind] = *bound;
        }
        local->m_X[uint32_t(node)] = x;
    }
    // Under an identity root the bone's global transform still holds the motion its channels
    // carry.
    local->m_X[0] = xform();
    LocalToGlobalChain(skeleton, *local, *global, last, 0);

    // The root moves by the motion; the bone keeps where it was in the
    // world, re-expressed under its moved parents.
    local->m_X[0] = motion;
    const int32_t parent = parentOf(last);
    if (avatar.m_RootMotionBoneIndex > 0 && parent >= 0)
        LocalToGlobalChain(skeleton, *local, *global, parent, 0);
    else
        global->m_X[0] = motion;
    // Only the last node gets a new local; the nodes between it and the root keep theirs. With a
    // motion of 1 along x and a bone directly under the root at x = 1.2, the new local x is 0.2.
    GlobalToLocalChain(skeleton, *global, *local, last, last);

    local->m_X[0] = xform();
    for (int32_t node = last; node > 0; node = parentOf(node))
    {
        const int32_t avatarNode = RootMotionAvatarNode(avatar, uint32_t(node));
        const xform& x = local->m_X[uint32_t(node)];
        const float4* components[3] = {&x.t, &x.q, &x.s};
        for (uint32_t kind = 0; kind < 3; ++kind)
        {
            if (float4* bound = BoundChannel(skeletonIndices, skeletonNodeCount, values, avatarNode, kind))
                *bound = *components[kind];
        }
    }
    DestroySkeletonPose(local, scratch);
    DestroySkeletonPose(global, scratch);
}
}
