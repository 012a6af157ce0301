#include "Runtime/Director/StateMachine/StateMachine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Director/Playables/AnimationClipPlayable.h"
#include "Runtime/Director/Playables/AnimationMixerPlayable.h"
#include "Runtime/Director/Playables/AnimationPosePlayable.h"

namespace kinovar
{
namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

template<class T>
T* NewRecord(memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(T), alignof(T));
    return storage != nullptr ? new (storage) T() : nullptr;
}

const ValueConstant* FindParameter(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return nullptr;
    const int32_t index = FindValueIndex(*constant, id);
    return index >= 0 ? &constant->m_ValueArray[uint32_t(index)] : nullptr;
}

bool ReadFloat(const ValueArrayConstant* constant, const ValueArray& values, uint32_t id, float& value)
{
    const ValueConstant* parameter = FindParameter(constant, id);
    if (parameter == nullptr || parameter->m_Index >= values.m_FloatValues.count)
        return false;
    value = values.m_FloatValues[parameter->m_Index];
    return true;
}

bool ReadBool(const ValueArrayConstant* constant, const ValueArray& values, uint32_t id, bool& value)
{
    const ValueConstant* parameter = FindParameter(constant, id);
    if (parameter == nullptr || parameter->m_Index >= values.m_BoolValues.count)
        return false;
    value = values.m_BoolValues[parameter->m_Index];
    return true;
}

const StateConstant* StateAt(const StateMachineConstant& machine, uint32_t index)
{
    return index < machine.m_StateConstantArray.count ? machine.m_StateConstantArray[index].Get() : nullptr;
}

// The tree a state plays for a motion set, null for none.
const BlendTreeConstant* TreeOf(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeConstantIndexArray.count)
        return nullptr;
    const int32_t tree = state.m_BlendTreeConstantIndexArray[motionSet];
    if (tree < 0 || uint32_t(tree) >= state.m_BlendTreeConstantArray.count)
        return nullptr;
    return state.m_BlendTreeConstantArray[uint32_t(tree)].Get();
}

AnimationPlayable* MotionSetMixer(const StateMachineOutput& output, uint32_t motionSet)
{
    return motionSet < output.m_MotionSetCount ? output.m_MotionSetMixers[motionSet] : nullptr;
}

// The playable a slot of a motion-set mixer holds: a state mixer, or the
// pose an interruption captured.
AnimationPlayable* StateAtSlot(const StateMachineOutput& output, uint32_t motionSet, StateSlot slot)
{
    AnimationPlayable* mixer = MotionSetMixer(output, motionSet);
    return mixer != nullptr ? mixer->GetAnimationInput(slot) : nullptr;
}

bool HasWeightedInputs(const AnimationPlayable* node)
{
    if (node == nullptr)
        return false;
    const PlayableInput* inputs = node->GetInputEntries();
    for (int32_t i = 0; i < node->GetInputCount(); ++i)
    {
        if (inputs[i].node != nullptr && inputs[i].weight > 0.0f)
            return true;
    }
    return false;
}

// Empty ports up to the slot, so that it can be connected.
void EnsurePort(AnimationPlayable& mixer, int32_t port)
{
    while (mixer.GetInputCount() <= port)
        mixer.SetInputConnection(nullptr, -1);
}

// A new pose node capturing once at a port of a mixer (its own input when
// port is -1).
void ConnectCapturedPose(AnimationPlayable& mixer, int32_t port, memory::Allocator& allocator)
{
    AnimationPosePlayable* pose = AnimationPlayable::Create<AnimationPosePlayable>(allocator);
    if (pose == nullptr)
        return;
    pose->RequestCapture();
    if (port >= 0)
        EnsurePort(mixer, port);
    Playable::Connect(pose, &mixer, 0, port);
}

uint32_t FirstEvalMessages(const StateMachineInput& input)
{
    return input.m_FirstEval == kControllerFirstStepThisFrame ? kStateMessagesEntered : kStateMessagesUpdated;
}

// One call's shared state.
struct StepContext
{
    const StateMachineConstant& machine;
    const StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;
    GotoStateRequest& request;
    uint32_t motionSets;
};

struct SlotFields
{
    float& previousTime;
    float& duration;
    float& speedModifier;
    uint32_t& messages;
};

SlotFields FieldsOf(StepContext& step, StateSlot slot)
{
    StateMachineMemory& m = step.memory;
    if (slot == kCurrentStateSlot)
        return {m.m_CurrentStatePreviousTime, m.m_CurrentStateDuration, m.m_CurrentStateSpeedModifier,
                step.output.m_CurrentStateMessages};
    return {m.m_NextStatePreviousTime, m.m_NextStateDuration, m.m_NextStateSpeedModifier, step.output.m_NextStateMessages};
}

float TimingWeight(const StateMachineInput& input, uint32_t motionSet)
{
    if (input.m_MotionSetTimingWeights != nullptr)
        return input.m_MotionSetTimingWeights[motionSet];
    return motionSet == 0 ? 1.0f : 0.0f;
}

