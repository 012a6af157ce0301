/*
 * Steps one state machine by one frame: EvaluateStateMachine advances the current state, starts a
 * goto request or searches for a transition, advances the next state and writes the resulting
 * times, weights and messages into the playables. Each motion-set mixer holds the two states at
 * its current and next ports, and the memory record carries times, indices and flags from one
 * frame to the next. EvaluateState serves any state through the blend-tree records, while
 * StepSingleClipState does the same work for the plain one-clip frame, so the two have to change
 * together. Likewise transitions are tested through a prepared binding or, without one, straight
 * from the constant, with equal outcomes. A finished transition swaps the indices at once but
 * moves the playables only at the start of the next full step.
 */
#include "Runtime/Director/StateMachine/StateMachine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Director/Playables/AnimationClipPlayable.h"
#include "Runtime/Director/Playables/AnimationMixerPlayable.h"
#include "Runtime/Director/Playables/AnimationPosePlayable.h"

namespace kinovar
{
namespace
{
// The duration of a state whose speed is zero. Dividing a time carry by it gives 0, so such a
// state starts exactly at its offset; multiplying by it has to be avoided, since 0 times infinity
// is NaN.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Value-initialises the record in place and answers null when the allocator has no memory. The
// matching destroy function hands the storage back without running a destructor, so a record made
// here should own nothing that needs one.
template<class T>
T* NewRecord(memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(T), alignof(T));
    return storage != nullptr ? new (storage) T() : nullptr;
}

// Answers a pointer into the table, or null when there is no table or no entry with this ID. The
// entry's m_Index is not checked against the live values here; every reader has to do that itself.
const ValueConstant* FindParameter(const ValueArrayConstant* constant, uint32_t id)
{
    if (constant == nullptr)
        return nullptr;
    const int32_t index = FindValueIndex(*constant, id);
    return index >= 0 ? &constant->m_ValueArray[uint32_t(index)] : nullptr;
}

// Leaves value untouched on failure, so that a caller can pass its default in and keep it. Goes
// through an ID lookup, which is why the bound path resolves indices beforehand.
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

// Null stands both for an index past the array and for a null entry, so one test at the caller
// covers the two.
const StateConstant* StateAt(const StateMachineConstant& machine, uint32_t index)
{
    return index < machine.m_StateConstantArray.count ? machine.m_StateConstantArray[index].Get() : nullptr;
}

// The tree a state plays for a motion set, null for none.
const BlendTreeConstant* TreeOf(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.m_BlendTreeConstantIndexArray.count)
        return nullptr;
    // A motion set maps to a tree through this index array; a negative entry or one past the trees
    // means that the state plays nothing there. The sign is tested before the cast, which would
    // turn -1 into a huge index.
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

// Whether a state contributes anything to a motion set. A port that has weight but no node does
// not count, and neither does a missing state mixer.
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
    // Each pass appends one empty port: for port 1 on a mixer without inputs the loop runs twice
    // and leaves ports 0 and 1.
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

// A condition with its parameter found: the value (of the bool, int or
// float values, read as a float) compared with the threshold, holding when
// the outcome is one of those its mask takes. A bool is set when above 0.5
// and clear when below; "not equal" takes every outcome but equality (an
// unordered one too, as with a NaN threshold).
enum BoundSource : uint8_t
{
    kSourceNone,
    kSourceBool,
    kSourceInt,
    kSourceFloat,
};

// Separate bits, so that a condition can accept several outcomes with one mask. A comparison
// yields exactly one of them, which makes the test a single AND.
enum BoundOutcome : uint8_t
{
    kOutcomeGreater = 1,
    kOutcomeLess = 2,
    kOutcomeEqual = 4,
    kOutcomeUnordered = 8,
};

struct BoundCondition
{
    // Element index within the value array that source names, not a position in the parameter
    // table.
    uint32_t index = 0;
    float threshold = 0.0f;
    uint8_t source = kSourceNone;
    uint8_t outcomes = 0;
};

// One entry per position of a transition list (null transitions included,
// so a position is the transition index the memory keeps).
struct BoundTransition
{
    // Null for a null entry of the list; FirstPassing skips those, and the remaining fields then
    // keep their defaults.
    const TransitionConstant* transition = nullptr;
    // Start of this transition's run in the condition array shared by the whole binding.
    uint32_t firstCondition = 0;
    uint32_t conditionCount = 0;
    // The constant's exit time, copied so that the search reads the
    // binding alone until a transition fires.
    float exitTime = 0.0f;
    bool hasExitTime = false;
};

// A run of the binding's transition array: position i of the list is element first + i.
struct BoundList
{
    uint32_t first = 0;
    uint32_t count = 0;
};

// The largest uint32_t, so that the ordinary bounds test against an array's count also fails for
// an unbound parameter and Read needs no second check.
constexpr uint32_t kNoValue = 0xFFFFFFFFu;

// A state's parameter reads: the value's element index, kNoValue for none.
struct BoundState
{
    BoundList transitions;
    uint32_t speed = kNoValue;
    uint32_t mirror = kNoValue;
    uint32_t cycleOffset = kNoValue;

    // Overwrites each of speed, mirror and cycle offset the state binds a
    // parameter for; the others keep the values passed in.
    void Read(const ValueArray& values, float& speedValue, bool& mirrorValue, float& cycleOffsetValue) const
    {
        if (speed < values.m_FloatValues.count)
            speedValue = values.m_FloatValues[speed];
        if (mirror < values.m_BoolValues.count)
            mirrorValue = values.m_BoolValues[mirror];
        if (cycleOffset < values.m_FloatValues.count)
            cycleOffsetValue = values.m_FloatValues[cycleOffset];
    }
};

}

// A clip node's frame record on a cache line of its own.
struct alignas(64) StateClipFrame
{
    AnimationClipFrame frame;
};

// Parameter IDs resolved to element indices once, so that a frame needs no lookups. The record and
// its three arrays share one block with the record at its start. BindingFor recognises a match by
// the two addresses alone, so neither the machine nor the value table may change its contents
// while bound.
struct StateMachineBinding
{
    const StateMachineConstant* machine = nullptr;
    const ValueArrayConstant* values = nullptr;
    BoundList anyState;
    BoundState* states = nullptr;
    uint32_t stateCount = 0;
    BoundTransition* transitions = nullptr;
    BoundCondition* conditions = nullptr;
};

