// The Animator's passes: 500 Animators of 2 layers (a sprite and a position
// curve on layer 0, a position curve on layer 1 at weight 0.5), each
// frame's state machine step, evaluation and write passes, against
// EvaluateClip of the same clips alone plus the same property writes
// (goal: within 3x). And the controller nodes of 200 of them stepping and
// evaluating against the same two clips under one bare mixer each (goal:
// within 2x).

#include "bench/BenchEngineStart.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Director/Animator/Animator.h"
#include "Runtime/Director/Controller/AnimatorController.h"
#include "Runtime/Director/Controller/AnimatorControllerPlayable.h"
#include "Runtime/Director/Evaluation/ClipSampling.h"
#include "Runtime/Director/Playables/AnimationClipPlayable.h"
#include "Runtime/Director/Playables/AnimationMixerPlayable.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Textures/Sprite.h"
#include "Runtime/Time/TimeManager.h"
#include "tools/DataBuilder/ControllerBuilder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Also the number of GameObjects created by each PassesBench, although the node benchmarks at the
// end use only the first 200.
constexpr uint32_t kAnimators = 500;
// One frame at 60 per second. Every clock in these benchmarks advances by this step.
constexpr float kFrame = 1.0f / 60.0f;

// Fills the fields that the clips below need and leaves the rest of the binding at its defaults.
GenericBinding Binding(int32_t classID, uint32_t attribute, uint8_t customType, bool pptr)
{
    GenericBinding binding;
    binding.attribute = attribute;
    binding.classID = classID;
    binding.customType = customType;
    binding.isPPtrCurve = pptr ? 1 : 0;
    return binding;
}

// A full scene of 500 characters sharing one controller and its two clips. It also keeps one
// memory and one buffer per clip, so the baseline can sample the clips without the Animators. Each
// benchmark builds a scene of its own.
struct PassesBench
{
    std::vector<AnimationClip*> clips;
    std::vector<Object*> objects;
    std::vector<Animator*> animators;
    AnimatorController* controller = nullptr;
    dynamic_array<BindingEntry> entries{kMemTempAlloc};
    std::vector<kinovar::ClipMemory*> memories;
    std::vector<kinovar::ClipOutput*> buffers;
    kinovar::memory::KinovarAllocator allocator{kMemAnimation};

