// While culling jobs read the renderer scene's node and bounds arrays, the
// main thread may only queue removals (under the removal lock) and is
// refused additions; the queued removals apply after the jobs' fence.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "tests/Camera/SceneTestSupport.h"

TEST(SceneCullingStress, RemovalsQueuedWhileJobsCullApplyAfterTheFence)
{
    const bool startQueue = !GlobalJobQueueExists();
    if (startQueue)
        StartGlobalJobQueue("Culling Stress Jobs", "Worker Thread", 3);
    {
        std::mt19937 random(65);
        std::uniform_real_distribution<float> position(-60.0f, 60.0f);
        std::vector<TestSceneRenderer*> renderers;
        RendererScene scene;
        auto add = [&] {
            TestSceneRenderer* renderer =
                new TestSceneRenderer(AABB(Vector3f(position(random), position(random), position(random)),
                                           Vector3f(0.5f, 0.5f, 0.5f)));
            renderer->SetSceneHandle(scene.AddRenderer(renderer));
            renderers.push_back(renderer);
        };
        for (int i = 0; i < 20000; ++i)
            add();

        SceneCullingParameters parameters;
        Plane frustum[6];
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        ExtractProjectionPlanes(projection, frustum);
        parameters.SetCullingPlanes(frustum, 6);
        CullingOutput output;

        for (int round = 0; round < 20; ++round)
        {
            scene.FlushDirtyBounds();
            scene.FillNodeLists(parameters);
            AllocateCullingOutput(output, parameters);
            scene.SetRemovalLock(true);
            JobFence fence;
            ScheduleSceneCullingJobs(fence, JobFence(), parameters, output);
            // Meanwhile (until the jobs are done, and at least 50 times):
            // removals are queued, additions refused.
            for (int i = 0; i < 50 || (!JobFenceIsDone(fence) && i < 4000); ++i)
                scene.RemoveRenderer(int32_t(random() % uint32_t(scene.GetNodeCount())));
            TestSceneRenderer refused;
            EXPECT_EQ(-1, scene.AddRenderer(&refused));
            SyncJobFence(fence);
            scene.NotifyBecameVisible(output);
            scene.SetRemovalLock(false);

            const int32_t before = scene.GetNodeCount();
            const int32_t queued = scene.GetPendingRemovalCount();
            scene.ApplyPendingRemovals();
            EXPECT_EQ(before - queued, scene.GetNodeCount());
            scene.NotifyBecameInvisible();
            for (int i = 0; i < 100; ++i)
                add();
        }
        ReleaseCullingOutput(output);
        // Every renderer left in the scene knows its handle.
        for (int32_t handle = 0; handle < scene.GetNodeCount(); ++handle)
            EXPECT_EQ(handle, scene.GetNodes()[handle].renderer->GetSceneHandle());
        for (TestSceneRenderer* renderer : renderers)
            delete renderer;
    }
    if (startQueue)
        StopGlobalJobQueue();
}
