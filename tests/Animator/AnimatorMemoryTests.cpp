// The run-time records of an Animator: the allocators, controller and avatar
// memories with their flattening and restoring, the playable output, the
// animation set, and the frame recorder.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/AnimationPlayableOutput.h"
#include "Runtime/Director/Memory/AnimationSet.h"
#include "Runtime/Director/Memory/AvatarMemory.h"
#include "Runtime/Director/Memory/AvatarPlayback.h"
#include "Runtime/Director/Memory/ControllerMemory.h"
#include "Runtime/Serialize/SerializeConversions.h"
#include "tools/DataBuilder/ControllerBuilder.h"
#include "tests/Animator/Support/RigBuilder.h"
#include "tests/Support/LogCapture.h"

namespace cb = controller_builder;
using kinovar::ControllerMemory;
using kinovar::StateMachineMemory;

namespace
{
// The engine's memory, with the blocks still out counted.
class CountingRecordAllocator final : public kinovar::memory::Allocator
{
public:
    // Remembers the address of the block handed out, so that Live() tells how many are still out.
    // Tests end by expecting 0, which finds a record that was not released.
    void* Allocate(size_t size, size_t alignment) override
    {
        void* block = m_Inner.Allocate(size, alignment);
        m_Live.insert(block);
        return block;
    }
    void Deallocate(void* pointer) override
    {
        // erase gives 0 for an address that is not out, so a block freed twice, or given to a
        // different allocator than the one it came from, fails here.
        EXPECT_EQ(m_Live.erase(pointer), 1u) << "a block freed that was not out";
        m_Inner.Deallocate(pointer);
    }
    size_t Live() const { return m_Live.size(); }

private:
    kinovar::memory::KinovarAllocator m_Inner{kMemAnimation};
    std::set<void*> m_Live;
};

// A controller of two layers over two machines (two motion sets on the
// first) with defaults of every type.
cb::Controller MemoryFixtureController()
{
    // Gives the fields tested below values that differ from one another: default state 2, a second
    // layer weight of 0.25 and parameters of several types. A record left at zero would then not
    // pass for a filled one.
    cb::Controller c = cb::MakeRingController(3);
    c.stateMachines[0].motionSetCount = 2;
    c.stateMachines[0].defaultState = 2;
    c.stateMachines.push_back(cb::StateMachine{});
    c.layers = {cb::Layer{.defaultWeight = 1.0f}, cb::Layer{.stateMachine = 0, .motionSet = 1, .defaultWeight = 0.25f}};
    c.parameters.push_back({.id = 5, .type = kinovar::kValueBool, .boolDefault = true});
    c.parameters.push_back({.id = 6, .type = kinovar::kValueInt, .intDefault = -3});
    c.parameters.push_back({.id = 7, .type = kinovar::kValueRotation, .vectorDefault = {0, 1, 0, 0}});
    c.parameters[0].floatDefault = 0.5f;
    return c;
}

// Compares the fields the flat form carries. m_PromoteNextState is left out on purpose, since
// flattening drops it; a field added to the flat form should be added here too.
void ExpectSameStateMachineMemory(const StateMachineMemory& a, const StateMachineMemory& b)
{
    // The count is asserted before the loop, which indexes both arrays by the count of the first.
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(a.m_MotionSetAutoWeightArray.count, b.m_MotionSetAutoWeightArray.count);
    for (uint32_t i = 0; i < a.m_MotionSetAutoWeightArray.count; ++i)
        EXPECT_EQ(a.m_MotionSetAutoWeightArray[i], b.m_MotionSetAutoWeightArray[i]);
    EXPECT_EQ(a.m_CurrentStateIndex, b.m_CurrentStateIndex);
    EXPECT_EQ(a.m_TransitionIndex, b.m_TransitionIndex);
    EXPECT_EQ(a.m_TransitionSourceStateIndex, b.m_TransitionSourceStateIndex);
    EXPECT_EQ(a.m_TransitionType, b.m_TransitionType);
    EXPECT_EQ(a.m_NextStatePreviousTime, b.m_NextStatePreviousTime);
    EXPECT_EQ(a.m_TransitionOffset, b.m_TransitionOffset);
    EXPECT_EQ(a.m_InTransition, b.m_InTransition);
    EXPECT_EQ(a.m_FixedTransition, b.m_FixedTransition);
}

void ExpectSameControllerMemory(const ControllerMemory& a, const ControllerMemory& b)
{
    ASSERT_EQ(a.m_StateMachineMemory.count, b.m_StateMachineMemory.count);
    // The array holds pointers to records, so the records are compared and not the pointers, which
    // differ between two memories.
    for (uint32_t i = 0; i < a.m_StateMachineMemory.count; ++i)
        ExpectSameStateMachineMemory(*a.m_StateMachineMemory[i], *b.m_StateMachineMemory[i]);
    ASSERT_EQ(a.m_LayerWeights.count, b.m_LayerWeights.count);
    for (uint32_t i = 0; i < a.m_LayerWeights.count; ++i)
        EXPECT_EQ(a.m_LayerWeights[i], b.m_LayerWeights[i]);
    const kinovar::ValueArray& va = *a.m_Values;
    const kinovar::ValueArray& vb = *b.m_Values;
    ASSERT_EQ(va.m_BoolValues.count, vb.m_BoolValues.count);
    // The fixed indices need at least one bool, int and rotation value and two floats.
    // MemoryFixtureController provides them; a memory made from an emptier controller must not be
    // passed in.
    EXPECT_EQ(va.m_BoolValues[0], vb.m_BoolValues[0]);
    EXPECT_EQ(va.m_IntValues[0], vb.m_IntValues[0]);
    EXPECT_EQ(va.m_FloatValues[1], vb.m_FloatValues[1]);
    EXPECT_EQ(va.m_QuaternionValues[0], vb.m_QuaternionValues[0]);
    EXPECT_EQ(a.m_FirstEval, b.m_FirstEval);
}

struct ClearedMotionSet
{
    uint32_t stateMachine, motionSet;
};
void RecordClearedMotionSet(void* user, uint32_t stateMachine, uint32_t motionSet)
{
    // The restore hands back the user pointer as void*, so it must be the address of a
    // std::vector<ClearedMotionSet>; the cast cannot check that.
    static_cast<std::vector<ClearedMotionSet>*>(user)->push_back({stateMachine, motionSet});
}
}

