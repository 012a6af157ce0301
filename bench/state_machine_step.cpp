// The state machine step: 500 machines of 4 states and 6 transitions (two
// from any state, three from the playing state, one from another), each
// with its own memory, parameters and playables, stepped at 60 Hz without a
// state change (no condition ever holds), against a loop that reads the
// same parameters and makes the same exit-time compares (goal: within 3x).

#include "bench/BenchEngineStart.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/ControllerMemory.h"
#include "Runtime/Director/PlayableConnectionsPool.h"
#include "Runtime/Director/Playables/AnimationMixerPlayable.h"
#include "Runtime/Director/StateMachine/StateMachine.h"
#include "tools/DataBuilder/ControllerBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Description builds the controller in plain structs, StepBench lays it out as one shared constant
// and gives each machine its own memory around it, and Step runs EvaluateStateMachine over all of
// them. One benchmark times Step; the other times a hand-written loop over the value arrays of an
// equal StepBench. One iteration covers all 500 machines in both, so their times compare directly.
// The set-up, with a first step of every machine, is done before the timed loops begin.
constexpr uint32_t kMachines = 500;
constexpr float kFrame = 1.0f / 60.0f;
enum : uint32_t
{
    kSpeed = 11,
    kShow = 12,
    kHit = 13,
    kTint = 14,
};

// The default threshold of 0 serves the If and IfNot conditions below, which test a flag and pass
// no number.
controller_builder::Condition Condition(uint32_t mode, uint32_t id, float threshold = 0.0f)
{
    controller_builder::Condition condition;
    condition.mode = mode;
    condition.eventID = id;
    condition.threshold = threshold;
    return condition;
}

// destination is an index into the machine's states. No exit time is set here; a caller that wants
// one adds it to the result, as Description does.
controller_builder::Transition To(uint32_t destination, std::vector<controller_builder::Condition> conditions)
{
    controller_builder::Transition transition;
    transition.destination = destination;
    transition.conditions = std::move(conditions);
    transition.duration = 0.25f;
    return transition;
}

controller_builder::Controller Description()
{
    namespace cb = controller_builder;
    cb::StateMachine machine;
    // State s names clip s in a tree of a single leaf, so the step blends no clips within a state.
    for (uint32_t s = 0; s < 4; ++s)
    {
        cb::State state;
        state.nameID = state.pathID = state.fullPathID = 1000 + s;
        state.loop = true;
        state.treeIndices = {0};
        cb::BlendNode leaf;
        leaf.clipID = s;
        leaf.duration = 1.0f;
        state.trees = {{leaf}};
        machine.states.push_back(state);
    }
    // This transition needs the crossing of 0.9 and the trigger together, which the baseline
    // mirrors as crossed && hit.
    cb::Transition exit = To(2, {Condition(kinovar::kConditionIf, kHit)});
    exit.hasExitTime = true;
    exit.exitTime = 0.9f;
    machine.states[0].transitions = {To(1, {Condition(kinovar::kConditionGreater, kSpeed, 10.0f)}),
                                     To(2, {Condition(kinovar::kConditionIf, kShow)}), exit};
    // This condition holds whenever show is false, so the run stays free of state changes only
    // while the machines remain in state 0. Setting show is no way out: it would fire the second
    // transition of state 0.
    machine.states[1].transitions = {To(0, {Condition(kinovar::kConditionIfNot, kShow)})};
    // Neither of these fires while speed stays within -10 to 10 and tint is not 5; the same range
    // keeps the first transition of state 0 quiet.
    machine.anyStateTransitions = {To(3, {Condition(kinovar::kConditionEquals, kTint, 5.0f)}),
                                   To(3, {Condition(kinovar::kConditionLess, kSpeed, -10.0f)})};
    cb::Controller controller;
    controller.stateMachines = {machine};
    controller.layers = {cb::Layer{}};
    // The first pair spells out its type so that the braced pairs after it can be deduced as the
    // same.
    for (auto [id, type] : {std::pair<uint32_t, uint32_t>{kSpeed, kinovar::kValueFloat}, {kShow, kinovar::kValueBool},
                            {kHit, kinovar::kValueTrigger}, {kTint, kinovar::kValueInt}})
    {
        cb::Parameter parameter;
        parameter.id = id;
        parameter.type = type;
        controller.parameters.push_back(parameter);
    }
    return controller;
}

struct StepBench
{
    // Once wired, output points at this struct's mixer field and workspace at its trigger bytes,
    // so a Machine must stay at its address.
    struct Machine
    {
        kinovar::ControllerMemory* memory = nullptr;
        kinovar::StateMachineOutput* output = nullptr;
        kinovar::StateMachineWorkspace* workspace = nullptr;
        AnimationPlayable* mixer = nullptr;
        kinovar::GotoStateRequest request;
        std::vector<uint8_t> triggers;
    };

    kinovar::memory::KinovarAllocator allocator{kMemAnimation};
    kinovar::memory::ChainedAllocator constantAllocator;
    // Shared by all machines and laid out through constantAllocator, which is why the destructor
    // does not free it by hand.
    kinovar::ControllerConstant* constant = nullptr;
    AnimationClipVector clips;
    std::vector<AnimationClip*> ownedClips;
    std::vector<Machine> machines;

