/*
 * Implements the playable node: it edits a node's numbered connections, passes time and play state
 * down through its inputs and calls the managed callbacks of its wrapper. The callback index picks
 * the path: -1 means no callbacks, 0 a lookup that ProcessFrame still has to make, and 1 or more a
 * registry entry. SetTime and SetPlayState run the node's own callback first and then recurse into
 * the inputs, while PrepareFrame and ProcessFrame concern this node alone. Connections sit in a
 * pooled block, and the header's inline queries read a cached view of its inputs, so code that
 * swaps the block or moves or resizes its inputs must call SyncInputView afterwards.
 */
#include "Runtime/Director/Playable.h"

#include <atomic>

#include "Runtime/Director/PlayableRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The constructor takes the old value plus one, so the first node gets identity 1.
std::atomic<int32_t> s_PlayableIdentities{0};

// The managed TavixEngine.Experimental.Director.FrameData.
struct ManagedPlayableFrameData
{
    uint64_t updateId;
    double time;
    double previousTime;
    float timeScale;
};

// The flags and the user data are left out; ProcessFrame passes the user data as a separate
// argument.
ManagedPlayableFrameData ToManagedFrameData(const PlayerFrameInfo& info)
{
    ManagedPlayableFrameData data;
    data.updateId = info.updateCounter;
    data.time = info.time;
    data.previousTime = info.previousTime;
    data.timeScale = info.timeScale;
    return data;
}

const PlayableScriptCallbacks* PlayableCallbacksOf(int16_t index)
{
    PlayableRegistry* registry = GetPlayableRegistry();
    return registry != nullptr ? registry->GetScriptCallbacks(index) : nullptr;
}

// The marker is the non-null address 2, so a plain null test would let it through to a
// dereference. Slots are tested with this before their node is called.
bool IsRealPlayable(const Playable* node)
{
    return node != nullptr && node != PLAYABLE_PLAYER_OUTPUT_MARKER;
}

}

Playable::Playable(ScriptingObject* wrapper)
{
    Initialize();
    AttachWrapper(wrapper);
}

Playable::Playable(ScriptingClass* wrapperClass)
{
    Initialize();
    ScriptingObject* wrapper = wrapperClass != nullptr ? ScriptingObjectNew(wrapperClass) : nullptr;
    // There was no object before this constructor ran, so the node stores itself here instead of
    // leaving that to the caller.
    if (wrapper != nullptr)
        ScriptingObjectSetNativeHandle(wrapper, this);
    AttachWrapper(wrapper);
}

// Runs before AttachWrapper, which overwrites the handle and the callback index set here. The
// final sync gives the cached input pointer and count their first values.
void Playable::Initialize()
{
    m_PlayState = kPlayablePlaying;
    m_ScriptCallbackIndex = -1;
    m_ScriptingHandle = 0;
    m_Identity = s_PlayableIdentities.fetch_add(1, std::memory_order_acq_rel) + 1;
    m_QueuedForDestruction = false;
    m_Dying = false;
    m_AnimationNode = false;
    m_PreviousNode = nullptr;
    m_NextNode = nullptr;
    LinkPlayableNode(this);
    m_Connections = PlayableConnectionsPool::Take(0);
    m_Connections->outputs.push_back(PlayableOutput{nullptr});
    SyncInputView();
}

// With a null wrapper the handle stays 0, the index stays -1 and the node is not queued for the
// live list.
void Playable::AttachWrapper(ScriptingObject* wrapper)
{
    if (wrapper == nullptr)
        return;
    m_ScriptingHandle = ScriptingGCHandleNew(wrapper);
    if (PlayableRegistry* registry = GetPlayableRegistry())
        m_ScriptCallbackIndex = registry->LookupScriptCallbacks(ScriptingObjectGetClass(wrapper));
    QueuePlayableForCreation(this);
}