// Advances a state at its slot; answers its normalized time before this
// frame.
float EvaluateState(StepContext& step, const StateConstant& state, StateSlot slot, bool carry)
{
    const ValueArrayConstant* parameters = step.workspace.m_ValueArrayConstant;
    const ValueArray& values = *step.input.m_Values;
    const StateMachineInput& input = step.input;

    float speedParameter = 1.0f;
    if (state.m_SpeedParamID == 0 || !ReadFloat(parameters, values, state.m_SpeedParamID, speedParameter))
        speedParameter = 1.0f;
    bool mirror = state.m_Mirror;
    if (state.m_MirrorParamID != 0 && !ReadBool(parameters, values, state.m_MirrorParamID, mirror))
        mirror = state.m_Mirror;
    float cycleOffset = state.m_CycleOffset;
    if (state.m_CycleOffsetParamID != 0 && !ReadFloat(parameters, values, state.m_CycleOffsetParamID, cycleOffset))
        cycleOffset = state.m_CycleOffset;
    const float leafCycleBase = (mirror ? 0.5f : 0.0f) + std::clamp(cycleOffset, 0.0f, 1.0f);

    for (uint32_t ms = 0; ms < step.motionSets; ++ms)
    {
        const BlendTreeConstant* tree = TreeOf(state, ms);
        StateMachineMotionSetWorkspace& records = step.workspace.m_MotionSets[ms];
        if (tree == nullptr || records.m_Input == nullptr)
            continue;
        AnimationPlayable* mixer = StateAtSlot(step.output, ms, slot);
        for (int32_t i = 0; mixer != nullptr && i < mixer->GetInputCount(); ++i)
            mixer->SetInputWeight(i, 0.0f);
        records.m_Input->m_Constant = parameters;
        records.m_Input->m_Values = &values;
        EvaluateBlendTree(*tree, *records.m_Input, *records.m_Output, *records.m_Workspace, input.m_Clips);
        for (uint32_t j = 0; mixer != nullptr && j < records.m_Output->m_Capacity; ++j)
        {
            const BlendTreeLeaf& leaf = records.m_Output->m_Leaves[j];
            if (leaf.m_ClipIndex == -1)
                break;
            if (leaf.m_LeafIndex < 0 || leaf.m_LeafIndex >= mixer->GetInputCount())
                continue;
            mixer->SetInputWeight(leaf.m_LeafIndex, leaf.m_Weight);
            AnimationPlayable* node = mixer->GetAnimationInput(leaf.m_LeafIndex);
            if (node == nullptr || !node->IsClipNode())
                continue;
            AnimationClipPlayable& clip = static_cast<AnimationClipPlayable&>(*node);
            clip.SetSpeed(state.m_Speed * leaf.m_SpeedFactor);
            clip.SetMirror(mirror != leaf.m_Mirror);
            clip.SetCycleOffset(leafCycleBase + leaf.m_CycleOffset);
            AnimatorStateInfo& info = clip.GetStateInfo();
            info.shortNameHash = int32_t(state.m_NameID);
            info.nameHash = int32_t(state.m_PathID);
            info.fullPathHash = int32_t(state.m_FullPathID);
            info.tagHash = int32_t(state.m_TagID);
            info.loop = state.m_Loop ? 1 : 0;
        }
    }

    // The state's duration: each motion set's tree weighted by its timing
    // weight, later motion sets taking their share first.
    float duration = 0.0f, later = 1.0f;
    for (uint32_t ms = step.motionSets; ms-- > 0;)
    {
        if (TreeOf(state, ms) == nullptr || step.workspace.m_MotionSets[ms].m_Output == nullptr)
            continue;
        const float timing = TimingWeight(input, ms);
        duration += later * timing * step.workspace.m_MotionSets[ms].m_Output->m_Duration;
        later *= 1.0f - timing;
    }
    if (duration == 0.0f)
        duration = 1.0f;

    SlotFields fields = FieldsOf(step, slot);
    fields.speedModifier = speedParameter;
    const float h = speedParameter * std::fabs(state.m_Speed) * input.m_Speed;
    const float slotDuration = h != 0.0f ? duration / std::fabs(h) : kInfinity;
    fields.duration = slotDuration;
    const float advance = h * input.m_DeltaTime / duration;

    float time, previous;
    if (step.memory.m_ActiveGotoState && step.request.m_StateID == 0)
    {
        time = step.request.m_NormalizedTime + step.request.m_TimeCarry / slotDuration;
        step.memory.m_ActiveGotoState = false;
        step.request.m_TimeCarry = 0.0f;
        previous = time - advance;
    }
    else if (carry)
    {
        time = step.memory.m_NextStatePreviousTime + step.request.m_TimeCarry / slotDuration;
        step.request.m_TimeCarry = 0.0f;
        previous = time - advance;
    }
    else
    {
        previous = fields.previousTime;
        time = previous + advance;
    }

    for (uint32_t ms = 0; ms < step.motionSets; ++ms)
    {
        AnimationPlayable* mixer = StateAtSlot(step.output, ms, slot);
        if (mixer == nullptr)
            continue;
        if (mixer->GetInputCount() == 0 && !state.m_WriteDefaultValues)
        {
            ConnectCapturedPose(*mixer, -1, *input.m_Allocator);
            step.output.m_PlayablesChanged = true;
        }
        if (TreeOf(state, ms) == nullptr)
            continue;
        const PlayableInput* inputs = mixer->GetInputEntries();
        for (int32_t i = 0; i < mixer->GetInputCount(); ++i)
        {
            AnimationPlayable* node = mixer->GetAnimationInput(i);
            if (node == nullptr || !node->IsClipNode())
                continue;
            AnimationClipPlayable& clipNode = static_cast<AnimationClipPlayable&>(*node);
            AnimationClip* clip = clipNode.GetClip();
            if (clip == nullptr)
                continue;
            if ((clipNode.GetStateMessages() & kStateMessageNone) != 0 && inputs[i].weight > 0.0f)
                clipNode.SetStateMessages(FirstEvalMessages(input));
            const float length = clip->GetLength();
            clipNode.SetTimes(time * length, previous * length);
            clipNode.SetStateMachineMemory(&step.memory);
            clipNode.SetWriteDefaultValues(state.m_WriteDefaultValues);
            AnimatorStateInfo& info = clipNode.GetStateInfo();
            info.normalizedTime = time;
            info.length = slotDuration;
            info.speed = state.m_Speed;
            info.speedMultiplier = speedParameter;
        }
    }

    if ((fields.messages & kStateMessageNone) != 0)
        fields.messages = FirstEvalMessages(input);
    fields.previousTime = time;
    return previous;
}

