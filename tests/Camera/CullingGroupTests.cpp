/*
 * Runs sphere culling through the process-wide culling group manager and checks the state byte of
 * each sphere, which joins a distance band with a visible bit. The fixture extracts the planes of
 * a 60 degree frustum and starts the job queue if none is running. The tests then pass a camera id
 * to ProcessCullingGroups, and the group's target camera decides whether visibility is worked out
 * as well. The manager is shared, so a test that registers a group has to unregister it again.
 */
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
class CullingGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Culling Group Test Jobs", "Worker Thread", 3);
            startedQueue = true;
        }
        Plane frustum[6];
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        ExtractProjectionPlanes(projection, frustum);
        parameters.SetCullingPlanes(frustum, 6);
        ASSERT_NE(nullptr, GetCullingGroupManagerPtr());
        // A group left over from elsewhere would shift the index 0 expected below.
        ASSERT_EQ(0, GetCullingGroupManagerPtr()->GetGroupCount());
    }
    void TearDown() override
    {
        if (startedQueue)
            StopGlobalJobQueue();
    }

    bool startedQueue = false;
    SceneCullingParameters parameters;
};
}

TEST_F(CullingGroupTest, NoGroupsScheduleNothing)
{
    JobFence fence;
    ScheduleCullingGroupJobs(fence, parameters, 7, *GetCullingGroupManagerPtr(), JobFence());
    EXPECT_TRUE(fence.IsEmpty());
    ProcessCullingGroups(*GetCullingGroupManagerPtr(), parameters, 7, JobFence());
}

TEST_F(CullingGroupTest, VisibilityForTheTargetCameraBandsForEveryCamera)
{
    // 600 spheres: 300 along -z one every 0.25, 300 behind the camera; several
    // jobs, several sub-ranges.
    std::vector<Vector4f> spheres;
    for (int i = 0; i < 600; ++i)
        spheres.push_back(Vector4f(0, 0, i < 300 ? -0.25f * float(i) - 1.0f : 50.0f, 0.25f));
    const float bands[] = {10.0f, 60.0f};
    CullingGroup group;
    group.SetBoundingSpheres(spheres.data(), int32_t(spheres.size()));
    group.SetDistanceBands(bands, 2);
    group.SetKeepBeyondLastBand(true);
    group.SetTargetCamera(8);
    CullingGroupManager& manager = *GetCullingGroupManagerPtr();
    manager.Register(group);
    EXPECT_EQ(0, group.GetIndex());

    // Works out the band from squared values, less the squared radius. Sphere 36 at z = -10 gives
    // 100 - 0.0625 = 99.9375 and stays in band 0; sphere 37 at z = -10.25 gives 105 and falls in
    // band 1.
    auto expectedBand = [&](int i) {
        const Vector4f& s = spheres[size_t(i)];
        const float d = s.x * s.x + s.y * s.y + s.z * s.z - s.w * s.w;
        return uint8_t((d > 100.0f ? 1 : 0) + (d > 3600.0f ? 1 : 0));
    };

    // Another camera: bands only, nothing reported, nothing visible.
    ProcessCullingGroups(manager, parameters, 7, JobFence());
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(expectedBand(i), group.GetStates()[i]) << i;
    // The previous states stay zero because a run for another camera reports no change.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(0, group.GetPreviousStates()[i]) << i;

    // Its own camera: the ones in front are visible, every change reported.
    ProcessCullingGroups(manager, parameters, 8, JobFence());
    for (int i = 0; i < 600; ++i)
    {
        const uint8_t expected = uint8_t(expectedBand(i) | (i < 300 ? kCullingGroupVisible : 0));
        ASSERT_EQ(expected, group.GetStates()[i]) << i;
        ASSERT_EQ(expected, group.GetPreviousStates()[i]) << i;
    }

    // Beyond the last band is never visible unless kept.
    group.SetKeepBeyondLastBand(false);
    const float nearBands[] = {5.0f};
    group.SetDistanceBands(nearBands, 1);
    ProcessCullingGroups(manager, parameters, 8, JobFence());
    // Band 0 adds no bits, so the visible bit is the whole state.
    EXPECT_EQ(kCullingGroupVisible, group.GetStates()[2]);  // z = -1.5
    // Sphere 100 still lies inside the frustum; just the band takes its visible bit away.
    EXPECT_EQ(1, group.GetStates()[100]);                   // z = -26: band 1 of 1

    CullingGroup::Unregister(manager, group);
    EXPECT_EQ(-1, group.GetIndex());
    EXPECT_EQ(0, manager.GetGroupCount());
}