    // Makes a one second looping clip that moves the object and, if sprite is set, also switches
    // between the sprites a and b. Without sprite, a and b are ignored.
    AnimationClip* Clip(bool sprite, Sprite* a, Sprite* b)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
        kinovar::memory::ChainedAllocator& blocks = clip->GetClipAllocator();
        kinovar::Clip* data = kinovar::CreateBlobRecord<kinovar::Clip>(&blocks);
        muscle.m_Clip.Set(data);
        muscle.m_StopTime = 1.0f;
        muscle.m_LoopTime = true;
        clip->SetMuscleClipSize(1);
        // Three curves for the position, plus a fourth for the sprite. At 31 frames that makes 124
        // or 93 samples.
        const uint32_t curves = sprite ? 4 : 3;
        kinovar::DenseClip& dense = data->m_DenseClip;
        dense.m_CurveCount = curves;
        // 31 frames at 30 per second are 30 intervals, which matches the stop time of 1 second.
        dense.m_FrameCount = 31;
        dense.m_SampleRate = 30.0f;
        kinovar::ResizeBlobArray(dense.m_SampleArray, curves * 31, &blocks);
        // Position curves rise from 0 at the first frame to 1 at the last. The sprite curve, c =
        // 3, is 0 for frames 0 to 14 and 1 from frame 15, so the sprite changes halfway through
        // the clip.
        for (uint32_t f = 0; f < 31; ++f)
            for (uint32_t c = 0; c < curves; ++c)
                dense.m_SampleArray[f * curves + c] = c == 3 ? float(f >= 15) : float(f) / 30.0f;
        // Bindings follow the order of the curves: the position binding covers curves 0 to 2 and
        // the sprite binding curve 3.
        clip->GetGenericBindings().push_back(Binding(kClassTransform, 1, 0, false));
        if (sprite)
        {
            clip->GetGenericBindings().push_back(Binding(kClassSpriteRenderer, 0, kSpriteRendererSpriteBinding, true));
            // The sprite curve's samples are positions in this list: 0 selects a and 1 selects b,
            // so the order of the two pushes matters.
            clip->GetPPtrCurveMapping().push_back(PPtr<Object>(a));
            clip->GetPPtrCurveMapping().push_back(PPtr<Object>(b));
        }
        // Called after the samples, bindings and mapping are in place, so the clip wakes with its
        // final content.
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        clips.push_back(clip);
        return clip;
    }

    PassesBench()
    {
        bench_engine::StartBenchEngine({.quietConsole = true});
        // Several benchmarks in one process each build this scene, so the time manager is created
        // only if an earlier one has not already done so.
        if (GetManagerFromContext(ManagerContext::kTimeManager) == nullptr)
            SetManagerPtrInContext(ManagerContext::kTimeManager,
                                   Object::Produce(kClassTimeManager, 0, kMemManager, kCreateObjectDefault));
        Sprite* a = static_cast<Sprite*>(Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        Sprite* b = static_cast<Sprite*>(Object::Produce(kClassSprite, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        objects = {a, b};
        // The order fixes the indices: clips[0] has the sprite and clips[1] only the position. The
        // controller's states refer to them by these numbers.
        Clip(true, a, b);
        Clip(false, a, b);

        namespace cb = controller_builder;
        cb::Controller description;
        // Layer m runs state machine m, which has one looping state whose tree is a single leaf
        // playing clip m. The states get the IDs 100 and 101, and the second layer has half
        // weight.
        for (uint32_t m = 0; m < 2; ++m)
        {
            cb::StateMachine machine;
            cb::State state;
            state.nameID = state.pathID = state.fullPathID = 100 + m;
            state.loop = true;
            state.treeIndices = {0};
            cb::BlendNode leaf;
            leaf.clipID = m;
            leaf.duration = 1.0f;
            state.trees = {{leaf}};
            machine.states = {state};
            description.stateMachines.push_back(machine);
            cb::Layer layer;
            layer.stateMachine = m;
            layer.defaultWeight = m == 0 ? 1.0f : 0.5f;
            description.layers.push_back(layer);
        }
        // Asks for two clip slots, which the next lines fill; the leaves' clipID 0 and 1 refer to
        // them. The controller is woken only after its clips are set.
        controller = cb::NewAnimatorController(description, "Bench", 2);
        controller->GetAnimationClips()[0] = PPtr<AnimationClip>(clips[0]);
        controller->GetAnimationClips()[1] = PPtr<AnimationClip>(clips[1]);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);

        for (uint32_t i = 0; i < kAnimators; ++i)
        {
            GameObject* go = CreateGameObjectWithComponents("Character", "Transform", "SpriteRenderer", nullptr);
            Animator* animator = static_cast<Animator*>(AddComponent(*go, kClassAnimator, nullptr));
            animator->SetRuntimeAnimatorController(controller);
            animators.push_back(animator);
            objects.push_back(go);
            // The entry takes the Animator's binding and root, so it is made after the controller
            // has been assigned.
            entries.push_back(BindingEntry{animator->GetBinding(), animator, 0, animator->GetRoot(), 0});
        }
        // Both clips get room for 4 curves, the larger of the two counts; the position clip uses
        // only 3 of them.
        for (AnimationClip* clip : clips)
        {
            const kinovar::Clip& data = *clip->GetClipMuscleConstant()->m_Clip;
            memories.push_back(kinovar::CreateClipMemory(data, 4, allocator));
            buffers.push_back(kinovar::CreateClipOutput(4, allocator));
        }
        // One untimed frame, so every Animator has been evaluated and written once. The baseline
        // depends on it, because it writes the values this frame leaves in the Animators' outputs.
        Frame();
    }
    ~PassesBench()
    {
        // The list also holds the two sprites. The cast returns null for them, so only GameObjects
        // are passed to DestroyObjectHighLevel.
        for (Object* object : objects)
            if (GameObject* go = dynamic_object_cast<GameObject>(object))
                DestroyObjectHighLevel(go);
        for (size_t i = 0; i < memories.size(); ++i)
        {
            kinovar::DestroyClipMemory(memories[i], allocator);
            kinovar::DestroyClipOutput(buffers[i], allocator);
        }
    }
    // Runs one frame for all Animators: first every clock and state machine moves on, then two
    // Update calls go over the same entries, one evaluating and one writing. The write pass needs
    // the values of the evaluation pass, so the two cannot be swapped.
    void Frame()
    {
        for (Animator* animator : animators)
        {
            PlayerFrameInfo& info = animator->GetBinding()->frameInfo;
            // The old time is saved before the clock moves, so previousTime and time always
            // enclose exactly this frame.
            info.previousTime = info.time;
            info.time += kFrame;
            ++info.updateCounter;
            animator->GetControllerPlayable()->StepStateMachines(kFrame);
        }
        Animator::Update(entries, true, false, false);
        Animator::Update(entries, false, true, false);
    }
};

// The baseline for the full passes: samples both clips once per Animator and then makes the
// property writes. The samples go to buffers shared by all Animators and do not feed the writes,
// which take the values already in each Animator's output.
void BM_AnimatorPasses_ClipsAndWrites(benchmark::State& state)
{
    PassesBench bench;
    float time = 0.0f;
    for (auto _ : state)
    {
        time += kFrame;
        // Keeps only the fraction, since the clips last one second: a time of 1.25 samples at
        // 0.25.
        const float clipTime = time - float(int(time));
        for (Animator* animator : bench.animators)
        {
            for (size_t c = 0; c < bench.clips.size(); ++c)
                kinovar::EvaluateClip(*bench.clips[c]->GetClipMuscleConstant()->m_Clip, clipTime, *bench.memories[c],
                                      *bench.buffers[c]);
            const AnimatorControllerBindings& bindings = animator->GetControllerBindings();
            const kinovar::ValueArray& values = *animator->GetAvatarData().m_AvatarOutput->m_Values;
            Transform& root = animator->GetGameObject().GetTransform();
            // Floats, object references, the root and the other transforms are written in turn.
            // The transform changes are applied last, so one call covers both transform writes.
            kinovar::WriteBoundFloats(*bindings.m_Bindings, values);
            kinovar::WriteBoundObjectReferences(*bindings.m_Bindings, values);
            kinovar::WriteRootTransform(*bindings.m_Bindings, values, root, false);
            kinovar::WriteTransformCurves(*bindings.m_Bindings, values, root);
            kinovar::ApplyTransformChanges(root);
        }
        benchmark::ClobberMemory();
    }
}

// Frame does all the work here, including the step of the state machines, which has no counterpart
// in the baseline.
void BM_AnimatorPasses_BothPasses(benchmark::State& state)
{
    PassesBench bench;
    for (auto _ : state)
    {
        bench.Frame();
        benchmark::ClobberMemory();
    }
}
}

