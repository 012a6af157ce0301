#pragma once
// The per-frame step of one controller state machine: the current state's
// time (and the next state's during a transition) advanced, transitions
// tested (exit times, conditions on bools, triggers, ints and floats),
// destinations resolved through entry and exit selectors, triggers
// consumed, cross-fades started, interrupted and completed, goto-state
// requests carried out; and the machine's playables kept in step.
//
// The playables: one mixer per motion set (the layers playing the machine:
// its owner is motion set 0, each synchronized layer one more) whose input
// port 0 holds the current state and port 1 the next; a state is a mixer
// with one clip node per leaf of its blend tree, in leaf order, so a leaf's
// index is its mixer input (a leaf whose clip is missing gets a clip node
// without a clip, which writes nothing). The step sets the port and leaf
// weights and the clip nodes' times, speeds and state messages.
//
// The common frame (one motion set, the current state one clip, no
// transition under way) does not reach into the nodes: the clip node's
// frame (AnimationClipPlayable::Frame: times, speed, state info, messages)
// lives in a record of the workspace that the node is bound to and its
// evaluation reads, and while the playables are those the last such frame
// found (nothing built or removed since), the step writes that record and
// the machine's memory only. Every other frame visits the nodes and writes
// their own frames.
//
// States of a machine (its memory's flags): playing the current state; in a
// transition (next state at port 1, the transition time rising to 1); in a
// dynamic transition (from a goto request: no transition is searched until
// it completes); interrupted (port 0 holds a captured pose and the current
// state is no longer evaluated). On completion the next state becomes
// current and its playables move to port 0 at the next call.
//
// Memory: nodes are made and destroyed only at state changes, in the
// controller node's allocator (the input's); a frame without a state change
// allocates nothing. Indices read from the constant are bounded: a state,
// clip or transition outside its array counts as absent (state 0 where a
// destination is needed).
//
// Threads: main thread; not reentrant for one controller.

#include <cstdint>

#include "Runtime/BaseClasses/InstanceID.h"
#include "Runtime/Director/Memory/ControllerMemory.h"
#include "Runtime/Director/StateMachine/BlendTree.h"
#include "Runtime/Director/StateMachine/StateMachineBehaviourSender.h"

class AnimationPlayable;
struct AnimationClipFrame;

namespace kinovar
{
// One per layer. State ID 0 means the state the machine is in; the time
// carry is what a firing transition leaves for its destination (seconds).
struct GotoStateRequest
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TimeCarry = 0.0f;
    bool m_FixedDuration = false;
};

// A clip the controller plays in place of another (by the replaced clip's
// instance ID); used while the replacement is alive.
struct ClipOverride
{
    InstanceID m_OriginalClip = kInstanceIDNone;
    PPtr<AnimationClip> m_OverrideClip;
};

// Made for every call: the pointers come first and the scalars after, so
// that the compiler clears the record with a few vector stores (ordered
// otherwise, g++ clears it with a string store, which on this path cost
// more than the rest of the record's fill).
struct StateMachineInput
{
    const ClipOverride* m_ClipOverrides = nullptr;
    const AnimationClipVector* m_Clips = nullptr;
    ValueArray* m_Values = nullptr;
    // One per motion set: 1 for motion set 0, a synchronized layer's weight
    // when it affects timing, else 0. Null: motion set 0 alone.
    const float* m_MotionSetTimingWeights = nullptr;
    // The owning layer's request; null when no layer owns the machine.
    GotoStateRequest* m_GotoState = nullptr;
    IStateMachineBehaviourSender* m_Sender = nullptr;
    memory::Allocator* m_Allocator = nullptr;
    float m_DeltaTime = 0.0f;
    float m_Speed = 1.0f;
    uint32_t m_ClipOverrideCount = 0;
    int32_t m_FirstEval = kControllerNeverStepped;
    int32_t m_LayerIndex = 0;
};

struct StateMachineOutput
{
    bool m_IKOnFeet = false;
    uint32_t m_CurrentStateMessages = kStateMessageNone;
    uint32_t m_NextStateMessages = kStateMessageNone;
    // The motion-set mixers, m_MotionSetCount of them (the caller's array).
    AnimationPlayable** m_MotionSetMixers = nullptr;
    uint32_t m_MotionSetCount = 0;
    // A transition started while another ran (this call).
    bool m_Interrupted = false;
    // This call made or destroyed playables (they need evaluation memory).
    bool m_PlayablesChanged = false;
    // Counts changes to the state playables (BuildStatePlayables, a
    // restored frame clearing them): the step trusts the nodes it found last
    // frame only while this holds.
    uint32_t m_PlayableChanges = 0;
};