enum TransitionList
{
    kAnyStateList,
    kCurrentStateList,
    kNextStateList,
    kNoList,
};

TransitionList ListOfPass(int32_t pass, bool inTransition, int32_t source)
{
    if (pass == 0)
        return kAnyStateList;
    if (!inTransition)
        return pass == 1 ? kCurrentStateList : kNoList;
    switch (source)
    {
        case kInterruptionSource: return pass == 1 ? kCurrentStateList : kNoList;
        case kInterruptionDestination: return pass == 1 ? kNextStateList : kNoList;
        case kInterruptionSourceThenDestination:
            return pass == 1 ? kCurrentStateList : pass == 2 ? kNextStateList : kNoList;
        case kInterruptionDestinationThenSource:
            return pass == 1 ? kNextStateList : pass == 2 ? kCurrentStateList : kNoList;
        default: return kNoList;
    }
}

int32_t PassCount(bool inTransition, const TransitionConstant* running)
{
    if (!inTransition)
        return 2;
    static const int32_t kPasses[] = {0, 2, 2, 3, 3};
    const int32_t source = running != nullptr ? running->m_InterruptionSource : -1;
    return source >= 0 && source <= 4 ? kPasses[source] : 0;
}

// The pass holding the running transition's own list under ordered
// interruption (-1 for none) and the kind of its source (0 any state, 1 the
// current state, 2 another).
int32_t OrderedInterruptionPass(const StateMachineMemory& memory, const TransitionConstant& running, int32_t& kind)
{
    kind = memory.m_TransitionSourceStateIndex == -1                                 ? 0
           : uint32_t(memory.m_TransitionSourceStateIndex) == memory.m_CurrentStateIndex ? 1
                                                                                      : 2;
    if (kind == 0)
        return 0;
    switch (running.m_InterruptionSource)
    {
        case kInterruptionSource: return kind == 1 ? 1 : -1;
        case kInterruptionDestination: return kind == 2 ? 1 : -1;
        case kInterruptionSourceThenDestination: return kind == 1 ? 1 : 2;
        case kInterruptionDestinationThenSource: return kind == 2 ? 1 : 2;
        default: return -1;
    }
}

// What the search learned: the last test run and whether one fired.
struct SearchResult
{
    bool testRan = false;
    bool lastTestFired = false;
    float lastOvershoot = 0.0f;
    bool fired = false;
    bool unbound = false;
};

