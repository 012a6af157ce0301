#pragma once
// The animation nodes of a playable graph: AnimationPlayable is their base
// (a Playable without script callbacks), with the operations the Animator
// walks a tree through each frame, in this order: AllocateMemory where
// missing, PrepareEvaluation (which clears the graph-changed flag), Evaluate
// into the Animator's output, then CollectClipEvents from the root with
// weight 1. The clip, mixer, layer mixer and pose nodes derive from it (the
// controller node too).
//
// The shared records the Animator makes when it binds its tree:
//   AnimationPlayableEvaluationConstant  the animated values' table and
//       defaults, the avatar, the skeleton binding table, the clip entries
//       (the animation set's, with their curve maps and int tables), the
//       gravity-weight index, the int table's stride and the three flags
//   AnimationPlayableEvaluationInput     the Animator's frame input, the
//       additive flag, the human pose mask, the reference values
//   AnimationPlayableOutput              (Memory/) values, their written
//       mask, the motion output and the human poses
//
// Memory: each node owns a KinovarAllocator "Animation"; its evaluation
// memory comes from it, once per binding (AllocateMemory). Evaluate takes
// scratch records only from the temporary allocator ("TempAlloc") and
// releases them before it returns. Nodes live in storage their owner's
// allocator gives (Create) and leave through DestroySelf / DestroyTree,
// not through the playable registry (they have no managed wrapper).
//
// Humanoid evaluation (human poses, humanoid root motion, the root-motion
// bone of a generic rig) goes through HumanoidEvaluationFunctions, which
// the human code fills; with an entry empty its step is skipped, which is
// safe while no avatar has a human or a root-motion bone.
//
// Threads: evaluation runs on the thread that drives the Animator; a clip
// node's clip may be exchanged by scripts from another thread (an atomic
// reference; its memory-ready flag is published sequentially consistent).

#include <atomic>
#include <cstdint>
#include <new>

#include "Runtime/Animation/AnimatorInfo.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Controller/RuntimeAnimatorController.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/AnimationPlayableOutput.h"
#include "Runtime/Director/Memory/AnimationSet.h"
#include "Runtime/Director/Memory/AvatarMemory.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Utilities/Seam.h"

class AnimationClip;
class Object;
class UserList;

namespace kinovar
{
struct ClipMemory;
struct ClipMotionInput;
struct MotionOutput;
}

struct AnimationPlayableEvaluationConstant
{
    const kinovar::ValueArrayConstant* m_ValueArrayConstant = nullptr;
    const kinovar::ValueArray* m_DefaultValues = nullptr;
    const kinovar::AvatarConstant* m_Avatar = nullptr;
    // Per avatar skeleton node its {position, rotation, scale} value indices
    // (-1 none); null without a skeleton.
    const int32_t* m_SkeletonIndices = nullptr;
    uint32_t m_SkeletonNodeCount = 0;
    const kinovar::AnimationSetClip* m_Clips = nullptr;
    uint32_t m_ClipCount = 0;
    int32_t m_GravityWeightIndex = -1;
    int32_t m_IntegerRemapStride = 4;
    // Clip memories for each entry's stored curve count (else the clip's).
    bool m_UseStoredCurveCount = true;
    bool m_RootMotion = false;
    bool m_Humanoid = false;
    bool m_SingleHumanPose = false;
};

struct AnimationPlayableEvaluationInput
{
    const kinovar::AvatarInput* m_Input = nullptr;
    bool m_Additive = false;
    kinovar::HumanPoseMask m_HumanPoseMask{};
    // What unanimated values take when a clip does not write defaults;
    // null: the constant's defaults.
    const kinovar::ValueArray* m_ReferenceValues = nullptr;
};

// A span of clip time whose animation events are due.
struct ClipEventRange
{
    AnimationClip* m_Clip = nullptr;
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    AnimatorStateInfo m_StateInfo{};
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;
    float m_Speed = 1.0f;
};