TEST(AnimationAllocators, InPlaceAllocationEndsAtTheBlockEnd)
{
    // The block is aligned to 16 so that the first allocation needs no padding and must return the
    // very start: 48 bytes, then 16, fill the 64 exactly.
    alignas(16) uint8_t block[64];
    kinovar::memory::InPlaceAllocator allocator(block, sizeof(block));
    EXPECT_EQ(allocator.Allocate(48, 16), block);
    EXPECT_EQ(allocator.Allocate(16, 16), block + 48) << "ends exactly at the block end";
    EXPECT_EQ(allocator.Allocate(1, 1), nullptr);
    EXPECT_EQ(allocator.GetUsed(), 64u) << "a refusal leaves the position";

    kinovar::memory::InPlaceAllocator fresh(block + 1, 32);
    // Position and padding added to a size this close to the maximum would wrap to a small number
    // and seem to fit, so the comparison has to be made without that sum.
    EXPECT_EQ(fresh.Allocate(std::numeric_limits<size_t>::max() - 4, 1), nullptr) << "no wrap near the top";
    EXPECT_EQ(fresh.Allocate(18, 16), nullptr) << "15 bytes of padding leave 17";
    // The window runs from block + 1 to block + 33. The next multiple of 16 is block + 16, and 16
    // bytes from there end at block + 32, inside it. This also shows that the two refusals before
    // it used up nothing.
    EXPECT_EQ(fresh.Allocate(16, 16), block + 16);
}

// "Animation" blocks of every road (pooled, past the pool, over-aligned)
// come back aligned, hold their bytes and are given back without harm; a
// size that would wrap with the header gives no block.
TEST(AnimationAllocators, NodeBlocksOfEveryAlignmentAndSizeGoBack)
{
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    // The alignments go from 8 up to 128 and the sizes from 24 to 5000 bytes, with a small and a
    // large size at a high alignment too.
    const struct
    {
        size_t size, alignment;
    } cases[] = {{24, 8}, {100, 16}, {5000, 16}, {48, 32}, {200, 64}, {5000, 128}};
    for (const auto& c : cases)
    {
        void* block = allocator.Allocate(c.size, c.alignment);
        ASSERT_NE(nullptr, block) << c.size << " " << c.alignment;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % c.alignment) << c.size << " " << c.alignment;
        // Fills the block to its last byte before it goes back, so what Deallocate needs to find
        // the start of the block must lie outside the bytes the caller was given.
        std::memset(block, 0xA5, c.size);
        allocator.Deallocate(block);
    }
    // Adding more than 8 bytes for a header or for padding would wrap this size and yield a tiny
    // block. It is tried at 16 and at 64, since the larger alignment needs more room in front.
    EXPECT_EQ(nullptr, allocator.Allocate(std::numeric_limits<size_t>::max() - 8, 16));
    EXPECT_EQ(nullptr, allocator.Allocate(std::numeric_limits<size_t>::max() - 8, 64));
}

