// The native side of TavixEngine.Experimental.Director.Playable: the
// wrapper's first field (m_Ptr) holds its node. Every call but Release,
// Connect and Disconnect raises NullReferenceException "GetRef" when the
// wrapper or its node is missing. Slots read as wrappers give null for an
// empty slot, the player-output marker or a node without wrapper.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Director/PlayableRegistry.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/InternalCallConventions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "artifacts/generated/common/runtime/InternalCallPrototypes.h"

namespace
{
// Gives null after raising, so callers test the node again and return a neutral value (0, -1.0f,
// false or null) while the managed exception is pending.
Playable* PlayableSelfOrRaise(ScriptingObject* self)
{
    return GetNativeHandleOrRaise<Playable>(self, "GetRef");
}

ScriptingObject* WrapperOfPlayable(const Playable* node)
{
    return node != nullptr ? node->GetWrapper() : nullptr;
}

// Builds a new array with one element per slot. Empty slots stay in it as null, so an element's
// index equals its port number.
ScriptingArray* NewPlayableWrapperArray(const Playable& node, bool inputs)
{
    const int32_t count = inputs ? node.GetInputCount() : node.GetOutputCount();
    ScriptingArray* array = ScriptingArrayNew(GetCoreScriptingClasses().playable, int32_t(sizeof(void*)), count);
    // A failed allocation reaches the caller as null; no element is written.
    if (array == nullptr)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetObjectElement(array, i, WrapperOfPlayable(inputs ? node.GetInput(i) : node.GetOutput(i)));
    return array;
}

// Appends the wrappers to a System.Collections.Generic.List<Playable>
// through its own Add (the managed side emptied it).
void FillPlayableWrapperList(ScriptingObject* self, ScriptingObject* list, bool inputs)
{
    // The node is checked before the list, so a call with neither raises "GetRef" and not the
    // argument exception.
    Playable* node = PlayableSelfOrRaise(self);
    if (node == nullptr)
        return;
    if (list == nullptr)
    {
        RaiseArgumentException("The results list cannot be null");
        return;
    }
    // Looked up once on the list's own class, for an Add with one parameter, and reused for every
    // element below.
    ScriptingMethod* add = ScriptingFindMethod(ScriptingObjectGetClass(list), "Add", 1);
    if (add == nullptr)
    {
        RaiseArgumentException("The results list cannot be null");
        return;
    }
    const int32_t count = inputs ? node->GetInputCount() : node->GetOutputCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // AddObject appends an argument, so each element gets a fresh invocation; reusing one
        // would hand Add the earlier wrappers as well.
        ScriptingInvocation invocation(add);
        invocation.object = list;
        invocation.Arguments().AddObject(WrapperOfPlayable(inputs ? node->GetInput(i) : node->GetOutput(i)));
        invocation.Invoke();
    }
}
}

int32_t Experimental_Director_Playable_GetUniqueIDInternal(ScriptingObject* self)
{
    // Ids from GeneratePlayableUniqueId start at 1, so the 0 returned without a node matches none
    // of the first ones handed out.
    Playable* node = PlayableSelfOrRaise(self);
    return node != nullptr ? node->GetIdentity() : 0;
}

// Detaches the wrapper at once but leaves the node to the destruction queue. A second call finds
// no node behind the wrapper and stops at the null test, as does a call on a wrapper that never
// had one.
void Experimental_Director_Playable_ReleaseEnginePlayable(ScriptingObject* self)
{
    if (self == nullptr)
        return;
    Playable* node = Playable::FromWrapper(self);
    // Cleared before the node dies: from here on a getter called on this wrapper raises "GetRef"
    // instead of reaching a node that waits for destruction.
    ScriptingObjectSetNativeHandle(self, nullptr);
    if (node == nullptr)
        return;
    // The node keeps its own reference to a wrapper. Its handle is cleared too, so that neither
    // object still leads to the node if the two differ.
    if (ScriptingObject* wrapper = node->GetWrapper())
        ScriptingObjectSetNativeHandle(wrapper, nullptr);
    // The node stays allocated until DestroyPlayables runs from the queue processing, so a script
    // callback of this node may release it and still return through it.
    QueuePlayableForDestruction(node);
}

void Experimental_Director_Playable_InstantiateEnginePlayable(ScriptingObject* self)
{
    if (self == nullptr)
    {
        RaiseNullException("GetRef");
        return;
    }
    // A wrapper that already has a node keeps it. Creating another would overwrite the handle and
    // leave the first node without an owner to release it.
    if (Playable::FromWrapper(self) != nullptr)
        return;
    // The node is given its wrapper here and the wrapper its node on the next line; both
    // directions are needed, since slots are read back through the node's wrapper.
    Playable* node = TAVIX_NEW(Playable, kMemDirector)(self);
    ScriptingObjectSetNativeHandle(self, node);
}

