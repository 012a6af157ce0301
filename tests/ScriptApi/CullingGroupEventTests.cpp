// Culling group events reach the group's script object through its
// "SendEvents": spheres that became visible in a first batch, the other
// changes in a second (CullingGroupProbe in CullingGroupFixtures.cs records
// "<index><+|-><band>").
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix4x4.h"
#include "tests/ScriptApi/ScriptFramesTest.h"

TEST(CullingGroupEvents, BecomingVisibleIsSentBeforeBecomingInvisible)
{
    ASSERT_NE(nullptr, GetCullingGroupManagerPtr());
    script_frames::TakeCalls();
    ScriptingInvocation make(ManagedTestClass("CullingGroupProbe"), "Make");
    ScriptingObject* probe = make.Invoke();
    ASSERT_NE(nullptr, probe);

    SceneCullingParameters parameters;
    Plane frustum[6];
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    ExtractProjectionPlanes(projection, frustum);
    parameters.SetCullingPlanes(frustum, 6);

    const InstanceID camera = 7;
    Vector4f spheres[2] = {{0, 0, -10, 1}, {0, 0, 10, 1}};  // in front, behind
    CullingGroup group(probe);
    group.SetBoundingSpheres(spheres, 2);
    group.SetTargetCamera(camera);
    CullingGroupManager& manager = *GetCullingGroupManagerPtr();
    manager.Register(group);

    ProcessCullingGroups(manager, parameters, camera, JobFence());
    EXPECT_EQ(script_frames::TakeCalls(), "0+0");
    ProcessCullingGroups(manager, parameters, camera, JobFence());
    EXPECT_EQ(script_frames::TakeCalls(), "");

    // Sphere 0 leaves, sphere 1 comes into view: 1 is reported first.
    spheres[0] = Vector4f(0, 0, 10, 1);
    spheres[1] = Vector4f(0, 0, -10, 1);
    ProcessCullingGroups(manager, parameters, camera, JobFence());
    EXPECT_EQ(script_frames::TakeCalls(), "1+0 0-0");
    CullingGroup::Unregister(manager, group);
}