namespace
{
// Whatever cannot be resolved, be it a missing parameter or a mode its type does not know, comes
// back with source kSourceNone and then never holds. EvaluateCondition gives the same answers
// without a binding; a change to one belongs in both.
BoundCondition BindCondition(const ConditionConstant& condition, const ValueArrayConstant* constant)
{
    BoundCondition bound;
    bound.threshold = condition.m_EventThreshold;
    const uint32_t mode = condition.m_ConditionMode;
    const ValueConstant* parameter = FindParameter(constant, condition.m_EventID);
    if (parameter == nullptr)
        return bound;
    bound.index = parameter->m_Index;
    switch (parameter->m_Type)
    {
        case kValueBool:
        case kValueTrigger:
            if (mode != kConditionIf && mode != kConditionIfNot)
                break;
            bound.source = kSourceBool;
            // Bools are read as 1.0 or 0.0, so the stored threshold is replaced by the middle:
            // true gives 1.0 > 0.5, the outcome of kConditionIf, and false gives 0.0 < 0.5, that
            // of kConditionIfNot.
            bound.threshold = 0.5f;
            bound.outcomes = mode == kConditionIf ? kOutcomeGreater : kOutcomeLess;
            break;
        case kValueInt:
            bound.source = kSourceInt;
            // Example: value 3 against threshold 5 gives kOutcomeLess, which the masks for "less"
            // and "not equal" contain and those for "equals" and "greater" do not.
            bound.outcomes = mode == kConditionEquals      ? kOutcomeEqual
                             : mode == kConditionNotEqual ? kOutcomeGreater | kOutcomeLess | kOutcomeUnordered
                             : mode == kConditionGreater  ? kOutcomeGreater
                             : mode == kConditionLess     ? kOutcomeLess
                                                          : 0;
            break;
        case kValueFloat:
            bound.source = kSourceFloat;
            // Floats know only greater and less; any other mode gets an empty mask and is turned
            // off below.
            bound.outcomes = mode == kConditionGreater ? kOutcomeGreater : mode == kConditionLess ? kOutcomeLess : 0;
            break;
        default: break;
    }
    // An empty mask could never match, so the source is cleared too and the test ends before it
    // reads a value.
    if (bound.outcomes == 0)
        bound.source = kSourceNone;
    return bound;
}

uint32_t BindParameter(const ValueArrayConstant* constant, uint32_t id)
{
    // ID 0 means that the state binds no parameter and is not looked up.
    const ValueConstant* parameter = id != 0 ? FindParameter(constant, id) : nullptr;
    return parameter != nullptr ? parameter->m_Index : kNoValue;
}

// Sizes the condition array, so it has to count exactly what BindList writes: nothing for a null
// transition, but one entry for each null condition.
uint32_t ConditionCount(const BlobArray<OffsetPtr<TransitionConstant>>& list)
{
    uint32_t count = 0;
    for (const OffsetPtr<TransitionConstant>& transition : list)
        count += transition.IsNull() ? 0 : transition->m_ConditionConstantArray.count;
    return count;
}

// Appends a list at the running counters and records where it starts. The counters are shared by
// all lists of the machine, so the calls have to cover the same lists that were counted when the
// block was sized.
void BindList(const BlobArray<OffsetPtr<TransitionConstant>>& list, const ValueArrayConstant* constant,
              StateMachineBinding& binding, uint32_t& transitions, uint32_t& conditions, BoundList& out)
{
    out.first = transitions;
    out.count = list.count;
    for (const OffsetPtr<TransitionConstant>& entry : list)
    {
        // The position is taken before the null test, so that a null transition still uses up a
        // slot and the later ones keep their list index.
        BoundTransition& bound = binding.transitions[transitions++];
        bound = BoundTransition();
        if (entry.IsNull())
            continue;
        bound.transition = entry.Get();
        bound.exitTime = entry->m_ExitTime;
        bound.hasExitTime = entry->m_HasExitTime;
        bound.firstCondition = conditions;
        for (const OffsetPtr<ConditionConstant>& condition : entry->m_ConditionConstantArray)
        {
            // A null condition never holds.
            binding.conditions[conditions++] = condition.IsNull() ? BoundCondition() : BindCondition(*condition, constant);
        }
        bound.conditionCount = conditions - bound.firstCondition;
    }
}

// Carves typed runs out of one block, each aligned for its type.
struct BlockLayout
{
    // Only computes offsets; no memory is touched. The offsets are aligned relative to the block's
    // start, so the block itself has to be allocated with an alignment no weaker than that of the
    // strictest type in it.
    uint64_t size = 0;
    template<class T>
    uint64_t Take(uint64_t count)
    {
        // Rounds up to the next multiple of the alignment: size 13 with alignment 8 gives 20 / 8 =
        // 2 and thus offset 16; a size of 16 stays 16.
        size = (size + alignof(T) - 1) / alignof(T) * alignof(T);
        const uint64_t at = size;
        size += sizeof(T) * count;
        return at;
    }
    void Align() { size = (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t); }
};

// One Deallocate returns the whole binding, arrays included. Clearing the pointer makes a second
// call harmless and makes the next step build a new binding.
void FreeBinding(StateMachineWorkspace& workspace)
{
    if (workspace.m_Binding != nullptr && workspace.m_Allocator != nullptr)
        workspace.m_Allocator->Deallocate(workspace.m_Binding);
    workspace.m_Binding = nullptr;
}

// The workspace's binding for this machine and value table, made when it has
// none or one for others; null when no memory could be had (the step then
// reads the constant directly).
StateMachineBinding* BindingFor(const StateMachineConstant& machine, StateMachineWorkspace& workspace)
{
    // Addresses are compared, not contents, so the usual frame pays for two pointer tests only.
    StateMachineBinding* current = workspace.m_Binding;
    if (current != nullptr && current->machine == &machine && current->values == workspace.m_ValueArrayConstant)
        return current;
    FreeBinding(workspace);
    // What the one-clip frame found was for the machine bound before.
    workspace.m_Steady = StateMachineSteadyClip();
    if (workspace.m_Allocator == nullptr)
        return nullptr;
    const uint32_t states = machine.m_StateConstantArray.count;
    // Summed in 64 bits and checked against UINT32_MAX before allocating, so large counts cannot
    // wrap around into a block that is too small.
    uint64_t transitions = machine.m_AnyStateTransitionConstantArray.count;
    uint64_t conditions = ConditionCount(machine.m_AnyStateTransitionConstantArray);
    for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
    {
        if (state.IsNull())
            continue;
        transitions += state->m_TransitionConstantArray.count;
        conditions += ConditionCount(state->m_TransitionConstantArray);
    }
    BlockLayout layout;
    // Taken first, so it sits at offset 0: the binding's pointer is also the block's, which is
    // what FreeBinding hands back.
    layout.Take<StateMachineBinding>(1);
    const uint64_t stateAt = layout.Take<BoundState>(states);
    const uint64_t transitionAt = layout.Take<BoundTransition>(transitions);
    const uint64_t conditionAt = layout.Take<BoundCondition>(conditions);
    if (layout.size > UINT32_MAX)
        return nullptr;
    void* storage = workspace.m_Allocator->Allocate(size_t(layout.size), alignof(std::max_align_t));
    if (storage == nullptr)
        return nullptr;
    uint8_t* bytes = static_cast<uint8_t*>(storage);
    StateMachineBinding* binding = new (storage) StateMachineBinding();
    binding->machine = &machine;
    binding->values = workspace.m_ValueArrayConstant;
    binding->states = reinterpret_cast<BoundState*>(bytes + stateAt);
    binding->stateCount = states;
    binding->transitions = reinterpret_cast<BoundTransition*>(bytes + transitionAt);
    binding->conditions = reinterpret_cast<BoundCondition*>(bytes + conditionAt);
    const ValueArrayConstant* constant = workspace.m_ValueArrayConstant;
    // Running write positions into the two shared arrays. The loop below skips null states just as
    // the counting loop above did, so the positions end at the counted totals.
    uint32_t t = 0, c = 0;
    BindList(machine.m_AnyStateTransitionConstantArray, constant, *binding, t, c, binding->anyState);
    for (uint32_t i = 0; i < states; ++i)
    {
        // Constructed before the null test: a null state keeps an empty transition list and no
        // bound parameters, and state indices stay usable as array indices.
        BoundState& bound = *new (&binding->states[i]) BoundState();
        const StateConstant* state = machine.m_StateConstantArray[i].Get();
        if (state == nullptr)
            continue;
        BindList(state->m_TransitionConstantArray, constant, *binding, t, c, bound.transitions);
        bound.speed = BindParameter(constant, state->m_SpeedParamID);
        bound.mirror = BindParameter(constant, state->m_MirrorParamID);
        bound.cycleOffset = BindParameter(constant, state->m_CycleOffsetParamID);
    }
    // Stored only once it is complete. After any of the early returns above the pointer stays
    // null, and the next step tries again.
    workspace.m_Binding = binding;
    return binding;
}

// The three value parts a search reads, resolved once for all its
// conditions.
struct ValueParts
{
    const bool* bools;
    const int32_t* ints;
    const float* floats;
    uint32_t boolCount, intCount, floatCount;