TEST(ControllerMemory, StartsFromTheConstantAndReadsAlikeFlatOrSeparate)
{
    // The constant lives in the blob and not in the counting allocator, so Live() counts the
    // memory's own blocks. The blob is declared first and thus outlives what is made from the
    // constant.
    kinovar::memory::ChainedAllocator blob;
    const kinovar::ControllerConstant* constant = cb::LayOutController(MemoryFixtureController(), blob);
    CountingRecordAllocator allocator;
    ControllerMemory* memory = kinovar::CreateControllerMemory(*constant, allocator);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->m_StateMachineMemory.count, 2u);
    // Refers to one of the separate records, which the flattening further down frees; it must not
    // be used after that point.
    const StateMachineMemory& first = *memory->m_StateMachineMemory[0];
    EXPECT_EQ(first.m_MotionSetAutoWeightArray.count, 2u);
    EXPECT_EQ(first.m_CurrentStateIndex, 2u);
    // -1 stands for no transition, as 0 would be a valid index.
    EXPECT_EQ(first.m_TransitionIndex, -1);
    EXPECT_EQ(first.m_TransitionType, 1u);
    EXPECT_EQ(memory->m_LayerWeights[1], 0.25f);
    EXPECT_TRUE(memory->m_Values->m_BoolValues[0]);
    EXPECT_EQ(memory->m_Values->m_IntValues[0], -3);
    EXPECT_EQ(memory->m_Values->m_QuaternionValues[0], kinovar::float4(0, 1, 0, 0));
    EXPECT_EQ(memory->m_FirstEval, kinovar::kControllerNeverStepped);

    // Change a few fields, then flatten a copy and compare.
    memory->m_StateMachineMemory[1]->m_InTransition = true;
    // The fields are changed after creation so that the comparison shows the flat copy was taken
    // from the live memory and not built anew from the constant.
    memory->m_StateMachineMemory[0]->m_MotionSetAutoWeightArray[1] = 0.75f;
    memory->m_StateMachineMemory[0]->m_PromoteNextState = true;
    memory->m_Values->m_FloatValues[1] = 9.0f;
    const size_t separateBlocks = allocator.Live();
    CountingRecordAllocator flatAllocator;
    dynamic_array<uint8_t> buffer;
    // Writes the memory with its records as one run of bytes. Pointers inside are kept as offsets,
    // so the bytes can be copied to another address and used there, as the next lines do.
    kinovar::WriteFlatControllerMemory(*memory, buffer);
    // The copy goes into a block aligned to 16 and owned by its own allocator, so the two memories
    // can be counted and released apart.
    ControllerMemory* flat = static_cast<ControllerMemory*>(flatAllocator.Allocate(buffer.size(), 16));
    std::memcpy(flat, buffer.data(), buffer.size());
    ExpectSameControllerMemory(*flat, *memory);
    EXPECT_FALSE(flat->m_StateMachineMemory[0]->m_PromoteNextState) << "not part of the flat form";

    // Flattening in place: one block; every separate record given back.
    size_t flatSize = kinovar::FlattenControllerMemory(memory, 0, allocator);
    // Both ways of flattening must agree on the size, because a block is later judged by it when a
    // record is restored.
    EXPECT_EQ(flatSize, buffer.size());
    // The flattening replaces the caller's pointer with the new block, so memory no longer points
    // to where CreateControllerMemory put it.
    EXPECT_EQ(allocator.Live(), 1u) << separateBlocks << " separate blocks became one";
    ExpectSameControllerMemory(*memory, *flat);
    // The size tells the two forms apart: 0 means separate records, anything else a single block
    // of that size. Passing a size for a flat memory leaves it untouched and returns the same
    // size.
    EXPECT_EQ(kinovar::FlattenControllerMemory(memory, flatSize, allocator), flatSize) << "already flat";
    kinovar::ReleaseControllerMemory(memory, flatSize, allocator);
    // The size matters here just as a sign of the flat form, so 1 is enough to free the whole
    // block, as the count of 0 below shows.
    kinovar::ReleaseControllerMemory(flat, 1, flatAllocator);
    EXPECT_EQ(allocator.Live(), 0u);
    EXPECT_EQ(flatAllocator.Live(), 0u);
}

