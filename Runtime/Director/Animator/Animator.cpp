/*
 * Binds a GameObject's animation controller and avatar to its transform hierarchy and hands a
 * playable tree to the director. InitializeBindings is the centre: it tears down what exists, then
 * builds the avatar data, the controller bindings and the controller playable, in that order,
 * because each stage reads what the one before it made. Lifecycle calls, Rebind and graph changes
 * lead into it, while asset change messages, deactivation and destruction lead into ClearBindings.
 * Both allocators, the evaluation constant and the tree's memory hang together: the constant
 * points into the bindings, so it is refreshed or reset whenever they change. A separate part
 * subscribes to the hierarchy's renderers and derives one visible flag for culling.
 */
#include "Runtime/Director/Animator/Animator.h"

#include <cstring>

#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Director/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Director/Evaluation/ClipSampling.h"
#include "Runtime/Director/Human/AvatarRootSearch.h"
#include "Runtime/Director/Memory/MotionOutput.h"
#include "Runtime/Director/Memory/ValueArrays.h"
#include "Runtime/Director/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Renderer/Renderer.h"
#include "Runtime/Serialize/TransferPPtr.h"
#include "Runtime/Serialize/VersionedRead.h"
#include "Runtime/Transform/Transform.h"

IMPLEMENT_OBJECT_CLASS(Animator, false)

namespace
{
constexpr int32_t kAnimatorVersion = 3;
// The stored settings' meta flag (the four bools).
constexpr uint32_t kAnimatorSettingMetaFlag = 0x800000u;

kinovar::float4 ToFloat4(const Vector3f& v, float w)
{
    return kinovar::float4(v.x, v.y, v.z, w);
}

kinovar::float4 ToFloat4(const Quaternionf& q)
{
    return kinovar::float4(q.x, q.y, q.z, q.w);
}

// The character root from the transform's world pose.
kinovar::xform WorldXformOf(const Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    kinovar::xform x;
    x.t = ToFloat4(position, 0.0f);
    x.q = ToFloat4(rotation);
    // The w component differs by use: 0 for a position and 1 for a scale. OnTransformChanged
    // writes the same values, so both paths must stay alike.
    x.s = ToFloat4(transform.GetWorldScaleLossy(), 1.0f);
    return x;
}
}

// Only plain state is set here. There is no root, playable or binding until AwakeFromLoad or a
// setter runs InitializeBindings, so methods that use them test for null first.
Animator::Animator(int32_t memoryLabel, int32_t creationMode)
    : DirectorPlayer(memoryLabel, creationMode),
      m_EvaluationConstant(),
      m_Visible(false),
      m_CullingMode(kCullAlwaysAnimate),
      m_UpdateMode(kAnimatorUpdateNormal),
      m_CallbackFlags(0),
      m_AvatarAllocator(kMemAnimation),
      m_BindingsAllocator(kMemAnimation),
      m_DeltaPosition(0.0f, 0.0f, 0.0f),
      m_DeltaRotation(0.0f, 0.0f, 0.0f, 1.0f),
      m_Velocity(0.0f, 0.0f, 0.0f),
      m_AngularVelocity(0.0f, 0.0f, 0.0f),
      m_TargetMatching(-1),
      m_TargetRequest(),
      m_ApplyRootMotion(false),
      m_LinearVelocityBlending(false),
      m_Speed(1.0f),
      m_FireEvents(true),
      m_ObservedRenderers(kMemDynamicArray),
      m_AnimatedRenderers(kMemDynamicArray),
      m_AvatarUsers(this),
      m_ControllerUsers(this),
      m_Recorder(memoryLabel),
      m_RecorderMode(0),
      m_RecorderStartTime(0.0f),
      m_RecorderStopTime(0.0f),
      m_AllowConstantClipSamplingOptimization(true),
      m_HasTransformHierarchy(true),
      m_PendingEvents(kMemTempJobAlloc),
      m_ControllerPlayables(kMemAnimation),
      m_Clips(kMemDynamicArray),
      m_ControllerPlayable(nullptr),
      m_Root(nullptr),
      m_PlayableAllocator(kMemAnimation),
      m_EvaluationOutput(),
      m_ReferenceValues(nullptr)
{
}

