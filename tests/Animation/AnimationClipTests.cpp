// Clips as engine objects: defaults, the queries on their muscle constant,
// the humanoid test through the Animator's property table, and the users
// told of renames and destruction.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorSeams.h"
#include "Runtime/Animation/BindingHashes.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "tests/Animation/AnimationTestSupport.h"

namespace
{
// Goes through the object factory, so the clip starts with the defaults of its class. The caller
// owns it and has to end it with DestroySingleObject.
AnimationClip* NewClip()
{
    return static_cast<AnimationClip*>(
        Object::Produce(kClassAnimationClip, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

// A property table standing in for the animator's: the 14 root and motion
// names at 0-13, "Spine Front-Back" at 14.
const char* const kRootAndMotionNames[] = {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y",
                                           "MotionQ.z", "MotionQ.w", "RootT.x",   "RootT.y",   "RootT.z",
                                           "RootQ.x",   "RootQ.y",   "RootQ.z",   "RootQ.w"};
// Maps a name hash to its index in the table, or -1 when it is unknown: "RootT.y" gives 8. Index
// 14 is the first one past the root and motion names, which is the border the human-motion test
// looks at.
int32_t FindTestProperty(uint32_t hash)
{
    for (int32_t i = 0; i < 14; ++i)
        if (ComputeNameHash(kRootAndMotionNames[i]) == hash)
            return i;
    return hash == ComputeNameHash("Spine Front-Back") ? 14 : -1;
}

// The curve gets no keys, since class and attribute are enough for the human-motion query.
FloatCurve Curve(int32_t classID, const char* attribute)
{
    FloatCurve curve;
    curve.classID = classID;
    curve.attribute = attribute;
    return curve;
}

// Gives each test a fresh clip and an empty message record. The property look-up is state shared
// by the whole process, so it is cleared both before and after a test; otherwise one test's table
// would leak into the next. A test may destroy the clip itself if it then sets the pointer to
// null.
class AnimationClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The director's start-up publishes the real property table; these
        // tests choose their own.
        Seam<AnimatorSeams>().findAnimatorPropertyIndex = nullptr;
        clip = NewClip();
        AnimationMessageRecorder::Clear();
    }
    void TearDown() override
    {
        Seam<AnimatorSeams>().findAnimatorPropertyIndex = nullptr;
        if (clip != nullptr)
            Object::DestroySingleObject(clip);
    }
    AnimationClip* clip = nullptr;
};
}

TEST_F(AnimationClipTest, ANewClipHasItsDefaults)
{
    EXPECT_EQ(clip->GetSampleRate(), 60.0f);
    EXPECT_TRUE(clip->GetUseHighQualityCurve());
    EXPECT_FALSE(clip->IsCompressed());
    EXPECT_EQ(clip->GetWrapMode(), 0);
    EXPECT_TRUE(clip->GetRotationCurves().empty() && clip->GetEulerCurves().empty() &&
                clip->GetPositionCurves().empty() && clip->GetScaleCurves().empty() &&
                clip->GetFloatCurves().empty() && clip->GetPPtrCurves().empty() && clip->GetEvents().empty());
    EXPECT_TRUE(clip->GetGenericBindings().empty() && clip->GetPPtrCurveMapping().empty());
    EXPECT_EQ(clip->GetLength(), 0.0f);
    EXPECT_EQ(clip->GetApparentSpeed(), 0.0f);
    EXPECT_FALSE(clip->IsLooping());
    EXPECT_FALSE(clip->IsLegacy());
    EXPECT_FALSE(clip->IsHumanMotion());
    EXPECT_EQ(clip->GetClipMuscleConstant(), nullptr);
    // The clip's allocator takes no block until something is allocated from it, but its block size
    // is already set.
    EXPECT_EQ(clip->GetClipAllocator().GetFirstBlock(), nullptr);
    EXPECT_EQ(clip->GetClipAllocator().GetBlockSize(), 4096u);
    // A plain clip reports itself as its one and only animation clip.
    const dynamic_array<InstanceID> clips = clip->GetAnimationClips();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], clip->GetInstanceID());
}

