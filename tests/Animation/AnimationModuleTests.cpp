// The module's interface: skeleton look-ups through an Animator stand-in,
// the fence, and what creation and clean-up publish.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimatorSeams.h"
#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Mesh/SkinnedMeshRendererSeams.h"
#include "Runtime/Mesh/SpriteRenderer.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Renderer/RendererAnimationBinding.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// An animator stand-in: a skeleton of three nodes with path hashes 10, 20, 30.
struct FakeAnimator
{
    static inline bool keepsHierarchy = false;
    static inline bool hasSkeleton = true;
    static inline Object* avatar = nullptr;
    static inline JobFence fence;
    static inline const uint32_t nodes[3] = {10, 20, 30};

    static bool HasTransformHierarchy(Object&) { return keepsHierarchy; }
    static const void* GetAvatarSkeleton(Object&) { return hasSkeleton ? nodes : nullptr; }
    // The skeleton argument is the pointer GetAvatarSkeleton handed out, so it is cast back to the
    // hash array. The result is the position in that array: hash 20 gives 1, hash 99 gives -1.
    static int32_t FindSkeletonNode(const void* skeleton, uint32_t hash)
    {
        for (int32_t i = 0; i < 3; ++i)
            if (static_cast<const uint32_t*>(skeleton)[i] == hash)
                return i;
        return -1;
    }
    static Object* GetAvatar(Object&) { return avatar; }
    static JobFence* GetFence(Object&) { return &fence; }
};

// The object each logged entry names.
std::vector<int32_t> s_LoggedInstanceIDs;
// Runs while an entry is being logged, when GetCurrentLogEntry can tell which object it names.
// Without a current entry it stores -1, which stays distinct from the 0 that the test expects for
// a missing avatar.
void RecordLoggedInstanceID(const char*, const char*, int32_t, bool)
{
    const LogEntry* entry = GetCurrentLogEntry();
    s_LoggedInstanceIDs.push_back(entry != nullptr ? entry->instanceID : -1);
}

// Points the Animator hooks at FakeAnimator for the length of one test and records the text and
// the instance ID of what is logged meanwhile.
class AnimationModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_LoggedInstanceIDs.clear();
        GlobalCallbacks::Get().log.Register(&RecordLoggedInstanceID);
        FakeAnimator::keepsHierarchy = false;
        FakeAnimator::hasSkeleton = true;
        FakeAnimator::avatar = nullptr;
        // The seam is one shared object, so a hook set here is seen by the module at its next
        // call; nothing has to be created again.
        AnimatorSeams& seams = Seam<AnimatorSeams>();
        seams.hasTransformHierarchy = &FakeAnimator::HasTransformHierarchy;
        seams.getAvatarSkeleton = &FakeAnimator::GetAvatarSkeleton;
        seams.findSkeletonNode = &FakeAnimator::FindSkeletonNode;
        seams.getAvatar = &FakeAnimator::GetAvatar;
        seams.getAnimatorFence = &FakeAnimator::GetFence;
        animator = CreateGameObject("Animator");
    }
    void TearDown() override
    {
        // Assigning a fresh AnimatorSeams drops the hooks set in SetUp along with changes a test
        // made itself, such as a nulled fence hook, so nothing reaches the next test.
        Seam<AnimatorSeams>() = AnimatorSeams();
        GlobalCallbacks::Get().log.Unregister(&RecordLoggedInstanceID);
        DestroyHierarchy(animator);
    }
    GameObject* animator = nullptr;
    LogCapture log;
};
}