Playable::~Playable()
{
    UnlinkPlayableNode(this);
    PlayableConnectionsPool::Return(m_Connections);
    m_Connections = nullptr;
}

// Index 0 also counts as not thread-safe: the lookup is still open, and ProcessFrame may find
// callbacks and call into scripts.
bool Playable::IsThreadSafe() const
{
    return m_ScriptCallbackIndex == -1;
}

void Playable::PrepareFrame(const PlayerFrameInfo& info)
{
    if (!HasScriptCallbacks())
        return;
    const PlayableScriptCallbacks* callbacks = PlayableCallbacksOf(m_ScriptCallbackIndex);
    if (callbacks == nullptr || callbacks->prepareFrame == nullptr)
        return;
    ManagedPlayableFrameData data = ToManagedFrameData(info);
    ScriptingInvocation invocation(callbacks->prepareFrame);
    invocation.object = GetWrapper();
    invocation.Arguments().AddStruct(&data);
    invocation.Invoke();
}

// The callback gets the time narrowed to float (16777217.0 arrives as 16777216), while the inputs
// receive the full double. A node that is an input of two parents is called once for each path.
void Playable::SetTime(double time)
{
    if (HasScriptCallbacks())
    {
        const PlayableScriptCallbacks* callbacks = PlayableCallbacksOf(m_ScriptCallbackIndex);
        if (callbacks == nullptr || callbacks->onSetTime == nullptr)
            return;
        ScriptingInvocation invocation(callbacks->onSetTime);
        invocation.object = GetWrapper();
        invocation.Arguments().AddFloat(float(time));
        invocation.Invoke();
    }
    for (const PlayableInput& input : m_Connections->inputs)
    {
        if (IsRealPlayable(input.node))
            input.node->SetTime(time);
    }
}

// The base node stores no time, SetTime included, so a class that has one must override this.
double Playable::GetTime() const
{
    return 0.0;
}

void Playable::SetPlayState(int32_t state)
{
    // Stored before the callback, so a script that reads the state there sees the new one. It also
    // holds when the class lacks the callback and the inputs are not reached.
    m_PlayState = state;
    if (HasScriptCallbacks())
    {
        const PlayableScriptCallbacks* callbacks = PlayableCallbacksOf(m_ScriptCallbackIndex);
        if (callbacks == nullptr || callbacks->onSetPlayState == nullptr)
            return;
        ScriptingInvocation invocation(callbacks->onSetPlayState);
        invocation.object = GetWrapper();
        invocation.Arguments().AddEnum(state);
        invocation.Invoke();
    }
    for (const PlayableInput& input : m_Connections->inputs)
    {
        if (IsRealPlayable(input.node))
            input.node->SetPlayState(state);
    }
}

int32_t Playable::GetPlayState() const
{
    return m_PlayState;
}

void Playable::NotifyInputs(intptr_t first, intptr_t second)
{
    for (const PlayableInput& input : m_Connections->inputs)
    {
        if (IsRealPlayable(input.node))
            input.node->NotifyInputs(first, second);
    }
}

void Playable::ProcessFrame(const PlayerFrameInfo& info)
{
    // Without a registry or a wrapper the index settles at -1, and from then on the node reports
    // itself thread-safe. A lookup that gives 0 again is repeated at the next call.
    if (m_ScriptCallbackIndex == 0)
    {
        PlayableRegistry* registry = GetPlayableRegistry();
        ScriptingObject* wrapper = GetWrapper();
        m_ScriptCallbackIndex =
            registry != nullptr && wrapper != nullptr ? registry->LookupScriptCallbacks(ScriptingObjectGetClass(wrapper)) : -1;
    }
    if (!HasScriptCallbacks())
        return;
    const PlayableScriptCallbacks* callbacks = PlayableCallbacksOf(m_ScriptCallbackIndex);
    if (callbacks == nullptr || callbacks->processFrame == nullptr)
        return;
    ManagedPlayableFrameData data = ToManagedFrameData(info);
    ScriptingInvocation invocation(callbacks->processFrame);
    invocation.object = GetWrapper();
    invocation.Arguments().AddStruct(&data);
    invocation.Arguments().AddObject(info.userData != 0 ? ScriptingGCHandleGetTarget(info.userData) : nullptr);
    invocation.Invoke();
}

