#pragma once
// A generic rig's root motion rides on one bone (the avatar's root-motion
// bone). Once the motion transform has been taken out of a clip, the bone's
// animated values still carry it; RemoveRootMotionBoneMotion re-expresses
// the bone under a skeleton root moved by the motion, so the values keep
// only what the bone does relative to the character. Main thread; the two
// scratch poses come from the given allocator.

#include <cstdint>

#include "Runtime/Animation/BlobMath.h"

namespace kinovar
{
struct AvatarConstant;
struct ValueArray;
namespace memory
{
class Allocator;
}

// The chain from the root-motion skeleton's last node up to (not including)
// its root is read from values where the avatar node (skeletonIndices: per
// avatar node {position, rotation, scale} value indices, -1 for none) has a
// bound channel, else from the avatar's default pose; the root takes motion,
// the last node keeps its global transform under its re-placed parents, and
// the chain's locals go back to the bound channels. Nothing without a
// root-motion skeleton; a refused scratch allocation leaves values alone.
void RemoveRootMotionBoneMotion(const AvatarConstant& avatar, const int32_t* skeletonIndices, uint32_t skeletonNodeCount,
                                const xform& motion, ValueArray& values, memory::Allocator& scratch);
}