// Tries the first limit transitions of a list; fires the first that holds.
void TryTransitions(StepContext& step, const BlobArray<OffsetPtr<TransitionConstant>>& list, uint32_t limit, float current,
                    float previous, int32_t sourceIndex, SearchResult& result)
{
    StateMachineMemory& memory = step.memory;
    const uint32_t count = std::min(list.count, limit);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant* transition = list[i].Get();
        if (transition == nullptr)
            continue;
        float overshoot = 0.0f;
        const bool passes = TestTransition(*transition, step.workspace.m_ValueArrayConstant, *step.input.m_Values, current,
                                           previous, overshoot);
        result.testRan = true;
        result.lastTestFired = passes;
        result.lastOvershoot = overshoot;
        if (!passes)
            continue;
        if (!transition->m_CanTransitionToSelf && !memory.m_InTransition &&
            transition->m_DestinationState == memory.m_CurrentStateIndex)
            continue;
        ConsumeTriggers(transition->m_ConditionConstantArray, step.workspace);
        memory.m_InInterruptedTransition = memory.m_InTransition;
        memory.m_InTransition = true;
        memory.m_TransitionType = 1;
        const uint32_t next = ResolveDestination(step.machine, transition->m_DestinationState, step.input, memory,
                                                 step.workspace);
        if (StateMachineShouldStop(step.input))
        {
            result.unbound = true;
            return;
        }
        memory.m_NextStateIndex = next;
        memory.m_TransitionIndex = int32_t(i);
        memory.m_TransitionSourceStateIndex = sourceIndex;
        memory.m_TransitionDuration = transition->m_TransitionDuration;
        memory.m_TransitionOffset = transition->m_TransitionOffset;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionStartTime = transition->m_HasExitTime ? transition->m_ExitTime : current;
        memory.m_FixedTransition = transition->m_HasFixedDuration;
        memory.m_ActiveGotoState = true;
        step.request.m_StateID = 0;
        step.request.m_NormalizedTime = memory.m_TransitionOffset;
        step.request.m_TimeCarry = std::isinf(memory.m_CurrentStateDuration) ? 0.0f : overshoot * memory.m_CurrentStateDuration;
        step.output.m_NextStateMessages = kStateMessagesEntered;
        result.fired = true;
        return;
    }
}

void SearchTransitions(StepContext& step, const TransitionConstant* running, float currentPrevious, SearchResult& result)
{
    StateMachineMemory& memory = step.memory;
    const bool inTransition = memory.m_InTransition;
    const int32_t passes = PassCount(inTransition, running);
    const int32_t source = running != nullptr ? running->m_InterruptionSource : -1;
    int32_t orderedPass = -1, kind = 0;
    if (inTransition && running != nullptr && running->m_OrderedInterruption)
        orderedPass = OrderedInterruptionPass(memory, *running, kind);
    const StateConstant* current = StateAt(step.machine, memory.m_CurrentStateIndex);
    const StateConstant* next = StateAt(step.machine, memory.m_NextStateIndex);
    const float w = step.input.m_DeltaTime * step.input.m_Speed;

    for (int32_t pass = 0; pass < passes && !result.fired; ++pass)
    {
        uint32_t limit = UINT32_MAX;
        if (orderedPass >= 0 && pass > orderedPass)
            limit = 0;
        else if (orderedPass >= 0 && pass == orderedPass && kind != 2)
            limit = uint32_t(std::max(memory.m_TransitionIndex, 0));
        switch (ListOfPass(pass, inTransition, source))
        {
            case kAnyStateList:
                TryTransitions(step, step.machine.m_AnyStateTransitionConstantArray, limit,
                               memory.m_CurrentStatePreviousTime, currentPrevious, -1, result);
                break;
            case kCurrentStateList:
                if (current != nullptr)
                    TryTransitions(step, current->m_TransitionConstantArray, limit, memory.m_CurrentStatePreviousTime,
                                   currentPrevious, int32_t(memory.m_CurrentStateIndex), result);
                break;
            case kNextStateList:
                if (next != nullptr)
                {
                    const float time = memory.m_NextStatePreviousTime;
                    const float before = memory.m_NextStateDuration != 0.0f ? time - w / memory.m_NextStateDuration : time;
                    TryTransitions(step, next->m_TransitionConstantArray, limit, time, before,
                                   int32_t(memory.m_NextStateIndex), result);
                }
                break;
            case kNoList: break;
        }
        if (result.unbound || StateMachineShouldStop(step.input))
        {
            result.unbound = true;
            return;
        }
    }
}

void SetAutoWeights(StepContext& step, float value)
{
    BlobArray<float>& weights = step.memory.m_MotionSetAutoWeightArray;
    for (uint32_t i = 0; i < weights.count; ++i)
        weights[i] = value;
}

void SetAutoWeight(StepContext& step, uint32_t motionSet, float value)
{
    BlobArray<float>& weights = step.memory.m_MotionSetAutoWeightArray;
    if (motionSet < weights.count)
        weights[motionSet] = value;
}
}

StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator)
{
    return NewRecord<StateMachineOutput>(allocator);
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output != nullptr)
        allocator.Deallocate(output);
}

