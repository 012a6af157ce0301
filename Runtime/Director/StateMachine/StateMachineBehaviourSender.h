#pragma once
// What a state machine step tells about the behaviours of the states it
// moves through, and how it asks whether it may go on: the controller node
// that runs the step implements it. Behaviour methods run inside these
// calls and may unbind the node (a script changing the controller): the
// step asks IsBound after every send and returns at once when it is false.
//
// State message flags (the 32-bit sets a step writes): 1 enter, 2 exit,
// 4 update, 8 move, 16 IK, 32 state-machine enter, 64 state-machine exit,
// 128 none. Main thread.

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

struct StateMachineBehaviourVectorDescription;

enum StateMessageFlags : uint32_t
{
    kStateMessageEnter = 1,
    kStateMessageExit = 2,
    kStateMessageUpdate = 4,
    kStateMessageMove = 8,
    kStateMessageIK = 16,
    kStateMessageStateMachineEnter = 32,
    kStateMessageStateMachineExit = 64,
    kStateMessageNone = 128,
    // The sets a step writes for a state entered, left, or updated.
    kStateMessagesEntered = kStateMessageEnter | kStateMessageMove | kStateMessageIK,
    kStateMessagesLeft = kStateMessageExit | kStateMessageMove | kStateMessageIK,
    kStateMessagesUpdated = kStateMessageUpdate | kStateMessageMove | kStateMessageIK,
};

class IStateMachineBehaviourSender
{
public:
    // In slot order.
    virtual bool HasStateMachineBehaviours() const = 0;
    // The instance IDs of the node's behaviour objects.
    virtual const dynamic_array<int32_t>& GetStateMachineBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourDescription() const = 0;
    // True while the node holds its controller's memory.
    virtual bool IsBound() const = 0;
    // Sends a state-machine message (32 enter, 64 exit) to the behaviours of
    // the state machine with that path hash in that layer; true when one ran
    // without throwing.
    virtual bool SendStateMachineMessage(uint32_t pathHash, int32_t layer, uint32_t message) = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};
