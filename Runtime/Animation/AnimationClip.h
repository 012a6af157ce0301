#pragma once
// AnimationClip (class 74, base Motion): keyframed curves (rotation, Euler,
// position, scale, float and object-reference curves), the muscle constant
// the animator samples (ClipMuscleConstant.h, laid out in the clip's own
// chained allocator), the binding constant naming what each of its values
// animates (genericBindings, pptrCurveMapping) and the animation events.
//
// A clip without a muscle constant (or with "m_MuscleClipSize" 0, for
// GetClipMuscleConstant) answers every query as a clip without one: length
// 0, no speed, not looping. Users linked through the motion's user list hear
// "OnDidModifyMotion" after every load and rename, "OnDidDeleteMotion" before
// the clip goes away.
//
// Threads: a clip is read by one thread (the loading thread too), with no
// lock; messages, AwakeFromLoad and the queries run on the main thread.

#include <cstdint>

#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/ChainedAllocator.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Modules/ModuleInterfaces.h"

class AnimationClip : public Motion
{
    DECLARE_OBJECT_CLASS(AnimationClip, Motion, kClassAnimationClip)
public:
    typedef AnimationClipList<QuaternionCurve> QuaternionCurves;
    typedef AnimationClipList<Vector3Curve> Vector3Curves;
    typedef AnimationClipList<FloatCurve> FloatCurves;
    typedef AnimationClipList<PPtrCurve> PPtrCurves;
    typedef AnimationClipList<AnimationEvent> Events;

    AnimationClip(int32_t memoryLabel, int32_t creationMode);
    ~AnimationClip() override;

    // Tells the users "OnDidModifyMotion".
    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override {}
    // Tells the users "OnDidModifyMotion" when the name changes.
    void SetName(const char* name) override;
    // Tells the users "OnDidDeleteMotion", then unlinks them.
    void CleanupBeforeDestroy() override;

    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    // The muscle constant's part of every transfer kind: "m_MuscleClipSize",
    // then (reserving that many bytes, at most the bytes the stream has
    // left, and making a default constant when the clip has none)
    // "m_MuscleClip" in place. A damaged constant (a count past its data, an
    // allocation refused) releases the clip data: the clip answers as one
    // without a constant.
    template<class TransferFunction> void TransferMuscleClip(TransferFunction& transfer);

    // ---- Queries ----
    // The constant, null without one or while m_MuscleClipSize is 0.
    const kinovar::ClipMuscleConstant* GetClipMuscleConstant() const;
    float GetLength() const override;
    float GetAverageAngularSpeed() const override;
    Vector3f GetAverageSpeed() const override;
    // |average speed| x (1 + (angular speed / 2)^2).
    float GetApparentSpeed() const override;
    // A float curve of the Animator naming a humanoid property (past the 14
    // root and motion ones), or a constant with an Animator binding.
    bool IsHumanMotion() const override;
    bool IsLooping() const override;
    bool IsLegacy() const override { return m_Legacy; }
    // A new list holding this clip's instance ID.
    dynamic_array<InstanceID> GetAnimationClips() const;

    // ---- Events ----
    // Fires, on the target's game object, the events that playback covered
    // from the previous to the current clip time: playing forward (previous,
    // current], backward [current, previous), across the loop point both
    // ends open; nothing when the times are equal. Each event fires with no
    // sender state and the given state and clip information
    // (FireAnimationEvent). Main thread.
    void FireAnimationEvents(Component& target, AnimatorStateInfo* stateInfo, AnimatorClipInfo* clipInfo,
                             bool reverse, float previousTime, float currentTime);

    // ---- Compressed rotation curves ----
    typedef AnimationClipList<CompressedAnimationCurve> CompressedCurves;
    // One record per rotation curve, in order; the first curve with a key
    // before 0 logs the negative-time warning (once per call).
    void CompressRotationCurves(CompressedCurves& compressed) const;
    // One rotation curve per record, in order.
    void DecompressRotationCurves(const CompressedCurves& compressed);

    // ---- Blob data ----
    // Drops the constant and its size, frees every block (the block size
    // stays) and empties both binding arrays.
    void ReleaseClipData();
    kinovar::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }
    // For writers and tests: the constant as it is, whatever the size says.
    kinovar::ClipMuscleConstant* GetMuscleConstantForEditing() { return m_MuscleClip; }
    // Lays out a default constant when the clip has none; null when refused.
    kinovar::ClipMuscleConstant* CreateMuscleConstant();
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    void SetMuscleClipSize(uint32_t size) { m_MuscleClipSize = size; }

    // ---- Fields ----
    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    bool IsCompressed() const { return m_Compressed; }
    void SetCompressed(bool compressed) { m_Compressed = compressed; }
    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    void SetLegacy(bool legacy) { m_Legacy = legacy; }
    const AABB& GetBounds() const { return m_Bounds; }
    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetEulerCurves() { return m_EulerCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    PPtrCurves& GetPPtrCurves() { return m_PPtrCurves; }
    Events& GetEvents() { return m_Events; }
    const Events& GetEvents() const { return m_Events; }
    dynamic_array<GenericBinding>& GetGenericBindings() { return m_GenericBindings; }
    dynamic_array<PPtr<Object>>& GetPPtrCurveMapping() { return m_PPtrCurveMapping; }

private:
    template<class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction> void TransferBindingConstant(TransferFunction& transfer);
    // Versioned reads of older streams.
    void RenameMotionCurvesToRoot();
    void AppendBindingsFromMuscleValues();

    kinovar::memory::ChainedAllocator m_ClipAllocator;
    float m_SampleRate;
    bool m_Compressed;
    bool m_UseHighQualityCurve;
    int32_t m_WrapMode;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_EulerCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    PPtrCurves m_PPtrCurves;
    Events m_Events;
    bool m_Legacy;
    kinovar::ClipMuscleConstant* m_MuscleClip;
    uint32_t m_MuscleClipSize;
    dynamic_array<GenericBinding> m_GenericBindings;
    dynamic_array<PPtr<Object>> m_PPtrCurveMapping;
    AABB m_Bounds;
};

void RegisterAnimationClipFieldRenames();