StateMachineWorkspace* CreateStateMachineWorkspace(uint32_t motionSetCount, uint32_t largestNodeCount,
                                                   memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = NewRecord<StateMachineWorkspace>(allocator);
    if (workspace == nullptr || motionSetCount == 0)
        return workspace;
    void* sets = allocator.Allocate(sizeof(StateMachineMotionSetWorkspace) * motionSetCount,
                                    alignof(StateMachineMotionSetWorkspace));
    if (sets == nullptr)
    {
        allocator.Deallocate(workspace);
        return nullptr;
    }
    workspace->m_MotionSets = static_cast<StateMachineMotionSetWorkspace*>(sets);
    workspace->m_MotionSetCount = motionSetCount;
    bool complete = true;
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        StateMachineMotionSetWorkspace& records = *new (&workspace->m_MotionSets[i]) StateMachineMotionSetWorkspace();
        if (!complete)
            continue;
        records.m_Input = CreateBlendTreeInput(allocator);
        records.m_Output = CreateBlendTreeOutput(largestNodeCount, allocator);
        records.m_Workspace = CreateBlendTreeWorkspace(largestNodeCount, allocator);
        complete = records.m_Input != nullptr && records.m_Output != nullptr && records.m_Workspace != nullptr;
    }
    if (!complete)
    {
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_MotionSetCount; ++i)
    {
        StateMachineMotionSetWorkspace& records = workspace->m_MotionSets[i];
        DestroyBlendTreeInput(records.m_Input, allocator);
        DestroyBlendTreeOutput(records.m_Output, allocator);
        DestroyBlendTreeWorkspace(records.m_Workspace, allocator);
    }
    if (workspace->m_MotionSets != nullptr)
        allocator.Deallocate(workspace->m_MotionSets);
    allocator.Deallocate(workspace);
}

bool StateMachineShouldStop(const StateMachineInput& input)
{
    return input.m_Sender != nullptr && !input.m_Sender->IsBound();
}

int32_t FindStateIndex(const StateMachineConstant& machine, uint32_t id)
{
    for (uint32_t i = 0; i < machine.m_StateConstantArray.count; ++i)
    {
        const StateConstant* state = machine.m_StateConstantArray[i].Get();
        if (state != nullptr && (state->m_FullPathID == id || state->m_PathID == id || state->m_NameID == id))
            return int32_t(i);
    }
    return -1;
}

const TransitionConstant* GetCurrentTransition(const StateMachineConstant& machine, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex < 0)
        return nullptr;
    const BlobArray<OffsetPtr<TransitionConstant>>* list = &machine.m_AnyStateTransitionConstantArray;
    if (memory.m_TransitionSourceStateIndex != -1)
    {
        const StateConstant* source = StateAt(machine, uint32_t(memory.m_TransitionSourceStateIndex));
        if (source == nullptr)
            return nullptr;
        list = &source->m_TransitionConstantArray;
    }
    const uint32_t index = uint32_t(memory.m_TransitionIndex);
    return index < list->count ? (*list)[index].Get() : nullptr;
}

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant, const ValueArray& values)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode < kConditionIf || mode > kConditionNotEqual || mode == kConditionExitTime)
        return false;
    const ValueConstant* parameter = FindParameter(constant, condition.m_EventID);
    if (parameter == nullptr)
        return false;
    const uint32_t index = parameter->m_Index;
    float value = 0.0f;
    switch (parameter->m_Type)
    {
        case kValueBool:
        case kValueTrigger:
            if (index >= values.m_BoolValues.count)
                return false;
            if (mode == kConditionIf)
                return values.m_BoolValues[index];
            if (mode == kConditionIfNot)
                return !values.m_BoolValues[index];
            return false;
        case kValueInt:
            if (index >= values.m_IntValues.count)
                return false;
            value = float(values.m_IntValues[index]);
            if (mode == kConditionEquals)
                return value == condition.m_EventThreshold;
            if (mode == kConditionNotEqual)
                return value != condition.m_EventThreshold;
            break;
        case kValueFloat:
            if (index >= values.m_FloatValues.count)
                return false;
            value = values.m_FloatValues[index];
            break;
        default: return false;
    }
    if (mode == kConditionGreater)
        return value > condition.m_EventThreshold;
    if (mode == kConditionLess)
        return value < condition.m_EventThreshold;
    return false;
}

namespace
{
bool ConditionsHold(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const ValueArrayConstant* constant,
                    const ValueArray& values)
{
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
    {
        if (condition.IsNull() || !EvaluateCondition(*condition, constant, values))
            return false;
    }
    return true;
}

float Fraction(float value)
{
    return value - std::trunc(value);
}
}

bool TestTransition(const TransitionConstant& transition, const ValueArrayConstant* constant, const ValueArray& values,
                    float current, float previous, float& overshoot)
{
    overshoot = 0.0f;
    const bool hasConditions = transition.m_ConditionConstantArray.count != 0;
    if (transition.m_HasExitTime)
    {
        const float exit = transition.m_ExitTime;
        if (exit > 1.0f)
        {
            if (!(previous < exit && exit <= current))
                return false;
            overshoot = current - exit;
        }
        else
        {
            const float f0 = Fraction(previous), f1 = Fraction(current);
            float a1 = f0, b1 = f1, a2 = f0, b2 = f1;
            if (f0 > f1)
            {
                a1 = f0 - 1.0f;
                b2 = f1 + 1.0f;
            }
            if (a1 < exit && exit <= b1)
                overshoot = b1 - exit;
            else if (a2 < exit && exit <= b2)
                overshoot = b2 - exit;
            else
                return false;
        }
        return !hasConditions || ConditionsHold(transition.m_ConditionConstantArray, constant, values);
    }
    return hasConditions && ConditionsHold(transition.m_ConditionConstantArray, constant, values);
}

