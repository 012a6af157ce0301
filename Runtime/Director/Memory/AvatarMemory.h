#pragma once
// The avatar's records: the AvatarConstant (the rig: skeleton, poses, the
// human description and the root-motion bone), and an Animator's avatar
// memory (root and feet as the evaluation moved them), input, output and
// workspace.
//
// The skeleton, skeleton pose and human records are Human/'s. No loaded
// data supplies an avatar (rigs are built in code): a constant points at
// the rig records its caller keeps alive and owns only the index maps it
// builds. With a rig, the output holds the skeleton pose (transform
// hierarchy) or matrix pose (none), a motion output and the two human poses
// of a humanoid, and the workspace three poses of the human skeleton. An
// Animator without an avatar gets the default constant: no skeleton, poses
// or human, root-motion bone -1 at identity.
//
// An AvatarMemory holds no pointers; flattened it is the record itself
// (alignment 16) and restores in place when its block is large enough.

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/BlobMath.h"
#include "Runtime/Animation/BlobRecords.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Human/Human.h"

namespace kinovar
{
struct SkeletonMatrixPose;
struct MotionOutput;
struct ValueArray;
struct ValueArrayMask;

struct AvatarConstant
{
    OffsetPtr<Skeleton> m_AvatarSkeleton;
    OffsetPtr<SkeletonPose> m_AvatarSkeletonPose;
    OffsetPtr<SkeletonPose> m_DefaultPose;
    BlobArray<uint32_t> m_SkeletonNameIDArray;
    OffsetPtr<Human> m_Human;
    // Per human skeleton node its avatar skeleton node, and per avatar
    // skeleton node its human skeleton node (-1 for none).
    BlobArray<int32_t> m_HumanSkeletonIndexArray;
    BlobArray<int32_t> m_HumanSkeletonReverseIndexArray;
    int32_t m_RootMotionBoneIndex = -1;
    xform m_RootMotionBoneX;
    OffsetPtr<Skeleton> m_RootMotionSkeleton;
    OffsetPtr<SkeletonPose> m_RootMotionSkeletonPose;
    BlobArray<int32_t> m_RootMotionSkeletonIndexArray;

    // Humanoid: a human description whose skeleton has nodes.
    bool IsHuman() const { return !m_Human.IsNull() && m_Human->HasSkeletonNodes(); }
};

// A constant from its parts (any may be null). With a human: the maps from
// human skeleton nodes to avatar skeleton nodes and back; without one but
// with a root-motion bone: the map from root-motion skeleton nodes to avatar
// skeleton nodes. Null when memory is refused.
AvatarConstant* CreateAvatarConstant(Skeleton* skeleton, SkeletonPose* skeletonPose, SkeletonPose* defaultPose,
                                     Human* human, Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const xform& rootMotionBoneX, memory::Allocator& allocator);
AvatarConstant* CreateDefaultAvatarConstant(memory::Allocator& allocator);
void DestroyAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);

// The versioned read's aliases for older avatar data ("AvatarConstant"
// "m_Skeleton" -> "m_AvatarSkeleton", "m_SkeletonPose" ->
// "m_AvatarSkeletonPose"). Called by the Animator's class initialisation
// (and by tests).
void RegisterAvatarConstantFieldRenames();

struct alignas(16) AvatarMemory
{
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot{0.0f, 0.0f, 0.0f, 0.0f};
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

struct AvatarInput
{
    float m_DeltaTime = 0.0f;
    // Clamped to 0..5 by clip sampling.
    int32_t m_SamplingIntParameter = -1;
    float m_SamplingFloatParameter = 1.0f;
    float m_PivotCorrectionFactor = 1.0f;
    bool m_StabilizeFeet = false;
    bool m_SingleHumanPose = false;
    bool m_LinearVelocityBlending = false;
    bool m_IKOnFeet = false;
};

// The values, value mask and motion output come when the Animator binds.
struct AvatarOutput
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    SkeletonPose* m_SkeletonPose = nullptr;
    SkeletonMatrixPose* m_SkeletonMatrixPose = nullptr;
    MotionOutput* m_MotionOutput = nullptr;
    HumanPose* m_HumanPose = nullptr;
    HumanPose* m_GoalHumanPose = nullptr;
};

struct AvatarWorkspace
{
    SkeletonPose* m_LocalPose = nullptr;
    SkeletonPose* m_GlobalPose = nullptr;
    SkeletonPose* m_ReferencePose = nullptr;
    xform m_AvatarX;
    bool m_ComputeHints = false;
    bool m_RunIKStep = false;
    bool m_AnimatorFlag = false;
};

// Null when memory is refused.
AvatarMemory* CreateAvatarMemory(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
AvatarInput* CreateAvatarInput(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarOutput* CreateAvatarOutput(const AvatarConstant& constant, bool hasTransformHierarchy, bool applyRootMotion,
                                 memory::Allocator& allocator);
// Frees what the output holds (values, mask, motion output, poses), then the
// record.
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);

// The flattened form (root alignment 16) written into buffer; its size.
size_t WriteFlatAvatarMemory(const AvatarMemory& memory, dynamic_array<uint8_t>& buffer);
// Restores a recorded memory into the current block when it fits (a block
// of blockSize bytes), else into a new one (the current released); answers
// the block size now held (unchanged when no block could be had).
size_t RestoreAvatarMemory(AvatarMemory*& memory, size_t blockSize, const AvatarMemory& recorded,
                           memory::Allocator& allocator);
}
