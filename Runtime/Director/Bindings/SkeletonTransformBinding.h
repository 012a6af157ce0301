#pragma once
// The transforms under an animated root, by path: the path table (depth-first
// pre-order from the root, whose path hash is 0) with each entry's skeleton
// node (skeleton mode: the avatar skeleton's node of that path hash) or name
// index (name mode: the position of the hash in the avatar's node name IDs),
// -1 for none. It is the lookup through which the bound curve set finds its
// targets.
//
// SkeletonTransformBinding connects skeleton nodes with transforms: for an
// Animator that keeps its hierarchy, the transforms of the avatar's human
// bones and of the first bone's ancestors (the first table entry of a node
// wins), with a skeleton pose the binding owns; for one without, the direct
// children of the root that write a skeleton node (exposed transforms). A
// destroyed transform's slot becomes null (destroy notifications); slots are
// not refilled until the Animator binds again.
//
// An exposed child qualifies through the avatar's name IDs; the rule by
// which a child's skinned mesh renderer names its root bone's node waits for
// that component. Main thread.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Human/Skeleton.h"
#include "Runtime/Director/Memory/AvatarMemory.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Transform;

namespace kinovar
{
struct TransformPathEntry
{
    uint32_t pathHash;
    Transform* transform;
    int32_t index;
};
typedef dynamic_array<TransformPathEntry> TransformPathTable;

// Appends the entries of transform and all its descendants; state is the
// running path state of transform (BeginHashState() for the root).
void CollectTransformPaths(Transform& transform, uint32_t state, TransformPathTable& table, const AvatarConstant* avatar,
                           bool skeletonMode);
// The first entry with the path hash, or null.
const TransformPathEntry* FindTransformPath(const TransformPathTable& table, uint32_t pathHash);

// The avatar skeleton's node with the path hash; -1 without a skeleton or
// such a node.
int32_t FindAvatarSkeletonNode(const AvatarConstant& avatar, uint32_t pathHash);
// The avatar skeleton node of human bone bone (through the human's bone
// table and the human-to-avatar node map), -1 when unmapped or not humanoid.
int32_t AvatarNodeOfHumanBone(const AvatarConstant& avatar, uint32_t bone);
// Whether avatar skeleton node node is one of the human bones of a humanoid
// avatar.
bool IsHumanBoneNode(const AvatarConstant& avatar, int32_t node);

struct ExposedTransform
{
    Transform* transform;
    int32_t nodeIndex;
    int32_t writeNodeIndex;
};

struct SkeletonTransformBinding
{
    uint32_t nodeCount = 0;
    Transform** nodeTransforms = nullptr;
    uint32_t transformChangeFlags = 0;
    InstanceID rootGameObjectID = 0;
    uint32_t exposedCount = 0;
    ExposedTransform* exposed = nullptr;
    SkeletonPose* skeletonPose = nullptr;
};

// For an Animator keeping its hierarchy; null when refused.
SkeletonTransformBinding* CreateSkeletonTransformBinding(Transform& root, const AvatarConstant& avatar,
                                                         memory::Allocator& allocator);
// For an Animator without one; null when refused.
SkeletonTransformBinding* CreateExposedTransformBinding(Transform& root, const AvatarConstant& avatar,
                                                        memory::Allocator& allocator);
// Removes its notifications first; null is ignored.
void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding, memory::Allocator& allocator);

// Nodes firstNode onward that have a transform take the pose's translation
// and normalized rotation (a zero-length one leaves the rotation), stored
// with their change flags; the caller announces them (ApplyTransformChanges).
// Per frame: no allocation.
void WriteSkeletonPoseToTransforms(const SkeletonTransformBinding& binding, const SkeletonPose& pose, uint32_t firstNode);

struct ExposedLocalTransform
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// A node's transform under the skeleton root from their global matrices:
// local = inverse(root 3x3) x node (a root of determinant below 0.000001 in
// size inverts to the identity), its first two axes made orthonormal (the
// unit axes when either is not longer than 0.000001) and the third their
// cross product; the rotation is that frame, the position the inverse
// applied to the node's translation less the root's, the scale the local
// matrix measured along the frame's axes.
ExposedLocalTransform ExposedLocalFromGlobal(const SkeletonMatrix& root, const SkeletonMatrix& node);

// Each exposed transform takes its write node's local position and rotation
// under node 0 of the global pose, and its scale too where scaleUnder (one
// flag per exposed transform, null for none) is set; stored with their
// change flags, the caller announces them. Per frame: no allocation.
void WriteExposedTransforms(const SkeletonTransformBinding& binding, const SkeletonMatrixPose& global,
                            const uint8_t* scaleUnder, uint32_t scaleUnderCount);
}