class AnimationPlayable;
typedef dynamic_array<ClipEventRange> ClipEventRanges;
typedef dynamic_array<AnimationPlayable*> AnimationPlayableList;

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable();
    ~AnimationPlayable() override;

    bool IsThreadSafe() const override { return false; }
    // Frees the node's memory (per class) and clears the memory-ready flag
    // first.
    void ReleaseScriptingHandle() override;
    // An attached input marks the graph changed.
    bool SetInputConnection(Playable* node, int32_t port) override;

    // ---- Operations appended after Playable's, in slot order ----
    virtual void AllocateMemory(const AnimationPlayableEvaluationConstant& constant);
    virtual void Evaluate(const AnimationPlayableEvaluationConstant& constant, const AnimationPlayableEvaluationInput& input,
                          kinovar::AnimationPlayableOutput& output);
    virtual void CollectClips(AnimationClipVector& clips);
    virtual void PrepareEvaluation(const AnimationPlayableEvaluationConstant& constant, kinovar::AnimationPlayableOutput& output);
    virtual void CollectClipEvents(ClipEventRanges& ranges, float weight);
    virtual void CollectControllerPlayables(AnimationPlayableList& controllers);
    virtual void CreateStateMachineBehaviours(Object* animator);
    virtual void DestroyStateMachineBehaviours();
    virtual void InvalidateMemory();
    virtual void LinkUserLists(UserList& users);
    virtual bool IsGraphChanged() const;
    virtual Object* GetAsset() const { return nullptr; }
    virtual void SetStateMessages(uint32_t) {}
    virtual void DestroyTree(kinovar::memory::Allocator& allocator);
    virtual void DestroySelf(kinovar::memory::Allocator& allocator);
    // A mixer's weighted sum without an output of the node's own: adds the
    // node's result with the weight into the sum's values, weights and
    // written flags as evaluating it into an output and AccumulateValueArray
    // would, to the bit. False, with nothing written, when the node cannot
    // (the base; a clip node whose evaluation also fills a motion output or
    // human poses, is additive, blends its loop pose or has no clip data):
    // the mixer then evaluates it into an output and adds that.
    virtual bool AccumulateWeighted(const AnimationPlayableEvaluationConstant& constant,
                                    const AnimationPlayableEvaluationInput& input, kinovar::ValueArray& sum,
                                    kinovar::ValueArrayWeight& weights, kinovar::ValueArrayMask& written, float weight);

    bool IsMemoryReady() const { return m_MemoryReady.load(std::memory_order_seq_cst); }
    void SetGraphChanged(bool changed) { m_GraphChanged = changed; }
    bool GetGraphChanged() const { return m_GraphChanged; }
    kinovar::memory::KinovarAllocator& GetAllocator() { return m_Allocator; }

    // A node of class T in storage from the allocator; null when refused.
    template<class T, class... Args>
    static T* Create(kinovar::memory::Allocator& allocator, Args&&... args)
    {
        void* storage = allocator.Allocate(sizeof(T), alignof(T) > 16 ? alignof(T) : 16);
        return storage != nullptr ? new (storage) T(static_cast<Args&&>(args)...) : nullptr;
    }

    // The animation node of an input port, null for an empty port or a node
    // of another kind.
    AnimationPlayable* GetAnimationInput(int32_t port) const
    {
        Playable* input = GetInput(port);
        return input != nullptr && input->IsAnimationNode() ? static_cast<AnimationPlayable*>(input) : nullptr;
    }

    // A clip node (AnimationClipPlayable.h): the state machine step reaches
    // the clips of a state without a dynamic type test.
    bool IsClipNode() const { return m_ClipNode; }

protected:
    void SetMemoryReady(bool ready) { m_MemoryReady.store(ready, std::memory_order_seq_cst); }
    void MarkClipNode() { m_ClipNode = true; }

private:
    bool m_GraphChanged;
    bool m_ClipNode;
    kinovar::memory::KinovarAllocator m_Allocator;
    std::atomic<bool> m_MemoryReady;
};

// Counts the changes that give a node of some tree something to prepare:
// an input attached to any animation node (it sets the graph-changed flag)
// and a pose capture asked for or still waiting for its memory. A tree
// whose last preparation saw the count unchanged has only cleared flags
// and no capture pending: its owner may skip the walk (the controller node
// does, its tree being its own).
uint64_t GetAnimationPreparationEpoch();
void AdvanceAnimationPreparationEpoch();

// AllocateMemory on the node, then on its inputs in port order.
void AllocateAnimationPlayableMemory(AnimationPlayable& root, const AnimationPlayableEvaluationConstant& constant);
// The inputs first, then ReleaseScriptingHandle on the node.
void ReleaseAnimationPlayableTree(AnimationPlayable& root);

// Scratch records of one evaluation, from the temporary allocator.
kinovar::memory::Allocator& GetAnimationEvaluationTempAllocator();

