/*
 * Runs an animator controller as a node of an animation graph. Rebind allocates the run-time
 * records for the controller's constant and builds the sub-tree: a layer mixer with one mixer per
 * layer below it. PrepareFrame steps the state machines, which receive those mixers, and sets the
 * layer weights; Evaluate runs the sub-tree and copies curve-driven values back into the
 * parameters. Parameter setters and GotoState only write into the records, where a later step
 * reads them. Scripts called during a step or a message may unbind the node, so m_BusyDepth delays
 * the freeing until the outermost call ends.
 */
#include "Runtime/Director/Controller/AnimatorControllerPlayable.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/AnimationScriptingClasses.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Director/Bindings/AnimationSetBindings.h"
#include "Runtime/Director/Playables/AnimationLayerMixerPlayable.h"
#include "Runtime/Director/Playables/AnimationMixerPlayable.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingGC.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethods.h"
#include "Runtime/Mono/ScriptingObjectWrapper.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace kinovar
{
namespace
{
// Null means either a count of zero or a failed allocation, so callers that must tell them apart
// test the count first. No constructor runs: T has to be usable as zero bytes, as pointers and
// plain numbers are here.
template<class T>
T* AllocateZeroed(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    void* storage = allocator.Allocate(sizeof(T) * count, alignof(T));
    if (storage != nullptr)
        std::memset(storage, 0, sizeof(T) * count);
    return static_cast<T*>(storage);
}

void Free(void* pointer, memory::Allocator& allocator)
{
    if (pointer != nullptr)
        allocator.Deallocate(pointer);
}
}

ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(ControllerInput), alignof(ControllerInput));
    if (storage == nullptr)
        return nullptr;
    ControllerInput* input = new (storage) ControllerInput();
    const uint32_t layers = constant.m_LayerArray.count;
    if (layers != 0)
    {
        input->m_GotoStateArray = AllocateZeroed<GotoStateRequest>(layers, allocator);
        // The input is given back as well, so the caller gets either a complete record or nothing
        // to free.
        if (input->m_GotoStateArray == nullptr)
        {
            allocator.Deallocate(input);
            return nullptr;
        }
        // One request per layer, at the layer's own index. The constructor is run on each element
        // because the zeroed bytes alone would skip the defaults it sets.
        for (uint32_t i = 0; i < layers; ++i)
            new (&input->m_GotoStateArray[i]) GotoStateRequest();
    }
    input->m_LayerCount = layers;
    return input;
}

void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    Free(input->m_GotoStateArray, allocator);
    allocator.Deallocate(input);
}

// Makes a workspace and an output for each state machine, and scratch arrays that all machines
// share. A failed allocation only clears the complete flag, which skips the later steps, so that
// everything made so far is released at one place at the end.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(ControllerWorkspace), alignof(ControllerWorkspace));
    if (storage == nullptr)
        return nullptr;
    ControllerWorkspace* workspace = new (storage) ControllerWorkspace();
    const uint32_t machines = constant.m_StateMachineArray.count;
    // Set before the arrays exist, because DestroyControllerWorkspace loops up to this count even
    // for a workspace that was only half built.
    workspace->m_StateMachineCount = machines;
    bool complete = true;
    if (machines != 0)
    {
        // Both arrays start with null entries, so a cleanup after a failure halfway through the
        // loop never reads an uninitialised pointer.
        workspace->m_StateMachineWorkspace = AllocateZeroed<StateMachineWorkspace*>(machines, allocator);
        workspace->m_StateMachineOutput = AllocateZeroed<StateMachineOutput*>(machines, allocator);
        complete = workspace->m_StateMachineWorkspace != nullptr && workspace->m_StateMachineOutput != nullptr;
    }
    uint32_t largestMotionSets = 0;
    for (uint32_t s = 0; complete && s < machines; ++s)
    {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[s];
        // The weights are scratch space that the machines use one after the other, so the largest
        // count is enough: machines with 1, 3 and 2 motion sets need 3 floats, not 6.
        largestMotionSets = std::max(largestMotionSets, machine.m_MotionSetCount);
        workspace->m_StateMachineWorkspace[s] =
            CreateStateMachineWorkspace(machine.m_MotionSetCount, GetLargestBlendTreeNodeCount(machine), allocator);
        workspace->m_StateMachineOutput[s] = CreateStateMachineOutput(allocator);
        complete = workspace->m_StateMachineWorkspace[s] != nullptr && workspace->m_StateMachineOutput[s] != nullptr;
    }
    // The trigger mask has one byte for each bool parameter, since triggers are stored among the
    // bools and are cleared there by the same index.
    const uint32_t bools = constant.m_DefaultValues.IsNull() ? 0 : constant.m_DefaultValues->m_BoolValues.count;
    if (complete && bools != 0)
    {
        workspace->m_TriggerMask = AllocateZeroed<uint8_t>(bools, allocator);
        workspace->m_TriggerCount = bools;
        complete = workspace->m_TriggerMask != nullptr;
    }
    if (complete && largestMotionSets != 0)
    {
        workspace->m_MotionSetWeights = AllocateZeroed<float>(largestMotionSets, allocator);
        workspace->m_MotionSetWeightCount = largestMotionSets;
        complete = workspace->m_MotionSetWeights != nullptr;
    }
    if (!complete)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The arrays themselves may be null here, when their allocation was what failed, hence the
    // tests inside the loop.
    for (uint32_t s = 0; s < workspace->m_StateMachineCount; ++s)
    {
        if (workspace->m_StateMachineWorkspace != nullptr)
            DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[s], allocator);
        if (workspace->m_StateMachineOutput != nullptr)
            DestroyStateMachineOutput(workspace->m_StateMachineOutput[s], allocator);
    }
    Free(workspace->m_StateMachineWorkspace, allocator);
    Free(workspace->m_StateMachineOutput, allocator);
    Free(workspace->m_TriggerMask, allocator);
    Free(workspace->m_MotionSetWeights, allocator);
    allocator.Deallocate(workspace);
}
}