Animator::~Animator()
{
    // Controller bindings go first because their value array and mask hang on the avatar output,
    // which ReleaseAvatarData destroys.
    ReleaseControllerBindings();
    ReleaseAvatarData();
    DestroyControllerPlayable();
}

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAnimatorVersion);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kAnimatorSettingMetaFlag);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kAnimatorSettingMetaFlag);
    // Pads after the two bools so that the next field starts on an aligned offset. The order of
    // the calls and of the Align steps is the stored layout, so moving one changes how existing
    // data is read.
    transfer.Align();
    // Decided at compile time, so the other transfer types never see the old field and never write
    // it.
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        // Older data chose the fixed steps by a flag.
        if (transfer.IsStoredVersionAtMost(2))
        {
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            // The check keeps the m_UpdateMode read above when the old field is absent; without
            // it, the local's false would force the normal mode. Stored true gives
            // kAnimatorUpdateAnimatePhysics.
            if (transfer.DidReadLastField())
                m_UpdateMode = animatePhysics ? kAnimatorUpdateAnimatePhysics : kAnimatorUpdateNormal;
        }
    }
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kAnimatorSettingMetaFlag);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization",
                      kAnimatorSettingMetaFlag);
    transfer.Align();
}

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kCullAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kAnimatorUpdateNormal;
    m_HasTransformHierarchy = true;
}

// ---- Class start-up ----

void Animator::HandleModification(void* receiver, int32_t, MessageData&)
{
    // A changed or deleted asset drops all bindings at once, since they hold raw pointers into the
    // controller's animation set. Nothing is rebuilt here; that waits for the next
    // InitializeBindings.
    static_cast<Animator*>(receiver)->ClearBindings();
}

void Animator::InitializeClass()
{
    RegisterMessageHandler(
        kClassAnimator, kTransformChanged,
        [](void* receiver, int32_t, MessageData& data) { static_cast<Animator*>(receiver)->OnTransformChanged(data.GetInt()); },
        kMessageIntParameter);
    for (const MessageIdentifier* message : {&kDidModifyAnimatorController, &kDidModifyMotion, &kDidDeleteMotion, &kDidModifyAvatar})
        RegisterMessageHandler(kClassAnimator, *message, &HandleModification, kMessageNoParameter);
    RegisterMessageHandler(
        kClassAnimator, kDidAddComponent,
        [](void* receiver, int32_t, MessageData& data) {
            Object* component = data.GetPointer<Object>();
            // A new component matters only if it is a renderer, as it then has to join the
            // observed set. SetupVisibility rescans the whole hierarchy and does not append the
            // one component.
            if (component != nullptr && IsDerivedFrom(component->GetClassID(), kClassRenderer))
                static_cast<Animator*>(receiver)->SetupVisibility();
        },
        kDidAddComponent.parameterType);
    InitializeClassServices();
}

// ---- Lifecycle ----

void Animator::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // An existing controller playable is taken up as the root before binding, so that
    // ClearBindings also invalidates its memory. On an inactive GameObject, InitializeBindings and
    // SetupVisibility return early and leave the animator unbound.
    m_Root = m_ControllerPlayable;
    InitializeBindings();
    SetupVisibility();
}

bool Animator::IsMarkedAdded() const
{
    return IsAddedToManager();
}

void Animator::AddToManager()
{
    if (m_ControllerPlayable != nullptr)
        Play(m_ControllerPlayable, nullptr);
    // Memory is laid out from the evaluation constant, so it can be allocated only once the
    // bindings are complete. Otherwise OnGraphChanged or CreateControllerPlayable allocates it
    // later.
    if (m_Root != nullptr && HasCompleteBindings())
        AllocateAnimationPlayableMemory(*m_Root, m_EvaluationConstant);
}

void Animator::RemoveFromManager()
{
    if (!IsMarkedAdded())
        Stop();
}

void Animator::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    m_AnimatedRenderers.clear();
    // The controller playable itself survives: ClearBindings only detaches its controller, and
    // CreateControllerPlayable reuses the node after reactivation.
    ClearBindings();
    RemoveVisibilityCallbacks();
}

void Animator::CleanupBeforeDestroy()
{
    m_AvatarUsers.Clear();
    m_ControllerUsers.Clear();
    // Comes before the tree is destroyed because ClearBindings waits for the evaluation jobs and
    // still calls into m_Root and m_ControllerPlayable.
    ClearBindings();
    DestroyControllerPlayable();
    // The renderers hold this object as raw user data, so a subscription left behind would call
    // into freed memory.
    RemoveVisibilityCallbacks();
    Super::CleanupBeforeDestroy();
}

void Animator::DestroyControllerPlayable()
{
    if (m_ControllerPlayable == nullptr)
        return;
    // Playback stops only when the controller's tree is the one in use; a different root stays in
    // place and keeps playing.
    if (m_Root == m_ControllerPlayable)
    {
        Stop();
        m_Root = nullptr;
    }
    // Tree memory is released while the nodes still exist, since the release starts from the node
    // that DestroyTree frees next.
    ReleaseAnimationPlayableTree(*m_ControllerPlayable);
    m_ControllerPlayable->DestroyTree(m_PlayableAllocator);
    m_ControllerPlayable = nullptr;
    // The cached list holds raw pointers to nodes of the destroyed tree.
    m_ControllerPlayables.clear();
}