void ConsumeTriggers(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, StateMachineWorkspace& workspace)
{
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
    {
        if (condition.IsNull() || condition->m_ConditionMode != kConditionIf)
            continue;
        const ValueConstant* parameter = FindParameter(workspace.m_ValueArrayConstant, condition->m_EventID);
        if (parameter != nullptr && parameter->m_Type == kValueTrigger && parameter->m_Index < workspace.m_TriggerMaskCount)
            workspace.m_TriggerMask[parameter->m_Index] = 1;
    }
}

uint32_t ResolveDestination(const StateMachineConstant& machine, uint32_t destination, const StateMachineInput& input,
                            StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    const uint32_t selectors = machine.m_SelectorStateConstantArray.count;
    // Selectors whose first holding transitions lead back to each other would
    // loop for ever: after as many hops as there are selectors, none can be
    // new, and the destination counts as unresolvable.
    for (uint32_t hops = 0;; ++hops)
    {
        if (StateMachineShouldStop(input) || destination == kNoDestination)
            return 0;
        if (destination < kSelectorStateEncoding)
            return destination < machine.m_StateConstantArray.count ? destination : 0;
        const uint32_t index = destination - kSelectorStateEncoding;
        if (index >= selectors || hops >= selectors)
            return 0;
        const SelectorStateConstant* selector = machine.m_SelectorStateConstantArray[index].Get();
        if (selector == nullptr)
            return 0;
        memory.m_TransitionType |= selector->m_IsEntry ? 2u : 4u;
        if (input.m_Sender != nullptr && input.m_Sender->HasStateMachineBehaviours())
        {
            input.m_Sender->SendStateMachineMessage(selector->m_FullPathID, input.m_LayerIndex,
                                                    selector->m_IsEntry ? kStateMessageStateMachineEnter
                                                                        : kStateMessageStateMachineExit);
            if (StateMachineShouldStop(input))
                return 0;
        }
        const SelectorTransitionConstant* taken = nullptr;
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector->m_TransitionConstantArray)
        {
            if (!transition.IsNull() &&
                ConditionsHold(transition->m_ConditionConstantArray, workspace.m_ValueArrayConstant, *input.m_Values))
            {
                taken = transition.Get();
                break;
            }
        }
        if (taken == nullptr)
            return 0;
        ConsumeTriggers(taken->m_ConditionConstantArray, workspace);
        destination = taken->m_Destination;
    }
}

void DestroyMotionSetPort(AnimationPlayable& mixer, int32_t port, memory::Allocator& allocator)
{
    if (port < 0 || port >= mixer.GetInputCount())
        return;
    AnimationPlayable* node = mixer.GetAnimationInput(port);
    if (node == nullptr)
        return;
    mixer.DisconnectInput(port);
    node->DestroyTree(allocator);
}

void MarkStateClips(const StateMachineOutput& output, uint32_t flags, StateSlot slot)
{
    for (uint32_t ms = 0; ms < output.m_MotionSetCount; ++ms)
    {
        AnimationPlayable* mixer = output.m_MotionSetMixers[ms];
        if (mixer == nullptr || mixer->GetInputCount() <= slot)
            return;
        AnimationPlayable* state = mixer->GetAnimationInput(slot);
        if (state == nullptr)
            continue;
        // Only clip nodes keep state messages (the others ignore them).
        const PlayableInput* inputs = state->GetInputEntries();
        for (int32_t i = 0; i < state->GetInputCount(); ++i)
        {
            AnimationPlayable* node = state->GetAnimationInput(i);
            if (node != nullptr && node->IsClipNode())
                static_cast<AnimationClipPlayable*>(node)->AnimationClipPlayable::SetStateMessages(
                    inputs[i].weight > 0.0f ? flags : uint32_t(kStateMessageNone));
        }
    }
}