namespace
{
constexpr int32_t kBehaviourCloneHideFlags = 61;

// The script method slot of a behaviour message, -1 for an unknown ID.
int32_t SlotOfMessage(uint32_t message)
{
    // Adjacent slots, in the order the script methods have from kSlotFirstAnimator on. A message
    // added here needs its method at the same offset in that slot table.
    switch (message)
    {
        case kStateMessageEnter: return kSlotFirstAnimator + 0;
        case kStateMessageExit: return kSlotFirstAnimator + 1;
        case kStateMessageUpdate: return kSlotFirstAnimator + 2;
        case kStateMessageMove: return kSlotFirstAnimator + 3;
        case kStateMessageIK: return kSlotFirstAnimator + 4;
        case kStateMessageStateMachineEnter: return kSlotFirstAnimator + 5;
        case kStateMessageStateMachineExit: return kSlotFirstAnimator + 6;
        default: return -1;
    }
}

// Behaviours are kept as instance IDs and looked up at each use, so the node holds no pointer that
// could outlive its object. Callers have to expect null.
MonoBehaviour* BehaviourOf(InstanceID id)
{
    return id != kInstanceIDNone ? dynamic_object_cast<MonoBehaviour>(InstanceIDToObject(id)) : nullptr;
}

// Holds the node's records alive while scripts may run: what an unbinding
// frees meanwhile waits until the outermost call returns.
class BusyScope
{
public:
    // The depth is held by reference, so nested scopes of one node count on the same field.
    BusyScope(int32_t& depth, void (*finish)(void*), void* owner) : m_Depth(depth), m_Finish(finish), m_Owner(owner)
    {
        ++m_Depth;
    }
    ~BusyScope()
    {
        // Example: a step raises the depth to 1 and a message it sends raises it to 2. If the
        // script unbinds the node, the end of the message lowers the depth to 1 and nothing is
        // freed; the end of the step lowers it to 0 and the finish call frees what was set aside.
        if (--m_Depth == 0)
            m_Finish(m_Owner);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int32_t& m_Depth;
    void (*m_Finish)(void*);
    void* m_Owner;
};
}

// m_PreparedEpoch starts at the largest value so that the first epoch read differs from it and the
// first PrepareEvaluation walks the tree.
AnimatorControllerPlayable::AnimatorControllerPlayable()
    : m_Memory(nullptr),
      m_Behaviours(kMemDynamicArray),
      m_MotionSetMixers(nullptr),
      m_StateMachineCount(0),
      m_ScriptsWrapper(0),
      m_BusyDepth(0),
      m_TreeChanged(false),
      m_PreparedEpoch(UINT64_MAX),
      m_Retired(kMemDynamicArray),
      m_RetiredTrees(kMemDynamicArray)
{
    m_Context.node = this;
    m_Context.sender = this;
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    // The sub-tree went with DestroyTree (inputs first): only the records.
    ReleaseBinding(false);
    // ReleaseBinding only queues the records while a script call is still counted; emptying the
    // queue here frees them in that case too.
    FreeRetired(this);
    ReleaseScriptsWrapper();
}

void AnimatorControllerPlayable::DestroySelf(kinovar::memory::Allocator& allocator)
{
    // The sub-tree goes with DestroyTree before this; only the arrays remain.
    FreeMotionSetMixers(m_MotionSetMixers, m_StateMachineCount);
    // Cleared together with the count, so that a later ReleaseBinding finds no arrays to free a
    // second time.
    m_MotionSetMixers = nullptr;
    m_StateMachineCount = 0;
    AnimationPlayable::DestroySelf(allocator);
}

RuntimeAnimatorController* AnimatorControllerPlayable::GetController() const
{
    return m_ControllerReference;
}

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    // Setting the same controller again keeps the states and parameters, which Rebind would
    // replace with new memory. Null is accepted as well: Rebind then only unbinds.
    if (PPtr<RuntimeAnimatorController>(controller) == m_ControllerReference)
        return;
    m_ControllerReference = PPtr<RuntimeAnimatorController>(controller);
    Rebind();
}

void AnimatorControllerPlayable::ReleaseScriptingHandle()
{
    if (IsMemoryReady() && !m_ControllerReference.IsNull())
    {
        // With the reference cleared first, CurrentConstant answers null and Rebind stops after
        // releasing the records and the sub-tree.
        m_ControllerReference = PPtr<RuntimeAnimatorController>();
        Rebind();
    }
    AnimationPlayable::ReleaseScriptingHandle();
}

// Asks the controller each time instead of using the pointer kept in the records. The controller
// may have dropped or replaced its constant since the binding, and comparing the two is how
// PrepareFrame and InvalidateMemory notice.
const kinovar::ControllerConstant* AnimatorControllerPlayable::CurrentConstant() const
{
    RuntimeAnimatorController* controller = m_ControllerReference;
    return controller != nullptr ? controller->GetControllerConstant() : nullptr;
}

// Frees the tables only. The mixers they point to belong to the sub-tree and are destroyed with
// it.
void AnimatorControllerPlayable::FreeMotionSetMixers(MotionSetMixers* mixers, uint32_t count)
{
    if (mixers == nullptr)
        return;
    for (uint32_t s = 0; s < count; ++s)
    {
        if (mixers[s].mixers != nullptr)
            GetAllocator().Deallocate(mixers[s].mixers);
    }
    GetAllocator().Deallocate(mixers);
}

// Also takes the half-built record of a failed Rebind, whose input or workspace may be null.
void AnimatorControllerPlayable::FreeMemoryRecord(Memory* memory)
{
    if (memory == nullptr)
        return;
    kinovar::memory::Allocator& allocator = GetAllocator();
    kinovar::DestroyControllerInput(memory->m_Input, allocator);
    // The flat size is the one FlattenMemory or RestoreMemory last stored, and has to be kept in
    // step with the memory it describes.
    kinovar::ReleaseControllerMemory(memory->m_Memory, size_t(memory->m_FlatSize), allocator);
    kinovar::DestroyControllerWorkspace(memory->m_Workspace, allocator);
    memory->~Memory();
    allocator.Deallocate(memory);
}

void AnimatorControllerPlayable::ReleaseBinding(bool destroySubTree)
{
    // Scripts running inside a step or a message send may unbind the node:
    // its records then wait for the outermost call to return.
    if (m_BusyDepth > 0)
    {
        // The mixer table is queued together with its count, because the fields that hold them are
        // cleared just below.
        if (m_Memory != nullptr)
            m_Retired.push_back(RetiredRecords{m_Memory, m_MotionSetMixers, m_StateMachineCount});
        else if (m_MotionSetMixers != nullptr)
            m_Retired.push_back(RetiredRecords{nullptr, m_MotionSetMixers, m_StateMachineCount});
    }
    else
    {
        FreeMemoryRecord(m_Memory);
        FreeMotionSetMixers(m_MotionSetMixers, m_StateMachineCount);
    }
    // Cleared before the sub-tree is taken down, so that GetMotionSetMixer and GetLayerMixer
    // already answer null while nodes are being released.
    m_Memory = nullptr;
    m_MotionSetMixers = nullptr;
    m_StateMachineCount = 0;

    // The sub-tree of the old binding, last port first.
    for (int32_t port = destroySubTree ? GetInputCount() - 1 : -1; port >= 0; --port)
    {
        AnimationPlayable* node = GetAnimationInput(port);
        if (node == nullptr)
            continue;
        DisconnectInput(port);
        SetGraphChanged(false);
        ReleaseAnimationPlayableTree(*node);
        // The node is disconnected at once but destroyed later, because a step further up the call
        // stack may still be using the mixers in this tree.
        if (m_BusyDepth > 0)
            m_RetiredTrees.push_back(node);
        else
            node->DestroyTree(GetAllocator());
    }
}

// Static and taking a bare pointer, to fit the finish call of BusyScope. It runs at the end of
// each outermost scope; usually both queues are empty and nothing happens.
void AnimatorControllerPlayable::FreeRetired(void* self)
{
    AnimatorControllerPlayable& node = *static_cast<AnimatorControllerPlayable*>(self);
    for (const RetiredRecords& records : node.m_Retired)
    {
        node.FreeMemoryRecord(records.memory);
        node.FreeMotionSetMixers(records.mixers, records.count);
    }
    node.m_Retired.clear();
    for (AnimationPlayable* tree : node.m_RetiredTrees)
        tree->DestroyTree(node.GetAllocator());
    node.m_RetiredTrees.clear();
}