TEST_F(AnimationModuleTest, SkeletonIndicesFollowTheAnimatorsSkeleton)
{
    IAnimation& animation = *GetIAnimation();
    const uint32_t bones[] = {20, 30, 99, 10};
    // 7 is a marker that no look-up here can produce (the nodes are 0 to 2, a miss is -1), so an
    // entry still at 7 was not written.
    int16_t indices[4] = {7, 7, 7, 7};

    // Both refusals, the kept hierarchy and the missing skeleton, return false silently; the empty
    // log checked below covers them together with the count of 0.
    FakeAnimator::keepsHierarchy = true;
    EXPECT_FALSE(animation.GetSkeletonBoneIndices(*animator, bones, 2, indices)) << "live bone transforms";
    FakeAnimator::keepsHierarchy = false;
    FakeAnimator::hasSkeleton = false;
    EXPECT_FALSE(animation.GetSkeletonBoneIndices(*animator, bones, 2, indices)) << "no skeleton";
    FakeAnimator::hasSkeleton = true;
    EXPECT_TRUE(animation.GetSkeletonBoneIndices(*animator, bones, 0, indices));
    EXPECT_EQ(indices[0], 7) << "a count of 0 writes nothing";
    EXPECT_TRUE(log.Messages().empty());

    // Hashes 20 and 30 are the second and third nodes, hence indices 1 and 2.
    EXPECT_TRUE(animation.GetSkeletonBoneIndices(*animator, bones, 2, indices));
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 2);

    // Back to the marker, so that the results of the call above cannot satisfy the checks below.
    indices[0] = indices[1] = 7;
    FakeAnimator::avatar = animator;  // any named object stands for the avatar
    // Traced: 20 gives 1, 30 gives 2, 99 gives -1, which is stored before the call fails. Hash 10
    // would be found at 0 but is never reached.
    EXPECT_FALSE(animation.GetSkeletonBoneIndices(*animator, bones, 4, indices));
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 2);
    EXPECT_EQ(indices[2], -1);
    EXPECT_EQ(indices[3], 7) << "entries after the failing one stay untouched";
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0],
              "The input bones do not match the skeleton of the Avatar(Animator).\nPlease check if the Avatar is "
              "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.");
    // Avatar and animator are the same object here. The second half of the test tells them apart:
    // without an avatar the ID is 0 although the animator is unchanged.
    EXPECT_EQ(s_LoggedInstanceIDs, std::vector<int32_t>{animator->GetInstanceID()});

    log.Clear();
    s_LoggedInstanceIDs.clear();
    FakeAnimator::avatar = nullptr;
    // bones + 2 starts at hash 99, so the very first look-up fails and the message has to be built
    // without an avatar to name.
    EXPECT_FALSE(animation.GetSkeletonBoneIndices(*animator, bones + 2, 1, indices));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("Avatar(NULL)"), std::string::npos);
    EXPECT_EQ(s_LoggedInstanceIDs, std::vector<int32_t>{0});
}

TEST_F(AnimationModuleTest, TheFenceIsTheAnimatorsOrTheModulesOwn)
{
    IAnimation& animation = *GetIAnimation();
    EXPECT_EQ(&animation.GetAnimatorFence(*animator), &FakeAnimator::fence);
    // With no hook the module falls back to a fence of its own. It must return the same object on
    // each call, since callers hold on to a reference.
    Seam<AnimatorSeams>().getAnimatorFence = nullptr;
    JobFence& own = animation.GetAnimatorFence(*animator);
    EXPECT_TRUE(own.IsEmpty());
    EXPECT_EQ(&animation.GetAnimatorFence(*animator), &own);
}

TEST_F(AnimationModuleTest, ClassesRegisteredTheirBindingsWithTheModule)
{
    // Nothing is registered in this test: the entries must already be there from the start-up of
    // the classes, which needs the module to exist by then.
    const GenericBindingCache& cache = GetGenericBindingCache();
    EXPECT_NE(cache.GetCustomBinding(kRendererMaterialReferenceBinding), nullptr);
    EXPECT_NE(cache.GetCustomBinding(kRendererMaterialPropertyBinding), nullptr);
    EXPECT_NE(cache.GetCustomBinding(kSpriteRendererSpriteBinding), nullptr);
    EXPECT_NE(cache.GetCustomBinding(kMonoBehaviourPropertyBinding), nullptr);
}

TEST_F(AnimationModuleTest, CleanupUnpublishesTheInterfaceAndTheSkinningJob)
{
    // A lambda without captures converts to a function pointer. It is only compared by address
    // here and never run.
    void (*job)(void*) = [](void*) {};
    Seam<AnimatorSeams>().animatorSkinningJob = job;
    // The module already exists from the test program's start-up. Creation is what copies the
    // skinning job to the renderer's functions, so the module has to be torn down and made again
    // after the hook is set.
    DestroyAnimationModule();
    CreateAnimationModule();
    EXPECT_NE(GetIAnimation(), nullptr);
    EXPECT_EQ(Seam<SkinnedMeshRendererFunctions>().animatorSkinningJob, job);

    DestroyAnimationModule();
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(Seam<SkinnedMeshRendererFunctions>().animatorSkinningJob, nullptr);

    // Creating with a null hook publishes a null job, and it also puts the module back for the
    // tests that follow and for the clean-up at the end of the program.
    Seam<AnimatorSeams>().animatorSkinningJob = nullptr;
    CreateAnimationModule();
    EXPECT_EQ(Seam<SkinnedMeshRendererFunctions>().animatorSkinningJob, nullptr);
}