// ---- Director overrides ----

void Animator::GetPhaseCallbacks(dynamic_array<DirectorPhaseCallbackEntry>& callbacks)
{
    const bool physics = m_UpdateMode == kAnimatorUpdateAnimatePhysics;
    // Writing takes the phase right after evaluation: 0 then 1 for physics updates, 3 then 4 for
    // the other modes. SetUpdatePhase repeats the 0 and 3, so the two must change together.
    callbacks.push_back(DirectorPhaseCallbackEntry{&Animator::EvaluationPass, physics ? 0 : 3});
    callbacks.push_back(DirectorPhaseCallbackEntry{&Animator::WritePass, physics ? 1 : 4});
}

int32_t Animator::GetTimeUpdateMode() const
{
    // Physics updates run on scaled game time, just like the normal mode; only the unscaled mode
    // leaves it.
    return m_UpdateMode == kAnimatorUpdateUnscaledTime ? kDirectorTimeUnscaled : kDirectorTimeGameTimeScaled;
}

void Animator::SetUpdatePhase()
{
    // A started binding keeps its phase. This is why SetUpdateMode stops and replays the tree and
    // does not just change the number.
    if (m_Binding != nullptr && !m_Binding->started)
        m_Binding->updatePhase = m_UpdateMode == kAnimatorUpdateAnimatePhysics ? 0 : 3;
}

void Animator::OnGraphChanged(const PlayerFrameInfo&, Playable*, int32_t)
{
    if (m_Root == nullptr)
        return;
    // ClearBindings leaves the playable with a null controller. A graph change that arrives in
    // that state ends here, so it does not start a rebuild.
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->GetController() == nullptr)
        return;
    // The bindings depend on the controller's clips, not on the tree's
    // shape: a state change only needs memory for the nodes it added.
    if (!HasCompleteBindings())
    {
        // Must precede InitializeBindings, which frees the bindings and the values that the
        // write-back reads.
        WriteBackDefaults();
        InitializeBindings();
    }
    if (m_Root != nullptr && HasCompleteBindings())
        AllocateAnimationPlayableMemory(*m_Root, m_EvaluationConstant);
}

void Animator::OnTransformChanged(int32_t flags)
{
    // Before the avatar memory exists there is nothing to update; BuildAvatarData takes the full
    // world pose when it creates it.
    if (!m_AvatarData.m_IsReady || m_AvatarData.m_AvatarMemory == nullptr)
        return;
    const Transform& transform = GetGameObject().GetTransform();
    kinovar::xform& x = m_AvatarData.m_AvatarMemory->m_AvatarX;
    // Bit 1 stands for position, 2 for rotation and 8 for scale. With flags 9, the pose is fetched
    // because 9 & 3 is 1, then x.t and x.s are written and x.q keeps its old value.
    if ((flags & 3) != 0)
    {
        Vector3f position;
        Quaternionf rotation;
        transform.GetPositionAndRotation(position, rotation);
        if ((flags & 1) != 0)
            x.t = ToFloat4(position, 0.0f);
        if ((flags & 2) != 0)
            x.q = ToFloat4(rotation);
    }
    if ((flags & 8) != 0)
        x.s = ToFloat4(transform.GetWorldScaleLossy(), 1.0f);
}

const dynamic_array<int32_t>* Animator::GetStateMachineBehaviours() const
{
    if (m_Controller.IsNull() || m_ControllerPlayable == nullptr)
        return nullptr;
    // Points into the playable, so it must not be kept past DestroyControllerPlayable.
    return &m_ControllerPlayable->GetStateMachineBehaviours();
}

// ---- Settings ----

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    // Setting the same controller again is a no-op, so the running state machine is not reset.
    if (PPtr<RuntimeAnimatorController>(controller) == m_Controller)
        return;
    m_Controller = controller;
    Rebind();
}

void Animator::SetCullingMode(int32_t mode)
{
    m_CullingMode = mode;
    SetupVisibility();
}

void Animator::SetUpdateMode(int32_t mode)
{
    if (mode == m_UpdateMode)
        return;
    m_UpdateMode = mode;
    // Outside play, or with nothing added or no root, storing the mode is enough: the phase and
    // clock are derived from it when asked for.
    if (IsWorldPlaying() && IsMarkedAdded() && m_Root != nullptr)
    {
        Stop();
        Play(m_Root, nullptr);
    }
}

