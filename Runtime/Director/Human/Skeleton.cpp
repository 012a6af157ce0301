#include "Runtime/Director/Human/Skeleton.h"

#include <cmath>

#include "Runtime/Animation/AnimationMath.h"

namespace kinovar
{
namespace
{
template<class Pose>
Pose* CreatePoseRecord(uint32_t count, memory::Allocator& allocator)
{
    Pose* pose = CreateBlobRecord<Pose>(&allocator, 16);
    if (pose == nullptr)
        return nullptr;
    if (!ResizeBlobArray(pose->m_X, count, &allocator))
    {
        allocator.Deallocate(pose);
        return nullptr;
    }
    return pose;
}

template<class Pose>
void DestroyPoseRecord(Pose* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    if (pose->m_X.data.Get() != nullptr)
        allocator.Deallocate(pose->m_X.data.Get());
    allocator.Deallocate(pose);
}

bool SkeletonNodeValid(const Skeleton& skeleton, int32_t node)
{
    return node >= 0 && uint32_t(node) < skeleton.m_Node.count;
}

int32_t SkeletonParent(const Skeleton& skeleton, int32_t node)
{
    const int32_t parent = skeleton.m_Node[uint32_t(node)].m_ParentId;
    // A parent must precede its child; anything else counts as no parent,
    // so a damaged skeleton cannot send a walk round in a loop.
    return parent >= 0 && parent < node ? parent : -1;
}

// The chain from a to b, parents first, calling step(node, parent).
template<class Step>
void WalkChainParentsFirst(const Skeleton& skeleton, int32_t a, int32_t b, Step step)
{
    if (!SkeletonNodeValid(skeleton, a))
        return;
    // Chains of rigs fit a small array, walked once; longer ones fall back
    // to walking up again for every node.
    constexpr int32_t kShortChain = 64;
    int32_t chain[kShortChain];
    int32_t length = 0;
    for (int32_t node = a; node != -1; node = SkeletonParent(skeleton, node))
    {
        if (length < kShortChain)
            chain[length] = node;
        ++length;
        if (node == b)
            break;
    }
    if (length <= kShortChain)
    {
        for (int32_t depth = length - 1; depth >= 0; --depth)
            step(chain[depth], SkeletonParent(skeleton, chain[depth]));
        return;
    }
    for (int32_t depth = length - 1; depth >= 0; --depth)
    {
        int32_t node = a;
        for (int32_t i = 0; i < depth; ++i)
            node = SkeletonParent(skeleton, node);
        step(node, SkeletonParent(skeleton, node));
    }
}

template<class Step>
void WalkChainChildFirst(const Skeleton& skeleton, int32_t a, int32_t b, Step step)
{
    if (!SkeletonNodeValid(skeleton, a))
        return;
    for (int32_t node = a; node != -1; node = SkeletonParent(skeleton, node))
    {
        step(node, SkeletonParent(skeleton, node));
        if (node == b)
            break;
    }
}

xform ComposeX(const xform& parent, const xform& local)
{
    return math::xformMul(parent, local);
}

xform RelativeX(const xform& parent, const xform& global)
{
    xform local;
    const float4 c = math::quatConj(parent.q);
    local.t = math::quatRotate(c, global.t - parent.t);
    local.t = float4(local.t.x / parent.s.x, local.t.y / parent.s.y, local.t.z / parent.s.z, 0.0f);
    local.q = math::normalize4(math::quatMul(c, global.q));
    local.s = float4(global.s.x / parent.s.x, global.s.y / parent.s.y, global.s.z / parent.s.z, global.s.w);
    return local;
}

float4 MatrixApply3(const SkeletonMatrix& m, const float4& v)
{
    return m.m_Col[0] * v.x + m.m_Col[1] * v.y + m.m_Col[2] * v.z;
}

SkeletonMatrix MatrixMul(const SkeletonMatrix& a, const SkeletonMatrix& b)
{
    SkeletonMatrix r;
    for (int c = 0; c < 3; ++c)
        r.m_Col[c] = MatrixApply3(a, b.m_Col[c]);
    r.m_Col[3] = MatrixApply3(a, b.m_Col[3]) + a.m_Col[3];
    for (float4& column : r.m_Col)
        column.w = 0.0f;
    return r;
}

// The affine inverse: the 3x3 part by cofactors (the identity when its
// determinant is below 0.000001 in size), then the translation.
SkeletonMatrix MatrixInverse(const SkeletonMatrix& m)
{
    const float4& c0 = m.m_Col[0];
    const float4& c1 = m.m_Col[1];
    const float4& c2 = m.m_Col[2];
    // Rows of the inverse are the cross products of the columns / det.
    const float4 r0(c1.y * c2.z - c1.z * c2.y, c1.z * c2.x - c1.x * c2.z, c1.x * c2.y - c1.y * c2.x, 0.0f);
    const float4 r1(c2.y * c0.z - c2.z * c0.y, c2.z * c0.x - c2.x * c0.z, c2.x * c0.y - c2.y * c0.x, 0.0f);
    const float4 r2(c0.y * c1.z - c0.z * c1.y, c0.z * c1.x - c0.x * c1.z, c0.x * c1.y - c0.y * c1.x, 0.0f);
    const float det = math::dot3(c0, r0);
    SkeletonMatrix inv;
    if (std::fabs(det) < 0.000001f)
    {
        inv.m_Col[0] = float4(1.0f, 0.0f, 0.0f, 0.0f);
        inv.m_Col[1] = float4(0.0f, 1.0f, 0.0f, 0.0f);
        inv.m_Col[2] = float4(0.0f, 0.0f, 1.0f, 0.0f);
    }
    else
    {
        const float k = 1.0f / det;
        inv.m_Col[0] = float4(r0.x * k, r1.x * k, r2.x * k, 0.0f);
        inv.m_Col[1] = float4(r0.y * k, r1.y * k, r2.y * k, 0.0f);
        inv.m_Col[2] = float4(r0.z * k, r1.z * k, r2.z * k, 0.0f);
    }
    inv.m_Col[3] = -MatrixApply3(inv, m.m_Col[3]);
    inv.m_Col[3].w = 0.0f;
    return inv;
}
}

SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    return CreatePoseRecord<SkeletonPose>(skeleton.m_Node.count, allocator);
}