TEST(ControllerMemory, AControllerWithoutLayersHasEmptyWeights)
{
    kinovar::memory::ChainedAllocator blob;
    CountingRecordAllocator allocator;
    ControllerMemory* memory = kinovar::CreateControllerMemory(*cb::LayOutController(cb::Controller{}, blob), allocator);
    EXPECT_EQ(memory->m_LayerWeights.count, 0u);
    // An empty array keeps offset 0, the null form of an offset pointer, and does not point at
    // whatever record happens to come next.
    EXPECT_EQ(memory->m_LayerWeights.data.GetOffset(), 0);
    dynamic_array<uint8_t> buffer;
    kinovar::WriteFlatControllerMemory(*memory, buffer);
    // The flat writer keeps the same rule. The header is at the start of the buffer, so it can be
    // looked at without copying the bytes out.
    EXPECT_EQ(reinterpret_cast<const ControllerMemory*>(buffer.data())->m_LayerWeights.data.GetOffset(), 0);
    // The memory was never flattened, so it is freed record by record and not as one block.
    kinovar::DestroyControllerMemory(memory, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST(ControllerMemory, RestoringWritesInPlaceWhenItFitsElseMoves)
{
    kinovar::memory::ChainedAllocator blob;
    cb::Controller small = MemoryFixtureController();
    cb::Controller large = small;
    // A third state machine with four motion sets makes the recorded memory larger than the block
    // that small needs.
    large.stateMachines.push_back(cb::StateMachine{.motionSetCount = 4});
    CountingRecordAllocator allocator;
    ControllerMemory* memory = kinovar::CreateControllerMemory(*cb::LayOutController(small, blob), allocator);
    size_t flatSize = kinovar::FlattenControllerMemory(memory, 0, allocator);
    ControllerMemory* recordedSmall = kinovar::CreateControllerMemory(*cb::LayOutController(small, blob), allocator);
    // The fixture's own weight is 1, so a 0.5 found after the restore must have come from the
    // record.
    recordedSmall->m_LayerWeights[0] = 0.5f;
    ControllerMemory* recordedLarge = kinovar::CreateControllerMemory(*cb::LayOutController(large, blob), allocator);

    std::vector<ClearedMotionSet> cleared;
    ControllerMemory* block = memory;
    // The record has the same shape as the memory, so it needs flatSize bytes and fits the block
    // exactly. A restore reads the record and does not take it over: both records are destroyed
    // separately at the end.
    size_t restored = kinovar::RestoreControllerMemory(memory, flatSize, *recordedSmall, allocator, &RecordClearedMotionSet,
                                                       &cleared);
    EXPECT_EQ(memory, block) << "written in place";
    EXPECT_EQ(restored, flatSize);
    EXPECT_TRUE(memory->m_InPlayback);
    EXPECT_EQ(memory->m_LayerWeights[0], 0.5f);
    // The first machine has two motion sets and the second one, which gives the calls (0, 0), (0,
    // 1), (1, 0). The entries at 1 and 2 are enough to show that order.
    ASSERT_EQ(cleared.size(), 3u) << "each motion set of each machine";
    EXPECT_EQ(cleared[1].motionSet, 1u);
    EXPECT_EQ(cleared[2].stateMachine, 1u);

    // flatSize is still right here, as the first restore returned the same value. The callback may
    // be null when nobody needs to hear of the cleared motion sets.
    restored = kinovar::RestoreControllerMemory(memory, flatSize, *recordedLarge, allocator, nullptr, nullptr);
    EXPECT_GT(restored, flatSize) << "moved to a larger block";
    EXPECT_EQ(memory->m_StateMachineMemory.count, 3u);
    EXPECT_EQ(memory->m_StateMachineMemory[2]->m_MotionSetAutoWeightArray.count, 4u);
    // Released with the size the last restore returned, since the memory now lies in the new block
    // and flatSize belongs to the one already given back.
    kinovar::ReleaseControllerMemory(memory, restored, allocator);
    kinovar::DestroyControllerMemory(recordedSmall, allocator);
    kinovar::DestroyControllerMemory(recordedLarge, allocator);
    EXPECT_EQ(allocator.Live(), 0u) << "the first block went back when the memory moved";
}

TEST(AvatarMemory, TheDefaultConstantAndItsRecords)
{
    CountingRecordAllocator allocator;
    kinovar::AvatarConstant* constant = kinovar::CreateDefaultAvatarConstant(allocator);
    ASSERT_NE(constant, nullptr);
    // -1 means that there is no root-motion bone. Together with the null skeleton this lets the
    // records below be made for an Animator that has no rig at all.
    EXPECT_EQ(constant->m_RootMotionBoneIndex, -1);
    EXPECT_TRUE(constant->m_AvatarSkeleton.IsNull() && !constant->IsHuman());
    EXPECT_EQ(constant->m_RootMotionBoneX, kinovar::xform());

    kinovar::AvatarMemory* memory = kinovar::CreateAvatarMemory(*constant, allocator);
    EXPECT_EQ(memory->m_PivotWeight, 0.5f);
    EXPECT_TRUE(memory->m_FirstEval);
    // The foot starts with the identity rotation, whose w is 1; four zeros would not be a
    // rotation.
    EXPECT_EQ(memory->m_LeftFootX.q, kinovar::float4(0, 0, 0, 1));
    kinovar::AvatarInput* input = kinovar::CreateAvatarInput(*constant, allocator);
    // -1 again means unset, so no parameter index is taken by accident.
    EXPECT_EQ(input->m_SamplingIntParameter, -1);
    EXPECT_EQ(input->m_SamplingFloatParameter, 1.0f);
    kinovar::AvatarOutput* output = kinovar::CreateAvatarOutput(*constant, true, true, allocator);
    EXPECT_EQ(output->m_Values, nullptr) << "filled when the Animator binds";
    kinovar::AvatarWorkspace* workspace = kinovar::CreateAvatarWorkspace(*constant, allocator);
    EXPECT_EQ(workspace->m_AvatarX, kinovar::xform());

    // A larger block keeps the memory in place; the record restored.
    kinovar::AvatarMemory recorded;
    // The recorded memory is a local, which works because the restore copies its contents and
    // keeps no pointer to it.
    recorded.m_PivotWeight = 0.25f;
    kinovar::AvatarMemory* before = memory;
    // The size passed is that of the block memory has, and the result that of the block it has
    // afterwards. They are equal because the record fits.
    EXPECT_EQ(kinovar::RestoreAvatarMemory(memory, sizeof(kinovar::AvatarMemory), recorded, allocator),
              sizeof(kinovar::AvatarMemory));
    EXPECT_EQ(memory, before);
    EXPECT_EQ(memory->m_PivotWeight, 0.25f);

    // The renames must be registered before the lookup. The table is asked by type and field name
    // and gives the set of other names accepted for that field.
    kinovar::RegisterAvatarConstantFieldRenames();
    const auto* renames = FindFieldRenames(GetFieldRenameTable(), "AvatarConstant", "m_AvatarSkeletonPose");
    ASSERT_NE(renames, nullptr);
    EXPECT_EQ(renames->count("m_SkeletonPose"), 1u);

    kinovar::DestroyAvatarWorkspace(workspace, allocator);
    kinovar::DestroyAvatarOutput(output, allocator);
    kinovar::DestroyAvatarInput(input, allocator);
    kinovar::DestroyAvatarMemory(memory, allocator);
    kinovar::DestroyAvatarConstant(constant, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST(AvatarMemory, AHumanConstantMapsItsSkeletonsAndItsRecordsHoldPoses)
{
    CountingRecordAllocator allocator;
    // The avatar skeleton: an extra node ahead of the three the human's
    // share IDs with; ID 12 appears twice in it, and the human node takes
    // the first.
    rig_builder::Rig avatarRig({-1, 0, 1, 2, 0}, {99, 11, 12, 13, 12});
    rig_builder::Rig humanRig({-1, 0, 1}, {11, 12, 13});
    // The human's three nodes have the IDs 11, 12 and 13. The mapping goes by these IDs and not by
    // position, as the same IDs sit at 1, 2 and 3 in the avatar's skeleton.
    kinovar::Human& human = humanRig.MakeHuman({0, 1, 2});
    kinovar::AvatarConstant* constant = kinovar::CreateAvatarConstant(
        &avatarRig.skeleton(), &avatarRig.ReferencePose(), nullptr, &human, nullptr, -1, kinovar::xform(), allocator);
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(constant->IsHuman());
    ASSERT_EQ(constant->m_HumanSkeletonIndexArray.count, 3u);
    EXPECT_EQ(std::vector<int32_t>(constant->m_HumanSkeletonIndexArray.begin(), constant->m_HumanSkeletonIndexArray.end()),
              (std::vector<int32_t>{1, 2, 3}));
    // The reverse array has one entry per avatar node. Node 0 with ID 99 has no human node and
    // gets -1, and so does node 4: its ID 12 was already matched at node 2.
    EXPECT_EQ(std::vector<int32_t>(constant->m_HumanSkeletonReverseIndexArray.begin(),
                                   constant->m_HumanSkeletonReverseIndexArray.end()),
              (std::vector<int32_t>{-1, 0, 1, 2, -1}));

    // The first flag says whether the Animator has a transform hierarchy. With it the output has a
    // pose of local transforms, without it a pose of matrices; the two are not both made for one
    // output.
    kinovar::AvatarOutput* withHierarchy = kinovar::CreateAvatarOutput(*constant, true, false, allocator);
    ASSERT_NE(withHierarchy, nullptr);
    ASSERT_NE(withHierarchy->m_SkeletonPose, nullptr);
    // Output poses cover the avatar's five nodes, whereas the workspace poses further down cover
    // the human's three. Mixing up the two sizes would write past the smaller one.
    EXPECT_EQ(withHierarchy->m_SkeletonPose->m_X.count, 5u);
    EXPECT_EQ(withHierarchy->m_SkeletonMatrixPose, nullptr);
    EXPECT_NE(withHierarchy->m_MotionOutput, nullptr) << "a humanoid always carries motion";
    EXPECT_NE(withHierarchy->m_HumanPose, nullptr);
    EXPECT_NE(withHierarchy->m_GoalHumanPose, nullptr);
    kinovar::AvatarOutput* optimized = kinovar::CreateAvatarOutput(*constant, false, false, allocator);
    ASSERT_NE(optimized, nullptr);
    EXPECT_EQ(optimized->m_SkeletonPose, nullptr);
    ASSERT_NE(optimized->m_SkeletonMatrixPose, nullptr);
    EXPECT_EQ(optimized->m_SkeletonMatrixPose->m_X.count, 5u);
    kinovar::AvatarWorkspace* workspace = kinovar::CreateAvatarWorkspace(*constant, allocator);
    ASSERT_NE(workspace, nullptr);
    for (kinovar::SkeletonPose* pose : {workspace->m_LocalPose, workspace->m_GlobalPose, workspace->m_ReferencePose})
    {
        ASSERT_NE(pose, nullptr);
        EXPECT_EQ(pose->m_X.count, 3u) << "poses of the human skeleton";
    }

    // Without a human, a root-motion bone maps its own skeleton.
    rig_builder::Rig motionRig({-1, 0}, {99, 12});
    // This avatar has no human but a separate motion skeleton, whose node 1, with ID 12, is the
    // root-motion bone.
    kinovar::AvatarConstant* generic = kinovar::CreateAvatarConstant(
        &avatarRig.skeleton(), nullptr, nullptr, nullptr, &motionRig.skeleton(), 1, kinovar::xform(), allocator);
    ASSERT_NE(generic, nullptr);
    // ID 99 is found at avatar node 0. ID 12 is at nodes 2 and 4, and the first is taken, the same
    // rule as in the human mapping.
    EXPECT_EQ(std::vector<int32_t>(generic->m_RootMotionSkeletonIndexArray.begin(),
                                   generic->m_RootMotionSkeletonIndexArray.end()),
              (std::vector<int32_t>{0, 2}));
    kinovar::AvatarOutput* genericOutput = kinovar::CreateAvatarOutput(*generic, true, false, allocator);
    // The root-motion bone is reason enough for a motion output, even without a human.
    EXPECT_NE(genericOutput->m_MotionOutput, nullptr);
    EXPECT_EQ(genericOutput->m_HumanPose, nullptr);
    EXPECT_EQ(genericOutput->m_SkeletonPose, nullptr) << "not humanoid";

    kinovar::DestroyAvatarOutput(genericOutput, allocator);
    kinovar::DestroyAvatarConstant(generic, allocator);
    kinovar::DestroyAvatarWorkspace(workspace, allocator);
    kinovar::DestroyAvatarOutput(optimized, allocator);
    kinovar::DestroyAvatarOutput(withHierarchy, allocator);
    kinovar::DestroyAvatarConstant(constant, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST(AnimationPlayableOutput, RecordsFollowTheFlags)
{
    CountingRecordAllocator allocator;
    // Two float values, so the tests can use index 1 and notice a copy that stops after the first
    // element.
    kinovar::ValueArrayConstant* constant = kinovar::CreateValueArrayConstant(kinovar::kValueFloat, 2, allocator);
    kinovar::AnimationPlayableOutput* plain = kinovar::CreateAnimationPlayableOutput(*constant, false, false, true, allocator);
    EXPECT_EQ(plain->m_MotionOutput, nullptr);
    EXPECT_EQ(plain->m_Values->m_FloatValues.count, 2u);
    kinovar::AnimationPlayableOutput* rooted = kinovar::CreateAnimationPlayableOutput(*constant, true, false, true, allocator);
    ASSERT_NE(rooted->m_MotionOutput, nullptr);
    EXPECT_EQ(rooted->m_MotionOutput->motionX, kinovar::xform()) << "reset";
    kinovar::AnimationPlayableOutput* human = kinovar::CreateAnimationPlayableOutput(*constant, false, true, false, allocator);
    // A humanoid output has two poses, and both must be there whenever the human flag is set.
    EXPECT_NE(human->m_HumanPose, nullptr);
    EXPECT_NE(human->m_SecondHumanPose, nullptr);

    // Value, mask and velocity get contents that a fresh output does not have, so finding them in
    // the copy proves that they were copied.
    rooted->m_Values->m_FloatValues[1] = 3.0f;
    rooted->m_ValueMask->m_FloatValues[1] = true;
    rooted->m_MotionOutput->velocity = kinovar::float4(1, 2, 3, 0);
    rooted->m_MotionOutput->leftFootSpeed = 4.0f;
    // Made with the same flags as the source, so that the target has the records the copy writes
    // into.
    kinovar::AnimationPlayableOutput* copy = kinovar::CreateAnimationPlayableOutput(*constant, true, false, true, allocator);
    // The flags ask for motion without the humanoid part. So the velocity arrives, while the foot
    // speed of 4 stays behind and the copy keeps the 0 of its reset.
    kinovar::CopyAnimationPlayableOutput(*rooted, *copy, true, false, kinovar::HumanPoseMask{});
    EXPECT_EQ(copy->m_Values->m_FloatValues[1], 3.0f);
    EXPECT_TRUE(copy->m_ValueMask->m_FloatValues[1]);
    EXPECT_EQ(copy->m_MotionOutput->velocity, kinovar::float4(1, 2, 3, 0));
    EXPECT_EQ(copy->m_MotionOutput->leftFootSpeed, 0.0f) << "foot speeds are the humanoid group's";

    for (kinovar::AnimationPlayableOutput* output : {plain, rooted, human, copy})
        kinovar::DestroyAnimationPlayableOutput(output, allocator);
    kinovar::DestroyValueArrayConstant(constant, allocator);
    EXPECT_EQ(allocator.Live(), 0u);

    // The checks look at the last element of each array: clip 1 of 2, layer mask 2 of 3 and
    // parameter 3 of 4. This shows that the defaults are filled in up to the end and not just at
    // the start.
    kinovar::AnimationSet* set = kinovar::CreateAnimationSet(2, 3, 4, allocator);
    EXPECT_EQ(set->m_ParameterMap[3], -1);
    // Indices start at -1 and not at 0, since 0 is a real slot and an unbound value would
    // otherwise be written into it.
    EXPECT_EQ(set->m_GravityWeightIndex, -1);
    EXPECT_EQ(set->m_IntegerRemapStride, -1);
    EXPECT_EQ(set->m_LayerMaskArray[2], nullptr);
    EXPECT_EQ(set->m_ClipArray[1].m_PositionIndex, nullptr);
    kinovar::DestroyAnimationSet(set, allocator);
    EXPECT_EQ(allocator.Live(), 0u);
}

TEST(AvatarPlayback, FramesRingAndSeek)
{
    LogCapture log;
    kinovar::AvatarPlayback playback(kMemAnimation);
    // -1 lies before the time of any frame, as recorded times begin at 0, so it can serve as the
    // mark for an empty recorder.
    EXPECT_EQ(playback.GetLastFrameTime(), -1.0f);
    kinovar::AvatarMemory avatar;
    // No buffer has been sized yet, so the frame cannot be stored. The call logs that and leaves
    // the recorder empty instead of failing the caller.
    playback.RecordFrame(avatar, nullptr, 0.5f);
    EXPECT_EQ(log.CountMessages("Could not record Animator. Frame allocation has failed."), 1) << "unsized";
    EXPECT_EQ(playback.GetCurrentIndex(), -1);

    playback.SizeBufferForTests(3);
    kinovar::AvatarMemory* avatarOut = nullptr;
    // Merely a value that is not null. It points at a record of another type and must not be read
    // through before a seek has set it.
    ControllerMemory* controllerOut = reinterpret_cast<ControllerMemory*>(&avatar);
    EXPECT_EQ(playback.SeekFrame(1.0f, avatarOut, controllerOut), 0.0f) << "empty";
    EXPECT_EQ(avatarOut, nullptr);
    EXPECT_EQ(playback.GetCurrentIndex(), -1);

    kinovar::memory::ChainedAllocator blob;
    CountingRecordAllocator allocator;
    ControllerMemory* controller = kinovar::CreateControllerMemory(*cb::LayOutController(MemoryFixtureController(), blob),
                                                                   allocator);
    // The pivot weight is set to the delta, which labels the frames so that a later check can tell
    // which one it got. The times become 0, 0 + 0.5 = 0.5 and 0.5 + 0.25 = 0.75; these floats are
    // exact, so they can be compared with ==.
    for (float delta : {7.0f, 0.5f, 0.25f})
    {
        avatar.m_PivotWeight = delta;
        playback.RecordFrame(avatar, controller, delta);
    }
    EXPECT_EQ(playback.GetFrames()[0].m_Time, 0.0f) << "the first frame at 0 whatever the delta";
    EXPECT_EQ(playback.GetFrames()[1].m_Time, 0.5f);
    EXPECT_EQ(playback.GetLastFrameTime(), 0.75f);
    const kinovar::AvatarMemory* firstBlock = playback.GetFrames()[0].m_AvatarMemory;
    EXPECT_EQ(firstBlock->m_PivotWeight, 7.0f);
    // A frame holds its own copy of the controller memory, which is why controller can go on being
    // used and is destroyed separately at the end.
    ExpectSameControllerMemory(*playback.GetFrames()[1].m_ControllerMemory, *controller);

    // The fourth frame in a buffer of three overwrites slot 0. The slots now hold the times 1.0,
    // 0.5 and 0.75, so the oldest is slot 1 and the newest slot 0: order in time is no longer
    // order in the array.
    playback.RecordFrame(avatar, nullptr, 0.25f);
    EXPECT_EQ(playback.GetStartIndex(), 1);
    EXPECT_EQ(playback.GetLastIndex(), 0);
    EXPECT_EQ(playback.GetFrames()[0].m_Time, 1.0f) << "frame 0 replaced";
    // Slot 0 held a controller memory before. A frame recorded without one must clear it, or a
    // seek would pair the new avatar memory with an old controller.
    EXPECT_EQ(playback.GetFrames()[0].m_ControllerMemory, nullptr);

    EXPECT_EQ(playback.SeekFrame(0.1f, avatarOut, controllerOut), 0.5f) << "before all: the oldest, frame 1";
    EXPECT_EQ(playback.GetCurrentIndex(), 1);
    EXPECT_EQ(avatarOut->m_PivotWeight, 0.5f);
    EXPECT_NE(controllerOut, nullptr);
    // 0.8 lies between the frames at 0.75 and 1.0 and gets the earlier one. The frame's own time
    // is returned, not the time asked for.
    EXPECT_EQ(playback.SeekFrame(0.8f, avatarOut, controllerOut), 0.75f);
    EXPECT_EQ(playback.SeekFrame(9.0f, avatarOut, controllerOut), 1.0f) << "past the last: the last";
    EXPECT_EQ(playback.GetCurrentIndex(), 0);
    // The seek overwrites the pointer even when the frame has no controller memory, so the one
    // from the seek before does not stay in the caller's hands.
    EXPECT_EQ(controllerOut, nullptr);
    EXPECT_EQ(playback.GetCurrentFrameTime(), 1.0f);
    kinovar::DestroyControllerMemory(controller, allocator);
}