void Playable::ReleaseScriptingHandle()
{
    if (m_ScriptingHandle == 0)
        return;
    ScriptingGCHandleFree(m_ScriptingHandle);
    m_ScriptingHandle = 0;
}

// Moves the connections to a block of the next size class, or in the last class doubles the
// capacity in place. Either way the storage can move, so references into the old slots are stale
// afterwards.
void Playable::GrowForInput()
{
    PlayableConnections* old = m_Connections;
    if (old->sizeClass + 1 < kPlayableConnectionsSizeClassCount)
    {
        PlayableConnections* bigger = PlayableConnectionsPool::Take(old->sizeClass + 1);
        bigger->inputs.assign(old->inputs.begin(), old->inputs.end());
        bigger->outputs.assign(old->outputs.begin(), old->outputs.end());
        m_Connections = bigger;
        // The old block goes back only after its slots are copied and m_Connections points at the
        // new one.
        PlayableConnectionsPool::Return(old);
        SyncInputView();
        return;
    }
    old->inputs.reserve(old->inputs.capacity() * 2);
    old->outputs.reserve(old->outputs.capacity() * 2);
    SyncInputView();
}

bool Playable::SetInputConnection(Playable* node, int32_t port)
{
    PlayableSlots<PlayableInput>& inputs = m_Connections->inputs;
    if (port == -1)
    {
        // Grows one step early, so an append never takes the last slot of the block it found: at
        // capacity 4 it grows when 3 inputs are present.
        if (inputs.size() + 1 >= inputs.capacity())
            GrowForInput();
        // Reads m_Connections again because the reference above may belong to the block that
        // GrowForInput returned.
        m_Connections->inputs.push_back(PlayableInput{1.0f, node});
        SyncInputView();
        return true;
    }
    if (port < 0 || size_t(port) >= inputs.size())
        return false;
    if (inputs[size_t(port)].node == PLAYABLE_PLAYER_OUTPUT_MARKER)
        return false;
    // Written in place, so the cached view stays valid. The replaced node's output slot is not
    // touched and still names this node.
    inputs[size_t(port)].node = node;
    return true;
}

bool Playable::SetOutputConnection(Playable* node, int32_t port)
{
    if (port == -1)
        port = 0;
    PlayableSlots<PlayableOutput>& outputs = m_Connections->outputs;
    if (port < 0 || size_t(port) >= outputs.size())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    Playable* slot = outputs[size_t(port)].node;
    // A slot holding the marker counts as free and is overwritten. An occupied slot refuses even a
    // null node, so this method cannot clear a link; DisconnectInput writes the slot directly.
    if (IsRealPlayable(slot))
    {
        ErrorString(FormatString("Cannot connect output %d, it is already connected, the tree topology will be "
                                 "invalid. Disconnect it first",
                                 port)
                        .c_str());
        return false;
    }
    outputs[size_t(port)].node = node;
    return true;
}

// Searches from this node through its inputs, so it is true when the target is this node or feeds
// it directly or through others. If B is an input of A, the walk from A finds B, and Connect(A, B)
// is refused.
bool Playable::FeedsTransitively(const Playable* target) const
{
    // Depth-first over the inputs; the graph is acyclic (every connection
    // passes this test), so the walk ends.
    dynamic_array<const Playable*> pending(kMemTempAlloc);
    pending.push_back(this);
    while (!pending.empty())
    {
        const Playable* node = pending.back();
        pending.resize_uninitialized(pending.size() - 1);
        if (node == target)
            return true;
        for (const PlayableInput& input : node->m_Connections->inputs)
        {
            if (IsRealPlayable(input.node))
                pending.push_back(input.node);
        }
    }
    return false;
}

