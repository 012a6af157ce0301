// The Animator's two passes: evaluation (the tree into the avatar output,
// root motion, animation events, state machine behaviour messages, the
// character moved) and writing (the pose and the animated values onto the
// game objects).
#include <algorithm>
#include <cmath>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationMath.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Animator/AvatarSteps.h"
#include "Runtime/Director/Bindings/SkeletonTransformBinding.h"
#include "Runtime/Director/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Director/Memory/MotionOutput.h"
#include "Runtime/Director/Memory/ValueArrays.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The record "OnAnimatorMoveBuiltin" carries (the bodies' handlers read it).
struct AnimatorRootMotionRecord
{
    Vector3f deltaPosition;
    Quaternionf rotation;
    float gravityWeight;
    // A handler of the built-in message sets this through the record's pointer to say it has
    // placed the character. RootMotionStep then leaves the transform alone.
    bool handled;
};

// Sets bits 0 to 65, so nothing of the human pose is masked out. EvaluateTree keeps the result in
// a function static, so the loop runs once and not per evaluation.
kinovar::HumanPoseMask FullHumanPoseMaskForPass()
{
    kinovar::HumanPoseMask mask;
    for (uint32_t bit = 0; bit < 66; ++bit)
        mask.Set(bit, true);
    return mask;
}

