#pragma once
// The run-time state of one controller (ControllerMemory) and of each of its
// state machines (StateMachineMemory), and their flattening into one block:
// a flat memory is laid out exactly like the separate records (offset
// pointers, counted arrays), so every reader uses either alike. A memory is
// either separate records (flat size 0) or one block (its size), and is
// released accordingly.
//
// Flattened layout (BlobWrite, no sharing of equal blocks): each record at
// its alignment (ControllerMemory, StateMachineMemory, ValueArray and
// pointer arrays 8, float and int arrays 4, bool arrays 1, float4 arrays
// 16), its fields in order, each array or record it points to after it;
// an empty array or null pointer is 0. The state machine's promote flag is
// not part of it (a flat copy has it clear).
//
// Names of the stored fields: a counted array is "m_<Name>Count" and
// "m_<Name>", the BlobArray's count and pointer ("m_StateMachineCount",
// "m_LayerCount", "m_MotionSetCount").

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Constant/ControllerConstant.h"

namespace kinovar
{
struct StateMachineMemory
{
    BlobArray<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitStateIndex = 0;
    int32_t m_TransitionIndex = -1;
    int32_t m_TransitionSourceStateIndex = -1;
    uint32_t m_TransitionType = 1;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_CurrentStateSpeedModifier = 0.0f;
    float m_NextStateSpeedModifier = 0.0f;
    float m_ExitStateSpeedModifier = 0.0f;
    float m_TransitionStartTime = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_InDynamicTransition = false;
    bool m_ActiveGotoState = false;
    bool m_FixedTransition = false;
    // The next state's playables move to port 0 at the next evaluation.
    bool m_PromoteNextState = false;
};

// ControllerMemory::m_FirstEval.
enum ControllerFirstEval : int32_t
{
    kControllerNeverStepped = 0,
    kControllerFirstStepThisFrame = 1,
    kControllerSteppedBefore = 2,
};

struct ControllerMemory
{
    BlobArray<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    BlobArray<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    int32_t m_FirstEval = kControllerNeverStepped;
    bool m_InPlayback = false;
};

// The initial memory of a state machine: its motion sets (auto weights 0),
// the default state current, transition and source -1, type 1, the rest 0.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);

// One state machine memory per machine, the layers' default weights, the
// values of the constant's table filled with its defaults; null when
// refused. Destroy releases a memory of separate records.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
// Releases a memory of either form: one block when flatSize is not 0.
void ReleaseControllerMemory(ControllerMemory* memory, size_t flatSize, memory::Allocator& allocator);

// The flattened form of a memory written into buffer (replacing its
// contents); answers its size.
size_t WriteFlatControllerMemory(const ControllerMemory& memory, dynamic_array<uint8_t>& buffer);

// Makes a separate memory flat: written into one block of the allocator
// (alignment 16), the records released. Answers the flat size (unchanged
// when already flat, or when the block was refused).
size_t FlattenControllerMemory(ControllerMemory*& memory, size_t flatSize, memory::Allocator& allocator);

// Called for each state machine and motion set after a restore: the owner
// clears the states' playables there (the next step rebuilds them).
typedef void (*ClearMotionSetPlayables)(void* userData, uint32_t stateMachine, uint32_t motionSet);

// Restores a recorded (flat) memory: written into the current flat block
// when it fits, else into a new block (alignment 16) after the current
// memory is released; "m_InPlayback" set; then clear is called for each
// state machine and motion set. Answers the new flat size (the memory is
// flat afterwards); memory stays as it was when no block could be had.
size_t RestoreControllerMemory(ControllerMemory*& memory, size_t flatSize, const ControllerMemory& recorded,
                               memory::Allocator& allocator, ClearMotionSetPlayables clear, void* userData);
}