struct StateMachineMotionSetWorkspace
{
    BlendTreeInput* m_Input = nullptr;
    BlendTreeOutput* m_Output = nullptr;
    BlendTreeWorkspace* m_Workspace = nullptr;
};

struct StateMachineBinding;
struct StateClipFrame;

// What the one-clip frame found in the playables when it last visited them:
// while the same mixer holds the same playables (nothing built since, no
// object removed, the same state and memory) a frame writes the clip's
// frame record without visiting a node; the port and leaf weights it set
// then still hold, as only the step sets them.
struct StateMachineSteadyClip
{
    const AnimationPlayable* m_Mixer = nullptr; // null: none found
    uint32_t m_PlayableChanges = 0;
    uint32_t m_State = 0;
    uint64_t m_Removals = 0;
    AnimationClip* m_Clip = nullptr;
    const StateMachineMemory* m_Memory = nullptr;
    // The state's one leaf.
    const BlendTreeNodeConstant* m_Leaf = nullptr;
};

struct StateMachineWorkspace
{
    StateMachineMotionSetWorkspace* m_MotionSets = nullptr;
    uint32_t m_MotionSetCount = 0;
    // The machine's conditions and state parameters resolved to value
    // indices once, at the first step (a workspace serves one machine); made
    // again when the machine or the value table is another. In the
    // allocator the workspace came from.
    StateMachineBinding* m_Binding = nullptr;
    memory::Allocator* m_Allocator = nullptr;
    // What the one-clip frame found, and the record its clip node plays
    // from (on a cache line of its own; null when the blend-tree records
    // have no room for a node).
    StateMachineSteadyClip m_Steady;
    StateClipFrame* m_OneClipFrame = nullptr;
    // The caller's: the controller's value table and one byte per bool
    // value, set where a firing transition used a trigger.
    const ValueArrayConstant* m_ValueArrayConstant = nullptr;
    uint8_t* m_TriggerMask = nullptr;
    uint32_t m_TriggerMaskCount = 0;
};

StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
// Blend-tree records per motion set, sized for largestNodeCount nodes.
StateMachineWorkspace* CreateStateMachineWorkspace(uint32_t motionSetCount, uint32_t largestNodeCount,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);

// One step of the machine (delta time and speed from the input).
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input, StateMachineOutput& output,
                          StateMachineMemory& memory, StateMachineWorkspace& workspace);
// True when the message target says the node was unbound.
bool StateMachineShouldStop(const StateMachineInput& input);

// The first state whose full-path, path or name ID (in that order) is id;
// -1 when none.
int32_t FindStateIndex(const StateMachineConstant& machine, uint32_t id);
// The transition in progress, null when none.
const TransitionConstant* GetCurrentTransition(const StateMachineConstant& machine, const StateMachineMemory& memory);

// Whether a transition fires between the normalized times previous and
// current; overshoot: how far past its exit time (0 without one).
bool TestTransition(const TransitionConstant& transition, const ValueArrayConstant* constant, const ValueArray& values,
                    float current, float previous, float& overshoot);
// Modes 1 (set), 2 (clear), 3 (greater), 4 (less), 6 (equal), 7 (not equal);
// any other mode, or an absent parameter, is false.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant, const ValueArray& values);
// Marks the trigger of every mode-1 condition on a trigger.
void ConsumeTriggers(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, StateMachineWorkspace& workspace);
// The state a destination leads to through the selectors (state 0 when
// none can be reached, the node was unbound, or the selectors loop).
uint32_t ResolveDestination(const StateMachineConstant& machine, uint32_t destination, const StateMachineInput& input,
                            StateMachineMemory& memory, StateMachineWorkspace& workspace);

enum StateSlot : int32_t
{
    kCurrentStateSlot = 0,
    kNextStateSlot = 1,
};

// Sets the state messages of the clip nodes at a slot (flags where the
// input has weight, else none), motion set by motion set.
void MarkStateClips(const StateMachineOutput& output, uint32_t flags, StateSlot slot);
// Makes a state's playables at a slot of every motion-set mixer (what the
// slot held is destroyed first); counted in the output's m_PlayableChanges.
void BuildStatePlayables(const StateConstant& state, const StateMachineInput& input, StateMachineOutput& output,
                         StateSlot slot);
// Destroys what a port of a motion-set mixer holds (inputs first), back into
// the allocator. Outside the step, count it in the output's m_PlayableChanges.
void DestroyMotionSetPort(AnimationPlayable& mixer, int32_t port, memory::Allocator& allocator);
}