bool Playable::Connect(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    if (IsRealPlayable(source) && IsRealPlayable(target) && source->FeedsTransitively(target))
    {
        ErrorString("Cannot connect the playables: the source is the target or already feeds it, so the connection "
                    "would close a cycle.");
        return false;
    }
    // The input side goes first. If target has 2 inputs, the port is -1 and source's output is
    // taken, target ends with 3 inputs although the call returns false.
    if (IsRealPlayable(target) && !target->SetInputConnection(source, targetInputPort))
        return false;
    // A null or marker target is stored in the slot as it is; the marker is how an output is set
    // to feed a player.
    if (source != nullptr && source != PLAYABLE_PLAYER_OUTPUT_MARKER &&
        !source->SetOutputConnection(target, sourceOutputPort))
        return false;
    return true;
}

void Playable::DisconnectInput(int32_t port)
{
    PlayableSlots<PlayableInput>& inputs = m_Connections->inputs;
    // The unsigned comparison also rejects negative ports: -1 becomes 4294967295.
    if (uint32_t(port) >= uint32_t(inputs.size()))
    {
        ErrorString(FormatString("Attempt to disconnect invalid input (%d)", port).c_str());
        return;
    }
    Playable* input = inputs[size_t(port)].node;
    if (IsRealPlayable(input) && input->GetOutputCount() > 0)
        input->m_Connections->outputs[0].node = nullptr;
    inputs[size_t(port)].node = nullptr;
}

void Playable::ClearInputs()
{
    // DisconnectInput empties entries without removing them, so the count holds still during the
    // loop.
    for (int32_t port = 0; port < GetInputCount(); ++port)
        DisconnectInput(port);
    // A node whose outputs went with its old block would still be its
    // parent's input while free to join another parent: the outputs stay.
    PlayableConnections* fresh = PlayableConnectionsPool::Take(0);
    fresh->outputs.assign(m_Connections->outputs.begin(), m_Connections->outputs.end());
    PlayableConnectionsPool::Return(m_Connections);
    m_Connections = fresh;
    // Without this the cached view would still point into the returned block; now the input count
    // reads 0.
    SyncInputView();
}

Playable* Playable::GetOutput(int32_t port) const
{
    if (uint32_t(port) >= uint32_t(m_Connections->outputs.size()))
        return nullptr;
    Playable* node = m_Connections->outputs[size_t(port)].node;
    return IsRealPlayable(node) ? node : nullptr;
}

// Reads the dying flag through the slot pointers, so the sweep must reach all nodes before the
// first dying one is deleted. Entries are emptied, not removed, which keeps port numbers and the
// cached view valid.
void Playable::ClearSlotsOfDyingNodes()
{
    for (PlayableInput& input : m_Connections->inputs)
    {
        if (IsRealPlayable(input.node) && input.node->IsDying())
            input.node = nullptr;
    }
    for (PlayableOutput& output : m_Connections->outputs)
    {
        if (IsRealPlayable(output.node) && output.node->IsDying())
            output.node = nullptr;
    }
}

ScriptingObject* Playable::GetWrapper() const
{
    return m_ScriptingHandle != 0 ? ScriptingGCHandleGetTarget(m_ScriptingHandle) : nullptr;
}

Playable* Playable::FromWrapper(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? static_cast<Playable*>(ScriptingObjectGetNativeHandle(wrapper)) : nullptr;
}

void PlayableTraverser::Traverse(void* context, Playable* root, float weight)
{
    // A null visit function is allowed: the walk still computes the shape hash and the thread-safe
    // flag.
    VisitFunc function = visit;
    auto visitor = [context, function](Playable* node, Playable* parent, float nodeWeight) {
        if (function != nullptr)
            function(context, node, parent, nodeWeight);
    };
    TraverseWith(visitor, root, weight);
}
