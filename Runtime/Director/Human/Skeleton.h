#pragma once
// A rig's skeleton and its poses, as blob records (BlobRecords.h): nodes in
// an order where a parent precedes its children, each with its parent (-1
// for the root) and its axes record (-1 for none), one path hash per node
// (the node's ID), and the axes records of the mapped nodes. A skeleton pose
// is one xform per node, local or global as its user says; a matrix pose is
// one column matrix per node (three scaled rotation columns, then the
// translation).
//
// Skeletons are immutable data of their avatar; poses are made per Animator
// from its allocator and overwritten every evaluation. The pose operations
// allocate nothing. A chain from a to b is node a and its ancestors up to
// and including b (up to the root when b is no ancestor of a).

#include <cstdint>

#include "Runtime/Animation/BlobMath.h"
#include "Runtime/Animation/BlobRecords.h"

namespace kinovar
{
struct SkeletonNode
{
    int32_t m_ParentId = -1;
    int32_t m_AxesId = -1;
};

// A mapped node's muscle frame: rotations before and after the muscle
// rotation, the signs of its axes, its limits (radians), its length and how
// its three muscles compose (type 1, 2, 3 or another value).
struct Axes
{
    float4 m_PreQ{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_PostQ{0.0f, 0.0f, 0.0f, 1.0f};
    float4 m_Sgn{1.0f, 1.0f, 1.0f, 1.0f};
    float4 m_LimitMin;
    float4 m_LimitMax;
    float m_Length = 1.0f;
    int32_t m_Type = 0;
};

struct Skeleton
{
    BlobArray<SkeletonNode> m_Node;
    BlobArray<uint32_t> m_ID;
    BlobArray<Axes> m_AxesArray;

    uint32_t GetNodeCount() const { return m_Node.count; }
    // The node's axes record, or null.
    const Axes* GetAxes(int32_t node) const
    {
        if (node < 0 || uint32_t(node) >= m_Node.count)
            return nullptr;
        const int32_t axes = m_Node[uint32_t(node)].m_AxesId;
        return axes >= 0 && uint32_t(axes) < m_AxesArray.count ? &m_AxesArray[uint32_t(axes)] : nullptr;
    }
};

struct SkeletonPose
{
    BlobArray<xform> m_X;
};

// Columns 0-2: the rotation scaled by s.x, s.y, s.z; column 3: the
// translation. The fourth element of every column is 0.
struct SkeletonMatrix
{
    float4 m_Col[4];
};

struct SkeletonMatrixPose
{
    BlobArray<SkeletonMatrix> m_X;
};

// A pose of one identity xform per node; null when refused.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
// Frees the array, then the record; null is ignored.
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
// One matrix per node: identity rotation columns, zero translation.
SkeletonMatrixPose* CreateSkeletonMatrixPose(const Skeleton& skeleton, memory::Allocator& allocator);
void DestroySkeletonMatrixPose(SkeletonMatrixPose* pose, memory::Allocator& allocator);

// The first min(source, destination) elements.
void CopySkeletonPose(const SkeletonPose& source, SkeletonPose& destination);
void SkeletonPoseToMatrices(const SkeletonPose& source, SkeletonMatrixPose& destination);
SkeletonMatrix SkeletonMatrixFromXform(const xform& x);
// The affine inverse; a 3x3 part whose determinant is below 0.000001 in
// size inverts to the identity.
SkeletonMatrix InverseSkeletonMatrix(const SkeletonMatrix& matrix);
// Element i of the source goes to element indices[i] of the destination
// (negative or out-of-range targets are skipped).
void CopySkeletonPoseToIndices(const SkeletonPose& source, SkeletonPose& destination, uint32_t count,
                               const int32_t* indices);
void CopySkeletonPoseToIndices(const SkeletonMatrixPose& source, SkeletonMatrixPose& destination, uint32_t count,
                               const int32_t* indices);

// The first node whose ID is id, or -1.
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id);
// map[i] (one per source node): the destination node with source node i's
// ID, or -1.
void MapSkeletonIndices(const Skeleton& source, const Skeleton& destination, int32_t* map);
// inverse[j] (inverseCount of them): the source node mapped to j (later
// source nodes win), or -1.
void InvertSkeletonMapping(const int32_t* map, uint32_t mapCount, int32_t* inverse, uint32_t inverseCount);

// global[0] = local[0]; every later node = parent global o local.
void LocalToGlobal(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global);
void LocalToGlobalMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global);
// Along the chain from a to b, parents first; a node without parent copies.
void LocalToGlobalChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                        int32_t b);
void LocalToGlobalChainMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& local, SkeletonMatrixPose& global,
                                int32_t a, int32_t b);
void GlobalToLocalChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                        int32_t b);
// local = inverse(parent) x global; a singular parent inverts to the
// identity rotation part.
void GlobalToLocalChainMatrices(const Skeleton& skeleton, const SkeletonMatrixPose& global, SkeletonMatrixPose& local,
                                int32_t a, int32_t b);
// The rotations alone.
void GlobalRotationChain(const Skeleton& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t a,
                         int32_t b);
void LocalRotationChain(const Skeleton& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t a,
                        int32_t b);
}