// Drops the old binding and builds a new one from the controller's present constant. Nothing is
// carried over: parameters, states, speed and waiting requests live in the records and start anew.
// Without a constant the node simply stays unbound.
void AnimatorControllerPlayable::Rebind()
{
    ReleaseBinding(true);
    const kinovar::ControllerConstant* constant = CurrentConstant();
    if (constant == nullptr)
        return;
    kinovar::memory::Allocator& allocator = GetAllocator();
    void* storage = allocator.Allocate(sizeof(Memory), alignof(Memory));
    if (storage == nullptr)
        return;
    Memory* memory = new (storage) Memory();
    memory->m_Constant = constant;
    memory->m_Input = kinovar::CreateControllerInput(*constant, allocator);
    memory->m_Memory = kinovar::CreateControllerMemory(*constant, allocator);
    memory->m_Workspace = kinovar::CreateControllerWorkspace(*constant, allocator);
    // All three or none: m_Memory is assigned only after this test, so other methods can use its
    // parts once the node is bound.
    if (memory->m_Input == nullptr || memory->m_Memory == nullptr || memory->m_Workspace == nullptr)
    {
        ErrorString("AnimatorControllerPlayable: the controller's run-time memory could not be allocated.");
        FreeMemoryRecord(memory);
        return;
    }
    m_Memory = memory;
    BuildSubTree(*constant);
    m_TreeChanged = true;
}

void AnimatorControllerPlayable::BuildSubTree(const kinovar::ControllerConstant& constant)
{
    kinovar::memory::Allocator& allocator = GetAllocator();
    AnimationLayerMixerPlayable* layerMixer = AnimationPlayable::Create<AnimationLayerMixerPlayable>(allocator);
    if (layerMixer == nullptr)
        return;
    // The first binding appends a port. ReleaseBinding disconnects ports but does not remove them,
    // so a later binding reuses port 0, where GetLayerMixer looks for the layer mixer.
    Playable::Connect(layerMixer, this, 0, GetInputCount() == 0 ? -1 : 0);

    const uint32_t machines = constant.m_StateMachineArray.count;
    m_MotionSetMixers = kinovar::AllocateZeroed<MotionSetMixers>(machines, allocator);
    // A failed allocation leaves the count at 0, and the bounds tests of the users then treat
    // every mixer as missing. The inner tables below follow the same rule.
    m_StateMachineCount = m_MotionSetMixers != nullptr ? machines : 0;
    for (uint32_t s = 0; s < m_StateMachineCount; ++s)
    {
        const uint32_t count = constant.m_StateMachineArray[s]->m_MotionSetCount;
        m_MotionSetMixers[s].mixers = kinovar::AllocateZeroed<AnimationPlayable*>(count, allocator);
        m_MotionSetMixers[s].count = m_MotionSetMixers[s].mixers != nullptr ? count : 0;
    }
    for (uint32_t i = 0; i < constant.m_LayerArray.count; ++i)
    {
        const kinovar::LayerConstant& layer = *constant.m_LayerArray[i];
        AnimationMixerPlayable* mixer = AnimationPlayable::Create<AnimationMixerPlayable>(allocator);
        if (mixer == nullptr)
        {
            // An empty port takes the place of the missing mixer, so that port i still means layer
            // i. The weights, layer infos and masks are all addressed by layer index.
            layerMixer->SetInputConnection(nullptr, -1);
            continue;
        }
        Playable::Connect(mixer, layerMixer, 0, -1);
        // Two empty ports for the states' playables: the current state's slot and the next state's
        // slot, the same two that ClearMotionSetPlayables empties.
        mixer->SetInputConnection(nullptr, -1);
        mixer->SetInputConnection(nullptr, -1);
        mixer->SetGraphChanged(false);
        // Lets a state machine find the mixer of each of its motion sets. If layer 0 has set 0 of
        // machine 0 and synced layer 2 has set 1 of it, their mixers land in entries 0 and 1 of
        // machine 0's table.
        if (layer.m_StateMachineIndex < m_StateMachineCount &&
            layer.m_StateMachineMotionSetIndex < m_MotionSetMixers[layer.m_StateMachineIndex].count)
            m_MotionSetMixers[layer.m_StateMachineIndex].mixers[layer.m_StateMachineMotionSetIndex] = mixer;
    }
    layerMixer->SetGraphChanged(false);
    SetGraphChanged(false);
}

AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetLayerMixer() const
{
    // The cast relies on BuildSubTree connecting a layer mixer, and nothing else, at port 0.
    return m_Memory != nullptr ? static_cast<AnimationLayerMixerPlayable*>(GetAnimationInput(0)) : nullptr;
}

// Also answers null for a motion set that no layer uses or whose mixer could not be created, since
// the tables start zeroed.
AnimationPlayable* AnimatorControllerPlayable::GetMotionSetMixer(uint32_t stateMachine, uint32_t motionSet) const
{
    if (stateMachine >= m_StateMachineCount || motionSet >= m_MotionSetMixers[stateMachine].count)
        return nullptr;
    return m_MotionSetMixers[stateMachine].mixers[motionSet];
}

void AnimatorControllerPlayable::PrepareFrame(const PlayerFrameInfo& info)
{
    if (!IsBound() || GetAnimationInput(0) == nullptr)
        return;
    // Compared before anything reads the records: if the controller gave up its constant, the kept
    // pointer leads into released blocks. Only the addresses are compared, never the contents.
    if (CurrentConstant() != m_Memory->m_Constant)
    {
        Rebind();
        if (!IsBound())
            return;
    }
    kinovar::ControllerMemory& memory = *m_Memory->m_Memory;
    // In playback the recorded memory decides the states, and a step would move them on from
    // there.
    if (memory.m_InPlayback)
        return;
    const float delta = float(info.time - info.previousTime);
    // The first step with time in it is marked for this frame only; FrameEnd turns the mark into
    // kControllerSteppedBefore. A frame with a delta of 0 still steps the machines but leaves the
    // mark at kControllerNeverStepped.
    if (memory.m_FirstEval == kinovar::kControllerNeverStepped && delta != 0.0f)
        memory.m_FirstEval = kinovar::kControllerFirstStepThisFrame;
    StepStateMachines(delta);
}

