/*
 * Checks how a skinned mesh renderer gets its matrices and when it refuses to give them, and also
 * its animator binding and its choice of GPU skinning. The fixture fills the renderer's function
 * table with fakes whose answers come from file-level variables, so a test changes those variables
 * between calls to switch bind poses or job data on and off. With bones set the matrices come from
 * their Transforms; without bones they come from the fake job, which counts its runs. SetUp resets
 * that shared state before each test, and TearDown empties the table again.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/GameObject/HierarchyTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/SkinnedMeshRendererSeams.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

namespace
{
// The mesh's bind poses and the animation module, as the tests set them.
Matrix4x4f s_BindPoses[4];
int32_t s_BindPoseCount;
bool s_JobDataAvailable;
int s_JobsRun;

const Matrix4x4f* FakeBindPoses(Object*, int32_t* count)
{
    *count = s_BindPoseCount;
    // The count is written even when the pointer is null, so "no bind poses" reads as null with 0.
    // The array holds four matrices, so a test must keep s_BindPoseCount at 4 or below.
    return s_BindPoseCount > 0 ? s_BindPoses : nullptr;
}

struct FakeJobData
{
    Matrix4x4f* output;
    int32_t count;
};
FakeJobData s_JobData;

void* FakePrepareJobData(SkinnedMeshRenderer&, Matrix4x4f* output, int32_t count)
{
    // A null result means there is no pose to read. The renderer must then fail without starting
    // the job, which the run counter shows.
    if (!s_JobDataAvailable)
        return nullptr;
    s_JobData = {output, count};
    // The job gets this same address as its userData. There is a single static record, so a second
    // call overwrites the data of the first.
    return &s_JobData;
}

// Writes a translation by (i, 0, 0) per bone, as if read from a pose.
void FakeSkinningJob(void* userData)
{
    ++s_JobsRun;
    FakeJobData* data = static_cast<FakeJobData*>(userData);
    for (int32_t i = 0; i < data->count; ++i)
        data->output[i] = Matrix4x4f::identity().SetTranslate(Vector3f(float(i), 0, 0));
}

// The skinning job is filled per test (SetUp), after the record is copied in.
const SkinnedMeshRendererFunctions kFakeMeshFunctions = {&FakeBindPoses, &FakePrepareJobData, nullptr};

class SkinnedMeshRendererTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // These variables outlive each fixture, so a value left by one test would reach the next
        // without this reset.
        s_BindPoseCount = 0;
        s_JobDataAvailable = true;
        s_JobsRun = 0;
        Seam<SkinnedMeshRendererFunctions>() = kFakeMeshFunctions;
        Seam<SkinnedMeshRendererFunctions>().animatorSkinningJob = &FakeSkinningJob;
        m_Mesh = Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault);
        renderer.SetMesh(m_Mesh);
    }
    void TearDown() override
    {
        // The table is global too. Emptying it keeps later tests in the same program from calling
        // these fakes.
        Seam<SkinnedMeshRendererFunctions>() = SkinnedMeshRendererFunctions{};
        Seam<SkinnedMeshRendererFunctions>().animatorSkinningJob = nullptr;
        for (GameObject* go : m_Bones)
            DestroyHierarchy(go);
        // The renderer is a fixture member and so is destroyed after TearDown, when the mesh and
        // the bones are already gone.
        Object::DestroySingleObject(m_Mesh);
    }
    // A bone at the given position.
    PPtr<Transform> Bone(float x, float y, float z)
    {
        m_Bones.push_back(MakeGameObject("bone", nullptr, false));
        m_Bones.back()->GetTransform().SetPosition(Vector3f(x, y, z));
        return PPtr<Transform>(&m_Bones.back()->GetTransform());
    }

    SkinnedMeshRenderer renderer;
    Object* m_Mesh = nullptr;
    std::vector<GameObject*> m_Bones;
};

Vector3f Translation(const Matrix4x4f& m)
{
    // The translation sits in column 3 of rows 0 to 2.
    return Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
}
}

TEST_F(SkinnedMeshRendererTest, MeshIsTheReferencedMeshOnly)
{
    EXPECT_EQ(renderer.GetMesh(), m_Mesh);
    Object* notAMesh = Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefault);
    // SetMesh takes any Object, so the type check shows up in GetMesh: a Transform in the mesh
    // slot reads back as null.
    renderer.SetMesh(notAMesh);
    EXPECT_EQ(renderer.GetMesh(), nullptr);
    Object::DestroySingleObject(notAMesh);
    renderer.SetMesh(nullptr);
    EXPECT_EQ(renderer.GetMesh(), nullptr);
}

TEST_F(SkinnedMeshRendererTest, BoneMatricesAreTheBonesWorldMatrices)
{
    // The middle entry is a null reference. It must keep its slot, or the third bone's matrix
    // would move to index 1, where the influences expect another bone.
    SkinnedMeshRenderer::BoneList bones = {Bone(1, 2, 3), PPtr<Transform>(), Bone(-4, 0, 0)};
    renderer.SetBones(bones);
    Matrix4x4f out[3];
    ASSERT_TRUE(renderer.CalculateBoneMatrices(out, 3));
    EXPECT_EQ(Translation(out[0]), Vector3f(1, 2, 3));
    EXPECT_EQ(Translation(out[1]), Vector3f(0, 0, 0));  // missing bone: identity
    EXPECT_EQ(out[1].Get(0, 0), 1.0f);
    EXPECT_EQ(Translation(out[2]), Vector3f(-4, 0, 0));

    // The first count only; never more than there are bones; never none.
    ASSERT_TRUE(renderer.CalculateBoneMatrices(out, 1));
    EXPECT_FALSE(renderer.CalculateBoneMatrices(out, 4));
    EXPECT_FALSE(renderer.CalculateBoneMatrices(out, 0));

    renderer.SetBones({PPtr<Transform>(), PPtr<Transform>()});
    EXPECT_FALSE(renderer.CalculateBoneMatrices(out, 2));  // no bone had a Transform
    // A bone list that is set but resolves to nothing is a failure, not a reason to fall back to
    // the animation module's job.
    EXPECT_EQ(s_JobsRun, 0);
}

TEST_F(SkinnedMeshRendererTest, WithoutBonesTheAnimationModulesJobGivesTheMatrices)
{
    Matrix4x4f out[2];
    EXPECT_FALSE(renderer.CalculateBoneMatrices(out, 2));  // the mesh has no bind poses
    EXPECT_EQ(s_JobsRun, 0);

    s_BindPoseCount = 2;
    ASSERT_TRUE(renderer.CalculateBoneMatrices(out, 2));
    EXPECT_EQ(s_JobsRun, 1);
    // The fake job writes (i, 0, 0) for bone i, so index 1 must hold (1, 0, 0).
    EXPECT_EQ(Translation(out[1]), Vector3f(1, 0, 0));

    s_JobDataAvailable = false;
    EXPECT_FALSE(renderer.CalculateBoneMatrices(out, 2));
    s_JobDataAvailable = true;
    Seam<SkinnedMeshRendererFunctions>().animatorSkinningJob = nullptr;  // no animation module
    EXPECT_FALSE(renderer.CalculateBoneMatrices(out, 2));
    // The count is still 1 from the successful call, so neither refusal started a job.
    EXPECT_EQ(s_JobsRun, 1);
}

TEST_F(SkinnedMeshRendererTest, SkinningMatricesMultiplyBonesWithBindPoses)
{
    renderer.SetBones({Bone(1, 0, 0), Bone(0, 5, 0)});
    Matrix4x4f out[2];
    Matrix4x4f temporary[2];

    // No bind poses: the bone matrices themselves.
    ASSERT_TRUE(renderer.CalculateSkinningMatrices(out, temporary, 2));
    EXPECT_EQ(Translation(out[1]), Vector3f(0, 5, 0));

    s_BindPoseCount = 2;
    s_BindPoses[0] = Matrix4x4f::identity().SetTranslate(Vector3f(0, 0, 7));
    s_BindPoses[1] = Matrix4x4f::identity().SetTranslate(Vector3f(-1, 0, 0));
    ASSERT_TRUE(renderer.CalculateSkinningMatrices(out, temporary, 2));
    // Each result is bone times bind pose. For pure translations the offsets add up: (1, 0, 0) and
    // (0, 0, 7) give (1, 0, 7), and (0, 5, 0) and (-1, 0, 0) give (-1, 5, 0).
    EXPECT_EQ(Translation(out[0]), Vector3f(1, 0, 7));
    EXPECT_EQ(Translation(out[1]), Vector3f(-1, 5, 0));

    // Fewer bind poses than bones would be read past their end.
    s_BindPoseCount = 1;
    LogCapture capture;
    EXPECT_FALSE(renderer.CalculateSkinningMatrices(out, temporary, 2));
    EXPECT_NE(capture.Stop().find("1 bind poses for 2 bones"), std::string::npos);
    // Three matrices are asked of two bones, and the arrays hold two, so the call has to fail
    // before it writes a third.
    EXPECT_FALSE(renderer.CalculateSkinningMatrices(out, temporary, 3));  // bone matrices fail
}

TEST_F(SkinnedMeshRendererTest, AnimatorBindingClearsOnRequestOnItsEventAndOnItsDestruction)
{
    Object* animator = Object::Produce(kClassAnimator, 0, kMemBaseObject, kCreateObjectDefault);
    const int32_t indices[] = {4, 2, 9};
    renderer.BindAnimator(animator, indices, 3);
    EXPECT_EQ(renderer.GetBoundAnimator(), animator);
    EXPECT_EQ(renderer.GetSkeletonIndices().size(), 3u);

    renderer.ClearAnimatorBinding();
    EXPECT_EQ(renderer.GetBoundAnimator(), nullptr);
    EXPECT_TRUE(renderer.GetSkeletonIndices().empty());
    renderer.ClearAnimatorBinding();  // nothing bound: nothing happens

    renderer.BindAnimator(animator, indices, 3);
    // The animator's own event has to drop the binding without any call on the renderer.
    animator->InvokeEvent(kAnimatorClearEvent);
    EXPECT_EQ(renderer.GetBoundAnimator(), nullptr);

    renderer.BindAnimator(animator, indices, 3);
    // After this the animator pointer dangles, so the renderer must have let go of it during the
    // destruction.
    Object::DestroySingleObject(animator);
    EXPECT_EQ(renderer.GetBoundAnimator(), nullptr);
}

TEST_F(SkinnedMeshRendererTest, ClearingTheBindingWaitsForThePendingSkinningJob)
{
    StartGlobalJobQueue();
    // The job is a lambda without captures, passed as a plain function, so it can reach only
    // static state. The flag is set to false separately because a static is initialized just once,
    // even if the test is repeated.
    static std::atomic<bool> s_Finished;
    s_Finished = false;
    JobFence fence;
    ScheduleJob(fence, [](void*) {
        // The delay makes a missing wait visible: a clear that returned at once would reach the
        // check while the flag is still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s_Finished = true;
    }, nullptr);
    Object* animator = Object::Produce(kClassAnimator, 0, kMemBaseObject, kCreateObjectDefault);
    renderer.BindAnimator(animator, nullptr, 0);
    renderer.SetSkinningJobFence(fence);
    renderer.ClearAnimatorBinding();
    EXPECT_TRUE(s_Finished);
    Object::DestroySingleObject(animator);
    StopGlobalJobQueue();
}

TEST_F(SkinnedMeshRendererTest, GPUSkinningNeedsTheRendererTheSettingsAndTheDevice)
{
    PlayerSettings* settings = static_cast<PlayerSettings*>(
        Object::Produce(kClassPlayerSettings, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are reached by reference and shared with other tests, so the old value is kept here
    // and put back at the end.
    const bool savedFeedback = caps.hasTransformFeedback;

    // The first row allows everything, and each later row changes one condition, so a failing row
    // names the condition that was ignored.
    struct Case { bool forbidden, requested, setting, device, expected; };
    const Case cases[] = {
        {false, true, true, true, true},
        {true, true, true, true, false},
        {false, false, true, true, false},
        {false, true, false, true, false},
        {false, true, true, false, false},
    };
    for (const Case& c : cases)
    {
        renderer.SetGPUSkinningForbidden(c.forbidden);
        renderer.SetGPUSkinningRequested(c.requested);
        settings->gpuSkinning = c.setting;
        caps.hasTransformFeedback = c.device;
        EXPECT_EQ(renderer.CanUseGPUSkinning(), c.expected)
            << c.forbidden << c.requested << c.setting << c.device;
    }
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    EXPECT_FALSE(renderer.CanUseGPUSkinning());  // no player settings yet

    caps.hasTransformFeedback = savedFeedback;
    Object::DestroySingleObject(settings);
}