    explicit ValueParts(const ValueArray& values)
        : bools(values.m_BoolValues.begin()), ints(values.m_IntValues.begin()), floats(values.m_FloatValues.begin()),
          boolCount(values.m_BoolValues.count), intCount(values.m_IntValues.count), floatCount(values.m_FloatValues.count)
    {
    }
};

// Holds when the one outcome of comparing value and threshold is in the condition's mask; an index
// outside the live values fails the condition.
bool BoundConditionHolds(const BoundCondition& condition, const ValueParts& values)
{
    const uint32_t index = condition.index;
    float value;
    if (condition.source == kSourceFloat)
    {
        // The index comes from the parameter table and was not compared with the values when it
        // was bound, so it is checked on each read.
        if (index >= values.floatCount)
            return false;
        value = values.floats[index];
    }
    else if (condition.source == kSourceInt)
    {
        if (index >= values.intCount)
            return false;
        value = float(values.ints[index]);
    }
    else if (condition.source == kSourceBool)
    {
        if (index >= values.boolCount)
            return false;
        value = values.bools[index] ? 1.0f : 0.0f;
    }
    else
        return false;
    const float threshold = condition.threshold;
    // With a NaN on either side all three comparisons are false and the outcome is
    // kOutcomeUnordered, which only "not equal" accepts.
    const uint32_t outcome = value > threshold    ? kOutcomeGreater
                             : value < threshold  ? kOutcomeLess
                             : value == threshold ? kOutcomeEqual
                                                  : kOutcomeUnordered;
    return (outcome & condition.outcomes) != 0;
}

// Truncates toward zero, so the sign is kept: 2.75 gives 0.75 and -0.25 stays -0.25.
float Fraction(float value)
{
    return value - std::trunc(value);
}

// Whether a transition's exit time lies between the normalized times
// previous and current (true without one); overshoot: how far past it.
bool ExitTimePasses(bool hasExitTime, float exit, float current, float previous, float& overshoot)
{
    overshoot = 0.0f;
    if (!hasExitTime)
        return true;
    // An exit time above 1 names one moment of the state's whole run and passes once. Example:
    // exit 2.5 with previous 2.4 and current 2.6 passes with an overshoot of 0.1.
    if (exit > 1.0f)
    {
        if (!(previous < exit && exit <= current))
            return false;
        overshoot = current - exit;
        return true;
    }
    // An exit time up to 1 recurs in each loop, so only the fractions count. When the frame wraps,
    // the span is tried on both sides of the loop point: from 0.9 to 1.1 the fractions are 0.9 and
    // 0.1, giving the spans (-0.1, 0.1] and (0.9, 1.1]. Exit 0.95 falls in the second with
    // overshoot 0.15, exit 0.05 in the first with overshoot 0.05. The lower end is excluded and
    // the upper included, so a time on a frame boundary belongs to the frame that reaches it.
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
    return true;
}

bool BoundTransitionPasses(const BoundTransition& bound, const BoundCondition* conditions, const ValueParts& values,
                           float current, float previous, float& overshoot)
{
    // A transition with neither an exit time nor conditions never fires by itself. Without this
    // test both checks below would pass vacuously.
    if (!bound.hasExitTime && bound.conditionCount == 0)
    {
        overshoot = 0.0f;
        return false;
    }
    // Tested before the conditions because it also sets overshoot, which the caller receives along
    // with the outcome.
    if (!ExitTimePasses(bound.hasExitTime, bound.exitTime, current, previous, overshoot))
        return false;
    const BoundCondition* condition = conditions + bound.firstCondition;
    for (uint32_t i = 0; i < bound.conditionCount; ++i)
    {
        if (!BoundConditionHolds(condition[i], values))
            return false;
    }
    return true;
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
    // The least of the machine's, the output's and the workspace's counts, so an index below it is
    // valid for all three.
    uint32_t motionSets;
    // Null when no binding could be made; the step then takes the lookup path.
    StateMachineBinding* binding;
};

// Null tells the caller to read the constant instead: either there is no binding or the index lies
// outside it.
const BoundState* BoundStateOf(const StepContext& step, uint32_t index)
{
    return step.binding != nullptr && index < step.binding->stateCount ? &step.binding->states[index] : nullptr;
}

const BoundList* BoundListOf(const StepContext& step, uint32_t index)
{
    const BoundState* state = BoundStateOf(step, index);
    return state != nullptr ? &state->transitions : nullptr;
}

// References to where one slot keeps its values, so that EvaluateState writes through them without
// knowing which slot it serves. The times live in the memory record, the messages in the output.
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

// Without a table of weights motion set 0 alone decides the state's duration.
float TimingWeight(const StateMachineInput& input, uint32_t motionSet)
{
    if (input.m_MotionSetTimingWeights != nullptr)
        return input.m_MotionSetTimingWeights[motionSet];
    return motionSet == 0 ? 1.0f : 0.0f;
}

// Advances a state at its slot; answers its normalized time before this
// frame.
float EvaluateState(StepContext& step, const StateConstant& state, uint32_t stateIndex, StateSlot slot, bool carry)
{
    // The order matters: the trees are evaluated first because their lengths give the state's
    // duration, the duration turns the frame's time into normalized time, and only then can the
    // clips get their times.
    const ValueArrayConstant* parameters = step.workspace.m_ValueArrayConstant;
    const ValueArray& values = *step.input.m_Values;
    const StateMachineInput& input = step.input;

    float speedParameter = 1.0f;
    bool mirror = state.m_Mirror;
    float cycleOffset = state.m_CycleOffset;
    if (const BoundState* bound = BoundStateOf(step, stateIndex))
        bound->Read(values, speedParameter, mirror, cycleOffset);
    else
    {
        // The same three reads by ID lookup. A parameter that is absent or out of range leaves the
        // default: speed 1, and the state's own mirror flag and cycle offset.
        if (state.m_SpeedParamID == 0 || !ReadFloat(parameters, values, state.m_SpeedParamID, speedParameter))
            speedParameter = 1.0f;
        if (state.m_MirrorParamID != 0 && !ReadBool(parameters, values, state.m_MirrorParamID, mirror))
            mirror = state.m_Mirror;
        if (state.m_CycleOffsetParamID != 0 && !ReadFloat(parameters, values, state.m_CycleOffsetParamID, cycleOffset))
            cycleOffset = state.m_CycleOffset;
    }
    // A mirrored state starts half a cycle later: with mirror set and an offset of 0.25 the base
    // is 0.75. The offset is clamped to [0, 1] before the half is added, so the base can reach
    // 1.5.
    const float leafCycleBase = (mirror ? 0.5f : 0.0f) + std::clamp(cycleOffset, 0.0f, 1.0f);

    for (uint32_t ms = 0; ms < step.motionSets; ++ms)
    {
        const BlendTreeConstant* tree = TreeOf(state, ms);
        StateMachineMotionSetWorkspace& records = step.workspace.m_MotionSets[ms];
        if (tree == nullptr || records.m_Input == nullptr)
            continue;
        // The tree lists only leaves of positive weight, so all ports are zeroed first. Otherwise
        // a leaf that dropped out of the blend would go on playing at last frame's weight.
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
            // The leaf index is a port number only if the mixer was built from this tree, so it is
            // checked before use.
            if (leaf.m_LeafIndex < 0 || leaf.m_LeafIndex >= mixer->GetInputCount())
                continue;
            mixer->SetInputWeight(leaf.m_LeafIndex, leaf.m_Weight);
            AnimationPlayable* node = mixer->GetAnimationInput(leaf.m_LeafIndex);
            if (node == nullptr || !node->IsClipNode())
                continue;
            AnimationClipPlayable& clip = static_cast<AnimationClipPlayable&>(*node);
            clip.SetSpeed(state.m_Speed * leaf.m_SpeedFactor);
            // Two mirror flags cancel: a mirrored leaf in a mirrored state plays unmirrored.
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
    // Example with two motion sets of timing 1 and 0.25 and lengths 2 and 4: set 1 adds 0.25 * 4 =
    // 1 and leaves 0.75, then set 0 adds 0.75 * 2 = 1.5, which makes 2.5.
    for (uint32_t ms = step.motionSets; ms-- > 0;)
    {
        if (TreeOf(state, ms) == nullptr || step.workspace.m_MotionSets[ms].m_Output == nullptr)
            continue;
        const float timing = TimingWeight(input, ms);
        duration += later * timing * step.workspace.m_MotionSets[ms].m_Output->m_Duration;
        later *= 1.0f - timing;
    }
    // The duration is a divisor from here on, so a state without any length counts as one second
    // long.
    if (duration == 0.0f)
        duration = 1.0f;

    SlotFields fields = FieldsOf(step, slot);
    fields.speedModifier = speedParameter;
    // The playback rate. The state's own speed enters by magnitude only, its sign having gone to
    // the clips above; the speed parameter and the input's speed keep theirs. Example: rate 0.5
    // over a duration of 2 makes the slot last 4 seconds, and a frame of 0.1 seconds advances it
    // by 0.025.
    const float h = speedParameter * std::fabs(state.m_Speed) * input.m_Speed;
    const float slotDuration = h != 0.0f ? duration / std::fabs(h) : kInfinity;
    fields.duration = slotDuration;
    const float advance = h * input.m_DeltaTime / duration;

    float time, previous;
    // A state just entered by FireTransition, which leaves the goto flag set with state ID 0. It
    // starts at its offset plus the seconds carried past the exit time: offset 0.2 and a carry of
    // 0.1 in a slot of 2 seconds give 0.25. The flag and the carry are used up here, and previous
    // is placed one advance back because the slot has no earlier time of its own.
    if (step.memory.m_ActiveGotoState && step.request.m_StateID == 0)
    {
        time = step.request.m_NormalizedTime + step.request.m_TimeCarry / slotDuration;
        step.memory.m_ActiveGotoState = false;
        step.request.m_TimeCarry = 0.0f;
        previous = time - advance;
    }
    else if (carry)
    {
        // A state entered by a goto request: the start time was already stored as the next state's
        // time when the request was accepted.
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
        // A state that plays nothing and writes no defaults holds the pose it found. The captured
        // node becomes an input of the mixer, so the test fails on later frames and the capture is
        // not repeated.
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
            // Only clips still unmarked and with weight get this frame's message; a mark set
            // earlier stays.
            if ((clipNode.GetStateMessages() & kStateMessageNone) != 0 && inputs[i].weight > 0.0f)
                clipNode.SetStateMessages(FirstEvalMessages(input));
            const float length = clip->GetLength();
            // All clips of the tree share the normalized time and scale it by their own length: at
            // 1.5, clips of 2 and 4 seconds stand at 3 and 6 seconds.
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

    // A slot that already received an "entered" message in this step keeps it.
    if ((fields.messages & kStateMessageNone) != 0)
        fields.messages = FirstEvalMessages(input);
    // Becomes the start of the next frame's span; the returned value is the start of this one, and
    // the pair is what exit times are tested against.
    fields.previousTime = time;
    return previous;
}

// The common frame: one motion set, the current state a single clip leaf,
// no transition, goto request or promotion under way. Does for it what
// marking the clips, EvaluateState and the auto weights do, writing the
// clip's frame record without the blend-tree records, and visiting the
// playables only when they may not be those of the last such frame; false,
// with nothing changed, for any other frame.
bool StepSingleClipState(StepContext& step, const StateConstant& state, float& previousTime)
{
    StateMachineMemory& memory = step.memory;
    StateMachineOutput& output = step.output;
    // Each of these cases needs work that only the full path does, such as moving playables or
    // blending two states.
    if (step.motionSets != 1 || output.m_MotionSetCount != 1 || memory.m_InTransition || memory.m_ActiveGotoState ||
        memory.m_InInterruptedTransition || memory.m_PromoteNextState)
        return false;
    const BoundState* bound = BoundStateOf(step, memory.m_CurrentStateIndex);
    AnimationPlayable* mixer = output.m_MotionSetMixers[0];
    // The frame exists exactly when the blend-tree records have room for a
    // node.
    if (bound == nullptr || mixer == nullptr || step.workspace.m_OneClipFrame == nullptr)
        return false;

    // What the last such frame found, valid while the mixer, the count of playable rebuilds, the
    // state, the memory record and the count of removals from the instance ID map are all
    // unchanged. Any difference means that the cached clip or leaf may no longer be the one that
    // plays.
    StateMachineSteadyClip& steady = step.workspace.m_Steady;
    AnimationClipFrame& frame = step.workspace.m_OneClipFrame->frame;
    const uint64_t removals = GetInstanceIDMapRemovalCount();
    if (steady.m_Mixer != mixer || steady.m_PlayableChanges != output.m_PlayableChanges || steady.m_State != memory.m_CurrentStateIndex ||
        steady.m_Removals != removals || steady.m_Memory != &memory)
    {
        // Cleared before the checks, so that leaving at any of them keeps no half-filled record
        // and the next frame checks again.
        steady = StateMachineSteadyClip();
        const BlendTreeConstant* tree = TreeOf(state, 0);
        if (tree == nullptr || tree->m_NodeArray.count != 1)
            return false;
        const BlendTreeNodeConstant* leaf = tree->m_NodeArray[0].Get();
        // A playable at the next port would need its own weight and marks, so its mere presence
        // sends the frame to the full path.
        if (leaf == nullptr || leaf->m_ClipID == kNoClip || mixer->GetAnimationInput(kNextStateSlot) != nullptr)
            return false;
        AnimationPlayable* stateMixer = mixer->GetAnimationInput(kCurrentStateSlot);
        if (stateMixer == nullptr || stateMixer->GetInputCount() != 1)
            return false;
        AnimationPlayable* node = stateMixer->GetAnimationInput(0);
        if (node == nullptr || !node->IsClipNode())
            return false;
        // The leaf takes the whole weight, and the state's own port plays.
        mixer->SetInputWeight(kCurrentStateSlot, 1.0f);
        stateMixer->SetInputWeight(0, 1.0f);
        AnimationClipPlayable& clipNode = static_cast<AnimationClipPlayable&>(*node);
        // From here on the clip node reads the record filled in below. All checks that can refuse
        // the frame have to stay above the first change to the playables, since a refused frame
        // must leave them as they were.
        clipNode.BindFrame(&frame);
        clipNode.SetStateMachineMemory(&memory);
        steady.m_Mixer = mixer;
        steady.m_PlayableChanges = output.m_PlayableChanges;
        steady.m_State = memory.m_CurrentStateIndex;
        steady.m_Removals = removals;
        steady.m_Clip = clipNode.GetClip();
        steady.m_Memory = &memory;
        steady.m_Leaf = leaf;
    }
    const BlendTreeNodeConstant* leaf = steady.m_Leaf;
    AnimationClip* clip = steady.m_Clip;

    const StateMachineInput& input = step.input;
    const ValueArray& values = *input.m_Values;
    float speedParameter = 1.0f;
    bool mirror = state.m_Mirror;
    float cycleOffset = state.m_CycleOffset;
    bound->Read(values, speedParameter, mirror, cycleOffset);
    const float leafCycleBase = (mirror ? 0.5f : 0.0f) + std::clamp(cycleOffset, 0.0f, 1.0f);

    // The leaf's duration acts as a time scale: 2 halves the speed and 0 leaves it alone.
    frame.speed = state.m_Speed * (leaf->m_Duration != 0.0f ? 1.0f / leaf->m_Duration : 1.0f);
    frame.mirror = mirror != leaf->m_Mirror;
    frame.cycleOffset = leafCycleBase + leaf->m_CycleOffset;
    AnimatorStateInfo& info = frame.stateInfo;
    info.shortNameHash = int32_t(state.m_NameID);
    info.nameHash = int32_t(state.m_PathID);
    info.fullPathHash = int32_t(state.m_FullPathID);
    info.tagHash = int32_t(state.m_TagID);
    info.loop = state.m_Loop ? 1 : 0;

    // The tree's length is the listed clip's; when the node plays that very
    // clip (no override replaced it) its length is at hand without looking
    // the clip up by its ID.
    const AnimationClipVector* list = input.m_Clips;
    const uint32_t clipID = leaf->m_ClipID;
    // The list gives the length that the tree works with, the node's clip the one that plays. They
    // are compared by instance ID, and only if they agree may the clip's length serve for both.
    const bool listed = clip != nullptr && list != nullptr && clipID < list->size() &&
                        (*list)[clipID].GetInstanceID() == clip->GetInstanceID();
    const float clipLength = clip != nullptr ? clip->AnimationClip::GetLength() : 0.0f;
    const float leafLength = listed ? clipLength : LeafClipLength(list, clipID);
    // The weighted tree length for one leaf of weight 1: a clip of 2 seconds with leaf duration
    // 0.5 and timing weight 1 gives 1. Zero is replaced by 1 as in EvaluateState, because it
    // divides below.
    float duration = TimingWeight(input, 0) * std::fabs(leafLength * leaf->m_Duration);
    if (duration == 0.0f)
        duration = 1.0f;
    memory.m_CurrentStateSpeedModifier = speedParameter;
    const float h = speedParameter * std::fabs(state.m_Speed) * input.m_Speed;
    const float slotDuration = h != 0.0f ? duration / std::fabs(h) : kInfinity;
    memory.m_CurrentStateDuration = slotDuration;
    const float previous = memory.m_CurrentStatePreviousTime;
    const float time = previous + h * input.m_DeltaTime / duration;

    const uint32_t messages = FirstEvalMessages(input);
    // Without a clip the node is marked as having no message and its times are left alone,
    // although the state itself still advances and reports its message.
    frame.stateMessages = clip != nullptr ? messages : uint32_t(kStateMessageNone);
    if (clip != nullptr)
    {
        frame.time = time * clipLength;
        frame.previousTime = previous * clipLength;
        frame.writeDefaultValues = state.m_WriteDefaultValues;
        info.normalizedTime = time;
        info.length = slotDuration;
        info.speed = state.m_Speed;
        info.speedMultiplier = speedParameter;
    }
    output.m_CurrentStateMessages = messages;
    memory.m_CurrentStatePreviousTime = time;
    // This path runs only with a single motion set, whose one leaf has full weight, so set 0
    // counts as playing and any further entry as not.
    BlobArray<float>& autoWeights = memory.m_MotionSetAutoWeightArray;
    for (uint32_t ms = 0; ms < autoWeights.count; ++ms)
        autoWeights[ms] = ms == 0 ? 1.0f : 0.0f;
    previousTime = previous;
    return true;
}

enum TransitionList
{
    kAnyStateList,
    kCurrentStateList,
    kNextStateList,
    kNoList,
};

// Maps a pass number to the list searched in it. Pass 0 is the any-state list throughout; the
// others depend on the running transition's interruption source. PassCount bounds the pass number
// and has to agree with this table.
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
    // Indexed by the interruption source. Source 0 gets no passes, so not even an any-state
    // transition interrupts it; sources 1 and 2 add one state's list to the any-state pass, 3 and
    // 4 add both. A source outside the table, or no running transition, also gives none.
    static const int32_t kPasses[] = {0, 2, 2, 3, 3};
    const int32_t source = running != nullptr ? running->m_InterruptionSource : -1;
    return source >= 0 && source <= 4 ? kPasses[source] : 0;
}

// The pass holding the running transition's own list under ordered
// interruption (-1 for none) and the kind of its source (0 any state, 1 the
// current state, 2 another).
int32_t OrderedInterruptionPass(const StateMachineMemory& memory, const TransitionConstant& running, int32_t& kind)
{
    // The result limits the search: passes after the returned one are barred, and within it only
    // the entries ahead of the running transition may interrupt, except for kind 2.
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
    bool lastTestFired = false;
    float lastOvershoot = 0.0f;
    bool fired = false;
    // Set when the owner went away during the search. The caller then has to return without
    // touching the step any further.
    bool unbound = false;
};

// The first of entries [from, count) whose test passes, count when none;
// the last test run leaves its outcome and overshoot in the result. One
// tight loop over the binding: most frames fire nothing.
uint32_t FirstPassing(const BoundTransition* entries, uint32_t from, uint32_t count, const BoundCondition* conditions,
                      const ValueParts& values, float current, float previous, SearchResult& result)
{
    bool lastFired = result.lastTestFired;
    float lastOvershoot = result.lastOvershoot;
    // Works on locals and has no side effects, so a list may be scanned and later scanned again.
    // If every entry is null, the outcome passed in stays.
    uint32_t i = from;
    for (; i < count; ++i)
    {
        const BoundTransition& entry = entries[i];
        if (entry.transition == nullptr)
            continue;
        lastFired = BoundTransitionPasses(entry, conditions, values, current, previous, lastOvershoot);
        if (lastFired)
            break;
    }
    result.lastTestFired = lastFired;
    result.lastOvershoot = lastOvershoot;
    return i;
}

// Fires a transition that passed (the list's index-th, tested between
// current and previous); false, with nothing changed, when it is a
// self-transition that may not fire now. Kept out of the search loop, which
// most frames leave without firing.
[[gnu::noinline]] bool FireTransition(StepContext& step, const TransitionConstant& transition, uint32_t index,
                                      float current, int32_t sourceIndex, float overshoot, SearchResult& result)
{
    StateMachineMemory& memory = step.memory;
    // A transition to the state already playing is refused only outside a transition. The
    // comparison uses the raw destination, so one that reaches the same state through a selector
    // is not caught here.
    if (!transition.m_CanTransitionToSelf && !memory.m_InTransition &&
        transition.m_DestinationState == memory.m_CurrentStateIndex)
        return false;
    // Only marks the triggers in the mask; their values stay set, so the selectors visited below
    // can still test the same trigger.
    ConsumeTriggers(transition.m_ConditionConstantArray, step.workspace);
    // Has to read the old flag before the next line sets it: a transition that fires during
    // another one is an interruption.
    memory.m_InInterruptedTransition = memory.m_InTransition;
    memory.m_InTransition = true;
    memory.m_TransitionType = 1;
    // May send messages to the owner, after which the owner may no longer be bound. The check
    // below therefore comes before any of the remaining fields is written.
    const uint32_t next = ResolveDestination(step.machine, transition.m_DestinationState, step.input, memory, step.workspace);
    if (StateMachineShouldStop(step.input))
    {
        result.unbound = true;
        return true;
    }
    memory.m_NextStateIndex = next;
    memory.m_TransitionIndex = int32_t(index);
    memory.m_TransitionSourceStateIndex = sourceIndex;
    memory.m_TransitionDuration = transition.m_TransitionDuration;
    memory.m_TransitionOffset = transition.m_TransitionOffset;
    memory.m_TransitionTime = 0.0f;
    // With an exit time the transition counts from that moment and not from the frame that noticed
    // it.
    memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : current;
    memory.m_FixedTransition = transition.m_HasFixedDuration;
    // Hands the start of the new state to EvaluateState through the goto request: ID 0 tells it
    // apart from a request for a named state, and the same step consumes it.
    memory.m_ActiveGotoState = true;
    step.request.m_StateID = 0;
    step.request.m_NormalizedTime = memory.m_TransitionOffset;
    // Turns the overshoot from normalized time into seconds: 0.1 of a state lasting 2 seconds
    // carries 0.2 seconds over. For an infinite duration the product could be NaN, so nothing is
    // carried.
    step.request.m_TimeCarry = std::isinf(memory.m_CurrentStateDuration) ? 0.0f : overshoot * memory.m_CurrentStateDuration;
    step.output.m_NextStateMessages = kStateMessagesEntered;
    result.fired = true;
    return true;
}

// Tries the first limit transitions of a list; fires the first that holds.
// bound: the list's entries in the binding, null without one.
void TryTransitions(StepContext& step, const BlobArray<OffsetPtr<TransitionConstant>>& list, const BoundList* bound,
                    uint32_t limit, float current, float previous, int32_t sourceIndex, SearchResult& result)
{
    // A limit of 0 leaves the list untouched, which is how an ordered interruption bars a whole
    // pass.
    const uint32_t count = std::min(list.count, limit);
    if (bound != nullptr)
    {
        const BoundTransition* entries = step.binding->transitions + bound->first;
        const ValueParts values(*step.input.m_Values);
        // FirstPassing moves i to the entry that passed. If FireTransition refuses it, the loop's
        // increment continues behind it, so a blocked self-transition does not hide the entries
        // after it.
        for (uint32_t i = 0; i < count; ++i)
        {
            i = FirstPassing(entries, i, count, step.binding->conditions, values, current, previous, result);
            if (i == count ||
                FireTransition(step, *entries[i].transition, i, current, sourceIndex, result.lastOvershoot, result))
                return;
        }
        return;
    }
    // The same search without a binding. The last test's outcome and overshoot are recorded after
    // each entry, because the progress calculation reads them.
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant* transition = list[i].Get();
        if (transition == nullptr)
            continue;
        float overshoot = 0.0f;
        const bool passes = TestTransition(*transition, step.workspace.m_ValueArrayConstant, *step.input.m_Values, current,
                                           previous, overshoot);
        result.lastTestFired = passes;
        result.lastOvershoot = overshoot;
        if (passes && FireTransition(step, *transition, i, current, sourceIndex, overshoot, result))
            return;
    }
}

void SearchTransitions(StepContext& step, const TransitionConstant* running, float currentPrevious, SearchResult& result)
{
    StateMachineMemory& memory = step.memory;
    // Taken before the passes, since firing a transition changes the flag in the memory.
    const bool inTransition = memory.m_InTransition;
    const int32_t passes = PassCount(inTransition, running);
    const int32_t source = running != nullptr ? running->m_InterruptionSource : -1;
    int32_t orderedPass = -1, kind = 0;
    if (inTransition && running != nullptr && running->m_OrderedInterruption)
        orderedPass = OrderedInterruptionPass(memory, *running, kind);
    // Outside a transition most frames fire nothing: when a scan of both
    // lists (any state, then the current state's) finds nothing to fire, the
    // search ends as its passes would, without their bookkeeping.
    if (!inTransition && step.binding != nullptr)
    {
        const StateMachineBinding& binding = *step.binding;
        const BoundList* own = BoundListOf(step, memory.m_CurrentStateIndex);
        const ValueParts values(*step.input.m_Values);
        const float time = memory.m_CurrentStatePreviousTime;
        // A copy, so that a scan which does find something leaves no trace and the passes below
        // start afresh. The current state's list is scanned only if the any-state list yields
        // nothing, the order in which the passes would take them.
        SearchResult scan = result;
        const BoundList& any = binding.anyState;
        if (FirstPassing(binding.transitions + any.first, 0, any.count, binding.conditions, values, time, currentPrevious,
                         scan) == any.count &&
            (own == nullptr || FirstPassing(binding.transitions + own->first, 0, own->count, binding.conditions, values,
                                            time, currentPrevious, scan) == own->count))
        {
            result = scan;
            return;
        }
    }
    const StateConstant* current = StateAt(step.machine, memory.m_CurrentStateIndex);
    const StateConstant* next = StateAt(step.machine, memory.m_NextStateIndex);
    const float w = step.input.m_DeltaTime * step.input.m_Speed;

    for (int32_t pass = 0; pass < passes && !result.fired; ++pass)
    {
        uint32_t limit = UINT32_MAX;
        // Example: if the running transition is entry 2 of the any-state list, pass 0 tries only
        // entries 0 and 1 and the later passes try none. For kind 2 the own list stays open in
        // full.
        if (orderedPass >= 0 && pass > orderedPass)
            limit = 0;
        else if (orderedPass >= 0 && pass == orderedPass && kind != 2)
            limit = uint32_t(std::max(memory.m_TransitionIndex, 0));
        switch (ListOfPass(pass, inTransition, source))
        {
            case kAnyStateList:
                TryTransitions(step, step.machine.m_AnyStateTransitionConstantArray,
                               step.binding != nullptr ? &step.binding->anyState : nullptr, limit,
                               memory.m_CurrentStatePreviousTime, currentPrevious, -1, result);
                break;
            case kCurrentStateList:
                if (current != nullptr)
                    TryTransitions(step, current->m_TransitionConstantArray, BoundListOf(step, memory.m_CurrentStateIndex),
                                   limit, memory.m_CurrentStatePreviousTime, currentPrevious,
                                   int32_t(memory.m_CurrentStateIndex), result);
                break;
            case kNextStateList:
                if (next != nullptr)
                {
                    // The memory keeps only the next state's latest time, so the start of its span
                    // is worked out backwards from it. A duration of 0 gives an empty span, in
                    // which no exit time lies.
                    const float time = memory.m_NextStatePreviousTime;
                    const float before = memory.m_NextStateDuration != 0.0f ? time - w / memory.m_NextStateDuration : time;
                    TryTransitions(step, next->m_TransitionConstantArray, BoundListOf(step, memory.m_NextStateIndex), limit,
                                   time, before, int32_t(memory.m_NextStateIndex), result);
                }
                break;
            case kNoList: break;
        }
        // Firing may have sent messages, so the owner is asked again after each pass.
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

// A motion set beyond the memory's array is ignored, so callers can loop over the output's count.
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


// The workspace, its motion-set records, the one-clip frame's record and
// each motion set's blend-tree records lie in one block: the step reads
// them all every frame, and apart they would each be a cache line of their
// own somewhere in the heap.
StateMachineWorkspace* CreateStateMachineWorkspace(uint32_t motionSetCount, uint32_t largestNodeCount,
                                                   memory::Allocator& allocator)
{
    BlockLayout layout;
    // Taken first, so the workspace lies at the block's start and its pointer frees everything.
    layout.Take<StateMachineWorkspace>(1);
    const uint64_t sets = layout.Take<StateMachineMotionSetWorkspace>(motionSetCount);
    const uint64_t frame = layout.Take<StateClipFrame>(1);
    // Offsets of one motion set's records from the block's start. Only those of set 0 are kept;
    // set i adds i strides.
    struct Records
    {
        uint64_t input, output, leaves, workspace, nodeWeights, childWeights, neighbours, pairs;
    };
    Records first{};
    uint64_t stride = 0;
    const uint64_t n = largestNodeCount;
    layout.Align();
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        // The distance between two sets' starts, equal for all because each begins and ends on the
        // strictest fundamental alignment.
        const uint64_t before = layout.size;
        Records r;
        r.input = layout.Take<BlendTreeInput>(1);
        r.output = layout.Take<BlendTreeOutput>(1);
        r.leaves = layout.Take<BlendTreeLeaf>(n);
        r.workspace = layout.Take<BlendTreeWorkspace>(1);
        r.nodeWeights = layout.Take<float>(n);
        r.childWeights = layout.Take<float>(n);
        r.neighbours = layout.Take<int32_t>(n);
        r.pairs = layout.Take<float>(2 * n);
        // Every motion set's records have one layout: pad to a multiple of
        // the strictest alignment so that the next set starts alike.
        layout.Align();
        if (i == 0)
        {
            first = r;
            stride = layout.size - before;
        }
    }
    if (layout.size > UINT32_MAX)
        return nullptr;
    // Aligned for the clip frame, the strictest type in the block at 64 bytes, without which its
    // computed offset would not put it on a cache line of its own.
    void* storage = allocator.Allocate(size_t(layout.size), alignof(StateClipFrame));
    if (storage == nullptr)
        return nullptr;
    // Has to come before the records are constructed. The float and index arrays get no
    // constructor of their own, so this is what makes them start at zero.
    std::memset(storage, 0, size_t(layout.size));
    uint8_t* bytes = static_cast<uint8_t*>(storage);
    StateMachineWorkspace* workspace = new (storage) StateMachineWorkspace();
    workspace->m_Allocator = &allocator;
    if (motionSetCount == 0)
        return workspace;
    // Left null when no tree has a node, which StepSingleClipState takes as a sign to leave the
    // frame to the full path.
    if (largestNodeCount != 0)
        workspace->m_OneClipFrame = new (bytes + frame) StateClipFrame();
    workspace->m_MotionSets = reinterpret_cast<StateMachineMotionSetWorkspace*>(bytes + sets);
    workspace->m_MotionSetCount = motionSetCount;
    for (uint32_t i = 0; i < motionSetCount; ++i)
    {
        uint8_t* base = bytes + stride * i;
        StateMachineMotionSetWorkspace& records = *new (&workspace->m_MotionSets[i]) StateMachineMotionSetWorkspace();
        records.m_Input = new (base + first.input) BlendTreeInput();
        records.m_Output = new (base + first.output) BlendTreeOutput();
        records.m_Workspace = new (base + first.workspace) BlendTreeWorkspace();
        // Without nodes there are no leaves or arrays to point at; the capacity stays 0 and the
        // loops over leaves do nothing.
        if (largestNodeCount == 0)
            continue;
        BlendTreeLeaf* leaves = reinterpret_cast<BlendTreeLeaf*>(base + first.leaves);
        for (uint32_t j = 0; j < largestNodeCount; ++j)
            new (&leaves[j]) BlendTreeLeaf();
        records.m_Output->m_Leaves = leaves;
        records.m_Output->m_Capacity = largestNodeCount;
        records.m_Workspace->m_NodeWeights = reinterpret_cast<float*>(base + first.nodeWeights);
        records.m_Workspace->m_ChildWeights = reinterpret_cast<float*>(base + first.childWeights);
        records.m_Workspace->m_NeighbourIndices = reinterpret_cast<int32_t*>(base + first.neighbours);
        records.m_Workspace->m_ScratchPairs = reinterpret_cast<float*>(base + first.pairs);
        records.m_Workspace->m_NodeCount = largestNodeCount;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The binding is a block of its own, made later by the step, and the only way to reach it is
    // through the workspace, so it goes first.
    FreeBinding(*workspace);
    allocator.Deallocate(workspace);
}

// Without a sender there is no owner to lose, and the step runs to its end. Asked again after each
// point where messages may have been sent.
bool StateMachineShouldStop(const StateMachineInput& input)
{
    return input.m_Sender != nullptr && !input.m_Sender->IsBound();
}

// Accepts the full path, path or name ID, and the first state in array order wins, so a name
// shared by two states finds the lower index. The result -1 leaves a goto request pending.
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

// Finds the running transition again from the source state and list position that the memory
// keeps. A goto transition has position -1 and therefore no record, and a source of -1 means the
// any-state list.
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

// The lookup counterpart of BindCondition and BoundConditionHolds, also used for the transitions
// of selectors, which are not bound. Both ways have to give the same answer for the same
// condition.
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
            // Converted to float as in the bound test, so that the two agree even where a large
            // int is rounded.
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
// An empty list holds, so a selector transition without conditions is taken as soon as it is
// reached. A null condition fails the whole list.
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
}

bool TestTransition(const TransitionConstant& transition, const ValueArrayConstant* constant, const ValueArray& values,
                    float current, float previous, float& overshoot)
{
    // Needed apart from ConditionsHold because an empty list holds there: without an exit time
    // such a transition would otherwise fire on every frame.
    const bool hasConditions = transition.m_ConditionConstantArray.count != 0;
    if (!transition.m_HasExitTime && !hasConditions)
    {
        overshoot = 0.0f;
        return false;
    }
    return ExitTimePasses(transition.m_HasExitTime, transition.m_ExitTime, current, previous, overshoot) &&
           (!hasConditions || ConditionsHold(transition.m_ConditionConstantArray, constant, values));
}

// Marks the triggers that took part in a transition and leaves their values alone. Only "if"
// conditions on trigger parameters count; a bool tested the same way stays set. The mask is
// indexed like the bool values, and an index past it is ignored.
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

// Follows selectors until a real state is reached. Every dead end answers state 0: no destination,
// an index out of range, a null selector, no holding transition or an owner that went away.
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
        // Values below the encoding base are state indices, those from it upward are selectors:
        // base + 3 is selector 3.
        if (destination < kSelectorStateEncoding)
            return destination < machine.m_StateConstantArray.count ? destination : 0;
        const uint32_t index = destination - kSelectorStateEncoding;
        // With two selectors, hops 0 and 1 are followed and a third arrival at a selector ends the
        // walk.
        if (index >= selectors || hops >= selectors)
            return 0;
        const SelectorStateConstant* selector = machine.m_SelectorStateConstantArray[index].Get();
        if (selector == nullptr)
            return 0;
        // Collects the kinds of selector passed as bits next to the 1 that FireTransition set: a
        // path through one entry selector gives 1 | 2 = 3.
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
        // Triggers are marked for each hop, so one transition can use up those of its own
        // conditions and of all selectors on its path.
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
    // Disconnected before it is destroyed, so that the mixer never refers to a dead node. The rest
    // of the node's tree goes with it.
    mixer.DisconnectInput(port);
    node->DestroyTree(allocator);
}

// Overwrites the messages of a slot's clips: those with weight get the flags, the others none. It
// reads the weights as they are now, so it has to run after whatever sets them.
void MarkStateClips(const StateMachineOutput& output, uint32_t flags, StateSlot slot)
{
    for (uint32_t ms = 0; ms < output.m_MotionSetCount; ++ms)
    {
        // A motion set without a mixer or port is passed over: the later
        // ones still get their marks.
        AnimationPlayable* mixer = output.m_MotionSetMixers[ms];
        if (mixer == nullptr || mixer->GetInputCount() <= slot)
            continue;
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
    // Tells StepSingleClipState that what it remembered about the playables is out of date.
    ++output.m_PlayableChanges;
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
        // A state without a tree gets a mixer without inputs, which EvaluateState recognises when
        // it decides whether to capture a pose.
        if (const BlendTreeConstant* tree = TreeOf(state, ms))
        {
            for (const OffsetPtr<BlendTreeNodeConstant>& node : tree->m_NodeArray)
            {
                if (node.IsNull() || node->m_ClipID == kNoClip)
                    continue;
                AnimationClip* clip = nullptr;
                if (input.m_Clips != nullptr && node->m_ClipID < input.m_Clips->size())
                    clip = (*input.m_Clips)[node->m_ClipID];
                // The first override entry for the clip decides. If it names no replacement, the
                // clip stays, and later entries for the same clip are not looked at.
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
                    // An empty port takes the place of a node that could not be made; otherwise
                    // all later leaves would move down by one and receive each other's weights.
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
    // Used when the input brings no goto request, so that a fired transition can still pass its
    // start time and carry to EvaluateState. Both happen within this call, so a local is enough.
    GotoStateRequest ownerless;
    StepContext step{machine,
                     input,
                     output,
                     memory,
                     workspace,
                     input.m_GotoState != nullptr ? *input.m_GotoState : ownerless,
                     std::min({machine.m_MotionSetCount, output.m_MotionSetCount, workspace.m_MotionSetCount}),
                     BindingFor(machine, workspace)};
    const float w = input.m_DeltaTime * input.m_Speed;
    const bool inTransitionAtStart = memory.m_InTransition;
    // Looked up before anything changes the memory: the search and the progress calculation below
    // need the transition that was running when the frame began.
    const TransitionConstant* running = inTransitionAtStart ? GetCurrentTransition(machine, memory) : nullptr;

    // 1-2
    output.m_Interrupted = false;
    // Both flags are cleared ahead of the early returns, so the caller never reads last frame's
    // answer.
    output.m_PlayablesChanged = false;
    const uint32_t stateCount = machine.m_StateConstantArray.count;
    if (stateCount == 0 || input.m_Values == nullptr || input.m_Allocator == nullptr)
    {
        SetAutoWeights(step, 0.0f);
        return;
    }
    // An index left over from a larger machine falls back to state 0.
    if (memory.m_CurrentStateIndex >= stateCount)
        memory.m_CurrentStateIndex = 0;
    if (memory.m_NextStateIndex >= stateCount)
        memory.m_NextStateIndex = 0;

    // 3
    output.m_CurrentStateMessages = kStateMessageNone;
    output.m_NextStateMessages = kStateMessageNone;
    const StateConstant* current = StateAt(machine, memory.m_CurrentStateIndex);
    AnimationPlayable* first = MotionSetMixer(output, 0);
    float currentPrevious = memory.m_CurrentStatePreviousTime;
    if (current == nullptr || !StepSingleClipState(step, *current, currentPrevious))
    {
        // This frame may change the playables and their weights.
        step.workspace.m_Steady = StateMachineSteadyClip();
        // Clears the marks of both slots first, since EvaluateState gives messages only to clips
        // that have none.
        MarkStateClips(output, kStateMessageNone, kCurrentStateSlot);
        MarkStateClips(output, kStateMessageNone, kNextStateSlot);

        // 4: a completed transition's next state becomes the current one.
        if (memory.m_PromoteNextState)
        {
            // The next state's node is kept and moved, not rebuilt: the old current state is
            // destroyed, the next one leaves its port, and only then is it connected to the freed
            // port.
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
        current = StateAt(machine, memory.m_CurrentStateIndex);
        first = MotionSetMixer(output, 0);
        // Happens on the first frame and whenever the current port is empty. Motion set 0 is asked
        // on behalf of all of them, because they are built together.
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
        currentPrevious = memory.m_CurrentStatePreviousTime;
        // After an interruption the current port holds a captured pose and not the state, so there
        // is nothing to advance and the state's time stands still.
        if (!memory.m_InInterruptedTransition)
            currentPrevious = EvaluateState(step, *current, memory.m_CurrentStateIndex, kCurrentStateSlot, false);
        for (uint32_t ms = 0; ms < memory.m_MotionSetAutoWeightArray.count; ++ms)
        {
            // A captured pose always counts as playing; otherwise some clip of the state needs
            // weight.
            const bool playing = memory.m_InInterruptedTransition || HasWeightedInputs(StateAtSlot(output, ms, kCurrentStateSlot));
            SetAutoWeight(step, ms, playing ? 1.0f : 0.0f);
        }
    }
    output.m_IKOnFeet = current->m_IKOnFeet;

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
            // The request may ask to start part of the way through: the target's start is its
            // offset plus the elapsed transition time, and EvaluateState picks it up from here
            // through its carry argument.
            memory.m_NextStatePreviousTime = step.request.m_NormalizedTime + step.request.m_TransitionTime;
            output.m_Interrupted = inTransitionAtStart;
            output.m_NextStateMessages = kStateMessagesEntered;
            started = gotoStarted = true;
        }
    }

    // 11-12
    SearchResult search;
    // A transition started by a goto request is not interrupted by the machine's own transitions,
    // neither in the frame it starts nor until it completes.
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
        // Every mixer gets the pose at its current port. The next port still holds the abandoned
        // target, which is replaced below because started is set.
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
    // Also rebuilt when the next port turns out empty although no transition started in this
    // frame.
    if (started || first == nullptr || first->GetInputCount() < 2 || first->GetAnimationInput(kNextStateSlot) == nullptr)
    {
        BuildStatePlayables(*next, input, output, kNextStateSlot);
        output.m_PlayablesChanged = true;
    }

    // 16: transition progress.
    const bool fixed = memory.m_FixedTransition || (running != nullptr && running->m_HasFixedDuration);
    // A fixed transition is measured in seconds, any other in units of the current state's
    // duration.
    float unit = fixed ? 1.0f : memory.m_CurrentStateDuration;
    if (unit == 0.0f)
        unit = 1.0f;
    // In the frame in which a transition fires only the part beyond its exit time counts, and this
    // comes in through the overshoot.
    const float advance = search.lastTestFired ? 0.0f : w / unit;
    const float overshootScale = fixed && !std::isinf(memory.m_CurrentStateDuration) ? memory.m_CurrentStateDuration : 1.0f;
    // Example of a fixed transition of 0.25 seconds that fires 0.1 past the exit time of a
    // 2-second state: (0 + 0.1 * 2) / 0.25 = 0.8. The same numbers without a fixed duration give
    // 0.1 / 0.25 = 0.4. A duration of 0 completes at once instead of dividing.
    const float progress = memory.m_TransitionDuration == 0.0f
                               ? 1.0f
                               : (advance + search.lastOvershoot * overshootScale) / memory.m_TransitionDuration;
    // The sum is kept unclamped for the completion test; only the blend weight is limited to [0,
    // 1].
    memory.m_TransitionTime += progress;
    const float blend = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);

    // 17-18
    EvaluateState(step, *next, memory.m_NextStateIndex, kNextStateSlot, started && memory.m_InDynamicTransition);
    output.m_IKOnFeet = output.m_IKOnFeet || next->m_IKOnFeet;
    // Comes after EvaluateState, because only then do the new state's clips have the weights that
    // decide who is marked.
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
        // If only one side plays, that side gets the whole port weight and the motion set as a
        // whole fades instead. At blend 0.25 with only the next state playing, its port gets 1 and
        // the auto weight 0.25; with only the current one playing, the auto weight is 0.75. When
        // both or neither play, the ports share the blend and the auto weight set earlier stays.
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
        // Saved before the current state's fields are overwritten with those of the next one.
        memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
        memory.m_ExitStateSpeedModifier = memory.m_CurrentStateSpeedModifier;
        output.m_CurrentStateMessages = kStateMessagesLeft;
        // The playables have not moved yet, so the state that is leaving is still found at the
        // current port, whatever the indices say after this block.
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
        // Leaves the playables as this frame weighted them. The next step moves the node to the
        // current port, and the flag keeps that step off the one-clip path, which does no moving.
        memory.m_PromoteNextState = true;
    }
}
}