// Evaluates each state machine once, then clears the used triggers, then writes weight and
// blending mode of each layer. Several layers may share one machine, so the machines are the outer
// loop and each looks up its own layers.
void AnimatorControllerPlayable::StepStateMachines(float dt)
{
    if (!IsBound())
        return;
    // Keeps the records that the references below point to alive, even if a script called in this
    // step unbinds the node.
    BusyScope busy(m_BusyDepth, &FreeRetired, this);
    Memory& records = *m_Memory;
    const kinovar::ControllerConstant& constant = *records.m_Constant;
    kinovar::ControllerWorkspace& workspace = *records.m_Workspace;
    kinovar::ControllerMemory& memory = *records.m_Memory;
    RuntimeAnimatorController* controller = m_ControllerReference;
    // Emptied once per step, not per machine: the marks of all machines add up until the triggers
    // are cleared after the loop.
    if (workspace.m_TriggerMask != nullptr)
        std::memset(workspace.m_TriggerMask, 0, workspace.m_TriggerCount);
    workspace.m_IKOnFeet = false;

    const uint32_t layerCount = constant.m_LayerArray.count;
    for (uint32_t s = 0; s < workspace.m_StateMachineCount; ++s)
    {
        const kinovar::StateMachineConstant& machine = *constant.m_StateMachineArray[s];
        float* weights = workspace.m_MotionSetWeights;
        // The previous machine's weights are still in the array, so its whole length is cleared,
        // including sets this machine does not have.
        for (uint32_t ms = 0; ms < workspace.m_MotionSetWeightCount; ++ms)
            weights[ms] = 0.0f;
        kinovar::GotoStateRequest* request = nullptr;
        int32_t owner = 0;
        for (uint32_t i = 0; i < layerCount; ++i)
        {
            const kinovar::LayerConstant& layer = *constant.m_LayerArray[i];
            const uint32_t ms = layer.m_StateMachineMotionSetIndex;
            // Takes only the layers that play this machine, and leaves out motion sets that have
            // no place in the weight array.
            if (layer.m_StateMachineIndex != s || ms >= workspace.m_MotionSetWeightCount)
                continue;
            // Motion set 0 belongs to the layer that owns the machine: it has full timing weight,
            // and its request and index are used. Other sets are synced layers, which count
            // towards timing only if they ask to. With a synced layer of weight 0.5 in set 1, the
            // weights are 1 and 0.5 if it affects timing, 1 and 0 if not.
            if (ms == 0)
            {
                weights[0] = 1.0f;
                request = &records.m_Input->m_GotoStateArray[i];
                owner = int32_t(i);
            }
            else
                weights[ms] = layer.m_SyncedLayerAffectsTiming && i < memory.m_LayerWeights.count ? memory.m_LayerWeights[i] : 0.0f;
        }
        kinovar::StateMachineInput input;
        input.m_DeltaTime = dt;
        input.m_Clips = controller != nullptr ? &controller->GetAnimationClipList() : nullptr;
        input.m_Speed = records.m_Input->m_Speed;
        input.m_Values = memory.m_Values.Get();
        input.m_MotionSetTimingWeights = weights;
        // Stays null, with owner index 0, when no layer has motion set 0 of this machine.
        input.m_GotoState = request;
        input.m_FirstEval = memory.m_FirstEval;
        input.m_Sender = this;
        input.m_LayerIndex = owner;
        input.m_Allocator = &GetAllocator();
        kinovar::StateMachineOutput& output = *workspace.m_StateMachineOutput[s];
        // When the mixer table could not be allocated, the machine gets null and a count of 0 and
        // is evaluated without mixers.
        output.m_MotionSetMixers = s < m_StateMachineCount ? m_MotionSetMixers[s].mixers : nullptr;
        output.m_MotionSetCount = s < m_StateMachineCount ? m_MotionSetMixers[s].count : 0;
        kinovar::StateMachineWorkspace& machineWorkspace = *workspace.m_StateMachineWorkspace[s];
        machineWorkspace.m_ValueArrayConstant = constant.m_Values.Get();
        machineWorkspace.m_TriggerMask = workspace.m_TriggerMask;
        machineWorkspace.m_TriggerMaskCount = workspace.m_TriggerCount;
        kinovar::EvaluateStateMachine(machine, input, output, *memory.m_StateMachineMemory[s], machineWorkspace);
        // Evaluation may have run scripts. A true answer here ends the whole step: the remaining
        // machines are not evaluated, no trigger is cleared and no layer weight is written.
        if (kinovar::StateMachineShouldStop(input))
            return;
        workspace.m_IKOnFeet = workspace.m_IKOnFeet || output.m_IKOnFeet;
        m_TreeChanged = m_TreeChanged || output.m_PlayablesChanged;
    }

    kinovar::ValueArray& values = *memory.m_Values;
    // Cleared only after all machines have run, so that one trigger can serve several of them in
    // the same step. With a mask of 0, 1, 0 only bool value 1 is reset; unused triggers stay set
    // for a later step.
    for (uint32_t i = 0; i < workspace.m_TriggerCount && i < values.m_BoolValues.count; ++i)
    {
        if (workspace.m_TriggerMask[i] != 0)
            values.m_BoolValues[i] = false;
    }

    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    for (uint32_t i = 0; layerMixer != nullptr && i < layerCount; ++i)
    {
        const kinovar::LayerConstant& layer = *constant.m_LayerArray[i];
        float weight = 1.0f;
        // The first layer has a fixed weight of 1. Any other gets its motion set's automatic
        // weight times its layer weight, so 0.5 and 0.8 give 0.4. If either is missing, the layer
        // weighs 0.
        if (i != 0)
        {
            weight = 0.0f;
            if (layer.m_StateMachineIndex < memory.m_StateMachineMemory.count)
            {
                const kinovar::StateMachineMemory& machine = *memory.m_StateMachineMemory[layer.m_StateMachineIndex];
                if (layer.m_StateMachineMotionSetIndex < machine.m_MotionSetAutoWeightArray.count)
                    weight = machine.m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex];
            }
            weight *= i < memory.m_LayerWeights.count ? memory.m_LayerWeights[i] : 0.0f;
        }
        layerMixer->SetInputWeight(int32_t(i), weight);
        if (int32_t(i) < layerMixer->GetInputCount())
            layerMixer->GetLayerInfo(int32_t(i)).m_Additive = layer.m_LayerBlendingMode == kinovar::kLayerBlendingAdditive;
    }
}

void AnimatorControllerPlayable::FrameEnd()
{
    // Second half of the marking begun in PrepareFrame; any other state of m_FirstEval is left
    // alone.
    if (IsBound() && m_Memory->m_Memory->m_FirstEval == kinovar::kControllerFirstStepThisFrame)
        m_Memory->m_Memory->m_FirstEval = kinovar::kControllerSteppedBefore;
}

void AnimatorControllerPlayable::SetSpeed(float speed)
{
    // The speed lives in the input record, so it is dropped while the node is unbound and starts
    // from its default after Rebind.
    if (m_Memory != nullptr && m_Memory->m_Input != nullptr)
        m_Memory->m_Input->m_Speed = speed;
}

void AnimatorControllerPlayable::Evaluate(const AnimationPlayableEvaluationConstant& constant,
                                          const AnimationPlayableEvaluationInput& input,
                                          kinovar::AnimationPlayableOutput& output)
{
    // The sub-tree comes first, because the copying below reads the output it fills. The state
    // machines were stepped in PrepareFrame, so they see these values on the next step.
    if (AnimationPlayable* layers = GetAnimationInput(0))
        layers->Evaluate(constant, input, output);
    if (!IsBound())
        return;
    // Parameters an animation curve drives take the evaluated values.
    RuntimeAnimatorController* controller = m_ControllerReference;
    const kinovar::AnimationSetBindings* bindings = controller != nullptr ? controller->GetAnimationSet() : nullptr;
    const kinovar::AnimationSet* set = bindings != nullptr ? bindings->animationSet : nullptr;
    const kinovar::ValueArrayConstant* parameters = m_Memory->m_Constant->m_Values.Get();
    if (set == nullptr || parameters == nullptr || constant.m_ValueArrayConstant == nullptr || output.m_Values == nullptr)
        return;
    // The set maps a parameter to the float binding (the float value) that
    // drives it: only float values are animated that way.
    kinovar::ValueArray& values = *m_Memory->m_Memory->m_Values;
    const kinovar::ValueArray& result = *output.m_Values;
    // The map is addressed by a parameter's position in the array, not by its value index; the
    // shorter of the two lists sets the limit.
    const uint32_t count = std::min(parameters->m_ValueArray.count, set->m_ParameterCount);
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t driver = set->m_ParameterMap[i];
        const kinovar::ValueConstant& parameter = parameters->m_ValueArray[i];
        // A negative driver means that no curve drives the parameter. Both value indices are
        // tested against the arrays they address, as the output and the parameters are separate
        // value arrays.
        if (driver < 0 || parameter.m_Type != kinovar::kValueFloat || uint32_t(driver) >= result.m_FloatValues.count ||
            parameter.m_Index >= values.m_FloatValues.count)
            continue;
        // Example: if parameter 2 has driver 5 and value index 1, float 5 of the output goes to
        // float 1 of the parameters.
        values.m_FloatValues[parameter.m_Index] = result.m_FloatValues[uint32_t(driver)];
    }
}

