#pragma once
// AnimatorControllerPlayable: one animator controller run as a node of a
// playable tree. It owns the controller's run-time memory, builds the
// sub-tree its layers need (input 0 a layer mixer, one mixer per layer with
// port 0 the current state and port 1 the next), steps every state machine
// once per frame (StateMachine/StateMachine.h), clears the triggers the
// machines consumed, sets the layer weights, answers state queries, carries
// out goto-state requests, reads and writes parameters with result codes,
// and keeps the state machine behaviours of its controller and sends them
// their messages.
//
// Driving: an Animator writes its speed into the node, calls
// StepStateMachines and, after the frame's evaluation, FrameEnd; a node in a
// script-built graph steps from its own PrepareFrame.
//
// Parameter result codes: 1 done, 2 another type, 4 no such parameter,
// 8 not bound (getters then answer 0 / false), 16 driven by a curve
// (setters only).
//
// Life: unbound (no controller, or one without a constant: every query
// fails or answers 0, the step does nothing) -> SetController binds (memory,
// workspace, sub-tree; the internal connections leave the graph-changed
// flags clear) -> a change of the controller's constant rebinds at the next
// PrepareFrame or InvalidateMemory -> release frees everything. Behaviour
// scripts run inside the step and the message sends and may unbind the
// node; every loop re-tests IsBound after each call and stops, and nothing
// is freed under a running loop.
//
// Threads: main thread. Allocation only when the state playables change.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"
#include "Runtime/Director/Playables/AnimationPlayable.h"
#include "Runtime/Director/StateMachine/StateMachine.h"

class AnimationLayerMixerPlayable;
class AnimatorControllerPlayable;

enum ControllerParameterResult : uint32_t
{
    kParameterDone = 1,
    kParameterWrongType = 2,
    kParameterMissing = 4,
    kParameterNotBound = 8,
    kParameterDrivenByCurve = 16,
};

namespace kinovar
{
struct ControllerInput
{
    float m_Speed = 1.0f;
    // One per layer.
    GotoStateRequest* m_GotoStateArray = nullptr;
    uint32_t m_LayerCount = 0;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspace = nullptr;
    StateMachineOutput** m_StateMachineOutput = nullptr;
    // One byte per bool value (bools and triggers); null without any.
    uint8_t* m_TriggerMask = nullptr;
    uint32_t m_TriggerCount = 0;
    uint32_t m_StateMachineCount = 0;
    // One per motion set of the largest machine: the timing weights of the
    // machine being stepped.
    float* m_MotionSetWeights = nullptr;
    uint32_t m_MotionSetWeightCount = 0;
    bool m_IKOnFeet = false;
};

ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
}

// Who the behaviours are told about: the Animator that made them, the node.
struct StateMachineBehaviourContext
{
    Object* animator = nullptr;
    AnimatorControllerPlayable* node = nullptr;
    IStateMachineBehaviourSender* sender = nullptr;
};

class AnimatorControllerPlayable : public AnimationPlayable, public IStateMachineBehaviourSender
{
public:
    class Memory
    {
    public:
        virtual ~Memory() = default;
        const kinovar::ControllerConstant* m_Constant = nullptr;
        kinovar::ControllerInput* m_Input = nullptr;
        kinovar::ControllerMemory* m_Memory = nullptr;
        kinovar::ControllerWorkspace* m_Workspace = nullptr;
        // 0 while the memory is separate records, else its one block's size.
        uint64_t m_FlatSize = 0;
    };

    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    // Nothing when it is the current one; else stored and rebound.
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const;

    // Clears the controller (freeing everything) when bound, then the base.
    void ReleaseScriptingHandle() override;
    // Steps the machines by the frame's delta unless in playback.
    void PrepareFrame(const PlayerFrameInfo& info) override;

    void Evaluate(const AnimationPlayableEvaluationConstant& constant, const AnimationPlayableEvaluationInput& input,
                  kinovar::AnimationPlayableOutput& output) override;
    void PrepareEvaluation(const AnimationPlayableEvaluationConstant& constant, kinovar::AnimationPlayableOutput& output) override;
    void CollectClips(AnimationClipVector& clips) override;
    void CollectControllerPlayables(AnimationPlayableList& controllers) override;
    void CreateStateMachineBehaviours(Object* animator) override;
    void DestroyStateMachineBehaviours() override;
    void InvalidateMemory() override;
    void LinkUserLists(UserList& users) override;
    Object* GetAsset() const override;
    void DestroySelf(kinovar::memory::Allocator& allocator) override;

    // ---- Parameters (slots 28-35) ----
    virtual uint32_t GetFloat(uint32_t id, float& value) const;
    virtual uint32_t SetFloat(uint32_t id, float value);
    virtual uint32_t GetInteger(uint32_t id, int32_t& value) const;
    virtual uint32_t SetInteger(uint32_t id, int32_t value);
    virtual uint32_t GetBool(uint32_t id, bool& value) const;
    virtual uint32_t SetBool(uint32_t id, bool value);
    virtual uint32_t ResetTrigger(uint32_t id);
    virtual uint32_t SetTrigger(uint32_t id);