void Animator::Rebind()
{
    // Forgets whatever tree was in use. With a controller, CreateControllerPlayable sets the root
    // again; without one, the animator ends up with none.
    m_Root = nullptr;
    InitializeBindings();
    SetupVisibility();
}

const dynamic_array<AnimatorControllerPlayable*>& Animator::GetControllerPlayables()
{
    // An empty list doubles as "not collected yet", so a tree without controller playables is
    // walked again on each call. Every change to the tree's nodes must clear the list, as
    // ClearBindings does.
    if (m_ControllerPlayables.empty() && m_Root != nullptr)
    {
        AnimationPlayableList found(kMemTempAlloc);
        m_Root->CollectControllerPlayables(found);
        for (AnimationPlayable* node : found)
            m_ControllerPlayables.push_back(static_cast<AnimatorControllerPlayable*>(node));
    }
    return m_ControllerPlayables;
}

kinovar::SkeletonMatrixPose* Animator::GetDefaultSkinningPose(kinovar::memory::Allocator& allocator) const
{
    const AnimatorAvatarData& data = m_AvatarData;
    const kinovar::AvatarConstant* avatar = data.m_AvatarConstant;
    // Returns null once the avatar memory reports an evaluated skeleton pose, so the default pose
    // serves only until then.
    if (avatar == nullptr || data.m_AvatarOutput == nullptr || data.m_AvatarOutput->m_SkeletonMatrixPose == nullptr ||
        data.m_AvatarMemory == nullptr || data.m_AvatarMemory->m_SkeletonPoseOutputReady ||
        avatar->m_AvatarSkeleton.IsNull() || avatar->m_DefaultPose.IsNull())
        return nullptr;
    const kinovar::Skeleton& skeleton = *avatar->m_AvatarSkeleton;
    kinovar::SkeletonMatrixPose* local = kinovar::CreateSkeletonMatrixPose(skeleton, allocator);
    kinovar::SkeletonMatrixPose* global = kinovar::CreateSkeletonMatrixPose(skeleton, allocator);
    // The default pose is turned into local matrices, then chained through the skeleton into
    // global ones. The local set is scratch and is freed on both paths; the global set passes to
    // the caller, who must free it with the same allocator.
    if (local != nullptr && global != nullptr)
    {
        kinovar::SkeletonPoseToMatrices(*avatar->m_DefaultPose, *local);
        kinovar::LocalToGlobalMatrices(skeleton, *local, *global);
    }
    else
    {
        kinovar::DestroySkeletonMatrixPose(global, allocator);
        global = nullptr;
    }
    kinovar::DestroySkeletonMatrixPose(local, allocator);
    return global;
}

void Animator::SetAvatarConstant(const kinovar::AvatarConstant* constant)
{
    if (constant == m_CodeAvatarConstant)
        return;
    // Runs while the old constant is still in place, since the avatar data may point at it. The
    // new pointer is stored, not copied, so the caller must keep it alive while it is set; it
    // takes effect at the next InitializeBindings.
    ClearBindings();
    m_CodeAvatarConstant = constant;
}

const kinovar::AvatarConstant* Animator::GetAvatarConstant()
{
    // Builds on demand, and as a full InitializeBindings it also rebuilds the controller side. On
    // an inactive GameObject that returns early, so the result can still be null.
    if (!m_AvatarData.m_IsReady)
        InitializeBindings();
    return m_AvatarData.m_AvatarConstant;
}

void Animator::WaitForEvaluationFence()
{
    if (m_EvaluationFence.IsEmpty())
        return;
    // Evaluation jobs use the bindings and avatar buffers, so anything that frees those has to
    // come through here first. Clearing the fence lets the next call return at once.
    GetJobQueue().WaitForJobGroup(m_EvaluationFence, true);
    m_EvaluationFence.Clear();
}

// ---- Bindings ----

void Animator::InitializeBindings()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Makes a rebuild start from nothing, so repeated calls neither leak nor register the
    // controller twice.
    ClearBindings();
    // No avatar asset class exists here: an Animator plays on a rig given in
    // code, else on the default avatar constant.
    BuildAvatarData(m_CodeAvatarConstant);
    BuildControllerBindings();
    CreateControllerPlayable();
    // Material properties animated per renderer are not recorded: the
    // build animates none (no material property curves bind).
    m_AnimatedRenderers.clear();
}