void AnimatorControllerPlayable::PrepareEvaluation(const AnimationPlayableEvaluationConstant& constant,
                                                   kinovar::AnimationPlayableOutput& output)
{
    AnimationLayerMixerPlayable* layerMixer = GetLayerMixer();
    if (!IsBound() || layerMixer == nullptr)
        return;
    SetGraphChanged(false);
    layerMixer->SetGraphChanged(false);
    const kinovar::ControllerConstant& controller = *m_Memory->m_Constant;
    // Nothing attached anywhere and no capture asked for since the last
    // walk: every node below has only a cleared flag to clear again, and the
    // walk (a cache miss or two per node, every frame) is left out. The
    // count is read before walking, so what the walk itself adds (a capture
    // still waiting) makes the next frame walk again.
    const uint64_t epoch = GetAnimationPreparationEpoch();
    const bool walk = epoch != m_PreparedEpoch;
    m_PreparedEpoch = epoch;
    for (uint32_t i = 0; i < controller.m_LayerArray.count && int32_t(i) < layerMixer->GetInputCount(); ++i)
    {
        // Null when the walk is left out and also when the port is empty; in both cases only the
        // mask below is set.
        if (AnimationPlayable* layer = walk ? layerMixer->GetAnimationInput(int32_t(i)) : nullptr)
        {
            // A layer prepares against the output the layer mixer keeps for it, if there is one,
            // and otherwise against the output passed in.
            kinovar::AnimationPlayableOutput* kept =
                i < layerMixer->GetLayerOutputCount() ? layerMixer->GetLayerOutput(i) : nullptr;
            layer->PrepareEvaluation(constant, kept != nullptr ? *kept : output);
        }
        // Set every time, even without a walk. It points into the controller's constant instead of
        // copying the mask, so after a rebinding it has to be pointed at the new one.
        layerMixer->GetLayerInfo(int32_t(i)).m_HumanPoseMask = &controller.m_LayerArray[i]->m_BodyMask;
    }
}

void AnimatorControllerPlayable::CollectClips(AnimationClipVector& clips)
{
    if (!IsBound())
        return;
    if (RuntimeAnimatorController* controller = m_ControllerReference)
    {
        // Lists every clip of the controller, whether or not a state plays it now. Repeated clips
        // are not filtered out.
        for (const PPtr<AnimationClip>& clip : controller->GetAnimationClipList())
            clips.push_back(clip);
    }
}

void AnimatorControllerPlayable::CollectControllerPlayables(AnimationPlayableList& controllers)
{
    // This node is placed before whatever the base call adds.
    controllers.push_back(this);
    AnimationPlayable::CollectControllerPlayables(controllers);
}

void AnimatorControllerPlayable::LinkUserLists(UserList& users)
{
    // Joins the given list to the controller's users, so that the kDidModifyAnimatorController
    // messages of the controller reach it.
    if (RuntimeAnimatorController* controller = m_ControllerReference)
        controller->GetUserList().AddUser(users);
    AnimationPlayable::LinkUserLists(users);
}

// Binds again in two cases: the constant is no longer the one bound, or the node was unbound and a
// constant has appeared. If neither holds, the records stay, and states and parameters with them.
void AnimatorControllerPlayable::InvalidateMemory()
{
    if (m_Memory != nullptr && CurrentConstant() != m_Memory->m_Constant)
        Rebind();
    else if (m_Memory == nullptr && CurrentConstant() != nullptr)
        Rebind();
    AnimationPlayable::InvalidateMemory();
}

Object* AnimatorControllerPlayable::GetAsset() const
{
    return m_ControllerReference;
}

// Points into the controller and is not a copy, so callers should ask again after anything that
// may have changed the controller.
const StateMachineBehaviourVectorDescription* AnimatorControllerPlayable::GetStateMachineBehaviourDescription() const
{
    RuntimeAnimatorController* controller = m_ControllerReference;
    return controller != nullptr ? &controller->GetBehaviourDescription() : nullptr;
}

// ---- Parameters ----

const kinovar::ValueConstant* AnimatorControllerPlayable::FindParameter(uint32_t id) const
{
    // Needs a bound node, since m_Memory is read without a test; Access checks the binding before
    // it calls this.
    const kinovar::ValueArrayConstant* values = m_Memory->m_Constant->m_Values.Get();
    const int32_t index = values != nullptr ? kinovar::FindValueIndex(*values, id) : -1;
    return index >= 0 ? &values->m_ValueArray[uint32_t(index)] : nullptr;
}

// Like FindParameter this needs a bound node: the setters call it only after Access has ruled out
// kParameterNotBound. The map is addressed by the position FindValueIndex returns, the same order
// Evaluate uses.
bool AnimatorControllerPlayable::IsDrivenByCurve(uint32_t id) const
{
    RuntimeAnimatorController* controller = m_ControllerReference;
    const kinovar::AnimationSetBindings* bindings = controller != nullptr ? controller->GetAnimationSet() : nullptr;
    const kinovar::AnimationSet* set = bindings != nullptr ? bindings->animationSet : nullptr;
    const kinovar::ValueArrayConstant* values = m_Memory->m_Constant->m_Values.Get();
    if (set == nullptr || values == nullptr)
        return false;
    const int32_t index = kinovar::FindValueIndex(*values, id);
    return index >= 0 && uint32_t(index) < set->m_ParameterCount && set->m_ParameterMap[index] != -1;
}

// Reports the first obstacle in a fixed order: not bound, missing, wrong type. On a wrong type the
// parameter is still filled in, so callers must look at the result before they use it.
uint32_t AnimatorControllerPlayable::Access(uint32_t id, uint32_t type, const kinovar::ValueConstant*& parameter) const
{
    parameter = nullptr;
    if (!IsBound())
        return kParameterNotBound;
    parameter = FindParameter(id);
    if (parameter == nullptr)
        return kParameterMissing;
    const bool boolean = type == kinovar::kValueBool;
    // Asking for a bool also accepts a trigger, because both are kept in the bool values. The
    // other types must match exactly: asking for a float where an int is stored gives
    // kParameterWrongType.
    const bool matches = boolean ? parameter->m_Type == kinovar::kValueBool || parameter->m_Type == kinovar::kValueTrigger
                                 : parameter->m_Type == type;
    return matches ? kParameterDone : kParameterWrongType;
}

namespace
{
// Null for an index outside the array; a getter then keeps the default it has already written.
template<class T>
T* ParameterSlot(kinovar::BlobArray<T>& part, uint32_t index)
{
    return index < part.count ? &part[index] : nullptr;
}
}

