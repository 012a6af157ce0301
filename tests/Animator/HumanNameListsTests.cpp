// The human rig's display-name lists and the avatar queries.
#include <gtest/gtest.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Human/HumanNameLists.h"
#include "Runtime/Director/Memory/AnimationAllocators.h"
#include "Runtime/Director/Memory/Avatar.h"
#include "tests/Animator/Support/RigBuilder.h"

namespace
{
class HumanNameListsTest : public ::testing::Test
{
protected:
    // The Animator's class initialisation builds the lists; every case
    // starts from none and leaves them built as it found them.
    void SetUp() override { kinovar::ReleaseHumanNameLists(); }
    // Building again is right whether or not the case left lists behind, because a build replaces
    // what is already there.
    void TearDown() override { kinovar::BuildHumanNameLists(); }
};

int32_t NameListsAllocationCount()
{
    // The count covers everything taken from the allocator behind kMemAnimation, not just the
    // lists, so a single reading means little. Compare two readings with no other animation
    // allocation in between.
    return GetMemoryManager().AllocatorForLabel(kMemAnimation)->AllocationCount();
}
}

TEST_F(HumanNameListsTest, TheListsHoldTheBodyThenEachHandsNames)
{
    kinovar::BuildHumanNameLists();
    const kinovar::HumanNameList* muscles = kinovar::GetHumanMuscleNameList();
    const kinovar::HumanNameList* bones = kinovar::GetHumanBoneNameList();
    ASSERT_NE(muscles, nullptr);
    ASSERT_NE(bones, nullptr);
    // The body gives 52 muscles and each hand 20, so 52 + 20 + 20 = 92. Bones add up the same way,
    // 24 + 15 + 15 = 54.
    ASSERT_EQ(muscles->size(), 92u);
    ASSERT_EQ(bones->size(), 54u);
    // The cases sit on the seams: 51 ends the body, 52 and 71 bound the left hand, 72 and 91 the
    // right. A finger takes four muscles, so the third finger starts at 52 + 2 * 4 = 60.
    const std::pair<uint32_t, const char*> muscleCases[] = {
        {0, "Spine Front-Back"},         {51, "Right Hand In-Out"},       {52, "Left Thumb 1 Stretched"},
        {53, "Left Thumb Spread"},       {60, "Left Middle 1 Stretched"}, {71, "Left Little 3 Stretched"},
        {72, "Right Thumb 1 Stretched"}, {91, "Right Little 3 Stretched"},
    };
    for (const auto& [index, name] : muscleCases)
        EXPECT_EQ((*muscles)[index], name) << index;
    // Fingers take three bones each, which puts the third finger at 24 + 2 * 3 = 30 and the last
    // left bone at 24 + 14 = 38.
    const std::pair<uint32_t, const char*> boneCases[] = {
        {23, "Jaw"}, {24, "Left Thumb Proximal"}, {30, "Left Middle Proximal"}, {38, "Left Little Distal"},
        {39, "Right Thumb Proximal"}, {53, "Right Little Distal"},
    };
    for (const auto& [index, name] : boneCases)
        EXPECT_EQ((*bones)[index], name) << index;

    // Past a hand's names only the prefix is left.
    EXPECT_EQ(kinovar::FingerMuscleName(20, true), "Left ");
    // Finger indices restart at 0 for each hand: muscles run from 0 to 19 and bones from 0 to 14,
    // so 19 is the last valid muscle and 15 the first bone index without a name.
    EXPECT_EQ(kinovar::FingerMuscleName(19, false), "Right Little 3 Stretched");
    EXPECT_EQ(kinovar::FingerBoneName(15, false), "Right ");
    EXPECT_EQ(kinovar::FingerBoneName(1000, true), "Left ");
}

TEST_F(HumanNameListsTest, ReleasingTwiceOrBeforeABuildDoesNothing)
{
    // SetUp has already released the lists, so this baseline counts none of their memory, and the
    // release that follows is a second one in a row.
    const int32_t before = NameListsAllocationCount();
    kinovar::ReleaseHumanNameLists();
    EXPECT_EQ(kinovar::GetHumanMuscleNameList(), nullptr);
    kinovar::BuildHumanNameLists();
    kinovar::BuildHumanNameLists();  // again: replaces, does not leak
    EXPECT_GT(NameListsAllocationCount(), before);
    kinovar::ReleaseHumanNameLists();
    kinovar::ReleaseHumanNameLists();
    EXPECT_EQ(kinovar::GetHumanMuscleNameList(), nullptr);
    EXPECT_EQ(kinovar::GetHumanBoneNameList(), nullptr);
    // This equality is what catches a leak. Two builds followed by one effective release must
    // return to the baseline, and a first set of lists that was dropped without being freed would
    // leave the count higher.
    EXPECT_EQ(NameListsAllocationCount(), before);
}

// Uses a plain TEST, not the fixture, since no query here reads the name lists.
TEST(AvatarQueries, OnlyAHumanSkeletonWithNodesIsHuman)
{
    kinovar::memory::KinovarAllocator allocator(kMemAnimation);
    EXPECT_EQ(kinovar::Avatar::GetAvatarConstant(nullptr), nullptr);
    EXPECT_FALSE(kinovar::Avatar::HasHumanSkeleton(nullptr));
    const kinovar::Avatar empty;
    EXPECT_FALSE(kinovar::Avatar::HasHumanSkeleton(&empty));

    kinovar::AvatarConstant* generic = kinovar::CreateDefaultAvatarConstant(allocator);
    const kinovar::Avatar noHuman(generic);
    // Compares pointers: the avatar hands back the very constant it was built with, even one
    // without a human.
    EXPECT_EQ(kinovar::Avatar::GetAvatarConstant(&noHuman), generic);
    EXPECT_FALSE(kinovar::Avatar::HasHumanSkeleton(&noHuman));

    // This constant does have a human, but its skeleton has zero nodes. The presence of a human is
    // therefore not enough for HasHumanSkeleton.
    rig_builder::Rig none({});
    kinovar::AvatarConstant* zero = kinovar::CreateAvatarConstant(nullptr, nullptr, nullptr, &none.MakeHuman({}), nullptr,
                                                                  -1, kinovar::xform(), allocator);
    const kinovar::Avatar zeroNodes(zero);
    EXPECT_FALSE(kinovar::Avatar::HasHumanSkeleton(&zeroNodes));

    rig_builder::Rig three({-1, 0, 1});
    kinovar::AvatarConstant* human = kinovar::CreateAvatarConstant(&three.skeleton(), nullptr, nullptr,
                                                                   &three.MakeHuman({0, 1, 2}), nullptr, -1,
                                                                   kinovar::xform(), allocator);
    const kinovar::Avatar humanoid(human);
    EXPECT_TRUE(kinovar::Avatar::HasHumanSkeleton(&humanoid));

    // The constants are freed here by hand, with the allocator that made them, and so the avatars
    // must not be queried after this loop.
    for (kinovar::AvatarConstant* constant : {generic, zero, human})
        kinovar::DestroyAvatarConstant(constant, allocator);
}