void Animator::BuildAvatarData(const kinovar::AvatarConstant* constant)
{
    kinovar::memory::Allocator& allocator = m_AvatarAllocator;
    AnimatorAvatarData& data = m_AvatarData;
    if (constant == nullptr)
    {
        constant = kinovar::CreateDefaultAvatarConstant(allocator);
        // Marks the default constant as ours to free. A constant set in code leaves the flag
        // false, and ReleaseAvatarData then leaves it alone.
        data.m_OwnsAvatarConstant = constant != nullptr;
    }
    data.m_AvatarConstant = constant;
    if (constant == nullptr)
        return;
    data.m_AvatarInput = kinovar::CreateAvatarInput(*constant, allocator);
    data.m_AvatarOutput = kinovar::CreateAvatarOutput(*constant, m_HasTransformHierarchy, m_ApplyRootMotion, allocator);
    data.m_AvatarMemory = kinovar::CreateAvatarMemory(*constant, allocator);
    data.m_AvatarWorkspace = kinovar::CreateAvatarWorkspace(*constant, allocator);
    Transform& own = GetGameObject().GetTransform();
    // The animator's own transform is the fallback when the skeleton is empty or the search finds
    // no match.
    data.m_AvatarRoot = &own;
    if (!constant->m_AvatarSkeleton.IsNull() && constant->m_AvatarSkeleton->m_Node.count > 0)
    {
        if (Transform* found = kinovar::FindAvatarRoot(*constant->m_AvatarSkeleton, constant->m_SkeletonNameIDArray, own,
                                                       m_HasTransformHierarchy))
            data.m_AvatarRoot = found;
    }
    Transform& root = *data.m_AvatarRoot;
    data.m_SkeletonBindings = m_HasTransformHierarchy ? kinovar::CreateSkeletonTransformBinding(root, *constant, allocator)
                                                      : kinovar::CreateExposedTransformBinding(root, *constant, allocator);
    // Taken from the animator's own transform even when the avatar root is a different one, which
    // matches what OnTransformChanged maintains.
    if (data.m_AvatarMemory != nullptr)
        data.m_AvatarMemory->m_AvatarX = WorldXformOf(own);
    // All five parts are needed. After a partial failure the parts that were made stay in
    // m_AvatarData until ReleaseAvatarData frees them, while callers that test m_IsReady see the
    // avatar as missing.
    data.m_IsReady = data.m_AvatarInput != nullptr && data.m_AvatarOutput != nullptr && data.m_AvatarMemory != nullptr &&
                     data.m_AvatarWorkspace != nullptr && data.m_SkeletonBindings != nullptr;
}

void Animator::ReleaseAvatarData()
{
    kinovar::memory::Allocator& allocator = m_AvatarAllocator;
    AnimatorAvatarData& data = m_AvatarData;
    // Frees in the reverse order of creation, with the constant last because the other parts were
    // built from it.
    kinovar::DestroySkeletonTransformBinding(data.m_SkeletonBindings, allocator);
    kinovar::DestroyAvatarWorkspace(data.m_AvatarWorkspace, allocator);
    kinovar::DestroyAvatarMemory(data.m_AvatarMemory, allocator);
    kinovar::DestroyAvatarOutput(data.m_AvatarOutput, allocator);
    kinovar::DestroyAvatarInput(data.m_AvatarInput, allocator);
    if (data.m_OwnsAvatarConstant)
        kinovar::DestroyAvatarConstant(const_cast<kinovar::AvatarConstant*>(data.m_AvatarConstant), allocator);
    // Nulls every pointer and the ready flag, so a later release finds nothing to free twice.
    data = AnimatorAvatarData();
}

