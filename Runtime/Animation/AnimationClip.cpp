#include "Runtime/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Animation/AnimatorSeams.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "Runtime/Serialize/TransferUtility.h"

IMPLEMENT_OBJECT_CLASS(AnimationClip, false)

namespace
{
// Indices 0-13 of the animator's property table are the motion and root
// properties; humanoid ones follow.
constexpr int32_t kLastRootPropertyIndex = 13;

// What the fixed records of a muscle constant take in memory at most, with
// the alignment of its six arrays, beyond their stored bytes.
constexpr size_t kMuscleRecordOverhead = sizeof(kinovar::ClipMuscleConstant) + sizeof(kinovar::Clip) +
                                         sizeof(kinovar::ValueArrayConstant) + 6 * 16 + 32;

void SendToUsers(UserList& users, const MessageIdentifier& message)
{
    MessageData data;
    users.SendMessage(message, data);
}
}

void RegisterAnimationClipFieldRenames()
{
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldRename("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}

AnimationClip::AnimationClip(int32_t memoryLabel, int32_t creationMode)
    : Motion(memoryLabel, creationMode), m_ClipAllocator(4096), m_SampleRate(60.0f), m_Compressed(false),
      m_UseHighQualityCurve(true), m_WrapMode(0), m_RotationCurves(LabeledAllocator<QuaternionCurve>(kMemAnimation)),
      m_EulerCurves(LabeledAllocator<Vector3Curve>(kMemAnimation)),
      m_PositionCurves(LabeledAllocator<Vector3Curve>(kMemAnimation)),
      m_ScaleCurves(LabeledAllocator<Vector3Curve>(kMemAnimation)),
      m_FloatCurves(LabeledAllocator<FloatCurve>(kMemAnimation)),
      m_PPtrCurves(LabeledAllocator<PPtrCurve>(kMemAnimation)), m_Events(LabeledAllocator<AnimationEvent>(kMemAnimation)),
      m_Legacy(false), m_MuscleClip(nullptr), m_MuscleClipSize(0), m_GenericBindings(kMemDynamicArray),
      m_PPtrCurveMapping(kMemDynamicArray), m_Bounds(Vector3f::zero, Vector3f::zero)
{
}

AnimationClip::~AnimationClip()
{
    ReleaseClipData();
}

void AnimationClip::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    SendToUsers(m_UserList, kDidModifyMotion);
}

void AnimationClip::SetName(const char* name)
{
    const std::string previous = GetName();
    Super::SetName(name);
    if (previous != GetName())
        SendToUsers(m_UserList, kDidModifyMotion);
}

void AnimationClip::CleanupBeforeDestroy()
{
    SendToUsers(m_UserList, kDidDeleteMotion);
    Super::CleanupBeforeDestroy();
}

const kinovar::ClipMuscleConstant* AnimationClip::GetClipMuscleConstant() const
{
    return m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

float AnimationClip::GetLength() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    if (m_MuscleClip == nullptr)
        return Vector3f::zero;
    const kinovar::float4& speed = m_MuscleClip->m_AverageSpeed;
    return Vector3f(speed.x, speed.y, speed.z);
}

float AnimationClip::GetApparentSpeed() const
{
    const Vector3f speed = GetAverageSpeed();
    const float length = std::sqrt(speed.x * speed.x + speed.y * speed.y + speed.z * speed.z);
    const double halfAngular = double(GetAverageAngularSpeed()) / 2.0;
    return float(double(length) * (1.0 + halfAngular * halfAngular));
}

bool AnimationClip::IsHumanMotion() const
{
    int32_t (*findProperty)(uint32_t) = Seam<AnimatorSeams>().findAnimatorPropertyIndex;
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (curve.classID != kClassAnimator || findProperty == nullptr)
            continue;
        if (findProperty(ComputeCrc32(curve.attribute.data(), curve.attribute.size())) > kLastRootPropertyIndex)
            return true;
    }
    if (m_MuscleClip == nullptr)
        return false;
    for (const GenericBinding& binding : m_GenericBindings)
    {
        if (binding.classID == kClassAnimator)
            return true;
    }
    return false;
}

bool AnimationClip::IsLooping() const
{
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

dynamic_array<InstanceID> AnimationClip::GetAnimationClips() const
{
    dynamic_array<InstanceID> clips(kMemDynamicArray);
    clips.push_back(GetInstanceID());
    return clips;
}

void AnimationClip::ReleaseClipData()
{
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_ClipAllocator.ReleaseAll();
    m_GenericBindings.clear_dealloc();
    m_PPtrCurveMapping.clear_dealloc();
}

kinovar::ClipMuscleConstant* AnimationClip::CreateMuscleConstant()
{
    if (m_MuscleClip == nullptr)
        m_MuscleClip = kinovar::CreateBlobRecord<kinovar::ClipMuscleConstant>(&m_ClipAllocator, 16);
    return m_MuscleClip;
}

template<class TransferFunction>
void AnimationClip::TransferMuscleClip(TransferFunction& transfer)
{
    using kinovar::ClipMuscleConstant;
    kinovar::memory::Allocator* previous = transfer.GetAllocator();
    kinovar::memory::BlobLayoutAllocator allocator(m_ClipAllocator);
    transfer.SetAllocator(&allocator);
    transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        ClipMuscleConstant temporary;
        transfer.Transfer(temporary, "m_MuscleClip");
    }
    else if constexpr (!std::is_same_v<TransferFunction, ReferenceRemap>)
    {
        constexpr bool kReading = TransferFunction::kIsReading;
        bool damagedBefore = false;
        if constexpr (kReading)
            damagedBefore = transfer.GetCachedReader().IsOutOfBounds();
        if (m_MuscleClip == nullptr)
        {
            // The stored size only sizes the reservation, and never past what
            // a constant read from the bytes left can take: its arrays lie
            // in memory as they are stored, its fixed records take a bounded
            // amount more.
            const size_t bytesLeft = blob_transfer::BytesLeft(transfer);
            const size_t bound = bytesLeft > SIZE_MAX - kMuscleRecordOverhead ? SIZE_MAX : bytesLeft + kMuscleRecordOverhead;
            m_ClipAllocator.Reserve(std::min<size_t>(m_MuscleClipSize, bound));
            m_MuscleClip = kinovar::CreateBlobRecord<ClipMuscleConstant>(&allocator, 16);
        }
        if (m_MuscleClip != nullptr)
            transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
        else
        {
            ClipMuscleConstant temporary;
            transfer.Transfer(temporary, "m_MuscleClip");
        }
        bool damaged = false;
        if constexpr (kReading)
            damaged = !damagedBefore && transfer.GetCachedReader().IsOutOfBounds();
        if (allocator.Failed())
        {
            const std::string message = std::string("Not enough memory for the muscle constant of the animation clip '") +
                                        GetName() + "': the clip is left without one.";
            LogMessage(message.c_str(), 0, "", __LINE__, kLogError, GetInstanceID());
            ReleaseClipData();
        }
        else if (damaged)
            ReleaseClipData();
    }
    transfer.SetAllocator(previous);
}

template void AnimationClip::TransferMuscleClip(BinaryWrite&);
template void AnimationClip::TransferMuscleClip(BinaryRead&);
template void AnimationClip::TransferMuscleClip(ReferenceRemap&);
template void AnimationClip::TransferMuscleClip(TypeTreeGenerate&);
template void AnimationClip::TransferMuscleClip(BinaryReadSwapped&);
template void AnimationClip::TransferMuscleClip(VersionedRead&);
