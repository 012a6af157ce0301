// The humanoid avatar steps of 50 characters each frame (retargeting, the IK
// step and the skeleton output) with IK on the four limb goals, against the
// same steps with every IK weight 0 (goal: within 2x).

#include "Runtime/Animation/HumanPose.h"
#include "Runtime/Director/Human/HumanAvatarSteps.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/MotionOutput.h"
#include "tests/Animator/Support/RigBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Runs three avatar steps for each of 50 characters per iteration: retargeting, IK, then skeleton
// output. Both benchmarks go through RunFrames and share one set of characters, and only the goal
// weights differ, so the IK step is called even when its weights are 0. Frame rewrites the pose
// and goals each time, so neither depends on the pose values left by the other.
constexpr uint32_t kCharacters = 50;

// Owns the avatar, output and workspace through raw pointers, so it must not be copied. The avatar
// is built from addresses inside rig; rig and allocator are members and outlive the destructor's
// body.
struct IKCharacter
{
    rig_builder::HumanoidRig rig;
    kinovar::memory::KinovarAllocator allocator{kMemAnimation};
    kinovar::AvatarConstant* avatar = nullptr;
    kinovar::AvatarOutput* output = nullptr;
    kinovar::AvatarWorkspace* workspace = nullptr;
    kinovar::AvatarMemory memory;
    kinovar::AvatarInput input;

    IKCharacter()
    {
        avatar = kinovar::CreateAvatarConstant(&rig.skeleton(), &rig.ReferencePose(), nullptr, &rig.human(), nullptr, -1,
                                               kinovar::xform(), allocator);
        output = kinovar::CreateAvatarOutput(*avatar, true, true, allocator);
        workspace = kinovar::CreateAvatarWorkspace(*avatar, allocator);
        input.m_DeltaTime = 1.0f / 60.0f;
    }
    ~IKCharacter()
    {
        kinovar::DestroyAvatarWorkspace(workspace, allocator);
        kinovar::DestroyAvatarOutput(output, allocator);
        kinovar::DestroyAvatarConstant(avatar, allocator);
    }

    // Only two degrees of freedom follow the phase: at 0.5 they are 0.15 and 0.1. The goal targets
    // stay fixed.
    void Frame(bool ik, float phase)
    {
        kinovar::HumanPose& body = *output->m_HumanPose;
        kinovar::HumanPose& goals = *output->m_GoalHumanPose;
        body.m_DoFArray[39] = 0.3f * phase;
        body.m_DoFArray[21] = 0.2f * phase;
        // Copies the whole pose, goals included, so the targets and weights must be set after it.
        goals = body;
        const kinovar::float4 targets[4] = {{-0.25f, 0.1f, 0.2f, 0.0f}, {0.25f, 0.1f, -0.1f, 0.0f},
                                            {-0.6f, 0.8f, 0.3f, 0.0f},  {0.6f, 0.7f, 0.2f, 0.0f}};
        for (uint32_t g = 0; g < 4; ++g)
        {
            kinovar::HumanGoal& goal = goals.m_GoalArray[g];
            goal.m_X.t = targets[g];
            goal.m_WeightT = ik ? 1.0f : 0.0f;
            goal.m_WeightR = ik ? 1.0f : 0.0f;
        }
        kinovar::HumanRetargetPose(*avatar, input, *output, memory, *workspace, false);
        // Retargeting receives the whole output, so the weights are set again to make sure that
        // the IK step sees exactly 1 or 0.
        for (uint32_t g = 0; g < 4; ++g)
        {
            goals.m_GoalArray[g].m_WeightT = ik ? 1.0f : 0.0f;
            goals.m_GoalArray[g].m_WeightR = ik ? 1.0f : 0.0f;
        }
        kinovar::HumanEvaluateIKStep(*avatar, input, *output, memory, *workspace, true);
        kinovar::HumanWriteSkeletonOutput(*avatar, input, *output, memory.m_AvatarX, *workspace);
    }
};

std::vector<std::unique_ptr<IKCharacter>>& Characters()
{
    // Built on the first call, before any timed loop, and kept for both benchmarks.
    static std::vector<std::unique_ptr<IKCharacter>> characters = [] {
        std::vector<std::unique_ptr<IKCharacter>> made;
        for (uint32_t i = 0; i < kCharacters; ++i)
            made.push_back(std::make_unique<IKCharacter>());
        return made;
    }();
    return characters;
}

void RunFrames(benchmark::State& state, bool ik)
{
    std::vector<std::unique_ptr<IKCharacter>>& characters = Characters();
    uint32_t frame = 0;
    for (auto _ : state)
    {
        // Starts at 0 in every run and repeats after 60 frames (frame 30 gives 0.5, frame 60 gives
        // 0), so both benchmarks see the same poses.
        const float phase = float(frame++ % 60) / 60.0f;
        for (std::unique_ptr<IKCharacter>& character : characters)
            character->Frame(ik, phase);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_HumanoidStepsWithIK(benchmark::State& state)
{
    RunFrames(state, true);
}
BENCHMARK(BM_HumanoidStepsWithIK);

void BM_HumanoidStepsWithoutIK(benchmark::State& state)
{
    RunFrames(state, false);
}
BENCHMARK(BM_HumanoidStepsWithoutIK);
}

BENCHMARK_MAIN();