void Animator::BuildControllerBindings()
{
    RuntimeAnimatorController* controller = m_Controller;
    if (controller == nullptr || !m_AvatarData.m_IsReady)
        return;
    // Registered before the animation set is checked, so a controller without a usable set is
    // still linked to this animator. ClearBindings removes the link.
    controller->GetUserList().AddUser(m_ControllerUsers);
    controller->RefreshAnimationSet();
    const kinovar::AnimationSetBindings* set = controller->GetAnimationSet();
    if (set == nullptr || set->animationSet == nullptr)
        return;
    // Also clears m_Values and m_ValueMask on the avatar output, which are overwritten further
    // down and would otherwise leak.
    ReleaseControllerBindings();
    kinovar::memory::Allocator& allocator = m_BindingsAllocator;
    Transform& root = *m_AvatarData.m_AvatarRoot;
    const kinovar::AvatarConstant& avatar = *m_AvatarData.m_AvatarConstant;
    const kinovar::ControllerConstant* constant = controller->GetControllerConstant();
    // With a transform hierarchy, curves bind to real transforms under the root. Without one, the
    // variant also needs the skeleton binding, which covers just the exposed transforms.
    kinovar::BoundCurveSet* bindings =
        m_HasTransformHierarchy
            ? kinovar::CreateBoundCurveSet(*set, root, avatar, constant, m_AllowConstantClipSamplingOptimization, allocator)
            : kinovar::CreateBoundCurveSetOptimized(*set, root, avatar, constant, *m_AvatarData.m_SkeletonBindings,
                                                    m_AllowConstantClipSamplingOptimization, allocator);
    if (bindings == nullptr || bindings->valueMemory == nullptr || bindings->valueMemory->valueConstant == nullptr)
    {
        kinovar::DestroyBoundCurveSet(bindings, allocator);
        return;
    }
    // Stored in the member before the output is allocated, so that the failure path below can undo
    // everything with ReleaseControllerBindings.
    m_ControllerBindings.m_AnimationSet = set;
    m_ControllerBindings.m_Bindings = bindings;
    m_ControllerBindings.m_AnimationSetMemory = kinovar::CreateAnimationSetMemory(*set->animationSet, true, allocator);

    // The output the tree evaluates into: values for the bound table, filled
    // with its defaults, their mask, and a motion output when there is root
    // motion to carry.
    kinovar::AvatarOutput& output = *m_AvatarData.m_AvatarOutput;
    // Values and mask belong to the avatar output and so come from the avatar allocator, while
    // m_ReferenceValues comes from the bindings allocator. ReleaseControllerBindings frees each
    // with its own; mixing them would return memory to the wrong one.
    kinovar::memory::Allocator& outputAllocator = m_AvatarAllocator;
    const kinovar::ValueArrayConstant& table = *bindings->valueMemory->valueConstant;
    output.m_Values = kinovar::CreateValueArray(table, outputAllocator);
    output.m_ValueMask = kinovar::CreateValueArrayMask(table, outputAllocator);
    if (output.m_Values != nullptr && bindings->valueMemory->values != nullptr)
        kinovar::CopyValueArray(*bindings->valueMemory->values, *output.m_Values);
    m_ReferenceValues = kinovar::CreateValueArray(table, allocator);
    // CreateAvatarOutput may already have made a motion output, which is then kept. Otherwise one
    // is needed for a human avatar, for a root motion bone (an index other than -1) or for clips
    // that carry root motion.
    if (output.m_MotionOutput == nullptr &&
        (avatar.IsHuman() || avatar.m_RootMotionBoneIndex != -1 || set->animationSet->m_HasRootMotion))
    {
        void* storage = outputAllocator.Allocate(sizeof(kinovar::MotionOutput), alignof(kinovar::MotionOutput));
        if (storage != nullptr)
        {
            output.m_MotionOutput = new (storage) kinovar::MotionOutput();
            kinovar::MotionOutputReset(*output.m_MotionOutput);
        }
    }
    if (output.m_Values == nullptr || output.m_ValueMask == nullptr || m_ReferenceValues == nullptr)
    {
        ReleaseControllerBindings();
        return;
    }
    RefreshEvaluationConstant();
}

void Animator::ReleaseControllerBindings()
{
    kinovar::memory::Allocator& allocator = m_BindingsAllocator;
    // The motion output is left in place, as it belongs to the avatar output and goes with it. If
    // the avatar output is already gone, there are no values to free here.
    if (m_AvatarData.m_AvatarOutput != nullptr)
    {
        kinovar::AvatarOutput& output = *m_AvatarData.m_AvatarOutput;
        kinovar::DestroyValueArray(output.m_Values, m_AvatarAllocator);
        kinovar::DestroyValueArrayMask(output.m_ValueMask, m_AvatarAllocator);
        output.m_Values = nullptr;
        output.m_ValueMask = nullptr;
    }
    kinovar::DestroyValueArray(m_ReferenceValues, allocator);
    m_ReferenceValues = nullptr;
    kinovar::DestroyAnimationSetMemory(m_ControllerBindings.m_AnimationSetMemory, allocator);
    kinovar::DestroyBoundCurveSet(m_ControllerBindings.m_Bindings, allocator);
    m_ControllerBindings = AnimatorControllerBindings();
    // The constant holds raw pointers into the bindings just destroyed, so it is emptied with
    // them.
    m_EvaluationConstant = AnimationPlayableEvaluationConstant();
}

