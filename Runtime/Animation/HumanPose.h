/*
 * Defines three nested value records whose single Transfer template serves reading, writing and
 * any other transfer kind, so the directions cannot drift apart. HumanPose embeds four goals and
 * two hands, and transferring it runs their Transfer bodies in turn. The order of the calls is the
 * order of the stored fields, so moving, adding or dropping one changes the data layout and the
 * minimum sizes that go with it.
 */
#pragma once
// The humanoid pose records of the animation blobs: a goal (an IK target
// with weights and a hint), a hand pose and the whole body pose. A new one
// holds identity transforms and zeros everywhere else.
//
// Stored as "HumanGoal" {"m_X", "m_WeightT", "m_WeightR", "m_HintT",
// "m_HintWeightT"}, "HandPose" {"m_GrabX", "m_DoFArray" (20), "m_Override",
// "m_CloseOpen", "m_InOut", "m_Grab"} and "HumanPose" {"m_RootX",
// "m_LookAtPosition", "m_LookAtWeight", "m_GoalArray" (4), "m_LeftHandPose",
// "m_RightHandPose", "m_DoFArray" (52), "m_TDoFArray" (7 float4)}.

#include <cstdint>

#include "Runtime/Animation/BlobMath.h"
#include "Runtime/Animation/BlobRecords.h"

namespace kinovar
{
// Plain floats have no constructor to set them, so the float arrays take their starting zeros from
// here, while arrays of records rely on the element type's own construction. N cannot be deduced
// from the value, so callers spell out both arguments.
template<class T, uint32_t N>
StaticArray<T, N> MakeFilledArray(const T& value)
{
    StaticArray<T, N> array;
    for (T& element : array)
        element = value;
    return array;
}

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0.0f;
    float m_WeightR = 0.0f;
    float4 m_HintT;
    float m_HintWeightT = 0.0f;

    static const char* GetTypeString() { return "HumanGoal"; }
    // 48 bytes for the transform, 16 for the hint and 4 for each of the three weights: 48 + 16 +
    // 12 = 76.
    static constexpr size_t kMinimumStoredSize = 76;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
        transfer.Transfer(m_HintT, "m_HintT");
        transfer.Transfer(m_HintWeightT, "m_HintWeightT");
    }
};

struct HandPose
{
    enum { kDoFCount = 20 };
    xform m_GrabX;
    StaticArray<float, kDoFCount> m_DoFArray = MakeFilledArray<float, kDoFCount>(0.0f);
    float m_Override = 0.0f;
    float m_CloseOpen = 0.0f;
    float m_InOut = 0.0f;
    float m_Grab = 0.0f;

    static const char* GetTypeString() { return "HandPose"; }
    // 48 for the transform, 80 for twenty floats, 16 for the four single floats, and 4 more for
    // the array: 148.
    static constexpr size_t kMinimumStoredSize = 148;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GrabX, "m_GrabX");
        transfer.Transfer(m_DoFArray, "m_DoFArray");
        transfer.Transfer(m_Override, "m_Override");
        transfer.Transfer(m_CloseOpen, "m_CloseOpen");
        transfer.Transfer(m_InOut, "m_InOut");
        transfer.Transfer(m_Grab, "m_Grab");
    }
};

struct HumanPose
{
    enum
    {
        kGoalCount = 4,
        kDoFCount = 52,
        kTDoFCount = 7,
    };
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    StaticArray<HumanGoal, kGoalCount> m_GoalArray;
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    StaticArray<float, kDoFCount> m_DoFArray = MakeFilledArray<float, kDoFCount>(0.0f);
    StaticArray<float4, kTDoFCount> m_TDoFArray;

    static const char* GetTypeString() { return "HumanPose"; }
    // 48 + 32 for the root and look-at values, 4 * 76 = 304 for goals, 2 * 148 = 296 for hands,
    // 208 and 112 for the last two arrays, and 4 more for each of the three arrays: 1012. A change
    // to either nested record must be carried into this sum.
    static constexpr size_t kMinimumStoredSize = 1012;
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootX, "m_RootX");
        transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
        transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
        transfer.Transfer(m_GoalArray, "m_GoalArray");
        transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(m_RightHandPose, "m_RightHandPose");
        transfer.Transfer(m_DoFArray, "m_DoFArray");
        transfer.Transfer(m_TDoFArray, "m_TDoFArray");
    }
};
}