uint32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    // Written first, so the caller has a defined value whatever the result is.
    value = 0.0f;
    const kinovar::ValueConstant* parameter;
    const uint32_t result = Access(id, kinovar::kValueFloat, parameter);
    if (result == kParameterDone)
    {
        if (float* slot = ParameterSlot(m_Memory->m_Memory->m_Values->m_FloatValues, parameter->m_Index))
            value = *slot;
    }
    return result;
}

uint32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    const kinovar::ValueConstant* parameter;
    const uint32_t result = Access(id, kinovar::kValueFloat, parameter);
    if (result == kParameterMissing || result == kParameterNotBound)
        return result;
    // Refused because Evaluate would write the curve's value over it. The test comes before the
    // type is considered, so a driven parameter of another type also answers
    // kParameterDrivenByCurve.
    if (IsDrivenByCurve(id))
        return kParameterDrivenByCurve;
    if (result == kParameterDone)
    {
        if (float* slot = ParameterSlot(m_Memory->m_Memory->m_Values->m_FloatValues, parameter->m_Index))
            *slot = value;
    }
    return result;
}

uint32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    value = 0;
    const kinovar::ValueConstant* parameter;
    const uint32_t result = Access(id, kinovar::kValueInt, parameter);
    if (result == kParameterDone)
    {
        if (int32_t* slot = ParameterSlot(m_Memory->m_Memory->m_Values->m_IntValues, parameter->m_Index))
            value = *slot;
    }
    return result;
}

uint32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    // Follows the order of SetFloat: missing or unbound first, then curve-driven, then wrong type.
    const kinovar::ValueConstant* parameter;
    const uint32_t result = Access(id, kinovar::kValueInt, parameter);
    if (result == kParameterMissing || result == kParameterNotBound)
        return result;
    if (IsDrivenByCurve(id))
        return kParameterDrivenByCurve;
    if (result == kParameterDone)
    {
        if (int32_t* slot = ParameterSlot(m_Memory->m_Memory->m_Values->m_IntValues, parameter->m_Index))
            *slot = value;
    }
    return result;
}

uint32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    value = false;
    const kinovar::ValueConstant* parameter;
    // Reads triggers as well, which Access accepts as bools; a trigger reads true while it waits
    // to be used.
    const uint32_t result = Access(id, kinovar::kValueBool, parameter);
    if (result == kParameterDone)
    {
        if (bool* slot = ParameterSlot(m_Memory->m_Memory->m_Values->m_BoolValues, parameter->m_Index))
            value = *slot;
    }
    return result;
}

uint32_t AnimatorControllerPlayable::SetBool(uint32_t id, bool value)
{
    const kinovar::ValueConstant* parameter;
    const uint32_t result = Access(id, kinovar::kValueBool, parameter);
    if (result == kParameterMissing || result == kParameterNotBound)
        return result;
    if (IsDrivenByCurve(id))
        return kParameterDrivenByCurve;
    if (result == kParameterDone)
    {
        if (bool* slot = ParameterSlot(m_Memory->m_Memory->m_Values->m_BoolValues, parameter->m_Index))
            *slot = value;
    }
    return result;
}

uint32_t AnimatorControllerPlayable::ResetTrigger(uint32_t id)
{
    return SetBool(id, false);
}

uint32_t AnimatorControllerPlayable::SetTrigger(uint32_t id)
{
    // The value stays true until a state machine marks the trigger as used and StepStateMachines
    // clears it, or until ResetTrigger is called.
    return SetBool(id, true);
}

// ---- Queries ----

bool AnimatorControllerPlayable::ValidateLayerIndex(int32_t layer) const
{
    // An unbound node is refused silently; only a wrong index on a bound node is worth a warning.
    if (!IsBound())
        return false;
    if (layer >= 0 && uint32_t(layer) < m_Memory->m_Constant->m_LayerArray.count)
        return true;
    RuntimeAnimatorController* controller = m_ControllerReference;
    LogMessage(FormatString("Invalid Layer Index '%d'", layer), 0, "", __LINE__, kLogScriptingWarning,
               controller != nullptr ? controller->GetInstanceID() : kInstanceIDNone);
    return false;
}

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsBound() ? int32_t(m_Memory->m_Constant->m_LayerArray.count) : 0;
}

// Layers that share a state machine get the same memory, so a synced layer reports the states of
// the layer that owns the machine. Unlike ValidateLayerIndex this logs nothing.
kinovar::StateMachineMemory* AnimatorControllerPlayable::GetLayerStateMachineMemory(int32_t layer) const
{
    if (!IsBound() || layer < 0 || uint32_t(layer) >= m_Memory->m_Constant->m_LayerArray.count)
        return nullptr;
    const uint32_t machine = m_Memory->m_Constant->m_LayerArray[uint32_t(layer)]->m_StateMachineIndex;
    const kinovar::ControllerMemory& memory = *m_Memory->m_Memory;
    return machine < memory.m_StateMachineMemory.count ? memory.m_StateMachineMemory[machine].Get() : nullptr;
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    const kinovar::StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    return memory != nullptr && memory->m_InTransition;
}

// Describes the current state for 0, the next state for 1 and the exit state for any other value
// of which. Returns false and leaves info untouched when there is no such state.
bool AnimatorControllerPlayable::GetStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const
{
    if (!ValidateLayerIndex(layer))
        return false;
    const kinovar::StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    // m_Memory can be read before the test below, because ValidateLayerIndex has already refused
    // an unbound node.
    const uint32_t machineIndex = m_Memory->m_Constant->m_LayerArray[uint32_t(layer)]->m_StateMachineIndex;
    if (memory == nullptr || machineIndex >= m_Memory->m_Constant->m_StateMachineArray.count)
        return false;
    const kinovar::StateMachineConstant& machine = *m_Memory->m_Constant->m_StateMachineArray[machineIndex];
    // The next state counts only during a transition. The 64-bit index leaves room for -1 as none,
    // apart from every 32-bit state index; an index beyond the state array is refused below.
    int64_t index = which == 0   ? int64_t(memory->m_CurrentStateIndex)
                    : which == 1 ? (memory->m_InTransition ? int64_t(memory->m_NextStateIndex) : -1)
                                 : int64_t(memory->m_ExitStateIndex);
    if (index < 0 || uint64_t(index) >= machine.m_StateConstantArray.count)
        return false;
    const kinovar::StateConstant& state = *machine.m_StateConstantArray[uint32_t(index)];
    const int32_t slot = uint32_t(index) == memory->m_CurrentStateIndex ? 0 : uint32_t(index) == memory->m_NextStateIndex ? 1 : 2;
    info.shortNameHash = int32_t(state.m_NameID);
    info.nameHash = int32_t(state.m_PathID);
    info.fullPathHash = int32_t(state.m_FullPathID);
    info.speed = state.m_Speed;
    info.tagHash = int32_t(state.m_TagID);
    info.loop = state.m_Loop ? 1 : 0;
    // No running time is read for an exit state; it reports 1, the end of its normalised range.
    info.normalizedTime = slot == 0 ? memory->m_CurrentStatePreviousTime : slot == 1 ? memory->m_NextStatePreviousTime : 1.0f;
    info.length = slot == 0 ? memory->m_CurrentStateDuration : slot == 1 ? memory->m_NextStateDuration : memory->m_ExitStateDuration;
    info.speedMultiplier = slot == 0   ? memory->m_CurrentStateSpeedModifier
                           : slot == 1 ? memory->m_NextStateSpeedModifier
                                       : memory->m_ExitStateSpeedModifier;
    return true;
}