int32_t Experimental_Director_Playable_GenerateUniqueId()
{
    return GeneratePlayableUniqueId();
}

ScriptingBool Experimental_Director_Playable_SetInputWeightInternal(ScriptingObject* self, int32_t inputIndex,
                                                                    float weight)
{
    Playable* node = PlayableSelfOrRaise(self);
    if (node == nullptr)
        return false;
    // The weight is written and then read back, so the result says whether the input now holds
    // exactly this value. A NaN weight gives false, because NaN is not equal to itself.
    node->SetInputWeight(inputIndex, weight);
    return node->GetInputWeight(inputIndex) == weight;
}

float Experimental_Director_Playable_GetInputWeightInternal(ScriptingObject* self, int32_t index)
{
    Playable* node = PlayableSelfOrRaise(self);
    // The value without a node is -1.0f, which tells it apart from a real input of weight 0.
    return node != nullptr ? node->GetInputWeight(index) : -1.0f;
}

double Experimental_Director_Playable_get_time(ScriptingObject* self)
{
    Playable* node = PlayableSelfOrRaise(self);
    return node != nullptr ? node->GetTime() : 0.0;
}

void Experimental_Director_Playable_set_time(ScriptingObject* self, double value)
{
    if (Playable* node = PlayableSelfOrRaise(self))
        node->SetTime(value);
}

int32_t Experimental_Director_Playable_get_state(ScriptingObject* self)
{
    Playable* node = PlayableSelfOrRaise(self);
    return node != nullptr ? node->GetPlayState() : 0;
}

void Experimental_Director_Playable_set_state(ScriptingObject* self, int32_t value)
{
    if (Playable* node = PlayableSelfOrRaise(self))
        node->SetPlayState(value);
}

// Raises nothing: nodes that are null are passed on, and the result of Playable::Connect is the
// whole answer to the managed side.
ScriptingBool Experimental_Director_Playable_ConnectInternal(ScriptingObject* source, ScriptingObject* target,
                                                             int32_t sourceOutputPort, int32_t targetInputPort)
{
    return Playable::Connect(Playable::FromWrapper(source), Playable::FromWrapper(target), sourceOutputPort,
                             targetInputPort);
}

void Experimental_Director_Playable_DisconnectInternal(ScriptingObject* target, int32_t inputPort)
{
    if (Playable* node = Playable::FromWrapper(target))
        node->DisconnectInput(inputPort);
}

ScriptingObject* Experimental_Director_Playable_GetInput(ScriptingObject* self, int32_t inputPort)
{
    Playable* node = PlayableSelfOrRaise(self);
    return node != nullptr ? WrapperOfPlayable(node->GetInput(inputPort)) : nullptr;
}

ScriptingObject* Experimental_Director_Playable_GetOutput(ScriptingObject* self, int32_t outputPort)
{
    Playable* node = PlayableSelfOrRaise(self);
    return node != nullptr ? WrapperOfPlayable(node->GetOutput(outputPort)) : nullptr;
}

// Allocates a new array at each call; GetInputsInternal fills a list of the caller's instead.
ScriptingArray* Experimental_Director_Playable_GetInputs(ScriptingObject* self)
{
    Playable* node = PlayableSelfOrRaise(self);
    return node != nullptr ? NewPlayableWrapperArray(*node, true) : nullptr;
}

ScriptingArray* Experimental_Director_Playable_GetOutputs(ScriptingObject* self)
{
    Playable* node = PlayableSelfOrRaise(self);
    return node != nullptr ? NewPlayableWrapperArray(*node, false) : nullptr;
}

int32_t Experimental_Director_Playable_get_inputCount(ScriptingObject* self)
{
    Playable* node = PlayableSelfOrRaise(self);
    return node != nullptr ? node->GetInputCount() : 0;
}

int32_t Experimental_Director_Playable_get_outputCount(ScriptingObject* self)
{
    Playable* node = PlayableSelfOrRaise(self);
    return node != nullptr ? node->GetOutputCount() : 0;
}

void Experimental_Director_Playable_ClearInputs(ScriptingObject* self)
{
    if (Playable* node = PlayableSelfOrRaise(self))
        node->ClearInputs();
}

void Experimental_Director_Playable_GetInputsInternal(ScriptingObject* self, ScriptingObject* list)
{
    FillPlayableWrapperList(self, list, true);
}

void Experimental_Director_Playable_GetOutputsInternal(ScriptingObject* self, ScriptingObject* list)
{
    FillPlayableWrapperList(self, list, false);
}
