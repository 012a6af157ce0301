#pragma once
// A humanoid rig's description: its root xform (the frame the body
// rotation is measured against), its own skeleton and neutral pose, the
// skeleton node of each of the 24 human bones (-1 for an unmapped bone), the
// bones' masses, the human scale, the twist shares, the stretches and the
// hand descriptions. A rig is humanoid when this skeleton has nodes.

#include <cstdint>

#include "Runtime/Animation/BlobRecords.h"
#include "Runtime/Director/Human/Skeleton.h"

namespace kinovar
{
enum : uint32_t
{
    kHumanBoneCount = 24,
};

enum : uint32_t
{
    kHandBoneCount = 15,
};

// A hand rig: the skeleton node of each finger bone, finger-major (Thumb,
// Index, Middle, Ring, Little, each Proximal, Intermediate, Distal), -1 for
// an absent bone.
struct Hand
{
    int32_t m_HandBoneIndex[kHandBoneCount];

    Hand()
    {
        for (int32_t& index : m_HandBoneIndex)
            index = -1;
    }
};

struct Human
{
    xform m_RootX;
    OffsetPtr<Skeleton> m_Skeleton;
    OffsetPtr<SkeletonPose> m_SkeletonPose;
    OffsetPtr<Hand> m_LeftHand;
    OffsetPtr<Hand> m_RightHand;
    int32_t m_HumanBoneIndex[kHumanBoneCount];
    float m_HumanBoneMass[kHumanBoneCount] = {};
    float m_Scale = 1.0f;
    float m_ArmTwist = 0.0f;
    float m_ForeArmTwist = 0.0f;
    float m_UpperLegTwist = 0.0f;
    float m_LegTwist = 0.0f;
    float m_ArmStretch = 0.0f;
    float m_LegStretch = 0.0f;
    // How far each foot goal sits beside the body line, in human scales.
    float m_FeetSpacing = 0.0f;
    bool m_HasLeftHand = false;
    bool m_HasRightHand = false;
    bool m_HasTDoF = false;

    Human()
    {
        for (int32_t& index : m_HumanBoneIndex)
            index = -1;
    }
    bool HasSkeletonNodes() const { return !m_Skeleton.IsNull() && m_Skeleton->m_Node.count > 0; }
};
}