// Fewer than kAnimators, so an index below it is valid in the bench's animators.
constexpr uint32_t kNodes = 200;

// The evaluation records of one Animator, as its pass builds them.
struct NodeEvaluation
{
    AnimationPlayableEvaluationInput input;
    kinovar::AnimationPlayableOutput output;
};

// Returned by value, but the pointers inside lead to the Animator's own memory. What a node
// evaluates through these records therefore lands in that Animator's output, and the records must
// not outlive the Animator.
NodeEvaluation EvaluationOf(Animator& animator)
{
    NodeEvaluation records;
    records.input.m_Input = animator.GetAvatarData().m_AvatarInput;
    records.output.m_Values = animator.GetAvatarData().m_AvatarOutput->m_Values;
    records.output.m_ValueMask = animator.GetAvatarData().m_AvatarOutput->m_ValueMask;
    return records;
}

// Drives the controller nodes directly, without Animator::Update, so neither property writes nor
// binding entries are part of the time.
void BM_ControllerNodes_StepAndEvaluate(benchmark::State& state)
{
    PassesBench bench;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            Animator& animator = *bench.animators[i];
            AnimatorControllerPlayable& node = *animator.GetControllerPlayable();
            NodeEvaluation records = EvaluationOf(animator);
            // The step comes first because it moves the states on; the preparation and the
            // evaluation then work on the new state with the same constant and output.
            node.StepStateMachines(kFrame);
            node.PrepareEvaluation(animator.GetEvaluationConstant(), records.output);
            node.Evaluate(animator.GetEvaluationConstant(), records.input, records.output);
        }
        benchmark::ClobberMemory();
    }
}