TEST_F(AnimationClipTest, QueriesReadTheMuscleConstant)
{
    kinovar::ClipMuscleConstant* constant = clip->CreateMuscleConstant();
    ASSERT_NE(constant, nullptr);
    constant->m_StartTime = 0.5f;
    constant->m_StopTime = 2.0f;
    constant->m_AverageSpeed = kinovar::float4(3.0f, 4.0f, 0.0f, 0.0f);
    constant->m_AverageAngularSpeed = 2.0f;
    constant->m_LoopTime = true;

    EXPECT_EQ(clip->GetClipMuscleConstant(), nullptr) << "a size of 0 hides the constant";
    EXPECT_EQ(clip->GetLength(), 1.5f) << "but not from the length";
    // Any size other than 0 makes the constant visible; the value 1 has nothing to do with its
    // real size.
    clip->SetMuscleClipSize(1);
    EXPECT_EQ(clip->GetClipMuscleConstant(), constant);
    EXPECT_EQ(clip->GetLength(), 1.5f);
    EXPECT_EQ(clip->GetAverageSpeed(), Vector3f(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(clip->GetAverageAngularSpeed(), 2.0f);
    // The result equals the length of (3, 4, 0), which is 5, times the angular speed 2.
    EXPECT_EQ(clip->GetApparentSpeed(), 10.0f);
    EXPECT_TRUE(clip->IsLooping());

    // Adds a binding so that the release below has more than the constant to clear.
    clip->GetGenericBindings().push_back(GenericBinding());
    // Drops the constant, the bindings and the allocator's blocks together, so the local pointer
    // constant must not be used after this call. The allocator keeps its block size and a length
    // query falls back to 0.
    clip->ReleaseClipData();
    EXPECT_EQ(clip->GetMuscleConstantForEditing(), nullptr);
    EXPECT_EQ(clip->GetMuscleClipSize(), 0u);
    EXPECT_EQ(clip->GetLength(), 0.0f);
    EXPECT_TRUE(clip->GetGenericBindings().empty());
    EXPECT_EQ(clip->GetClipAllocator().GetFirstBlock(), nullptr);
    EXPECT_EQ(clip->GetClipAllocator().GetBlockSize(), 4096u);
}

TEST_F(AnimationClipTest, HumanMotionComesFromHumanoidPropertiesOrAnimatorBindings)
{
    clip->GetFloatCurves().push_back(Curve(kClassAnimator, "Spine Front-Back"));
    EXPECT_FALSE(clip->IsHumanMotion()) << "no property table: every look-up fails";

    Seam<AnimatorSeams>().findAnimatorPropertyIndex = &FindTestProperty;
    EXPECT_TRUE(clip->IsHumanMotion());
    // The table does find "RootT.y", at index 8, so this result comes from the index being below
    // 14 and not from a failed look-up.
    clip->GetFloatCurves()[0] = Curve(kClassAnimator, "RootT.y");
    EXPECT_FALSE(clip->IsHumanMotion()) << "root properties are not humanoid";
    clip->GetFloatCurves()[0] = Curve(kClassTransform, "Spine Front-Back");
    EXPECT_FALSE(clip->IsHumanMotion()) << "only Animator curves count";

    // Without curves, the binding added next is the one thing left that can make the clip human.
    clip->GetFloatCurves().clear();
    GenericBinding animatorBinding;
    animatorBinding.classID = kClassAnimator;
    clip->GetGenericBindings().push_back(animatorBinding);
    EXPECT_FALSE(clip->IsHumanMotion()) << "bindings count only with a constant";
    // The muscle clip size is still 0 here, so the query goes by the constant itself and not by
    // GetClipMuscleConstant, which would return null.
    clip->CreateMuscleConstant();
    EXPECT_TRUE(clip->IsHumanMotion());
}

TEST_F(AnimationClipTest, UsersHearOfRenamesAndOfTheClipGoingAway)
{
    AnimationMessageUser* first = NewMessageUser();
    AnimationMessageUser* second = NewMessageUser();
    // The clip is linked to a list inside each user, so both sides know of the connection and
    // either can end it.
    clip->AddUser(first->users);
    clip->AddUser(second->users);
    clip->SetName("Walk");
    EXPECT_EQ(AnimationMessageRecorder::Count(kDidModifyMotion), 2);
    AnimationMessageRecorder::Clear();
    clip->SetName("Walk");
    EXPECT_EQ(AnimationMessageRecorder::Count(kDidModifyMotion), 0) << "the same name";
    // Loading tells the users even though the name is unchanged, in contrast to SetName with the
    // same name.
    clip->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(AnimationMessageRecorder::Count(kDidModifyMotion), 2);

    AnimationMessageRecorder::Clear();
    // The clip goes first, while both users are alive to hear of it. The pointer is then cleared,
    // or TearDown would destroy the clip a second time.
    Object::DestroySingleObject(clip);
    clip = nullptr;
    EXPECT_EQ(AnimationMessageRecorder::Count(kDidDeleteMotion), 2);
    // The dying clip has removed itself from both lists, so the users can be destroyed without a
    // link to it.
    EXPECT_EQ(first->users.GetSize(), 0);
    EXPECT_EQ(second->users.GetSize(), 0);
    Object::DestroySingleObject(first);
    Object::DestroySingleObject(second);
}