// An evaluation output (and optionally a weight accumulator) shaped like
// another output, in one block of temporary memory, zeroed, released when
// the scope ends: the scratch a mixer evaluates each input into. Get() is
// null when the memory was refused.
class AnimationScratchOutput
{
public:
    // needed false: nothing is allocated (Get() is null).
    AnimationScratchOutput(const kinovar::AnimationPlayableOutput& shape, bool withWeights, bool needed = true);
    ~AnimationScratchOutput();
    AnimationScratchOutput(const AnimationScratchOutput&) = delete;
    AnimationScratchOutput& operator=(const AnimationScratchOutput&) = delete;

    kinovar::AnimationPlayableOutput* Get() { return m_Block != nullptr ? &m_Output : nullptr; }
    kinovar::ValueArrayWeight* Weights() { return m_Weights; }

private:
    void* m_Block;
    kinovar::AnimationPlayableOutput m_Output;
    kinovar::ValueArrayWeight* m_Weights;
};

// A weight accumulator for values shaped like the given ones: inside the
// record for the value counts of most sets, else one block of temporary
// memory released when the scope ends. Its weights are not cleared (a sum
// sets each at the value's first write). Get() is null when the memory was
// refused.
class AnimationScratchWeights
{
public:
    explicit AnimationScratchWeights(const kinovar::ValueArray& shape);
    ~AnimationScratchWeights();
    AnimationScratchWeights(const AnimationScratchWeights&) = delete;
    AnimationScratchWeights& operator=(const AnimationScratchWeights&) = delete;

    kinovar::ValueArrayWeight* Get() { return m_Block != nullptr ? &m_Weights : nullptr; }

private:
    static constexpr uint32_t kInlineWeights = 128;
    void* m_Block;
    kinovar::ValueArrayWeight m_Weights;
    alignas(16) float m_Inline[kInlineWeights];
};

// Resets the output's motion output and human poses (as the flags select).
void ResetAnimationOutputMotionAndPoses(const AnimationPlayableEvaluationConstant& constant,
                                        kinovar::AnimationPlayableOutput& output);

// The operations of the human code the evaluation calls: humanoid root
// motion, human poses from curves and their blends, and the motion removal
// from a generic rig's root-motion bone. A seam the human code fills at
// start-up (Seam<HumanoidEvaluationFunctions>()); an empty entry skips its
// step.
TAVIX_SEAMS(HumanoidEvaluationFunctions,
    // Runs on the pose just built from the clip's sampled curves.
    void (*evaluateHumanoidRootMotion)(const kinovar::ClipMuscleConstant& clip, const kinovar::ClipMotionInput& input,
                                       kinovar::MotionOutput& output, kinovar::HumanPose& pose,
                                       kinovar::ClipMemory& memory);
    void (*humanPoseFromCurveValues)(const kinovar::ClipMuscleConstant& clip, const float* curves, uint32_t curveCount,
                                     kinovar::HumanPose& pose);
    // The reference pose of an additive clip (its reference values, else its
    // start values).
    void (*humanPoseFromReference)(const kinovar::ClipMuscleConstant& clip, kinovar::HumanPose& pose);
    void (*mirrorHumanPose)(kinovar::HumanPose& pose);
    void (*subtractHumanPose)(const kinovar::HumanPose& reference, kinovar::HumanPose& pose);
    void (*resetHumanPose)(kinovar::HumanPose& pose);
    void (*zeroHumanPose)(kinovar::HumanPose& pose);
    void (*copyHumanPose)(const kinovar::HumanPose& source, kinovar::HumanPose& destination,
                          const kinovar::HumanPoseMask& mask);
    void (*accumulateHumanPose)(kinovar::HumanPose& sum, const kinovar::HumanPose& pose, float weight);
    void (*finishHumanPoseAccumulation)(kinovar::HumanPose& sum, float weight);
    void (*applyHumanPoseMask)(kinovar::HumanPose& pose, const kinovar::HumanPoseMask& mask);
    void (*blendHumanPoseLayer)(kinovar::HumanPose& destination, const kinovar::HumanPose& layer,
                                const kinovar::HumanPoseMask& mask, float weight);
    void (*addHumanPoseLayer)(kinovar::HumanPose& destination, const kinovar::HumanPose& layer,
                              const kinovar::HumanPoseMask& mask, float weight);
    // Takes the motion x out of the values of the avatar's root-motion bone
    // chain (through the skeleton binding table).
    void (*removeRootMotionBoneMotion)(const kinovar::AvatarConstant& avatar, const int32_t* skeletonIndices,
                                       uint32_t skeletonNodeCount, const kinovar::xform& motion, kinovar::ValueArray& values,
                                       kinovar::memory::Allocator& scratch);
)