void Animator::RefreshEvaluationConstant()
{
    const kinovar::BoundCurveSet* bindings = m_ControllerBindings.m_Bindings;
    if (bindings == nullptr || m_ControllerBindings.m_AnimationSet == nullptr)
    {
        m_EvaluationConstant = AnimationPlayableEvaluationConstant();
        return;
    }
    const kinovar::AnimationSet& set = *m_ControllerBindings.m_AnimationSet->animationSet;
    const kinovar::BoundValueMemory& values = *bindings->valueMemory;
    const kinovar::AvatarConstant* avatar = m_AvatarData.m_AvatarConstant;
    AnimationPlayableEvaluationConstant& constant = m_EvaluationConstant;
    // These are borrowed pointers, not copies: they stay valid only as long as the bindings, the
    // animation set and the avatar constant do.
    constant.m_ValueArrayConstant = values.valueConstant;
    constant.m_DefaultValues = values.values;
    constant.m_Avatar = avatar;
    constant.m_SkeletonIndices = values.skeletonIndices;
    constant.m_SkeletonNodeCount = values.skeletonNodeCount;
    constant.m_Clips = set.m_ClipArray;
    constant.m_ClipCount = set.m_ClipCount;
    constant.m_GravityWeightIndex = set.m_GravityWeightIndex;
    constant.m_IntegerRemapStride = set.m_IntegerRemapStride;
    constant.m_UseStoredCurveCount = true;
    const bool human = avatar != nullptr && avatar->IsHuman();
    // A human avatar never sets this flag. For a non-human one either source is enough: bone index
    // -1 with m_HasRootMotion true still gives true.
    constant.m_RootMotion = !human && ((avatar != nullptr && avatar->m_RootMotionBoneIndex != -1) || set.m_HasRootMotion);
    constant.m_Humanoid = human;
    constant.m_SingleHumanPose = m_AvatarData.m_AvatarInput != nullptr && m_AvatarData.m_AvatarInput->m_SingleHumanPose;
}

void Animator::CreateControllerPlayable()
{
    RuntimeAnimatorController* controller = m_Controller;
    if (controller != nullptr)
    {
        if (m_ControllerPlayable == nullptr)
            m_ControllerPlayable = AnimationPlayable::Create<AnimatorControllerPlayable>(m_PlayableAllocator);
        if (m_ControllerPlayable == nullptr)
            return;
        m_ControllerPlayable->SetController(controller);
        m_Root = m_ControllerPlayable;
        m_ControllerPlayable->CreateStateMachineBehaviours(this);
        // Played again only when the binding does not hold this tree yet.
        if (IsMarkedAdded() && (m_Binding == nullptr || m_Binding->playables.empty() || m_Binding->playables[0] != m_Root))
            Play(m_Root, nullptr);
        AnimationLayerMixerPlayable* layers = m_ControllerPlayable->GetLayerMixer();
        const kinovar::AnimationSet* set =
            m_ControllerBindings.m_AnimationSet != nullptr ? m_ControllerBindings.m_AnimationSet->animationSet : nullptr;
        const kinovar::BoundValueMemory* values =
            m_ControllerBindings.m_Bindings != nullptr ? m_ControllerBindings.m_Bindings->valueMemory : nullptr;
        // Layers past the end of the bound data get defaults: with 3 mixer inputs and 2 layers in
        // both the set and the value memory, input 2 has no mask and counts as a root motion
        // layer.
        for (int32_t i = 0; layers != nullptr && set != nullptr && i < layers->GetInputCount(); ++i)
        {
            LayerMixerLayerInfo& info = layers->GetLayerInfo(i);
            info.m_LayerValueMask = uint32_t(i) < set->m_LayerCount && set->m_LayerMaskArray != nullptr
                                        ? set->m_LayerMaskArray[i]
                                        : nullptr;
            info.m_RootMotionLayer = values != nullptr && values->layerRootMotion != nullptr && uint32_t(i) < values->layerCount
                                         ? values->layerRootMotion[i] != 0
                                         : true;
        }
    }
    else if (m_Root != nullptr)
        m_Root->CreateStateMachineBehaviours(this);
    RefreshEvaluationConstant();
    if (m_Root != nullptr && HasCompleteBindings())
        AllocateAnimationPlayableMemory(*m_Root, m_EvaluationConstant);
    // Refills the cache that ClearBindings emptied, now that the tree is final.
    GetControllerPlayables();
}

void Animator::ClearBindings()
{
    // Sent first, while the bindings still exist, so that listeners can let go of what they took
    // from them.
    InvokeEvent(kAnimatorClearEvent);
    // Has to finish before the two releases, or a running job would read freed buffers.
    WaitForEvaluationFence();
    // Needs the avatar output to reach the value array, so it cannot follow ReleaseAvatarData.
    ReleaseControllerBindings();
    ReleaseAvatarData();
    m_Clips.clear();
    if (m_ControllerPlayable != nullptr)
    {
        m_ControllerPlayable->ReleaseScriptingHandle();
        m_ControllerPlayable->SetController(nullptr);
    }
    if (m_Root != nullptr)
        m_Root->InvalidateMemory();
    m_ControllerPlayables.clear();
    // An animator that is still added keeps its tree playing through a rebuild; otherwise playback
    // ends here.
    if (!IsMarkedAdded())
        Stop();
    m_AvatarUsers.Clear();
    m_ControllerUsers.Clear();
}

