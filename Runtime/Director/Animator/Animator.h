#pragma once
// Animator (class 95, base DirectorPlayer): the component that animates its
// game object's hierarchy from an animator controller and an optional
// avatar. It owns the controller node (Controller/AnimatorControllerPlayable.h)
// built for "m_Controller", plays it through the director, keeps the bound
// avatar and animation data the tree's evaluation reads, follows the
// visibility of the renderers under it for culling, and registers two passes
// with the director: the evaluation pass (phase 3, or 0 inside each fixed
// step with update mode 1) and the write pass (phase 4, or 1).
//
// Stored form ("Base" of type "Animator", version 3): the Behaviour part,
// "m_Avatar", "m_Controller", "m_CullingMode", "m_UpdateMode",
// "m_ApplyRootMotion", "m_LinearVelocityBlending" (align),
// "m_HasTransformHierarchy", "m_AllowConstantClipSamplingOptimization"
// (align). Version 2 or older stored "m_AnimatePhysics" (true: update mode
// 1).
//
// Culling modes: 0 always animate, 1 no pose write while invisible, 2
// nothing while invisible (the state machines still step). Update modes:
// 0 frame time, 1 fixed steps, 2 unscaled real time.
//
// Life: awoken (bindings and visibility set up) -> added (the controller node
// plays, so the director calls the passes) -> removed (stopped) or
// deactivated (bindings dropped) -> cleaned up (tree destroyed). A
// modification message ("OnDidModifyAnimatorController", "OnDidModifyMotion",
// "OnDidDeleteMotion", "OnDidModifyAvatar"), a rebind, an update mode change
// or a changed tree shape drops the bindings; the next pass rebuilds them.
//
// Per frame nothing is allocated once bound, apart from scratch from the
// temporary allocators. Scripts reached from a pass (animation events,
// "OnAnimatorMove", behaviour messages) cannot destroy objects immediately:
// destruction is deferred until the step returns. Main thread.

#include <cstdint>

#include "Runtime/Animation/AnimatorInfo.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Bindings/BoundCurveSet.h"
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/AvatarMemory.h"
#include "Runtime/Director/Memory/AvatarPlayback.h"
#include "Runtime/Director/Playables/AnimationPlayable.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class AnimatorControllerPlayable;

namespace kinovar
{
struct AnimationSetMemory;
}

// The Animator's own outcome code: it plays no tree.
enum : uint32_t
{
    kParameterNoTree = 64,
};

// The text of outcome 2, 4 or 16 for a parameter name, into buffer; false
// for the outcomes without one. Script calls format it and show it nowhere.
bool FormatAnimatorParameterOutcome(uint32_t code, const char* name, char* buffer, size_t size);

enum AnimatorCullingMode : int32_t
{
    kCullAlwaysAnimate = 0,
    kCullUpdateTransforms = 1,
    kCullCompletely = 2,
};

enum AnimatorUpdateMode : int32_t
{
    kAnimatorUpdateNormal = 0,
    kAnimatorUpdateAnimatePhysics = 1,
    kAnimatorUpdateUnscaledTime = 2,
};

// The avatar record the stored "m_Avatar" names (no avatar asset class is
// in the build: the reference is kept and stored, and never resolves).
struct AvatarReferenceTag
{
    static const char* GetClassStringStatic() { return "Avatar"; }
};

// The avatar side of the bindings: the constant in use (the avatar's, or a
// default one the Animator owns) and its run-time records.
struct AnimatorAvatarData
{
    const kinovar::AvatarConstant* m_AvatarConstant = nullptr;
    kinovar::AvatarInput* m_AvatarInput = nullptr;
    kinovar::AvatarOutput* m_AvatarOutput = nullptr;
    kinovar::AvatarMemory* m_AvatarMemory = nullptr;
    kinovar::AvatarWorkspace* m_AvatarWorkspace = nullptr;
    kinovar::SkeletonTransformBinding* m_SkeletonBindings = nullptr;
    // The transform the bindings hang from: the avatar's skeleton root found
    // under the Animator, else the Animator's own transform.
    Transform* m_AvatarRoot = nullptr;
    bool m_OwnsAvatarConstant = false;
    bool m_IsReady = false;
};

// The clips' side: the set bound on the hierarchy and its sampling memory.
struct AnimatorControllerBindings
{
    kinovar::BoundCurveSet* m_Bindings = nullptr;
    const kinovar::AnimationSetBindings* m_AnimationSet = nullptr;
    kinovar::AnimationSetMemory* m_AnimationSetMemory = nullptr;
};

