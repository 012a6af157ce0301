// AnimationClip's stored form (root "AnimationClip", version 6) in every
// transfer kind: the flags, the rotation curves plain or compressed, the
// other curve lists, the settings, the muscle constant, the binding constant
// and the events; the conversions of older streams; the references a remap
// visits.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mesh/MeshRecordsTransfer.h"
#include "Runtime/Serialize/TransferDynamicArray.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
// Settings that tools show but do not edit.
constexpr uint32_t kClipSettingMetaFlag = 0x10;
constexpr int kAnimationClipVersion = 6;

// The binding constant's stored form, over the clip's two arrays.
struct ClipBindingConstantFields
{
    std::vector<GenericBinding, StlAllocator<GenericBinding, kMemTempAlloc>> genericBindings;
    std::vector<PPtr<Object>, StlAllocator<PPtr<Object>, kMemTempAlloc>> pptrCurveMapping;

    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(genericBindings, "genericBindings");
        transfer.Transfer(pptrCurveMapping, "pptrCurveMapping");
    }
};

const char* const kMotionNames[] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x",
                                    "MotionQ.y", "MotionQ.z", "MotionQ.w"};
const char* const kRootNames[] = {"RootT.x", "RootT.y", "RootT.z", "RootQ.x", "RootQ.y", "RootQ.z", "RootQ.w"};
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    const bool leaveOutCompressed = (transfer.GetFlags() & kLeaveOutCompressedRotationCurves) != 0;
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
        if (!leaveOutCompressed)
        {
            CompressedCurves compressed{LabeledAllocator<CompressedAnimationCurve>(kMemTempAlloc)};
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
        }
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        QuaternionCurves empty{LabeledAllocator<QuaternionCurve>(kMemTempAlloc)};
        CompressedCurves compressed{LabeledAllocator<CompressedAnimationCurve>(kMemTempAlloc)};
        if (m_Compressed && !leaveOutCompressed)
            CompressRotationCurves(compressed);
        transfer.Transfer(m_Compressed ? empty : m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
        if (!leaveOutCompressed)
            transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        QuaternionCurves scratch{LabeledAllocator<QuaternionCurve>(kMemTempAlloc)};
        transfer.Transfer(m_Compressed ? scratch : m_RotationCurves, "m_RotationCurves", kHideInEditorMask);
        if (leaveOutCompressed)
        {
            // Nothing carries the rotations of a compressed clip then.
            if (m_Compressed)
                m_RotationCurves.clear();
            return;
        }
        CompressedCurves compressed{LabeledAllocator<CompressedAnimationCurve>(kMemTempAlloc)};
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kHideInEditorMask);
        bool found = true;
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
            found = transfer.DidReadLastField();
        if (m_Compressed && found)
            DecompressRotationCurves(compressed);
    }
}

template<class TransferFunction>
void AnimationClip::TransferBindingConstant(TransferFunction& transfer)
{
    ClipBindingConstantFields fields;
    fields.genericBindings.assign(m_GenericBindings.begin(), m_GenericBindings.end());
    fields.pptrCurveMapping.assign(m_PPtrCurveMapping.begin(), m_PPtrCurveMapping.end());
    transfer.Transfer(fields, "m_ClipBindingConstant");
    bool store = false;
    if constexpr (TransferFunction::kIsReading)
    {
        store = true;
        if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
            store = transfer.DidReadLastField();
        // Empty arrays take the label of the transfer that first fills them.
        PrepareContainerForRead(m_GenericBindings, transfer.GetMemoryLabel());
        PrepareContainerForRead(m_PPtrCurveMapping, transfer.GetMemoryLabel());
    }
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemap>)
        store = transfer.IsWriteBack();
    if (store)
    {
        m_GenericBindings.assign(fields.genericBindings.data(), fields.genericBindings.data() + fields.genericBindings.size());
        m_PPtrCurveMapping.assign(fields.pptrCurveMapping.data(),
                                  fields.pptrCurveMapping.data() + fields.pptrCurveMapping.size());
    }
}

void AnimationClip::RenameMotionCurvesToRoot()
{
    for (FloatCurve& curve : m_FloatCurves)
    {
        if (curve.classID != kClassAnimator)
            continue;
        for (size_t i = 0; i < std::size(kMotionNames); ++i)
        {
            if (curve.attribute == kMotionNames[i])
            {
                curve.attribute = kRootNames[i];
                break;
            }
        }
    }
}