    // ---- IStateMachineBehaviourSender (slots 36-39) ----
    bool HasStateMachineBehaviours() const override { return !m_Behaviours.empty(); }
    const dynamic_array<int32_t>& GetStateMachineBehaviours() const override { return m_Behaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourDescription() const override;
    bool IsBound() const override { return m_Memory != nullptr && m_Memory->m_Memory != nullptr; }
    bool SendStateMachineMessage(uint32_t pathHash, int32_t layer, uint32_t message) override;

    // ---- The Animator's drive ----
    // One step of every state machine by dt (needs a constant).
    void StepStateMachines(float dt);
    // After the frame's evaluation: the first evaluation is over.
    void FrameEnd();
    void SetSpeed(float speed);
    // True once after a step (or a rebind) made or destroyed playables.
    bool TakeTreeChanged()
    {
        const bool changed = m_TreeChanged;
        m_TreeChanged = false;
        return changed;
    }

    // ---- Queries ----
    bool ValidateLayerIndex(int32_t layer) const;
    int32_t GetLayerCount() const;
    bool IsInTransition(int32_t layer) const;
    kinovar::StateMachineMemory* GetLayerStateMachineMemory(int32_t layer) const;
    // which: 0 current, 1 next (false outside a transition), 2 exit.
    bool GetStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const;
    // A request carried out at the next step; false (logged where the Part
    // logs) when it cannot be made. A time of -infinity keeps a state that
    // already plays, else restarts at 0.
    bool GotoState(uint32_t stateID, int32_t layer, float normalizedTime, float transitionDuration, float transitionTime);

    // Behaviour messages; true when one behaviour method ran without
    // throwing.
    bool SendStateMessage(const AnimatorStateInfo& info, int32_t layer, uint32_t message);

    // Flattening and restoring of the controller memory (recorded frames).
    void FlattenMemory();
    bool RestoreMemory(const kinovar::ControllerMemory& recorded);

    const Memory* GetMemory() const { return m_Memory; }
    kinovar::ControllerMemory* GetControllerMemory() const { return m_Memory != nullptr ? m_Memory->m_Memory : nullptr; }
    AnimationLayerMixerPlayable* GetLayerMixer() const;
    // The mixer of a state machine's motion set, null when none.
    AnimationPlayable* GetMotionSetMixer(uint32_t stateMachine, uint32_t motionSet) const;
    const StateMachineBehaviourContext& GetBehaviourContext() const { return m_Context; }

private:
    struct MotionSetMixers
    {
        AnimationPlayable** mixers = nullptr;
        uint32_t count = 0;
    };
    // Records an unbinding dropped while scripts ran, freed afterwards.
    struct RetiredRecords
    {
        Memory* memory;
        MotionSetMixers* mixers;
        uint32_t count;
    };

    void Rebind();
    void ReleaseBinding(bool destroySubTree);
    void BuildSubTree(const kinovar::ControllerConstant& constant);
    void FreeMemoryRecord(Memory* memory);
    void FreeMotionSetMixers(MotionSetMixers* mixers, uint32_t count);
    static void FreeRetired(void* self);
    const kinovar::ControllerConstant* CurrentConstant() const;
    // The parameter (value constant) by ID, null when absent.
    const kinovar::ValueConstant* FindParameter(uint32_t id) const;
    bool IsDrivenByCurve(uint32_t id) const;
    uint32_t Access(uint32_t id, uint32_t type, const kinovar::ValueConstant*& parameter) const;
    bool SendMessage(uint32_t key, int32_t layer, uint32_t message, const AnimatorStateInfo* info, int32_t pathHash);
    ScriptingObject* GetOrCreateWrapperForScripts();
    void ReleaseScriptsWrapper();
    static void ClearMotionSetPlayables(void* self, uint32_t stateMachine, uint32_t motionSet);

    PPtr<RuntimeAnimatorController> m_ControllerReference;
    Memory* m_Memory;
    dynamic_array<int32_t> m_Behaviours;
    StateMachineBehaviourContext m_Context;
    MotionSetMixers* m_MotionSetMixers;
    uint32_t m_StateMachineCount;
    // The managed shell handed to 4-parameter behaviour methods, made on
    // first need.
    ScriptingGCHandle m_ScriptsWrapper;
    // Calls during which scripts may run (steps, message sends).
    int32_t m_BusyDepth;
    bool m_TreeChanged;
    // The preparation epoch its tree was last walked at (GetAnimationPreparationEpoch).
    uint64_t m_PreparedEpoch;
    dynamic_array<RetiredRecords> m_Retired;
    dynamic_array<AnimationPlayable*> m_RetiredTrees;
};