    StepBench()
    {
        bench_engine::StartBenchEngine({.quietConsole = true});
        constant = controller_builder::LayOutController(Description(), constantAllocator);
        for (uint32_t c = 0; c < 4; ++c)
        {
            AnimationClip* clip = static_cast<AnimationClip*>(
                Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            kinovar::ClipMuscleConstant& muscle = *clip->CreateMuscleConstant();
            muscle.m_Clip.Set(kinovar::CreateBlobRecord<kinovar::Clip>(&clip->GetClipAllocator()));
            // The lengths are 1, 1.25, 1.5 and 1.75. Clip 0, named by state 0, lasts 1, so the
            // baseline can take plain seconds as its state time.
            muscle.m_StopTime = 1.0f + 0.25f * float(c);
            clip->SetMuscleClipSize(1);
            ownedClips.push_back(clip);
            clips.push_back(PPtr<AnimationClip>(clip));
        }
        const kinovar::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
        // Sized once before the wiring below; growing the vector later would leave
        // m_MotionSetMixers pointing at freed elements.
        machines.resize(kMachines);
        for (Machine& m : machines)
        {
            m.memory = kinovar::CreateControllerMemory(*constant, allocator);
            m.output = kinovar::CreateStateMachineOutput(allocator);
            m.workspace = kinovar::CreateStateMachineWorkspace(1, kinovar::GetLargestBlendTreeNodeCount(machine), allocator);
            m.mixer = AnimationPlayable::Create<AnimationMixerPlayable>(allocator);
            m.mixer->SetInputConnection(nullptr, -1);
            m.mixer->SetInputConnection(nullptr, -1);
            m.output->m_MotionSetMixers = &m.mixer;
            m.output->m_MotionSetCount = 1;
            // One byte for each bool value, because triggers share the bool array: the baseline
            // reads hit from there too.
            m.triggers.assign(m.memory->m_Values->m_BoolValues.count, 0);
            m.workspace->m_ValueArrayConstant = constant->m_Values.Get();
            m.workspace->m_TriggerMask = m.triggers.data();
            m.workspace->m_TriggerMaskCount = uint32_t(m.triggers.size());
        }
        // The first step of the frame is taken here, untimed; the benchmark then repeats only
        // steps flagged as kControllerSteppedBefore.
        Step(kinovar::kControllerFirstStepThisFrame);
    }
    ~StepBench()
    {
        // Each part goes back through the allocator that made it. That allocator is a member, so
        // it outlives this body.
        for (Machine& m : machines)
        {
            m.mixer->DestroyTree(allocator);
            kinovar::DestroyStateMachineOutput(m.output, allocator);
            kinovar::DestroyStateMachineWorkspace(m.workspace, allocator);
            kinovar::DestroyControllerMemory(m.memory, allocator);
        }
        for (AnimationClip* clip : ownedClips)
            Object::DestroySingleObject(clip);
        PlayableConnectionsPool::Purge();
    }
    void Step(int32_t firstEval)
    {
        const kinovar::StateMachineConstant& machine = *constant->m_StateMachineArray[0];
        for (Machine& m : machines)
        {
            kinovar::StateMachineInput input;
            input.m_DeltaTime = kFrame;
            input.m_Clips = &clips;
            input.m_Values = m.memory->m_Values.Get();
            input.m_GotoState = &m.request;
            input.m_FirstEval = firstEval;
            input.m_Allocator = &allocator;
            kinovar::EvaluateStateMachine(machine, input, *m.output, *m.memory->m_StateMachineMemory[0], *m.workspace);
        }
    }
};

void BM_StateMachine_ParameterAndExitTimeLoop(benchmark::State& state)
{
    StepBench bench;
    const kinovar::ValueArrayConstant& table = *bench.constant->m_Values;
    // Gives the place of a parameter inside the array of its own type, not its row in the table.
    // The id must be one of those in Description.
    auto element = [&](uint32_t id) { return table.m_ValueArray[uint32_t(kinovar::FindValueIndex(table, id))].m_Index; };
    const uint32_t speed = element(kSpeed), show = element(kShow), hit = element(kHit), tint = element(kTint);
    std::vector<float> times(kMachines, 0.0f);
    for (auto _ : state)
    {
        uint32_t fired = 0;
        for (uint32_t i = 0; i < kMachines; ++i)
        {
            const kinovar::ValueArray& values = *bench.machines[i].memory->m_Values;
            const float previous = times[i];
            const float current = previous + kFrame;
            times[i] = current;
            const float f0 = previous - std::trunc(previous), f1 = current - std::trunc(current);
            // True when the step passes 0.9 of a loop. 0.89 to 0.907 passes it without a wrap;
            // 0.99 to 0.007 wraps with the mark already behind, so both wrap tests fail. Passing
            // the mark and wrapping in one step takes more than 0.1: 0.85 to 0.05 counts, since
            // 0.9 <= 1.05.
            const bool crossed = f0 > f1 ? (f0 - 1.0f < 0.9f && 0.9f <= f1) || (f0 < 0.9f && 0.9f <= f1 + 1.0f)
                                         : f0 < 0.9f && 0.9f <= f1;
            // Five tests stand for the two any-state transitions and the three of state 0. The
            // transition of state 1 is left out, as that state does not play.
            fired += values.m_IntValues[tint] == 5;
            fired += values.m_FloatValues[speed] < -10.0f;
            fired += values.m_FloatValues[speed] > 10.0f;
            fired += values.m_BoolValues[show];
            fired += crossed && values.m_BoolValues[hit];
        }
        benchmark::DoNotOptimize(fired);
        // Makes the compiler assume the values may have changed, so they are read again on the
        // next iteration.
        benchmark::ClobberMemory();
    }
}

void BM_StateMachine_Step(benchmark::State& state)
{
    StepBench bench;
    for (auto _ : state)
    {
        bench.Step(kinovar::kControllerSteppedBefore);
        benchmark::ClobberMemory();
    }
}
}

BENCHMARK(BM_StateMachine_ParameterAndExitTimeLoop);
BENCHMARK(BM_StateMachine_Step);

BENCHMARK_MAIN();
