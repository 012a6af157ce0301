#pragma once
// The leaf node that samples one clip into the evaluation output: its
// curves at the clip time (looping, cycle offset, direction from the speed)
// written into positions, rotations (quaternion or Euler curves), scales,
// floats and int values (through the clip's int table: object references),
// root motion, additive and loop-pose corrections; and the gathering of the
// clip's event span.
//
// Values the clip does not animate: with write defaults (the default) they
// are left unmarked, so they end at the defaults unless another node writes
// them; without, they take the reference values (the previous result) and
// are marked. An int curve whose sampled value names no entry of the int
// table (negative, NaN, past the table) counts as unanimated.

#include "Runtime/Director/Playables/AnimationPlayable.h"

// From Runtime/BaseClasses/InstanceIDMap.h, which the node's users need
// not include whole.
uint64_t GetInstanceIDMapRemovalCount();

namespace kinovar
{
struct ClipMemory;
struct StateMachineMemory;
}

// What a frame sets on a clip node and its evaluation reads: times
// (seconds), the sampling settings and the state it plays for. The node
// keeps its own; a state machine's common frame keeps it in the machine's
// workspace instead (AnimationClipPlayable::BindFrame), so that the step
// writes its own record and not the node.
struct AnimationClipFrame
{
    float time = 0.0f;
    float previousTime = 0.0f;
    float speed = 1.0f;
    float cycleOffset = 0.0f;
    uint32_t stateMessages = 128; // none
    bool mirror = false;
    bool writeDefaultValues = true;
    AnimatorStateInfo stateInfo{};
};

class AnimationClipPlayable : public AnimationPlayable
{
public:
    enum StateMessage : uint32_t
    {
        kStateEnter = 1,
        kStateExit = 2,
        kStateUpdate = 4,
        kStateNone = 128,
    };

    // The evaluation memory: the clip's muscle constant (null when the clip
    // has none), its entry of the clip list, its sampling memory.
    class Memory
    {
    public:
        virtual ~Memory() = default;
        const kinovar::ClipMuscleConstant* m_ClipData = nullptr;
        const kinovar::AnimationSetClip* m_Bindings = nullptr;
        kinovar::ClipMemory* m_ClipMemory = nullptr;
        uint32_t m_CurveCount = 0;
    };

    using Frame = AnimationClipFrame;

    AnimationClipPlayable();
    ~AnimationClipPlayable() override;

    // Moves the node's frame into the given record (null: back into the
    // node), carrying its present contents. The record must outlive the
    // node's use of it: its owner rebinds or destroys the node first.
    void BindFrame(Frame* frame);

    // The node holds its clip by instance ID. The pointer beside it is a
    // cache, good while no object has left the instance-ID table since it
    // was taken (one counter compared per call); after any removal the ID is
    // looked up again, so a clip destroyed while the node plays (a script's
    // destroy or unload, the unused-asset pass) reads as no clip, and a
    // change of clip under the node drops its evaluation memory. Main thread.
    void SetClip(AnimationClip* clip);
    AnimationClip* GetClip() const
    {
        if (m_ClipRemovals.load(std::memory_order_relaxed) != GetInstanceIDMapRemovalCount())
            return ResolveClip();
        return m_Clip.load(std::memory_order_seq_cst);
    }

    // Once per update counter while playing: time += time scale x delta.
    void PrepareFrame(const PlayerFrameInfo& info) override;
    void SetTime(double time) override;
    double GetTime() const override { return m_Frame->time; }
    void ReleaseScriptingHandle() override;

    void AllocateMemory(const AnimationPlayableEvaluationConstant& constant) override;
    void Evaluate(const AnimationPlayableEvaluationConstant& constant, const AnimationPlayableEvaluationInput& input,
                  kinovar::AnimationPlayableOutput& output) override;
    bool AccumulateWeighted(const AnimationPlayableEvaluationConstant& constant,
                            const AnimationPlayableEvaluationInput& input, kinovar::ValueArray& sum,
                            kinovar::ValueArrayWeight& weights, kinovar::ValueArrayMask& written, float weight) override;
    void CollectClips(AnimationClipVector& clips) override;
    void CollectClipEvents(ClipEventRanges& ranges, float weight) override;
    void InvalidateMemory() override;
    Object* GetAsset() const override;
    void SetStateMessages(uint32_t messages) override { m_Frame->stateMessages = messages; }

    float GetPreviousTime() const { return m_Frame->previousTime; }
    // Both times at once (seconds): the state machine step places a state's
    // clips where the state's normalized times put them.
    void SetTimes(float time, float previousTime)
    {
        m_Frame->time = time;
        m_Frame->previousTime = previousTime;
    }
    void SetSpeed(float speed) { m_Frame->speed = speed; }
    float GetSpeed() const { return m_Frame->speed; }
    void SetMirror(bool mirror) { m_Frame->mirror = mirror; }
    void SetCycleOffset(float offset) { m_Frame->cycleOffset = offset; }
    void SetWriteDefaultValues(bool write) { m_Frame->writeDefaultValues = write; }
    bool GetWriteDefaultValues() const { return m_Frame->writeDefaultValues; }
    uint32_t GetStateMessages() const { return m_Frame->stateMessages; }
    void SetStateMachineMemory(kinovar::StateMachineMemory* memory) { m_StateMachineMemory = memory; }
    AnimatorStateInfo& GetStateInfo() { return m_Frame->stateInfo; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    const Memory* GetMemory() const { return IsMemoryReady() ? m_Memory : nullptr; }

private:
    void FreeMemory();
    AnimationClip* ResolveClip() const;

    Memory* m_Memory;
    // m_OwnFrame, or the record BindFrame moved it into.
    Frame* m_Frame;
    Frame m_OwnFrame;
    kinovar::StateMachineMemory* m_StateMachineMemory;
    InstanceID m_ClipID;
    mutable std::atomic<AnimationClip*> m_Clip;
    // The table's removal count when m_Clip was taken.
    mutable std::atomic<uint64_t> m_ClipRemovals;
    float m_TimeScale;
    uint32_t m_LastPreparedFrame;
};