// Only files a request: the next StepStateMachines hands it to the state machine. A second call
// for the same layer before that step replaces the first.
bool AnimatorControllerPlayable::GotoState(uint32_t stateID, int32_t layer, float normalizedTime, float transitionDuration,
                                           float transitionTime)
{
    if (!IsBound())
        return false;
    const kinovar::ControllerConstant& constant = *m_Memory->m_Constant;
    RuntimeAnimatorController* controller = m_ControllerReference;
    const InstanceID logged = controller != nullptr ? controller->GetInstanceID() : kInstanceIDNone;
    if (layer == -1)
    {
        if (stateID == 0)
            layer = 0;
        else
        {
            // Without a layer, the first one that owns a machine containing the state is taken.
            // Synced layers are passed over, as they would be refused further down. If layers 1
            // and 3 both know the state, layer 1 gets the request.
            for (uint32_t i = 0; i < constant.m_LayerArray.count && layer == -1; ++i)
            {
                const kinovar::LayerConstant& candidate = *constant.m_LayerArray[i];
                if (candidate.m_StateMachineMotionSetIndex == 0 &&
                    candidate.m_StateMachineIndex < constant.m_StateMachineArray.count &&
                    kinovar::FindStateIndex(*constant.m_StateMachineArray[candidate.m_StateMachineIndex], stateID) != -1)
                    layer = int32_t(i);
            }
            if (layer == -1)
            {
                LogMessage("Animator.GotoState: State could not be found", 0, "", __LINE__, kLogScriptingWarning, logged);
                return false;
            }
        }
    }
    if (!ValidateLayerIndex(layer))
        return false;
    const kinovar::LayerConstant& target = *constant.m_LayerArray[uint32_t(layer)];
    // This one index is refused without a message; any other index beyond the machines is logged.
    if (target.m_StateMachineIndex == 0xFFFFFFFFu)
        return false;
    if (target.m_StateMachineIndex >= constant.m_StateMachineArray.count)
    {
        LogMessage("Animator.GotoState: Cannot find statemachine", 0, "", __LINE__, kLogScriptingWarning, logged);
        return false;
    }
    // A synced layer follows the states of the layer that owns its machine, and a step reads only
    // the owner's request, so one filed here would never be used.
    if (target.m_StateMachineMotionSetIndex != 0)
    {
        LogMessage("Calling Animator.GotoState on Synchronize layer", 0, "", __LINE__, kLogScriptingWarning, logged);
        return false;
    }
    // Negative infinity stands for no start time given. If the layer's current state already
    // matches by full path, short name or path hash, nothing is changed and the call succeeds;
    // otherwise the state starts at 0. An explicit time is always filed, even for the state now
    // playing.
    if (normalizedTime == -std::numeric_limits<float>::infinity())
    {
        AnimatorStateInfo current;
        if (GetStateInfo(layer, 0, current) &&
            (uint32_t(current.fullPathHash) == stateID || uint32_t(current.shortNameHash) == stateID ||
             uint32_t(current.nameHash) == stateID))
            return true;  // it plays already
        normalizedTime = 0.0f;
    }
    kinovar::StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    if (memory == nullptr)
        return false;
    // The flag belongs to the machine and the request to the layer. They fit together because only
    // a layer with motion set 0 gets this far, and that is the layer whose request the step passes
    // on.
    memory->m_ActiveGotoState = true;
    kinovar::GotoStateRequest& request = m_Memory->m_Input->m_GotoStateArray[uint32_t(layer)];
    request.m_StateID = stateID;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
    return true;
}

// ---- Behaviours ----

void AnimatorControllerPlayable::CreateStateMachineBehaviours(Object* animator)
{
    RuntimeAnimatorController* controller = m_ControllerReference;
    // Skipped while the list has entries, so a repeated call does not clone again;
    // DestroyStateMachineBehaviours has to empty it first.
    if (IsBound() && controller != nullptr && m_Behaviours.empty())
    {
        const StateMachineBehaviourVector& references = controller->GetBehaviourList();
        m_Behaviours.reserve(references.size());
        m_Context.animator = animator;
        for (const PPtr<MonoBehaviour>& reference : references)
        {
            // Positions stay those of the references (the ranges address
            // them): one that does not resolve holds 0, which never does.
            MonoBehaviour* behaviour = reference;
            if (behaviour == nullptr || behaviour->GetClass() == nullptr)
            {
                // Example: references A, unresolved, C become the IDs of A, none and C, so
                // behaviour index 2 still finds C.
                m_Behaviours.push_back(kInstanceIDNone);
                continue;
            }
            MonoScriptCache* cache = behaviour->GetScriptCache();
            // A shared behaviour is used directly, without a clone. DestroyStateMachineBehaviours
            // makes the same test, and the two must agree: otherwise the controller's own object
            // would be destroyed or a clone left behind.
            if (cache != nullptr && cache->IsSharedBetweenAnimators())
            {
                m_Behaviours.push_back(behaviour->GetInstanceID());
                continue;
            }
            // Each animator gets its own copy, so that what a script stores in its fields is not
            // seen by other animators using the same controller.
            Object* clone = CloneObject(behaviour);
            if (clone == nullptr)
            {
                m_Behaviours.push_back(kInstanceIDNone);
                continue;
            }
            clone->SetHideFlags(kBehaviourCloneHideFlags);
            m_Behaviours.push_back(clone->GetInstanceID());
        }
    }
    AnimationPlayable::CreateStateMachineBehaviours(animator);
}

void AnimatorControllerPlayable::DestroyStateMachineBehaviours()
{
    // The list is emptied first: a behaviour's OnDestroy may send messages.
    dynamic_array<int32_t> behaviours(std::move(m_Behaviours));
    m_Behaviours.clear();
    for (int32_t id : behaviours)
    {
        MonoBehaviour* behaviour = BehaviourOf(id);
        // The behaviour may already have been destroyed elsewhere, and places held by
        // kInstanceIDNone never had one.
        if (behaviour == nullptr)
            continue;
        MonoScriptCache* cache = behaviour->GetScriptCache();
        if (cache != nullptr && cache->IsSharedBetweenAnimators())
            continue;
        DestroyObjectWithChecks(behaviour);
    }
    AnimationPlayable::DestroyStateMachineBehaviours();
}

// Creates the script object for this node on first use and returns the same one afterwards. The GC
// handle keeps it alive in between. After a failure nothing is stored, so the next call tries
// again.
ScriptingObject* AnimatorControllerPlayable::GetOrCreateWrapperForScripts()
{
    if (m_ScriptsWrapper != 0)
        return ScriptingGCHandleGetTarget(m_ScriptsWrapper);
    const AnimationScriptingClasses* classes = GetAnimationScriptingClasses();
    if (classes == nullptr || classes->animatorControllerPlayable == nullptr)
        return nullptr;
    ScriptingObject* wrapper = ScriptingObjectNew(classes->animatorControllerPlayable);
    if (wrapper == nullptr)
        return nullptr;
    ScriptingObjectSetNativeHandle(wrapper, this);
    m_ScriptsWrapper = ScriptingGCHandleNew(wrapper);
    return wrapper;
}