Vector3f ToVector3(const kinovar::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Copies the components as they are. The callers here normalize first, so a new caller has to do
// the same if it needs a unit rotation.
Quaternionf ToQuaternion(const kinovar::float4& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// Restores the previous setting however the pass leaves.
class DeferDestruction
{
public:
    DeferDestruction() : m_Previous(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    // Putting back the saved value, not simply false, matters when passes nest. A handler can make
    // an Animator visible, which runs a second Update inside the first; the inner one then
    // restores true and the outer pass keeps its deferral.
    ~DeferDestruction() { SetDisableImmediateDestruction(m_Previous); }
    DeferDestruction(const DeferDestruction&) = delete;
    DeferDestruction& operator=(const DeferDestruction&) = delete;

private:
    bool m_Previous;
};
}

// The write pass's humanoid steps, over the Animator's private state.
struct AnimatorUpdateStep
{
    // The most layers among the Animator's bound controller nodes.
    static int32_t LayerCount(Animator& animator)
    {
        // Unbound nodes do not count, and without a bound controller the result is 0, which asks
        // for no IK rounds. Two bound nodes with 2 and 4 layers give 4.
        int32_t count = 0;
        for (AnimatorControllerPlayable* node : animator.GetControllerPlayables())
            if (node->IsBound())
                count = std::max(count, node->GetLayerCount());
        return count;
    }
    static bool WantsIK(Animator& animator, int32_t layer)
    {
        // One controller node with the layer's IK pass on is enough. The write pass counts its
        // rounds by the humanoid with the most layers, so the layer asked for may not exist in
        // this Animator's nodes. Both the node's and the constant's layer counts are therefore
        // checked before the array is indexed.
        for (AnimatorControllerPlayable* node : animator.GetControllerPlayables())
        {
            if (!node->IsBound() || node->GetLayerCount() <= layer || node->GetController() == nullptr)
                continue;
            const kinovar::ControllerConstant* constant = node->GetController()->GetControllerConstant();
            if (constant != nullptr && uint32_t(layer) < constant->m_LayerArray.count &&
                !constant->m_LayerArray[uint32_t(layer)].IsNull() && constant->m_LayerArray[uint32_t(layer)]->m_IKPass)
                return true;
        }
        return false;
    }
    static void Retarget(Animator& animator)
    {
        AnimatorAvatarData& data = animator.m_AvatarData;
        const kinovar::ControllerConstant* constant =
            animator.m_Controller.IsNull() || animator.m_ControllerPlayable == nullptr
                ? nullptr
                : animator.m_Controller->GetControllerConstant();
        // Holds when the input asks for a single pose, when there is no controller constant to
        // read, or when the controller has exactly one layer.
        const bool singlePose = data.m_AvatarInput->m_SingleHumanPose || constant == nullptr ||
                                constant->m_LayerArray.count == 1;
        kinovar::RetargetHumanPose(*data.m_AvatarConstant, *data.m_AvatarInput, *data.m_AvatarOutput,
                                   *data.m_AvatarMemory, *data.m_AvatarWorkspace, singlePose);
    }
    static void Solve(Animator& animator)
    {
        // IK callbacks run between solves and may have cleared the bindings, so they are asked for
        // again before the avatar data is touched.
        if (!animator.HasCompleteBindings())
            return;
        AnimatorAvatarData& data = animator.m_AvatarData;
        kinovar::AvatarWorkspace& workspace = *data.m_AvatarWorkspace;
        if (!workspace.m_RunIKStep)
            return;
        kinovar::EvaluateIKStep(*data.m_AvatarConstant, *data.m_AvatarInput, *data.m_AvatarOutput, *data.m_AvatarMemory,
                                workspace, workspace.m_ComputeHints);
        // Has to follow the IK step, so that the skeleton that gets written contains the solved
        // limbs.
        kinovar::WriteSkeletonOutput(*data.m_AvatarConstant, *data.m_AvatarInput, *data.m_AvatarOutput,
                                     data.m_AvatarMemory->m_AvatarX, workspace);
    }
    static void WriteIfFlagged(Animator& animator)
    {
        if (!animator.HasCompleteBindings() || !animator.m_AvatarData.m_AvatarWorkspace->m_AnimatorFlag)
            return;
        // The flag marks a pose still owed to the transforms. Taking it down here keeps the last
        // sweep of the write pass, which covers all selected Animators, from writing a humanoid's
        // pose a second time.
        animator.m_AvatarData.m_AvatarWorkspace->m_AnimatorFlag = false;
        animator.WritePose();
    }
};

void Animator::EvaluationPass(const dynamic_array<BindingEntry>& entries)
{
    Update(entries, true, false, false);
}

void Animator::WritePass(const dynamic_array<BindingEntry>& entries)
{
    Update(entries, false, true, false);
}

void Animator::AdoptRoot(Playable* playable)
{
    // A null playable, the current root or a node that is not an animation node leaves the tree as
    // it is. The IsAnimationNode test is also what makes the static_cast below valid.
    if (playable == nullptr || playable == m_Root || !playable->IsAnimationNode())
        return;
    // The old root was the Animator's own controller node, so a new tree replaces the controller
    // altogether: its reference, its bindings and its node go. The null test is needed because two
    // null pointers would compare equal. Bindings are then incomplete, which makes PrepareForPass
    // build them again for the new root.
    if (m_Root != nullptr && m_Root == m_ControllerPlayable)
    {
        m_Controller = PPtr<RuntimeAnimatorController>();
        ClearBindings();
        DestroyControllerPlayable();
    }
    m_Root = static_cast<AnimationPlayable*>(playable);
}

bool Animator::PrepareForPass()
{
    if (!HasCompleteBindings())
        InitializeBindings();
    // The speed is handed on at each pass, so a change to m_Speed takes effect at the next one
    // without further bookkeeping.
    if (!m_Controller.IsNull() && m_ControllerPlayable != nullptr)
        m_ControllerPlayable->SetSpeed(m_Speed);
    // Asked again because InitializeBindings may not have succeeded; the passes skip an Animator
    // for which this is false.
    return HasCompleteBindings();
}

void Animator::Update(const dynamic_array<BindingEntry>& entries, bool evaluate, bool write, bool force)
{
    // Scripts run by this pass may enable or disable Animators, which changes
    // the director's arrays: the pass walks its own copy, and skips Animators
    // that stopped meanwhile. Destruction waits until the pass is over.
    dynamic_array<BindingEntry> copy(kMemTempAlloc);
    copy.assign(entries.begin(), entries.end());
    if (copy.empty())
        return;
    // All entries of a call share the first entry's clock. With a time of 10.02 and a previous
    // time of 10.00 the pass delta is 0.02.
    const PlayerFrameInfo& first = copy[0].binding->frameInfo;
    const float passDelta = float(first.time - first.previousTime);
    // Lives to the end of the function. The raw pointers collected in the lists below are used
    // across several loops with script calls in between, and rely on this.
    DeferDestruction defer;
    // An entry counts only while its player is still an Animator and still holds the same binding.
    // One that was stopped or bound anew since the copy was made yields null and is skipped.
    auto animatorOf = [](const BindingEntry& entry) -> Animator* {
        Animator* animator = dynamic_object_cast<Animator>(static_cast<Object*>(entry.player));
        return animator != nullptr && animator->GetBinding() == entry.binding ? animator : nullptr;
    };
    // Unscaled time applies only while the world is playing; otherwise even an unscaled Animator
    // advances by the pass delta.
    auto deltaOf = [passDelta](const Animator& animator) {
        if (animator.m_UpdateMode == kAnimatorUpdateUnscaledTime && IsWorldPlaying())
            return float(GetTimeManager().GetUnscaledDeltaTime());
        return passDelta;
    };
    dynamic_array<Animator*> selected(kMemTempAlloc);

    if (evaluate)
    {
        for (const BindingEntry& entry : copy)
        {
            Animator* animator = animatorOf(entry);
            if (animator == nullptr)
                continue;
            // Comes before PrepareForPass because adopting a new root can clear the bindings which
            // that call then rebuilds.
            animator->AdoptRoot(entry.playable);
            if (!(animator->GetEnabled() || force) || !animator->PrepareForPass())
                continue;
            // A completely culled Animator is skipped while invisible, except while m_FirstEval is
            // set. WriteProperties clears that flag at the first write with a non-zero delta.
            if (animator->m_CullingMode == kCullCompletely && !animator->m_AvatarData.m_AvatarMemory->m_FirstEval &&
                !animator->m_Visible)
                continue;
            selected.push_back(animator);
        }
        for (Animator* animator : selected)
        {
            if (!animator->HasCompleteBindings())
                continue;
            const float delta = deltaOf(*animator);
            animator->m_AvatarData.m_AvatarInput->m_DeltaTime = delta;
            animator->m_AvatarData.m_AvatarInput->m_LinearVelocityBlending = animator->m_LinearVelocityBlending;
            // The wait comes first, because the lines after it and EvaluateTree change memory and
            // output that work behind the fence may still be using.
            animator->WaitForEvaluationFence();
            // The pose stays marked as not ready from here until WritePose has finished the new
            // one.
            animator->m_AvatarData.m_AvatarMemory->m_SkeletonPoseOutputReady = false;
            // Only a forced pass steps the state machines here, as in SetVisible's catch-up. An
            // ordinary evaluation pass uses the state they are already in.
            if (force && animator->m_ControllerPlayable != nullptr)
            {
                if (kinovar::ControllerMemory* memory = animator->m_ControllerPlayable->GetControllerMemory())
                {
                    // A controller that was never stepped is marked as taking its first step, but
                    // not for an enabled Animator with a zero delta. SendBehaviourMessages leaves
                    // out controllers that are still marked as never stepped.
                    if (memory->m_FirstEval == kinovar::kControllerNeverStepped && (delta != 0.0f || !animator->GetEnabled()))
                        memory->m_FirstEval = kinovar::kControllerFirstStepThisFrame;
                }
                animator->m_ControllerPlayable->StepStateMachines(delta);
                // The step can change states and so add nodes to the tree, which need their memory
                // before the evaluation below.
                if (animator->m_Root != nullptr && animator->HasCompleteBindings())
                    AllocateAnimationPlayableMemory(*animator->m_Root, animator->m_EvaluationConstant);
            }
        }
        for (Animator* animator : selected)
        {
            if (!animator->HasCompleteBindings() || animator->m_Root == nullptr)
                continue;
            animator->EvaluateTree();
            // Events are only gathered here, with the root at full weight. Firing waits for the
            // next loop, so no handler runs while the trees are being evaluated.
            animator->m_Root->CollectClipEvents(animator->m_PendingEvents, 1.0f);
        }
        // Every selected Animator has its new output by now, so a handler that looks at another
        // Animator does not find it half done. From here on scripts may clear bindings, which is
        // why each loop tests them again.
        for (Animator* animator : selected)
        {
            if (!animator->HasCompleteBindings())
                continue;
            animator->FireEvents();
            animator->SendBehaviourMessages(kStateMessageEnter | kStateMessageExit | kStateMessageUpdate);
        }
        for (Animator* animator : selected)
        {
            if (!animator->HasCompleteBindings())
                continue;
            animator->RootMotionStep();
            // FrameEnd comes last because RootMotionStep still reads the nodes' state machine
            // outputs to send the move messages.
            for (AnimatorControllerPlayable* node : animator->GetControllerPlayables())
                node->FrameEnd();
        }
    }

    if (write)
    {
        // Chosen afresh from the copied entries, since the scripts run by the evaluation may have
        // stopped Animators or changed their visibility. Only visible ones are written, whatever
        // their culling mode.
        selected.clear();
        for (const BindingEntry& entry : copy)
        {
            Animator* animator = animatorOf(entry);
            if (animator == nullptr || !(animator->GetEnabled() || force) || !animator->PrepareForPass() ||
                !animator->m_Visible)
                continue;
            selected.push_back(animator);
        }
        // Humanoid avatars retarget, solve and write their skeletons, then
        // run one IK callback round per layer with a solve and write after
        // each; the others write their poses once.
        dynamic_array<Animator*> humanoids(kMemTempAlloc);
        int32_t ikPasses = 0;
        for (Animator* animator : selected)
        {
            if (!animator->HasCompleteBindings())
                continue;
            kinovar::AvatarWorkspace& workspace = *animator->m_AvatarData.m_AvatarWorkspace;
            // Every selected Animator owes one write. Humanoids pay it after their first solve,
            // the others in the sweep after the IK rounds.
            workspace.m_AnimatorFlag = true;
            if (!animator->m_AvatarData.m_AvatarConstant->IsHuman())
                continue;
            workspace.m_ComputeHints = true;
            workspace.m_RunIKStep = true;
            humanoids.push_back(animator);
            // The largest layer count sets the number of rounds for all. With humanoids of 1 and 3
            // layers there are 3 rounds, and the first humanoid gets no callback in the last two.
            ikPasses = std::max(ikPasses, AnimatorUpdateStep::LayerCount(*animator));
        }
        for (Animator* animator : humanoids)
            if (animator->HasCompleteBindings())
                AnimatorUpdateStep::Retarget(*animator);
        for (Animator* animator : humanoids)
            AnimatorUpdateStep::Solve(*animator);
        for (Animator* animator : humanoids)
            AnimatorUpdateStep::WriteIfFlagged(*animator);
        for (int32_t layer = 0; layer < ikPasses && !humanoids.empty(); ++layer)
        {
            for (Animator* animator : humanoids)
            {
                if (!animator->HasCompleteBindings())
                    continue;
                const bool wanted = AnimatorUpdateStep::WantsIK(*animator, layer);
                if (wanted)
                    animator->IKCallback(layer);
                // The callback may have unbound the Animator, so the workspace is fetched only
                // after this second test.
                if (!animator->HasCompleteBindings())
                    continue;
                kinovar::AvatarWorkspace& workspace = *animator->m_AvatarData.m_AvatarWorkspace;
                // Hints were computed in the first solve and are not computed again in the IK
                // rounds. A layer without an IK pass also turns off the solve and the write, so
                // the pose of the round before stays in place.
                workspace.m_ComputeHints = false;
                workspace.m_RunIKStep = wanted;
                workspace.m_AnimatorFlag = wanted;
            }
            for (Animator* animator : humanoids)
                AnimatorUpdateStep::Solve(*animator);
            for (Animator* animator : humanoids)
                AnimatorUpdateStep::WriteIfFlagged(*animator);
        }
        for (Animator* animator : selected)
            AnimatorUpdateStep::WriteIfFlagged(*animator);
        for (Animator* animator : selected)
        {
            // Properties follow all pose writes. An Animator whose object the IK handlers
            // deactivated or whose bindings they cleared is left out.
            GameObject* gameObject = animator->GetGameObjectPtr();
            if (gameObject != nullptr && gameObject->IsActive() && animator->HasCompleteBindings())
                animator->WriteProperties(deltaOf(*animator));
        }
    }
}

void Animator::EvaluateTree()
{
    // Cleared first, so that an avatar without root motion, which returns early below, reports no
    // movement instead of that of an earlier evaluation.
    m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    m_DeltaRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    m_AngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);

    kinovar::AvatarInput& input = *m_AvatarData.m_AvatarInput;
    kinovar::AvatarOutput& avatarOutput = *m_AvatarData.m_AvatarOutput;
    kinovar::AvatarMemory& memory = *m_AvatarData.m_AvatarMemory;
    input.m_IKOnFeet = false;
    if (!m_Controller.IsNull() && m_ControllerPlayable != nullptr && m_ControllerPlayable->GetMemory() != nullptr &&
        m_ControllerPlayable->GetMemory()->m_Workspace != nullptr)
        input.m_IKOnFeet = m_ControllerPlayable->GetMemory()->m_Workspace->m_IKOnFeet;

    // Values a state does not write (without write defaults) keep what the
    // last evaluation gave them.
    kinovar::CopyValueArray(*avatarOutput.m_Values, *m_ReferenceValues);
    static const kinovar::HumanPoseMask s_FullMask = FullHumanPoseMaskForPass();
    AnimationPlayableEvaluationInput evaluationInput;
    evaluationInput.m_Input = &input;
    evaluationInput.m_Additive = false;
    evaluationInput.m_HumanPoseMask = s_FullMask;
    evaluationInput.m_ReferenceValues = m_ReferenceValues;
    const AnimationPlayableEvaluationConstant& constant = m_EvaluationConstant;
    // The tree writes straight into the avatar's own arrays through these pointers; there is no
    // copy back afterwards.
    m_EvaluationOutput.m_Values = avatarOutput.m_Values;
    m_EvaluationOutput.m_ValueMask = avatarOutput.m_ValueMask;
    m_EvaluationOutput.m_MotionOutput = avatarOutput.m_MotionOutput;
    // The tree's pose (goals, look-at, IK data) goes into the output's
    // second record; its second pose, the body, into the first.
    m_EvaluationOutput.m_HumanPose = constant.m_Humanoid ? avatarOutput.m_GoalHumanPose : nullptr;
    m_EvaluationOutput.m_SecondHumanPose =
        constant.m_Humanoid && !input.m_SingleHumanPose ? avatarOutput.m_HumanPose : nullptr;

    AnimationPlayable* node = m_ControllerPlayable != nullptr ? static_cast<AnimationPlayable*>(m_ControllerPlayable) : m_Root;
    // Nodes a state change added since the last pass get their memory (the
    // controller node says so; another tree is asked).
    const bool changed = m_ControllerPlayable != nullptr && m_Root == m_ControllerPlayable
                             ? m_ControllerPlayable->TakeTreeChanged()
                             : m_Root->IsGraphChanged();
    // Memory is allocated for the whole tree from its root, even when the controller node is the
    // one evaluated, and before PrepareEvaluation reaches the new nodes.
    if (changed)
        AllocateAnimationPlayableMemory(*m_Root, constant);
    node->PrepareEvaluation(constant, m_EvaluationOutput);
    kinovar::PrepareAvatarOutput(constant, input, m_EvaluationOutput);
    node->Evaluate(constant, evaluationInput, m_EvaluationOutput);
    kinovar::FinishAvatarOutput(constant, input, m_EvaluationOutput);

    const kinovar::AvatarConstant& avatar = *m_AvatarData.m_AvatarConstant;
    kinovar::ApplyHumanPivot(avatar, input, memory, *m_AvatarData.m_AvatarWorkspace, avatarOutput);
    const bool human = avatar.IsHuman();
    // A human avatar, a root motion bone or an animation set with root motion is enough. With none
    // of them the deltas stay at zero and the character's frame is not advanced.
    const bool rootMotion = human || avatar.m_RootMotionBoneIndex != -1 ||
                            (m_ControllerBindings.m_AnimationSet != nullptr &&
                             m_ControllerBindings.m_AnimationSet->animationSet->m_HasRootMotion);
    if (!rootMotion || avatarOutput.m_MotionOutput == nullptr)
        return;
    const kinovar::MotionOutput& motion = *avatarOutput.m_MotionOutput;
    const kinovar::float4 q = kinovar::math::normalize4(memory.m_AvatarX.q);
    const kinovar::float4 s = memory.m_AvatarX.s * (human ? avatar.m_Human->m_Scale : 1.0f);
    // Velocity is in the character's frame: it is scaled, then turned by the character's rotation.
    // With no rotation, a velocity of (0, 0, 2), a delta time of 0.5, a character scale of 1 and a
    // human scale of 0.9, the delta is (0, 0, 0.9) and m_Velocity below is (0, 0, 1.8).
    m_DeltaPosition = ToVector3(kinovar::math::quatRotate(q, motion.velocity * motion.deltaTime * s));
    m_DeltaRotation = ToQuaternion(kinovar::math::normalize4(kinovar::DeltaRotationFromVelocity(motion)));
    m_Velocity = ToVector3(kinovar::math::quatRotate(q, motion.velocity * s));
    // Turned but not scaled: a larger character takes longer steps but does not turn faster.
    m_AngularVelocity = ToVector3(kinovar::math::quatRotate(q, motion.angularVelocity));
    // Has to be last, because it advances m_AvatarX, whose rotation and scale the lines above
    // still use as they were before the step. RootMotionStep later puts the result on the
    // transform.
    kinovar::IntegrateRootMotion(avatar, input, motion, memory);
}

void Animator::FireEvents()
{
    if (m_FireEvents && m_Root != nullptr)
    {
        // Handlers may add Animators, rebind this one or destroy clips: each
        // range is read where the list holds it, the clip by its ID.
        for (size_t i = 0; i < m_PendingEvents.size() && HasCompleteBindings(); ++i)
        {
            const ClipEventRange range = m_PendingEvents[i];
            // No time has passed in this range, so no event can lie inside it.
            if (range.m_Time == range.m_PreviousTime)
                continue;
            AnimationClip* clip = dynamic_object_cast<AnimationClip>(InstanceIDToObject(range.m_ClipInstanceID));
            if (clip == nullptr)
                continue;
            AnimatorStateInfo state = range.m_StateInfo;
            AnimatorClipInfo clipInfo{range.m_ClipInstanceID, range.m_Weight};
            // A negative speed tells the clip that the range was played backwards.
            clip->FireAnimationEvents(*this, &state, &clipInfo, range.m_Speed < 0.0f, range.m_PreviousTime, range.m_Time);
        }
    }
    // Also emptied when events are switched off, so that ranges do not pile up and fire late once
    // events are switched on again.
    m_PendingEvents.clear();
}

bool Animator::SendBehaviourMessages(uint32_t mask)
{
    // The result says whether a behaviour took a message. RootMotionStep uses it to leave the
    // movement to the behaviour.
    if (m_Root == nullptr)
        return false;
    auto takesPart = [](const AnimatorControllerPlayable& node) {
        return node.HasStateMachineBehaviours() && node.GetControllerMemory() != nullptr &&
               node.GetControllerMemory()->m_FirstEval != kinovar::kControllerNeverStepped;
    };
    // Most controllers have no behaviours: then nothing is sent and the
    // list is not copied (twice per Animator per frame).
    const dynamic_array<AnimatorControllerPlayable*>& current = GetControllerPlayables();
    if (std::none_of(current.begin(), current.end(), [&](const AnimatorControllerPlayable* node) { return takesPart(*node); }))
        return false;
    // A handler may change the Animator's node list, so the loop walks a copy.
    dynamic_array<AnimatorControllerPlayable*> nodes(kMemTempAlloc);
    nodes.assign(current.begin(), current.end());
    bool taken = false;
    for (AnimatorControllerPlayable* node : nodes)
    {
        if (!takesPart(*node))
            continue;
        const kinovar::ControllerConstant* constant = node->GetMemory()->m_Constant;
        const uint32_t machines = constant->m_StateMachineArray.count;
        for (uint32_t s = 0; s < machines; ++s)
        {
            // Messages go out by state machine, then by each layer that uses it, so a machine
            // shared by layers is reported once for each of them. If layers 0 and 2 use machine 0
            // and layer 1 uses machine 1, the order is 0, 2, 1.
            for (uint32_t j = 0; j < constant->m_LayerArray.count; ++j)
            {
                // A message just sent may have unbound the node or the Animator, and the constant
                // and the outputs read below would no longer hold.
                if (!HasCompleteBindings() || !node->IsBound())
                    return taken;
                if (constant->m_LayerArray[j]->m_StateMachineIndex != s)
                    continue;
                const kinovar::StateMachineOutput& output = *node->GetMemory()->m_Workspace->m_StateMachineOutput[s];
                const uint32_t currentMessages = output.m_CurrentStateMessages & mask;
                const uint32_t nextMessages = output.m_NextStateMessages & mask;
                // Tested without the mask, so that move and IK messages pick the same states as
                // the enter, exit and update messages of that step. When the current state is
                // being left, its messages go with state info 2 and the next state's with 0;
                // otherwise the two use 0 and 1.
                const bool leaving = (output.m_CurrentStateMessages & kStateMessageExit) != 0;
                for (auto [messages, which] : {std::pair<uint32_t, int32_t>{currentMessages, leaving ? 2 : 0},
                                               {nextMessages, leaving ? 0 : 1}})
                {
                    if (messages == 0 || (messages & kStateMessageNone) != 0)
                        continue;
                    AnimatorStateInfo info;
                    if (!node->GetStateInfo(int32_t(j), which, info))
                        continue;
                    // Walks the message bits from the lowest up, so several messages for one state
                    // go out in the order of their bit values.
                    for (uint32_t bit = 1; bit <= kStateMessageIK; bit <<= 1)
                    {
                        if ((messages & bit) != 0 && node->IsBound())
                            taken = node->SendStateMessage(info, int32_t(j), bit) || taken;
                    }
                }
            }
        }
    }
    return taken;
}

void Animator::RootMotionStep()
{
    // Marks the Animator as inside its root motion callbacks until the end of the function.
    m_CallbackFlags |= kInRootMotionStep;
    GameObject& gameObject = GetGameObject();
    bool skipBuiltin = false;
    // An object with its own move handler takes over: neither the built-in movement nor the root
    // curves are applied after it.
    if (gameObject.WillHandleMessage(kAnimatorMove))
    {
        gameObject.SendMessage(kAnimatorMove);
        skipBuiltin = true;
    }
    if (SendBehaviourMessages(kStateMessageMove))
        skipBuiltin = true;
    // The handlers above may have cleared the bindings, and everything in this block reads avatar
    // data.
    if (!skipBuiltin && HasCompleteBindings())
    {
        Transform& transform = gameObject.GetTransform();
        kinovar::AvatarMemory& memory = *m_AvatarData.m_AvatarMemory;
        const kinovar::AvatarOutput& output = *m_AvatarData.m_AvatarOutput;
        if (m_ApplyRootMotion)
        {
            const kinovar::float4 rotation = kinovar::math::normalize4(memory.m_AvatarX.q);
            // The record is on the stack, so its pointer is good only while the message is being
            // sent. Without a motion output the gravity weight is 0.
            AnimatorRootMotionRecord record{m_DeltaPosition, ToQuaternion(rotation),
                                            output.m_MotionOutput != nullptr ? output.m_MotionOutput->gravityWeight : 0.0f,
                                            false};
            MessageData data;
            data.SetPointer(kMessageAnimatorMoveParameter, &record);
            gameObject.SendMessage(kAnimatorMoveBuiltin, data);
            const bool setRootMotion = m_ControllerBindings.m_AnimationSet != nullptr &&
                                       m_ControllerBindings.m_AnimationSet->animationSet->m_HasRootMotion;
            // An exact comparison with zero, which is what EvaluateTree sets when there is no
            // motion. An animation set with root motion that stands still does not overwrite the
            // transform.
            const bool still = m_Velocity == Vector3f(0.0f, 0.0f, 0.0f) && m_AngularVelocity == Vector3f(0.0f, 0.0f, 0.0f);
            if (!record.handled && !(setRootMotion && still))
                transform.SetPositionAndRotation(ToVector3(memory.m_AvatarX.t), ToQuaternion(rotation));
        }
        // Not tied to m_ApplyRootMotion; the flag is passed on so that the binding code decides
        // what of the root is animated in each case.
        if (m_ControllerBindings.m_Bindings != nullptr &&
            kinovar::IsRootTransformAnimated(*m_ControllerBindings.m_Bindings, m_ApplyRootMotion))
            kinovar::WriteRootTransform(*m_ControllerBindings.m_Bindings, *output.m_Values, transform, m_ApplyRootMotion);
    }
    // The transform has the last word. Handlers may have put the character elsewhere, so its
    // actual position and rotation are read back, even when the built-in movement was skipped, and
    // the next evaluation moves on from there.
    if (m_AvatarData.m_AvatarMemory != nullptr)
    {
        Vector3f position;
        Quaternionf rotation;
        gameObject.GetTransform().GetPositionAndRotation(position, rotation);
        m_AvatarData.m_AvatarMemory->m_AvatarX.t = kinovar::float4(position.x, position.y, position.z, 0.0f);
        m_AvatarData.m_AvatarMemory->m_AvatarX.q = kinovar::float4(rotation.x, rotation.y, rotation.z, rotation.w);
    }
    // The complement is an int, so it is cast back to the width of the flags.
    m_CallbackFlags &= uint8_t(~kInRootMotionStep);
}

void Animator::IKCallback(int32_t layer)
{
    m_CallbackFlags |= kInIKStep;
    GameObject& gameObject = GetGameObject();
    // The message carries the layer and goes out before the state machine behaviours get theirs.
    // What both change is used by the solve that follows in the same round of the write pass.
    if (gameObject.WillHandleMessage(kAnimatorIK))
    {
        MessageData data;
        data.SetInt(layer);
        gameObject.SendMessage(kAnimatorIK, data);
    }
    SendBehaviourMessages(kStateMessageIK);
    m_CallbackFlags &= uint8_t(~kInIKStep);
}

void Animator::WritePose()
{
    // A human skeleton's bones from the pose (its root node is the
    // character's, moved by root motion instead).
    const kinovar::AvatarOutput& output = *m_AvatarData.m_AvatarOutput;
    if (m_HasTransformHierarchy && m_AvatarData.m_AvatarConstant->IsHuman() && output.m_SkeletonPose != nullptr &&
        m_AvatarData.m_SkeletonBindings != nullptr)
        kinovar::WriteSkeletonPoseToTransforms(*m_AvatarData.m_SkeletonBindings, *output.m_SkeletonPose, 1);
    // Curves are written after the human bones, so where both reach the same transform the curve's
    // value stays.
    if (m_HasTransformHierarchy)
        kinovar::WriteTransformCurves(*m_ControllerBindings.m_Bindings, *m_AvatarData.m_AvatarOutput->m_Values,
                                      *m_AvatarData.m_AvatarRoot);
    else
        WriteFlattenedPose();
    m_AvatarData.m_AvatarMemory->m_SkeletonPoseOutputReady = true;
}

void Animator::WriteFlattenedPose()
{
    // Without a hierarchy the output's matrix pose is the skeleton's: its
    // bound nodes from the values, the root from the character (a human
    // skeleton's output step set it), then made global for the skinning job
    // and the exposed transforms.
    const kinovar::AvatarConstant& avatar = *m_AvatarData.m_AvatarConstant;
    const kinovar::AvatarOutput& output = *m_AvatarData.m_AvatarOutput;
    if (output.m_SkeletonMatrixPose == nullptr || avatar.m_AvatarSkeleton.IsNull())
        return;
    const kinovar::Skeleton& skeleton = *avatar.m_AvatarSkeleton;
    kinovar::SkeletonMatrixPose& matrices = *output.m_SkeletonMatrixPose;
    // The smaller count bounds all indexing below: 60 skeleton nodes with 55 matrices give 55.
    const uint32_t nodes = skeleton.m_Node.count < matrices.m_X.count ? skeleton.m_Node.count : matrices.m_X.count;
    const kinovar::SkeletonPose* defaults = avatar.m_DefaultPose.IsNull() ? nullptr : avatar.m_DefaultPose.Get();
    const bool human = avatar.IsHuman();
    // Other skeletons start from the default pose so that unbound nodes have a valid local matrix.
    // A human one keeps what its output step wrote.
    if (!human && defaults != nullptr)
        kinovar::SkeletonPoseToMatrices(*defaults, matrices);
    const kinovar::BoundCurveSet* bindings = m_ControllerBindings.m_Bindings;
    const kinovar::BoundValueMemory* bound = bindings != nullptr ? bindings->valueMemory : nullptr;
    if (bound != nullptr && bound->skeletonIndices != nullptr)
    {
        const kinovar::ValueArray& values = *output.m_Values;
        const kinovar::BlobArray<kinovar::float4>* parts[3] = {&values.m_PositionValues, &values.m_QuaternionValues,
                                                               &values.m_ScaleValues};
        const uint32_t boundNodes = nodes < bound->skeletonNodeCount ? nodes : bound->skeletonNodeCount;
        for (uint32_t node = 0; node < boundNodes; ++node)
        {
            // Starts from the node's default, so a node with only its rotation bound keeps its
            // default position and scale.
            kinovar::xform x = defaults != nullptr && node < defaults->m_X.count ? defaults->m_X[node] : kinovar::xform();
            kinovar::float4* components[3] = {&x.t, &x.q, &x.s};
            bool any = false;
            for (uint32_t kind = 0; kind < 3; ++kind)
            {
                // Each node has three consecutive entries for position, rotation and scale: node 4
                // uses 12, 13 and 14. A negative index means that the part is not bound.
                const int32_t index = bound->skeletonIndices[node * 3 + kind];
                if (index >= 0 && uint32_t(index) < parts[kind]->count)
                {
                    *components[kind] = (*parts[kind])[uint32_t(index)];
                    any = true;
                }
            }
            // A node without a bound part is not rebuilt, so it keeps the matrix it had before
            // this loop.
            if (any)
            {
                x.q = kinovar::math::normalize4(x.q);
                matrices.m_X[node] = kinovar::SkeletonMatrixFromXform(x);
            }
        }
    }
    // After the bound values, so that the character's frame replaces whatever they gave node 0.
    if (!human && nodes > 0)
        matrices.m_X[0] = kinovar::SkeletonMatrixFromXform(m_AvatarData.m_AvatarMemory->m_AvatarX);
    // Works in place, turning local matrices into global ones. Any change to a local matrix has to
    // come before this call.
    kinovar::LocalToGlobalMatrices(skeleton, matrices, matrices);
    if (m_AvatarData.m_SkeletonBindings != nullptr)
        kinovar::WriteExposedTransforms(*m_AvatarData.m_SkeletonBindings, matrices,
                                        bindings != nullptr ? bindings->scaleUnder : nullptr,
                                        bindings != nullptr ? bindings->scaleUnderCount : 0);
}

void Animator::WriteProperties(float deltaTime)
{
    // Dereferenced without a test: the caller must have checked for complete bindings.
    const kinovar::BoundCurveSet& bindings = *m_ControllerBindings.m_Bindings;
    const kinovar::ValueArray& values = *m_AvatarData.m_AvatarOutput->m_Values;
    kinovar::WriteBoundFloats(bindings, values);
    kinovar::WriteBoundObjectReferences(bindings, values);
    kinovar::ApplyTransformChanges(GetGameObject().GetTransform());
    // A write with zero delta leaves m_FirstEval set, so the Animator still counts as not yet
    // evaluated and a completely culled one is not skipped by the next evaluation.
    if (deltaTime != 0.0f)
        m_AvatarData.m_AvatarMemory->m_FirstEval = false;
}

void Animator::SetVisible(bool visible)
{
    const bool was = m_Visible;
    m_Visible = visible;
    // Only the change from hidden to visible goes on, and only while the world plays with time
    // moving and the Animator is bound.
    if (was || !visible || !IsWorldPlaying() || GetTimeManager().GetDeltaTime() == 0.0f || m_Binding == nullptr ||
        !HasCompleteBindings())
        return;
    // Becoming visible catches up at once.
    kinovar::AvatarMemory& memory = *m_AvatarData.m_AvatarMemory;
    // Read before the flag is set on the next line, which would otherwise make it true in every
    // case. An Animator that is not completely culled was evaluated while hidden and only lacks
    // its write.
    const bool evaluate = m_CullingMode == kCullCompletely || memory.m_FirstEval;
    memory.m_FirstEval = true;
    memory.m_SkeletonPoseOutputReady = false;
    if (m_ControllerPlayable == nullptr)
        return;
    PlayerFrameInfo& info = m_Binding->frameInfo;
    // Moves the binding's clock on by one frame, so that Update derives the right delta. At a time
    // of 5.00 with a frame of 0.02, the previous time becomes 5.00, the time 5.02 and the pass
    // delta 0.02.
    info.previousTime = info.time;
    info.time += GetTimeManager().GetDeltaTime();
    dynamic_array<BindingEntry> one(kMemTempAlloc);
    one.push_back(BindingEntry{m_Binding, this, 0, m_Root, 0});
    // Forced, so the Animator is updated even when it is disabled, and its state machines are
    // stepped if it is evaluated.
    Update(one, evaluate, true, true);
}