void Animator::WriteBackDefaults()
{
    const kinovar::BoundCurveSet* bindings = m_ControllerBindings.m_Bindings;
    // Without an evaluated output there is nothing to write back, which is the case after
    // ClearBindings.
    if (bindings == nullptr || m_AvatarData.m_AvatarOutput == nullptr || m_AvatarData.m_AvatarOutput->m_Values == nullptr)
        return;
    kinovar::WriteBoundFloats(*bindings, *m_AvatarData.m_AvatarOutput->m_Values);
    kinovar::WriteBoundObjectReferences(*bindings, *m_AvatarData.m_AvatarOutput->m_Values);
    if (bindings->valueMemory != nullptr && bindings->valueMemory->values != nullptr)
    {
        // Transforms are given the bound table's default values, relative to the avatar root, and
        // the changes are then applied from the animator's own transform.
        kinovar::WriteTransformCurves(*bindings, *bindings->valueMemory->values, *m_AvatarData.m_AvatarRoot);
        kinovar::ApplyTransformChanges(GetGameObject().GetTransform());
    }
}

// ---- Visibility ----

void Animator::RemoveVisibilityCallbacks()
{
    for (int32_t id : m_ObservedRenderers)
    {
        // Renderers are kept as instance IDs, so one that has been destroyed resolves to null and
        // is skipped.
        if (Object* renderer = InstanceIDToObject(id))
            renderer->RemoveEvent(&Animator::OnRendererEvent, this);
    }
    m_ObservedRenderers.clear();
}

void Animator::SetupVisibility()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    // Dropping the old subscriptions first keeps a rescan from subscribing to the same renderer
    // twice.
    RemoveVisibilityCallbacks();
    if (m_CullingMode == kCullAlwaysAnimate)
    {
        // In this mode visibility is constant, so no renderer needs to be observed.
        m_Visible = true;
        return;
    }
    // Every renderer of the hierarchy, depth first.
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(&GetGameObject().GetTransform());
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        GameObject& object = transform->GetGameObject();
        for (int32_t i = 0; i < object.GetComponentCount(); ++i)
        {
            Component& component = object.GetComponentAtIndex(i);
            if (!IsDerivedFrom(component.GetClassID(), kClassRenderer))
                continue;
            m_ObservedRenderers.push_back(component.GetInstanceID());
            component.AddEvent(&Animator::OnRendererEvent, this);
        }
        // Children are pushed last to first because the stack pops from the back: for children A,
        // B, C the order pushed is C, B, A, and A is visited next.
        for (int32_t c = transform->GetChildrenCount() - 1; c >= 0; --c)
            pending.push_back(&transform->GetChild(c));
    }
    // With no renderer, no event could ever change the flag, so it is set here. If some were
    // found, m_Visible keeps its old value until the first event.
    if (m_ObservedRenderers.empty())
        m_Visible = false;
}

void Animator::OnRendererEvent(void* userData, Object* sender, int32_t eventKind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    if (eventKind == kBecameVisibleEvent)
    {
        // One visible renderer is enough, so the others need no check.
        animator.SetVisible(true);
        return;
    }
    if (eventKind == kWillDestroyEvent && sender != nullptr)
    {
        dynamic_array<int32_t>& observed = animator.m_ObservedRenderers;
        for (size_t i = 0; i < observed.size(); ++i)
        {
            if (observed[i] == sender->GetInstanceID())
            {
                // Removes by moving the last ID into the gap, as order does not matter: taking 7
                // out of [7, 9, 4] leaves [4, 9].
                observed[i] = observed[observed.size() - 1];
                observed.resize_uninitialized(observed.size() - 1);
                break;
            }
        }
    }
    // Any other event may mean the last visible renderer is gone, so the answer is recomputed over
    // all that remain.
    bool any = false;
    for (int32_t id : animator.m_ObservedRenderers)
    {
        Renderer* renderer = dynamic_object_cast<Renderer>(InstanceIDToObject(id));
        // A renderer about to be destroyed can still resolve by ID and report itself visible, so
        // the sender is ruled out. One with scene handle -1 does not count either.
        if (renderer != nullptr && renderer != (eventKind == kWillDestroyEvent ? sender : nullptr) &&
            renderer->GetSceneHandle() != -1 && renderer->IsVisibleInScene())
            any = true;
    }
    animator.SetVisible(any);
}