// A target-matching request waiting for its window: the start (negative
// while none is pending), the goal, its position and rotation and their
// weights.
struct AnimatorTargetRequest
{
    float m_StartTime = -1.0f;
    int32_t m_Target = -1;
    Vector3f m_Position{0.0f, 0.0f, 0.0f};
    Quaternionf m_Rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3f m_PositionWeight{1.0f, 1.0f, 1.0f};
    float m_RotationWeight = 0.0f;
};

class Animator : public DirectorPlayer
{
    DECLARE_OBJECT_CLASS(Animator, DirectorPlayer, kClassAnimator)
public:
    Animator(int32_t memoryLabel, int32_t creationMode);
    ~Animator() override;

    // The message handlers, the renames of older animation data, the
    // behaviour messages' script method slots, the scripts-reloaded callback,
    // the animation module's answers; undone by CleanupClass.
    static void InitializeClass();
    static void CleanupClass();
    // Drops the clip list and the controller bindings (script classes were
    // reloaded); the next pass rebuilds them.
    void DropClipBindings();

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Object and behaviour operations ----
    void Reset() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    void CleanupBeforeDestroy() override;
    void Deactivate(int32_t operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Director overrides ----
    void GetPhaseCallbacks(dynamic_array<DirectorPhaseCallbackEntry>& callbacks) override;
    void OnGraphChanged(const PlayerFrameInfo& info, Playable* playable, int32_t outputPort) override;
    int32_t GetTimeUpdateMode() const override;
    void SetUpdatePhase() override;

    // ---- Appended ----
    virtual void OnTransformChanged(int32_t flags);
    // The behaviour instances of the own controller node, null without one.
    virtual const dynamic_array<int32_t>* GetStateMachineBehaviours() const;

    // ---- Bindings ----
    void InitializeBindings();
    void ClearBindings();
    void RefreshEvaluationConstant();
    // Drops and rebuilds the bindings, with the controller node as root.
    void Rebind();
    bool HasCompleteBindings() const { return m_AvatarData.m_IsReady && m_ControllerBindings.m_Bindings != nullptr; }

    // ---- Passes (the director's phase callbacks) ----
    static void EvaluationPass(const dynamic_array<BindingEntry>& entries);
    static void WritePass(const dynamic_array<BindingEntry>& entries);
    // Both passes' work over an array of entries; forced: enabled or not.
    static void Update(const dynamic_array<BindingEntry>& entries, bool evaluate, bool write, bool force);

    // ---- Settings ----
    RuntimeAnimatorController* GetRuntimeAnimatorController() const { return m_Controller; }
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    InstanceID GetAvatarInstanceID() const { return m_Avatar.GetInstanceID(); }
    // A rig built in code in place of the stored avatar (which never
    // resolves: no avatar asset class is in the build). The caller keeps it
    // alive while bound; null returns to the default constant. Drops the
    // bindings; the next pass rebuilds them on it.
    void SetAvatarConstant(const kinovar::AvatarConstant* constant);
    int32_t GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int32_t mode);
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    // Stops and plays again while playing, so the binding takes the new
    // phases and clock.
    void SetUpdateMode(int32_t mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeedValue(float speed) { m_Speed = speed; }
    bool IsVisible() const { return m_Visible; }
    void SetFireEvents(bool fire) { m_FireEvents = fire; }

    // ---- Script calls (AnimatorParameters.cpp) ----
    // The CRC-32 of the UTF-8 bytes as a signed value; 0 for null or empty.
    static int32_t StringToHash(const char* utf8, size_t length);
    // Outcome codes of the controller nodes (1 done, 2 wrong type, 4 no
    // such parameter, 8 not bound, 16 driven by a curve), ORed over every
    // node for bools and integers, the first node's for triggers; 64 when
    // the Animator plays no tree.
    uint32_t SetBool(int32_t hash, bool value);
    uint32_t SetInteger(int32_t hash, int32_t value);
    uint32_t SetTrigger(int32_t hash);
    uint32_t ResetTrigger(int32_t hash);
    // A goto request to every controller node (time -infinity: keep a state
    // that plays already); nothing without the own controller node.
    void PlayState(int32_t hash, int32_t layer, float normalizedTime);
    // Speeds of 0 or less (and NaN) stop the Animator.
    void SetSpeed(float value);

    // ---- Queries ----
    AnimatorControllerPlayable* GetControllerPlayable() const { return m_ControllerPlayable; }
    AnimationPlayable* GetRoot() const { return m_Root; }
    // The controller nodes of the played tree (filled on first use).
    const dynamic_array<AnimatorControllerPlayable*>& GetControllerPlayables();
    const AnimatorAvatarData& GetAvatarData() const { return m_AvatarData; }
    const AnimatorControllerBindings& GetControllerBindings() const { return m_ControllerBindings; }
    const AnimationPlayableEvaluationConstant& GetEvaluationConstant() const { return m_EvaluationConstant; }
    // The avatar constant in use (bindings made first when not ready).
    const kinovar::AvatarConstant* GetAvatarConstant();
    // For an Animator without a transform hierarchy whose frame pose is not
    // written yet: the avatar's default pose as global matrices, made with
    // allocator (release it with DestroySkeletonMatrixPose and the same
    // allocator); null otherwise.
    kinovar::SkeletonMatrixPose* GetDefaultSkinningPose(kinovar::memory::Allocator& allocator) const;
    JobFence& GetEvaluationFence() { return m_EvaluationFence; }
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    const Vector3f& GetAngularVelocity() const { return m_AngularVelocity; }
    const AnimatorTargetRequest& GetTargetRequest() const { return m_TargetRequest; }
    bool GetFireEvents() const { return m_FireEvents; }
    int32_t GetRecorderMode() const { return m_RecorderMode; }
    // The recorded event spans event firing consumes.
    const ClipEventRanges& GetPendingEvents() const { return m_PendingEvents; }
    const dynamic_array<int32_t>& GetObservedRenderers() const { return m_ObservedRenderers; }

    // Visibility set-up (the observed renderers' events).
    void SetupVisibility();

private:
    enum CallbackFlags : uint8_t
    {
        kInRootMotionStep = 2,
        kInIKStep = 4,
    };

    static void InitializeClassServices();
    void BuildAvatarData(const kinovar::AvatarConstant* constant);
    void ReleaseAvatarData();
    void BuildControllerBindings();
    void ReleaseControllerBindings();
    void CreateControllerPlayable();
    void DestroyControllerPlayable();
    void WriteBackDefaults();
    void RemoveVisibilityCallbacks();
    void SetVisible(bool visible);
    void WaitForEvaluationFence();
    bool IsMarkedAdded() const;
    static void OnRendererEvent(void* userData, Object* sender, int32_t eventKind);
    static void HandleModification(void* receiver, int32_t messageIndex, MessageData& data);

    // Pass steps (AnimatorUpdate.cpp).
    friend struct AnimatorUpdateStep;
    void AdoptRoot(Playable* playable);
    bool PrepareForPass();
    void EvaluateTree();
    void FireEvents();
    bool SendBehaviourMessages(uint32_t mask);
    void RootMotionStep();
    void WritePose();
    void WriteFlattenedPose();
    // "OnAnimatorIK" with the layer, then the IK behaviour messages.
    void IKCallback(int32_t layer);
    void WriteProperties(float deltaTime);

    AnimationPlayableEvaluationConstant m_EvaluationConstant;
    bool m_Visible;
    int32_t m_CullingMode;
    int32_t m_UpdateMode;
    uint8_t m_CallbackFlags;
    PPtr<AvatarReferenceTag> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    AnimatorAvatarData m_AvatarData;
    kinovar::memory::KinovarAllocator m_AvatarAllocator;
    AnimatorControllerBindings m_ControllerBindings;
    kinovar::memory::KinovarAllocator m_BindingsAllocator;
    JobFence m_EvaluationFence;
    Vector3f m_DeltaPosition;
    Quaternionf m_DeltaRotation;
    Vector3f m_Velocity;
    Vector3f m_AngularVelocity;
    int32_t m_TargetMatching;
    AnimatorTargetRequest m_TargetRequest;
    bool m_ApplyRootMotion;
    bool m_LinearVelocityBlending;
    float m_Speed;
    bool m_FireEvents;
    dynamic_array<int32_t> m_ObservedRenderers;
    dynamic_array<int32_t> m_AnimatedRenderers;
    UserList m_AvatarUsers;
    UserList m_ControllerUsers;
    kinovar::AvatarPlayback m_Recorder;
    int32_t m_RecorderMode;
    float m_RecorderStartTime;
    float m_RecorderStopTime;
    bool m_AllowConstantClipSamplingOptimization;
    bool m_HasTransformHierarchy;
    ClipEventRanges m_PendingEvents;
    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables;
    AnimationClipVector m_Clips;
    AnimatorControllerPlayable* m_ControllerPlayable;
    AnimationPlayable* m_Root;
    // The playables' own allocator (the controller node's storage).
    kinovar::memory::KinovarAllocator m_PlayableAllocator;
    // The pass's evaluation output record over the avatar output.
    kinovar::AnimationPlayableOutput m_EvaluationOutput;
    kinovar::ValueArray* m_ReferenceValues;
    const kinovar::AvatarConstant* m_CodeAvatarConstant = nullptr;
};