void BuildStatePlayables(const StateConstant& state, const StateMachineInput& input, StateMachineOutput& output,
                         StateSlot slot)
{
    memory::Allocator& allocator = *input.m_Allocator;
    for (uint32_t ms = 0; ms < output.m_MotionSetCount; ++ms)
    {
        AnimationPlayable* mixer = output.m_MotionSetMixers[ms];
        if (mixer == nullptr)
            continue;
        EnsurePort(*mixer, slot);
        DestroyMotionSetPort(*mixer, slot, allocator);
        AnimationMixerPlayable* stateMixer = AnimationPlayable::Create<AnimationMixerPlayable>(allocator);
        if (stateMixer == nullptr)
            continue;
        if (const BlendTreeConstant* tree = TreeOf(state, ms))
        {
            for (const OffsetPtr<BlendTreeNodeConstant>& node : tree->m_NodeArray)
            {
                if (node.IsNull() || node->m_ClipID == kNoClip)
                    continue;
                AnimationClip* clip = nullptr;
                if (input.m_Clips != nullptr && node->m_ClipID < input.m_Clips->size())
                    clip = (*input.m_Clips)[node->m_ClipID];
                for (uint32_t k = 0; clip != nullptr && k < input.m_ClipOverrideCount; ++k)
                {
                    if (input.m_ClipOverrides[k].m_OriginalClip != clip->GetInstanceID())
                        continue;
                    if (AnimationClip* replacement = input.m_ClipOverrides[k].m_OverrideClip)
                        clip = replacement;
                    break;
                }
                // Every leaf gets a node, clip or not: the tree's leaf indices
                // are the mixer's inputs.
                AnimationClipPlayable* clipNode = AnimationPlayable::Create<AnimationClipPlayable>(allocator);
                if (clipNode == nullptr)
                {
                    stateMixer->SetInputConnection(nullptr, -1);
                    continue;
                }
                clipNode->SetClip(clip);
                clipNode->SetPlayState(kPlayablePaused);
                Playable::Connect(clipNode, stateMixer, 0, -1);
            }
        }
        Playable::Connect(stateMixer, mixer, 0, slot);
    }
}

