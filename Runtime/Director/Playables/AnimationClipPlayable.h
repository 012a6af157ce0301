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

    AnimationClipPlayable();
    ~AnimationClipPlayable() override;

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
    double GetTime() const override { return m_Time; }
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
    void SetStateMessages(uint32_t messages) override { m_StateMessages = messages; }

    float GetPreviousTime() const { return m_PreviousTime; }
    // Both times at once (seconds): the state machine step places a state's
    // clips where the state's normalized times put them.
    void SetTimes(float time, float previousTime)
    {
        m_Time = time;
        m_PreviousTime = previousTime;
    }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_Speed; }
    void SetMirror(bool mirror) { m_Mirror = mirror; }
    void SetCycleOffset(float offset) { m_CycleOffset = offset; }
    void SetWriteDefaultValues(bool write) { m_WriteDefaultValues = write; }
    bool GetWriteDefaultValues() const { return m_WriteDefaultValues; }
    uint32_t GetStateMessages() const { return m_StateMessages; }
    void SetStateMachineMemory(kinovar::StateMachineMemory* memory) { m_StateMachineMemory = memory; }
    AnimatorStateInfo& GetStateInfo() { return m_StateInfo; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }
    const Memory* GetMemory() const { return IsMemoryReady() ? m_Memory : nullptr; }

private:
    void FreeMemory();
    AnimationClip* ResolveClip() const;

    Memory* m_Memory;
    float m_Time;
    float m_PreviousTime;
    float m_Speed;
    bool m_Mirror;
    float m_CycleOffset;
    bool m_WriteDefaultValues;
    uint32_t m_StateMessages;
    kinovar::StateMachineMemory* m_StateMachineMemory;
    AnimatorStateInfo m_StateInfo;
    InstanceID m_ClipID;
    mutable std::atomic<AnimationClip*> m_Clip;
    // The table's removal count when m_Clip was taken.
    mutable std::atomic<uint64_t> m_ClipRemovals;
    float m_TimeScale;
    uint32_t m_LastPreparedFrame;
};
