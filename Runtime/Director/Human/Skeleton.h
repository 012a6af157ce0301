#pragma once
// A rig's skeleton and its poses, as blob records (BlobRecords.h): nodes in
// an order where a parent precedes its children, each with its parent (-1
// for the root) and its axes record (-1 for none), one path hash per node
// (the node's ID), and the axes records of the mapped nodes. A skeleton pose
// is one xform per node, local or global as its user says.
//
// Skeletons are immutable data of their avatar; poses are made per Animator
// from its allocator and overwritten every evaluation.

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
};

struct SkeletonPose
{
    BlobArray<xform> m_X;
};

// A pose of one identity xform per node; null when refused.
SkeletonPose* CreateSkeletonPose(const Skeleton& skeleton, memory::Allocator& allocator);
// Frees the array, then the record; null is ignored.
void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);

// The first node whose ID is id, or -1.
int32_t FindSkeletonNode(const Skeleton& skeleton, uint32_t id);
}