void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output,
                          StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    GotoStateRequest ownerless;
    StepContext step{machine, input, output, memory, workspace, input.m_GotoState != nullptr ? *input.m_GotoState : ownerless,
                     std::min({machine.m_MotionSetCount, output.m_MotionSetCount, workspace.m_MotionSetCount})};
    const float w = input.m_DeltaTime * input.m_Speed;
    const bool inTransitionAtStart = memory.m_InTransition;
    const TransitionConstant* running = inTransitionAtStart ? GetCurrentTransition(machine, memory) : nullptr;

    // 1-2
    output.m_Interrupted = false;
    output.m_PlayablesChanged = false;
    const uint32_t stateCount = machine.m_StateConstantArray.count;
    if (stateCount == 0 || input.m_Values == nullptr || input.m_Allocator == nullptr)
    {
        SetAutoWeights(step, 0.0f);
        return;
    }
    if (memory.m_CurrentStateIndex >= stateCount)
        memory.m_CurrentStateIndex = 0;
    if (memory.m_NextStateIndex >= stateCount)
        memory.m_NextStateIndex = 0;

    // 3
    output.m_CurrentStateMessages = kStateMessageNone;
    output.m_NextStateMessages = kStateMessageNone;
    MarkStateClips(output, kStateMessageNone, kCurrentStateSlot);
    MarkStateClips(output, kStateMessageNone, kNextStateSlot);

    // 4: a completed transition's next state becomes the current one.
    if (memory.m_PromoteNextState)
    {
        for (uint32_t ms = 0; ms < output.m_MotionSetCount; ++ms)
        {
            AnimationPlayable* mixer = output.m_MotionSetMixers[ms];
            if (mixer == nullptr || mixer->GetInputCount() < 2)
                continue;
            DestroyMotionSetPort(*mixer, kCurrentStateSlot, *input.m_Allocator);
            if (AnimationPlayable* next = mixer->GetAnimationInput(kNextStateSlot))
            {
                mixer->DisconnectInput(kNextStateSlot);
                Playable::Connect(next, mixer, 0, kCurrentStateSlot);
            }
        }
        memory.m_PromoteNextState = false;
        output.m_PlayablesChanged = true;
    }

    // 5-6
    const StateConstant* current = StateAt(machine, memory.m_CurrentStateIndex);
    AnimationPlayable* first = MotionSetMixer(output, 0);
    if (first != nullptr && first->GetAnimationInput(kCurrentStateSlot) == nullptr)
    {
        BuildStatePlayables(*current, input, output, kCurrentStateSlot);
        output.m_PlayablesChanged = true;
    }
    for (uint32_t ms = 0; ms < output.m_MotionSetCount; ++ms)
    {
        if (AnimationPlayable* mixer = output.m_MotionSetMixers[ms])
            mixer->SetInputWeight(kCurrentStateSlot, 1.0f);
    }

    // 7-9
    float currentPrevious = memory.m_CurrentStatePreviousTime;
    if (!memory.m_InInterruptedTransition)
        currentPrevious = EvaluateState(step, *current, kCurrentStateSlot, false);
    output.m_IKOnFeet = current->m_IKOnFeet;
    for (uint32_t ms = 0; ms < memory.m_MotionSetAutoWeightArray.count; ++ms)
    {
        const bool playing = memory.m_InInterruptedTransition || HasWeightedInputs(StateAtSlot(output, ms, kCurrentStateSlot));
        SetAutoWeight(step, ms, playing ? 1.0f : 0.0f);
    }

    // 10: a goto request starts a dynamic transition; one for a state the
    // machine lacks stays pending.
    bool started = false;
    bool gotoStarted = false;
    if (memory.m_ActiveGotoState && input.m_GotoState != nullptr)
    {
        const int32_t found = FindStateIndex(machine, step.request.m_StateID);
        if (found >= 0)
        {
            memory.m_ActiveGotoState = false;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_TransitionIndex = -1;
            memory.m_NextStateIndex = uint32_t(found);
            memory.m_InTransition = true;
            memory.m_InDynamicTransition = true;
            memory.m_TransitionDuration = step.request.m_TransitionDuration;
            memory.m_TransitionOffset = step.request.m_NormalizedTime;
            memory.m_TransitionStartTime = memory.m_CurrentStatePreviousTime;
            memory.m_TransitionTime = step.request.m_TransitionTime;
            memory.m_FixedTransition = step.request.m_FixedDuration;
            memory.m_NextStatePreviousTime = step.request.m_NormalizedTime + step.request.m_TransitionTime;
            output.m_Interrupted = inTransitionAtStart;
            output.m_NextStateMessages = kStateMessagesEntered;
            started = gotoStarted = true;
        }
    }

    // 11-12
    SearchResult search;
    if (!memory.m_InDynamicTransition && !gotoStarted)
    {
        SearchTransitions(step, running, currentPrevious, search);
        if (search.unbound)
            return;
        output.m_Interrupted = search.fired && inTransitionAtStart;
        started = search.fired;
    }

    // 13: the interrupted blend is frozen into a pose.
    if (output.m_Interrupted)
    {
        for (uint32_t ms = 0; ms < output.m_MotionSetCount; ++ms)
        {
            AnimationPlayable* mixer = output.m_MotionSetMixers[ms];
            if (mixer == nullptr)
                continue;
            DestroyMotionSetPort(*mixer, kCurrentStateSlot, *input.m_Allocator);
            ConnectCapturedPose(*mixer, kCurrentStateSlot, *input.m_Allocator);
        }
        memory.m_InInterruptedTransition = true;
        output.m_PlayablesChanged = true;
    }

    // 14-15
    if (!memory.m_InTransition)
        return;
    const StateConstant* next = StateAt(machine, memory.m_NextStateIndex);
    if (started || first == nullptr || first->GetInputCount() < 2 || first->GetAnimationInput(kNextStateSlot) == nullptr)
    {
        BuildStatePlayables(*next, input, output, kNextStateSlot);
        output.m_PlayablesChanged = true;
    }

    // 16: transition progress.
    const bool fixed = memory.m_FixedTransition || (running != nullptr && running->m_HasFixedDuration);
    float unit = fixed ? 1.0f : memory.m_CurrentStateDuration;
    if (unit == 0.0f)
        unit = 1.0f;
    const float advance = search.lastTestFired ? 0.0f : w / unit;
    const float overshootScale = fixed && !std::isinf(memory.m_CurrentStateDuration) ? memory.m_CurrentStateDuration : 1.0f;
    const float progress = memory.m_TransitionDuration == 0.0f
                               ? 1.0f
                               : (advance + search.lastOvershoot * overshootScale) / memory.m_TransitionDuration;
    memory.m_TransitionTime += progress;
    const float blend = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);

    // 17-18
    EvaluateState(step, *next, kNextStateSlot, started && memory.m_InDynamicTransition);
    output.m_IKOnFeet = output.m_IKOnFeet || next->m_IKOnFeet;
    if (started)
        MarkStateClips(output, kStateMessagesEntered, kNextStateSlot);

    // 19: the ports' weights.
    for (uint32_t ms = 0; ms < output.m_MotionSetCount; ++ms)
    {
        AnimationPlayable* mixer = output.m_MotionSetMixers[ms];
        if (mixer == nullptr)
            continue;
        const bool currentPlays = memory.m_InInterruptedTransition || HasWeightedInputs(StateAtSlot(output, ms, kCurrentStateSlot));
        const bool nextPlays = HasWeightedInputs(StateAtSlot(output, ms, kNextStateSlot));
        float nextWeight = blend;
        if (!currentPlays && nextPlays)
        {
            SetAutoWeight(step, ms, blend);
            nextWeight = 1.0f;
        }
        else if (currentPlays && !nextPlays)
        {
            SetAutoWeight(step, ms, 1.0f - blend);
            nextWeight = 0.0f;
        }
        mixer->SetInputWeight(kNextStateSlot, nextWeight);
        mixer->SetInputWeight(kCurrentStateSlot, 1.0f - nextWeight);
    }

    // 20: completion.
    if (memory.m_TransitionTime >= 1.0f)
    {
        memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
        memory.m_ExitStateSpeedModifier = memory.m_CurrentStateSpeedModifier;
        output.m_CurrentStateMessages = kStateMessagesLeft;
        MarkStateClips(output, kStateMessagesLeft, kCurrentStateSlot);
        memory.m_InTransition = false;
        memory.m_InInterruptedTransition = false;
        memory.m_InDynamicTransition = false;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionOffset = 0.0f;
        memory.m_TransitionIndex = -1;
        memory.m_TransitionSourceStateIndex = -1;
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
        memory.m_PromoteNextState = true;
    }
}
}