void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
{
    DestroyPoseRecord(pose, allocator);
}

SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator)
{
    SkeletonMatrixPose* pose = CreatePoseRecord<SkeletonMatrixPose>(skeleton.m_Node.count, allocator);
    if (pose == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < pose->m_X.count; ++i)
    {
        SkeletonMatrix& m = pose->m_X[i];
        m.m_Col[0] = float4(1.0f, 0.0f, 0.0f, 0.0f);
        m.m_Col[1] = float4(0.0f, 1.0f, 0.0f, 0.0f);
        m.m_Col[2] = float4(0.0f, 0.0f, 1.0f, 0.0f);
        m.m_Col[3] = float4(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return pose;
}

void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, memory::Allocator& allocator)
{
    DestroyPoseRecord(pose, allocator);
}

void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination)
{
    const uint32_t count = source.m_X.count < destination.m_X.count ? source.m_X.count : destination.m_X.count;
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = source.m_X[i];
}

void SkeletonPoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination)
{
    const uint32_t count = source.m_X.count < destination.m_X.count ? source.m_X.count : destination.m_X.count;
    for (uint32_t i = 0; i < count; ++i)
        destination.m_X[i] = SkeletonMatrixFromXform(source.m_X[i]);
}

SkeletonMatrix SkeletonMatrixFromXform(const xform& x)
{
    SkeletonMatrix m;
    m.m_Col[0] = math::quatRotate(x.q, float4(1.0f, 0.0f, 0.0f, 0.0f)) * x.s.x;
    m.m_Col[1] = math::quatRotate(x.q, float4(0.0f, 1.0f, 0.0f, 0.0f)) * x.s.y;
    m.m_Col[2] = math::quatRotate(x.q, float4(0.0f, 0.0f, 1.0f, 0.0f)) * x.s.z;
    m.m_Col[3] = float4(x.t.x, x.t.y, x.t.z, 0.0f);
    for (int c = 0; c < 3; ++c)
        m.m_Col[c].w = 0.0f;
    return m;
}

SkeletonMatrix InverseSkeletonMatrix(const SkeletonMatrix& matrix)
{
    return MatrixInverse(matrix);
}

void CopySkeletonPoseToIndices(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                               const int32_t* indices)
{
    for (uint32_t i = 0; i < count && i < source.m_X.count; ++i)
    {
        if (indices[i] >= 0 && uint32_t(indices[i]) < destination.m_X.count)
            destination.m_X[uint32_t(indices[i])] = source.m_X[i];
    }
}

void CopySkeletonPoseToIndices(const SkeletonMatrixPose& source, SkeletonMatrixPose& destination, uint32_t count,
                               const int32_t* indices)
{
    for (uint32_t i = 0; i < count && i < source.m_X.count; ++i)
    {
        if (indices[i] >= 0 && uint32_t(indices[i]) < destination.m_X.count)
            destination.m_X[uint32_t(indices[i])] = source.m_X[i];
    }
}

int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton.m_ID.count; ++i)
    {
        if (skeleton.m_ID[i] == id)
            return int32_t(i);
    }
    return -1;
}