void AnimatorControllerPlayable::ReleaseScriptsWrapper()
{
    if (m_ScriptsWrapper == 0)
        return;
    // Scripts that kept the shell find no node behind it.
    if (ScriptingObject* wrapper = ScriptingGCHandleGetTarget(m_ScriptsWrapper))
        ScriptingObjectSetNativeHandle(wrapper, nullptr);
    // Freed only after the native handle is cleared, as the wrapper is reached through this
    // handle.
    ScriptingGCHandleFree(m_ScriptsWrapper);
    m_ScriptsWrapper = 0;
}

// Calls the message's method on each behaviour assigned to the key on this layer. With a state
// info the arguments are animator, info and layer; without one they are animator and path hash.
// Returns true if at least one method ran without an exception.
bool AnimatorControllerPlayable::SendMessage(uint32_t key, int32_t layer, uint32_t message, const AnimatorStateInfo* info,
                                             int32_t pathHash)
{
    const StateMachineBehaviourVectorDescription* description = GetStateMachineBehaviourDescription();
    const StateRange* range = description != nullptr ? description->FindRange(key, layer) : nullptr;
    if (range == nullptr)
        return false;
    // Scripts called below may unbind the node; its records then wait until this scope, or one
    // around it, ends.
    BusyScope busy(m_BusyDepth, &FreeRetired, this);
    const int32_t slot = SlotOfMessage(message);
    bool ran = false;
    for (uint32_t k = 0; k < range->m_Count; ++k)
    {
        // The script called in the previous pass may have unbound the node or changed its
        // controller, so the binding, the description and the position are checked again for each
        // behaviour.
        if (!IsBound())
            break;
        description = GetStateMachineBehaviourDescription();
        if (description == nullptr)
            break;
        const uint32_t position = range->m_StartIndex + k;
        if (position >= description->m_StateMachineBehaviourIndices.size())
            break;
        // Two lookups: a range with start 4 and count 2 covers positions 4 and 5 of the index
        // list, and if position 4 holds 7, m_Behaviours[7] is called. The behaviour list can be
        // empty or shorter, as it is filled separately, hence the test.
        const uint32_t index = description->m_StateMachineBehaviourIndices[position];
        if (index >= m_Behaviours.size())
            continue;
        MonoBehaviour* behaviour = BehaviourOf(m_Behaviours[index]);
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || !behaviour->GetEnabled())
            continue;
        if (slot < 0)
        {
            LogMessage(FormatString("Unknow Message ID: %x", message), 0, "", __LINE__, kLogScriptingWarning,
                       m_Context.animator != nullptr ? m_Context.animator->GetInstanceID() : kInstanceIDNone);
            continue;
        }
        ScriptingMethod* method = behaviour->GetMethod(slot);
        // A behaviour without this method is passed over and does not count as having run.
        if (method == nullptr)
            continue;
        const int32_t parameters = ScriptingMethodGetParamCount(method);
        ScriptingInvocation invocation(method);
        invocation.object = behaviour->GetInstance();
        invocation.objectInstanceID = behaviour->GetInstanceID();
        invocation.Arguments().AddObject(m_Context.animator != nullptr ? GetOrCreateScriptingWrapper(m_Context.animator)
                                                                       : nullptr);
        // Passed by address, so it has to live until Invoke returns. Each behaviour gets a fresh
        // copy, so what one script does to it does not reach the next.
        AnimatorStateInfo copy = info != nullptr ? *info : AnimatorStateInfo();
        if (info != nullptr)
        {
            invocation.Arguments().AddStruct(&copy);
            invocation.Arguments().AddInt(layer);
        }
        else
            invocation.Arguments().AddInt(pathHash);
        // Methods may take this playable as one more argument at the end: three arguments plus it
        // make 4 for a state message, two plus it make 3 for a state machine message. It is
        // created only when a method asks for it.
        if ((info != nullptr && parameters == 4) || (info == nullptr && parameters == 3))
            invocation.Arguments().AddObject(GetOrCreateWrapperForScripts());
        // An exception ends only the call that raised it; the remaining behaviours still get the
        // message.
        ScriptingException* exception = nullptr;
        invocation.Invoke(&exception);
        ran = ran || exception == nullptr;
    }
    return ran;
}

bool AnimatorControllerPlayable::SendStateMessage(const AnimatorStateInfo& info, int32_t layer, uint32_t message)
{
    // State messages find their range by the full path hash, so an info filled from another hash
    // would find no behaviours.
    return SendMessage(uint32_t(info.fullPathHash), layer, message, &info, 0);
}

bool AnimatorControllerPlayable::SendStateMachineMessage(uint32_t pathHash, int32_t layer, uint32_t message)
{
    // The hash serves twice, as the key of the range and as the script's argument. The null info
    // selects the shorter argument list.
    return SendMessage(pathHash, layer, message, nullptr, int32_t(pathHash));
}

// ---- Recorded memory ----

void AnimatorControllerPlayable::FlattenMemory()
{
    if (!IsBound())
        return;
    // The old size goes in and the new one is stored, since RestoreMemory and FreeMemoryRecord
    // pass it on along with the memory.
    m_Memory->m_FlatSize = kinovar::FlattenControllerMemory(m_Memory->m_Memory, size_t(m_Memory->m_FlatSize), GetAllocator());
}

// Called back by RestoreControllerMemory for a motion set whose playables no longer fit, with the
// node as self. A set without a mixer has nothing to clear.
void AnimatorControllerPlayable::ClearMotionSetPlayables(void* self, uint32_t stateMachine, uint32_t motionSet)
{
    AnimatorControllerPlayable& node = *static_cast<AnimatorControllerPlayable*>(self);
    AnimationPlayable* mixer = node.GetMotionSetMixer(stateMachine, motionSet);
    if (mixer == nullptr)
        return;
    // The next step builds the states again from the restored memory (and
    // must not trust the playables it found before).
    kinovar::DestroyMotionSetPort(*mixer, kinovar::kNextStateSlot, node.GetAllocator());
    kinovar::DestroyMotionSetPort(*mixer, kinovar::kCurrentStateSlot, node.GetAllocator());
    const kinovar::ControllerWorkspace* workspace = node.m_Memory != nullptr ? node.m_Memory->m_Workspace : nullptr;
    if (workspace != nullptr && stateMachine < workspace->m_StateMachineCount &&
        workspace->m_StateMachineOutput[stateMachine] != nullptr)
        ++workspace->m_StateMachineOutput[stateMachine]->m_PlayableChanges;
}

bool AnimatorControllerPlayable::RestoreMemory(const kinovar::ControllerMemory& recorded)
{
    // Refused during a step or a message, because the code further up the stack holds references
    // into the memory that would be replaced.
    if (!IsBound() || m_BusyDepth > 0)
        return false;
    m_Memory->m_FlatSize = kinovar::RestoreControllerMemory(m_Memory->m_Memory, size_t(m_Memory->m_FlatSize), recorded,
                                                            GetAllocator(), &ClearMotionSetPlayables, this);
    // A size of 0 is reported as failure.
    return m_Memory->m_FlatSize != 0;
}