// Gives each of the 200 Animators a mixer with two clip nodes, built before timing starts. The
// mixers evaluate into the same outputs and with the same constants as the controller nodes, but
// without any state machine.
void BM_ControllerNodes_BareMixerOfTheClips(benchmark::State& state)
{
    PassesBench bench;
    std::vector<AnimationMixerPlayable*> mixers;
    for (uint32_t i = 0; i < kNodes; ++i)
    {
        AnimationMixerPlayable* mixer = AnimationPlayable::Create<AnimationMixerPlayable>(bench.allocator);
        for (uint32_t c = 0; c < 2; ++c)
        {
            AnimationClipPlayable* clip = AnimationPlayable::Create<AnimationClipPlayable>(bench.allocator);
            clip->SetClip(bench.clips[c]);
            Playable::Connect(clip, mixer, 0, -1);
            // The same weights as the controller's two layers, 1 and 0.5.
            mixer->SetInputWeight(int32_t(c), c == 0 ? 1.0f : 0.5f);
        }
        // Allocated after both clips are connected, so the memory covers the whole small tree, and
        // from the constant that Evaluate is later given.
        AllocateAnimationPlayableMemory(*mixer, bench.animators[i]->GetEvaluationConstant());
        mixers.push_back(mixer);
    }
    float time = 0.0f;
    for (auto _ : state)
    {
        // The time is not wrapped here, unlike in the clip baseline; the nodes get the running
        // time and the clips are marked as looping.
        time += kFrame;
        for (uint32_t i = 0; i < kNodes; ++i)
        {
            Animator& animator = *bench.animators[i];
            NodeEvaluation records = EvaluationOf(animator);
            // Both inputs were created above as clip nodes, which is what makes the static cast
            // valid. Their times must be set before the mixer is evaluated.
            for (int32_t c = 0; c < 2; ++c)
                static_cast<AnimationClipPlayable*>(mixers[i]->GetAnimationInput(c))->SetTime(time);
            mixers[i]->Evaluate(animator.GetEvaluationConstant(), records.input, records.output);
        }
        benchmark::ClobberMemory();
    }
    // The trees were made from the bench's allocator and play its clips, so they are destroyed
    // here, before bench goes out of scope.
    for (AnimationMixerPlayable* mixer : mixers)
        mixer->DestroyTree(bench.allocator);
}

// Benchmarks run in the order they are registered, so each of the two pairs shows up side by side
// in the results.
BENCHMARK(BM_ControllerNodes_StepAndEvaluate);
BENCHMARK(BM_ControllerNodes_BareMixerOfTheClips);
BENCHMARK(BM_AnimatorPasses_ClipsAndWrites);
BENCHMARK(BM_AnimatorPasses_BothPasses);

BENCHMARK_MAIN();