void MapSkeletonIndices(const Skeleton& source, const Skeleton& destination, int32_t* map)
{
    for (uint32_t i = 0; i < source.m_Node.count; ++i)
        map[i] = i < source.m_ID.count ? FindSkeletonNode(destination, source.m_ID[i]) : -1;
}

void InvertSkeletonMapping(const int32_t* map, uint32_t mapCount, int32_t* inverse, uint32_t inverseCount)
{
    for (uint32_t j = 0; j < inverseCount; ++j)
        inverse[j] = -1;
    for (uint32_t i = 0; i < mapCount; ++i)
    {
        if (map[i] >= 0 && uint32_t(map[i]) < inverseCount)
            inverse[map[i]] = int32_t(i);
    }
}

void LocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global)
{
    const uint32_t count = skeleton.m_Node.count;
    if (count == 0 || local.m_X.count < count || global.m_X.count < count)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t parent = SkeletonParent(skeleton, int32_t(i));
        global.m_X[i] = parent < 0 ? local.m_X[i] : ComposeX(global.m_X[uint32_t(parent)], local.m_X[i]);
    }
}

void LocalToGlobalMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global)
{
    const uint32_t count = skeleton.m_Node.count;
    if (count == 0 || local.m_X.count < count || global.m_X.count < count)
        return;
    global.m_X[0] = local.m_X[0];
    for (uint32_t i = 1; i < count; ++i)
    {
        const int32_t parent = SkeletonParent(skeleton, int32_t(i));
        global.m_X[i] = parent < 0 ? local.m_X[i] : MatrixMul(global.m_X[uint32_t(parent)], local.m_X[i]);
    }
}

void LocalToGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                        int32_t b)
{
    if (local.m_X.count < skeleton.m_Node.count || global.m_X.count < skeleton.m_Node.count)
        return;
    WalkChainParentsFirst(skeleton, a, b, [&](int32_t node, int32_t parent) {
        global.m_X[uint32_t(node)] =
            parent < 0 ? local.m_X[uint32_t(node)] : ComposeX(global.m_X[uint32_t(parent)], local.m_X[uint32_t(node)]);
    });
}

void LocalToGlobalChainMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global,
                                int32_t a, int32_t b)
{
    if (local.m_X.count < skeleton.m_Node.count || global.m_X.count < skeleton.m_Node.count)
        return;
    WalkChainParentsFirst(skeleton, a, b, [&](int32_t node, int32_t parent) {
        global.m_X[uint32_t(node)] =
            parent < 0 ? local.m_X[uint32_t(node)] : MatrixMul(global.m_X[uint32_t(parent)], local.m_X[uint32_t(node)]);
    });
}

void GlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                        int32_t b)
{
    if (local.m_X.count < skeleton.m_Node.count || global.m_X.count < skeleton.m_Node.count)
        return;
    WalkChainChildFirst(skeleton, a, b, [&](int32_t node, int32_t parent) {
        local.m_X[uint32_t(node)] = parent < 0 ? global.m_X[uint32_t(node)]
                                               : RelativeX(global.m_X[uint32_t(parent)], global.m_X[uint32_t(node)]);
    });
}

void GlobalToLocalChainMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& global, SkeletonMatrixPose& local,
                                int32_t a, int32_t b)
{
    if (local.m_X.count < skeleton.m_Node.count || global.m_X.count < skeleton.m_Node.count)
        return;
    WalkChainChildFirst(skeleton, a, b, [&](int32_t node, int32_t parent) {
        local.m_X[uint32_t(node)] = parent < 0 ? global.m_X[uint32_t(node)]
                                               : MatrixMul(MatrixInverse(global.m_X[uint32_t(parent)]),
                                                           global.m_X[uint32_t(node)]);
    });
}

void GlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                         int32_t b)
{
    if (local.m_X.count < skeleton.m_Node.count || global.m_X.count < skeleton.m_Node.count)
        return;
    WalkChainParentsFirst(skeleton, a, b, [&](int32_t node, int32_t parent) {
        const float4& q = local.m_X[uint32_t(node)].q;
        global.m_X[uint32_t(node)].q = parent < 0 ? q : math::normalize4(math::quatMul(global.m_X[uint32_t(parent)].q, q));
    });
}

void LocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                        int32_t b)
{
    if (local.m_X.count < skeleton.m_Node.count || global.m_X.count < skeleton.m_Node.count)
        return;
    WalkChainChildFirst(skeleton, a, b, [&](int32_t node, int32_t parent) {
        const float4& q = global.m_X[uint32_t(node)].q;
        local.m_X[uint32_t(node)].q =
            parent < 0 ? q : math::normalize4(math::quatMul(math::quatConj(global.m_X[uint32_t(parent)].q), q));
    });
}
}