void AnimationClip::AppendBindingsFromMuscleValues()
{
    if (m_MuscleClip == nullptr || m_MuscleClip->m_Clip.IsNull())
        return;
    const kinovar::ValueArrayConstant* values = m_MuscleClip->m_Clip->m_Binding.Get();
    if (values == nullptr || values->m_ValueArray.count == 0)
        return;
    const uint32_t position = ComputeNameHash("PositionX");
    const uint32_t rotation = ComputeNameHash("QuaternionX");
    const uint32_t scale = ComputeNameHash("ScaleX");
    const uint32_t count = values->m_ValueArray.count;
    for (uint32_t i = 0; i < count;)
    {
        const kinovar::ValueConstant& value = values->m_ValueArray[i];
        GenericBinding binding;
        binding.classID = kClassTransform;
        if (value.m_TypeID == position || value.m_TypeID == scale)
        {
            binding.path = value.m_ID;
            binding.attribute = value.m_TypeID == position ? kBindTransformPosition : kBindTransformScale;
            i += 3;
        }
        else if (value.m_TypeID == rotation)
        {
            binding.path = value.m_ID;
            binding.attribute = kBindTransformRotation;
            i += 4;
        }
        else
        {
            binding.attribute = value.m_ID;
            binding.classID = kClassAnimator;
            i += 1;
        }
        m_GenericBindings.push_back(binding);
    }
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    constexpr bool kVersioned = std::is_same_v<TransferFunction, VersionedRead>;
    transfer.SetVersion(kAnimationClipVersion);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", kClipSettingMetaFlag);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kClipSettingMetaFlag);
    transfer.Align();
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemap>)
        TransferRotationCurves(transfer);
    transfer.Transfer(m_EulerCurves, "m_EulerCurves", kHideInEditorMask);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kHideInEditorMask);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kHideInEditorMask);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kHideInEditorMask);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kHideInEditorMask);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_Bounds, "m_Bounds");
    if constexpr (kVersioned)
    {
        // Before version 5 "Motion" curves of non-humanoid clips meant the root.
        if (transfer.IsStoredVersionAtMost(4) && !IsHumanMotion())
            RenameMotionCurvesToRoot();
        // Before version 6 the legacy flag came from the animation type.
        if (transfer.IsStoredVersionAtMost(5))
        {
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
    TransferMuscleClip(transfer);
    TransferBindingConstant(transfer);
    if constexpr (kVersioned)
    {
        // Streams whose bindings were not stored: the muscle constant's
        // values name what they animate.
        if (m_GenericBindings.empty())
            AppendBindingsFromMuscleValues();
    }
    transfer.Transfer(m_Events, "m_Events", kHideInEditorMask);
}

void AnimationClip::CompressRotationCurves(CompressedCurves& compressed) const
{
    compressed.resize(m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        CompressedAnimationCurve& record = compressed[i];
        record.CompressQuatCurve(curve.curve, curve.path.c_str());
        if (curve.curve.GetKeyCount() == 0)
        {
            // The clip's form of an empty slope vector.
            record.m_Slopes.m_NumItems = 0;
            record.m_Slopes.m_Range = -std::numeric_limits<float>::infinity();
            record.m_Slopes.m_Start = std::numeric_limits<float>::infinity();
            record.m_Slopes.m_BitSize = 6;
            record.m_Slopes.m_Data.clear();
        }
        if (!warned && curve.curve.GetKeyCount() > 0 && curve.curve.GetKey(0).time < -0.00001f)
        {
            warned = true;
            const std::string message = std::string("Animation Clip ") + GetName() +
                                        " contains negative time keys. This may cause your animation to look wrong, "
                                        "as negative time keys are not supported in compressed animation clips!";
            LogMessage(message.c_str(), 0, "", __LINE__, kLogLog, GetInstanceID());
        }
    }
}

void AnimationClip::DecompressRotationCurves(const CompressedCurves& compressed)
{
    ResizeForRead(m_RotationCurves, compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
        compressed[i].DecompressQuatCurve(m_RotationCurves[i].curve, m_RotationCurves[i].path);
}

template void AnimationClip::Transfer(BinaryWrite&);
template void AnimationClip::Transfer(BinaryRead&);
template void AnimationClip::Transfer(ReferenceRemap&);
template void AnimationClip::Transfer(TypeTreeGenerate&);
template void AnimationClip::Transfer(BinaryReadSwapped&);
template void AnimationClip::Transfer(VersionedRead&);
