// Shadow caster culling: the camera's cull data (stable sphere, the
// symmetric rebuild of an off-centre projection), a light's caster planes
// (facing planes and silhouettes, never more than 10, never culling a box
// whose shadow reaches the view), the caster tests, the shadow range, and a
// camera's cull listing the casters of its shadowed directional light.

#include <cmath>
#include <cstring>
#include <random>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Settings/QualitySettings.h"
#include "tests/Camera/CullingTestSupport.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// Checks the shadow culling chain from its start to its end: the cull data built from a camera and
// the quality level, the planes computed from that data and a light, the tests of single casters,
// and a whole camera cull that uses them together. The fixture installs its own quality settings
// in the manager context, and the tests change the current level or the camera before asking for
// new cull data. The base values are a 90 degree view from 0.1 to 100, shadow distance 50 and
// close fit. Cull data is a snapshot, so it must be fetched again after such a change.
class ShadowCasterCullingTest : public CameraCullingTest
{
protected:
    void SetUp() override
    {
        CameraCullingTest::SetUp();
        InstallLightingRenderLoop();
        // Recorded before the quality settings are produced, so that TearDown destroys them along
        // with whatever a test creates.
        m_Before = LiveInstanceIDs();
        quality = static_cast<QualitySettings*>(
            Object::Produce(kClassQualitySettings, 0, kMemManager, kCreateObjectDefault));
        quality->Reset();
        Level().shadows = 1;
        Level().shadowProjection = 0;
        Level().shadowDistance = 50.0f;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        camera->SetFov(90.0f);
        camera->SetNear(0.1f);
        camera->SetFar(100.0f);
    }
    void TearDown() override
    {
        // The context must let go of the settings before they are destroyed, or it would keep a
        // dangling pointer.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroyObjectsCreatedSince(m_Before);
        CameraCullingTest::TearDown();
    }
    // Looks the current level up on each call, so a write reaches the level that the culling code
    // reads.
    QualitySetting& Level() { return quality->GetLevelsForWriting()[size_t(quality->GetCurrentIndex())]; }
    ShadowCullData CullData()
    {
        SceneCullingParameters parameters;
        ShadowCullData data;
        SetupShadowCullData(*camera, camera->GetPosition(), nullptr, -1, parameters, data);
        return data;
    }

    QualitySettings* quality = nullptr;
    std::vector<InstanceID> m_Before;
};

// Projects the box's extents onto the plane normal to get its reach r, then asks whether even its
// innermost point lies more than the margin outside. For extents (1, 1, 1) and normal (0, 0, 1), r
// is 1: a centre at distance -1.5 is outside, one at -0.9 is not.
bool ShadowTestBoxOutside(const AABB& box, const Plane& plane, float margin)
{
    const Vector3f& n = plane.normal;
    const Vector3f& e = box.GetExtent();
    const float r = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
    return plane.GetDistanceToPoint(box.GetCenter()) + r < -margin;
}
}

TEST_F(ShadowCasterCullingTest, TheStableSphereMovesAlongTheViewAndShrinks)
{
    Level().shadowProjection = 1;
    Level().shadowDistance = 150.0f;
    camera->SetFar(1000.0f);
    const ShadowCullData data = CullData();
    EXPECT_TRUE(data.useStableFit);
    EXPECT_NEAR(0.0f, data.shadowCullSphere.x, 1e-4f);
    // At 90 degrees the centre moves forward by 0.2 of the distance, 0.2 * 150 = 30, and the
    // radius shrinks by as much to 120. The far edge of the sphere thus stays at 150.
    EXPECT_NEAR(30.0f, data.shadowCullSphere.z, 1e-3f);
    EXPECT_NEAR(120.0f, data.shadowCullSphere.w, 1e-3f);
    EXPECT_NEAR(120.0f * 120.0f, data.shadowCullSquareRadius, 0.1f);
    EXPECT_FLOAT_EQ(0.2f, GetShadowSphereOffset(*camera, 90.0f));
    // The expected values lie on 0.4 * (1 - fov / 180), with the angle held to 0 to 180: 60
    // degrees gives 0.4 * 2 / 3, 200 gives 0 and -10 gives 0.4.
    EXPECT_NEAR(0.26666667f, GetShadowSphereOffset(*camera, 60.0f), 1e-6f);
    EXPECT_EQ(0.0f, GetShadowSphereOffset(*camera, 200.0f));
    EXPECT_EQ(0.4f, GetShadowSphereOffset(*camera, -10.0f));
    camera->SetOrthographic(true);
    // An orthographic camera has no opening angle, so the angle passed in is ignored.
    EXPECT_EQ(0.4f, GetShadowSphereOffset(*camera, 90.0f));
    camera->SetOrthographic(false);

    // Close fit: no sphere.
    Level().shadowProjection = 0;
    const ShadowCullData close = CullData();
    EXPECT_FALSE(close.useStableFit);
    // A radius this large stands for no sphere limit at all.
    EXPECT_EQ(1e15f, close.shadowCullSphere.w);
    Vector3f centre(1, 2, 3);
    float distance = 7.0f;
    // A result of 0 means no sphere was made, and the caller's distance must then be left as it
    // was.
    EXPECT_EQ(0, ComputeStableShadowSphere(*camera, centre, distance));
    EXPECT_EQ(7.0f, distance);
}

TEST_F(ShadowCasterCullingTest, AnOffCentreProjectionCullsThroughARebuiltSymmetricOne)
{
    const ShadowCullData plain = CullData();
    // A symmetric projection is used as it is, so the two matrices must match byte for byte; a
    // rebuild could differ in rounding.
    EXPECT_EQ(0, std::memcmp(&plain.viewProjMatrix, &plain.cameraCullMatrix, sizeof(Matrix4x4f)));
    EXPECT_FLOAT_EQ(50.0f, plain.shadowDistance);
    // The ratio is shadow distance over far distance, 50 / 100.
    EXPECT_FLOAT_EQ(0.5f, plain.distanceRatio);
    // Near and far planes from the eye along the view: 0.1 and 50.
    EXPECT_NEAR(-0.1f, plain.shadowPlanes[4].GetDistanceToPoint(Vector3f(0, 0, 0)), 1e-5f);
    EXPECT_NEAR(50.0f, plain.shadowPlanes[5].GetDistanceToPoint(Vector3f(0, 0, 0)), 1e-4f);
    // The camera's own planes keep the full far distance; the shadow distance shortens only the
    // shadow planes.
    EXPECT_NEAR(100.0f, plain.cameraPlanes[5].GetDistanceToPoint(Vector3f(0, 0, 0)), 1e-4f);

    // A projection whose apex is not at the eye (a view shifted sideways
    // inside it): its near corners' rays miss the far corners.
    Matrix4x4f perspective, shift;
    perspective.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
    shift.SetTranslate(Vector3f(1.0f, 0.0f, 0.0f));
    // The shift acts on view space points before the projection, so the apex lies at x = -1
    // instead of at the eye.
    camera->SetProjectionMatrix(perspective * shift);
    const ShadowCullData shifted = CullData();
    Matrix4x4f symmetric;
    symmetric.SetPerspective(camera->GetFov(), camera->GetAspect(), 0.1f, 100.0f);
    const Matrix4x4f expected = symmetric * camera->GetWorldToCameraMatrix();
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.GetPtr()[i], shifted.viewProjMatrix.GetPtr()[i], 1e-5f) << i;
    // The camera's cull matrix still holds the custom projection; only the shadow matrix is
    // replaced.
    EXPECT_NE(0, std::memcmp(&shifted.viewProjMatrix, &shifted.cameraCullMatrix, sizeof(Matrix4x4f)));
}

// A randomized check in one direction only: planes may let too many boxes through, but must not
// reject one whose shadow reaches the shadow frustum. Each round draws a camera, a light direction
// and a box, sweeps points of the box along the light, and tests the planes if a point gets
// inside.
TEST_F(ShadowCasterCullingTest, ALightsPlanesNeverCullABoxWhoseShadowReachesTheView)
{
    // The fixed seed lets a failing iteration number be found again on the next run.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Draws points in a cube and keeps those within the unit ball but more than 0.1 from its
    // centre. This favours no direction and avoids normalizing a vector close to zero.
    auto direction = [&]() {
        Vector3f v;
        do
            v = Vector3f(unit(random), unit(random), unit(random));
        while (SqrMagnitude(v) < 0.01f || SqrMagnitude(v) > 1.0f);
        return Normalize(v);
    };
    int32_t checked = 0;
    for (int32_t iteration = 0; iteration < 10000; ++iteration)
    {
        Quaternionf rotation;
        // A direction parallel to the up vector gives no rotation; the round then falls back to
        // looking straight ahead.
        ASSERT_TRUE(LookRotationToQuaternion(direction(), Vector3f(0, 1, 0), rotation) ||
                    LookRotationToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1, 0), rotation));
        camera->GetGameObject().GetTransform().SetPositionAndRotation(
            Vector3f(unit(random) * 20.0f, unit(random) * 20.0f, unit(random) * 20.0f), rotation);
        // The ranges are 40 to 140 degrees of view, 0.1 to 2.1 for the near plane, 30 to 230 for
        // the far plane and 10 to 90 for the shadow distance, which may therefore exceed the far
        // plane.
        camera->SetFov(40.0f + 50.0f * (unit(random) + 1.0f));
        camera->SetNear(0.1f + (unit(random) + 1.0f));
        camera->SetFar(30.0f + 100.0f * (unit(random) + 1.0f));
        Level().shadowDistance = 10.0f + 40.0f * (unit(random) + 1.0f);
        const ShadowCullData data = CullData();
        const Vector3f light = direction();
        Plane planes[kMaxShadowCasterCullingPlanes];
        // The fifth argument tells how the light vector is read: true for a direction, as here,
        // false for a position.
        const int32_t count = ComputeShadowCasterCullingPlanes(false, data.shadowPlanes, data.invViewProjMatrix,
                                                               data.eyePosition, true, light, planes, nullptr, 1.0f,
                                                               data.distanceRatio);
        ASSERT_LE(count, 10);
        // A box near the view: kept whenever a point of it, swept along the
        // light, lies inside the shadow frustum (by a margin).
        const Vector3f centre = data.eyePosition + data.viewDir * (data.shadowDistance * 0.5f) +
                                Vector3f(unit(random), unit(random), unit(random)) * data.shadowDistance;
        const AABB box(centre, Vector3f(1, 1, 1) * (0.5f + (unit(random) + 1.0f)));
        bool reaches = false;
        // Bits 0 to 2 of the index choose the sign on x, y and z, so 5 is (+, -, +). Index 8 is
        // the centre of the box.
        for (int32_t corner = 0; corner < 9 && !reaches; ++corner)
        {
            const Vector3f offset = corner == 8 ? Vector3f(0, 0, 0)
                                                : Vector3f(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f,
                                                           corner & 4 ? 1.0f : -1.0f);
            const Vector3f p = box.GetCenter() + Scale(offset, box.GetExtent());
            // Sampling every 2 units can miss a short crossing. That only skips the box, so it
            // cannot cause a false failure.
            for (float t = 0.0f; t < 300.0f && !reaches; t += 2.0f)
            {
                const Vector3f q = p + light * t;
                bool inside = true;
                for (const Plane& plane : data.shadowPlanes)
                    inside = inside && plane.GetDistanceToPoint(q) >= 0.01f;
                reaches = inside;
            }
        }
        if (!reaches)
            continue;
        ++checked;
        for (int32_t i = 0; i < count; ++i)
            ASSERT_FALSE(ShadowTestBoxOutside(box, planes[i], 1e-3f))
                << "iteration " << iteration << " plane " << i << " of " << count;
    }
    // Without this the test would also pass if hardly any box got as far as the plane checks.
    EXPECT_GT(checked, 1000) << "enough boxes reach the view";
}

TEST_F(ShadowCasterCullingTest, APointLightOnAFrustumPlaneKeepsItButAddsNoSilhouetteThroughIt)
{
    const ShadowCullData data = CullData();
    // Beyond the far plane (z 50) on the left plane's line (x = -z).
    const Vector3f onPlane(-60.0f, 0.0f, 60.0f);
    // Moves the light 0.05 along the inward normal, just enough to lie clearly inside the left
    // plane while still beyond the far one.
    const Vector3f inside = onPlane + data.shadowPlanes[0].normal * 0.05f;
    ASSERT_NEAR(0.0f, data.shadowPlanes[0].GetDistanceToPoint(onPlane), 1e-4f);
    int32_t counts[2];
    Plane planes[2][kMaxShadowCasterCullingPlanes];
    const Vector3f lights[2] = {onPlane, inside};
    for (int32_t k = 0; k < 2; ++k)
        counts[k] = ComputeShadowCasterCullingPlanes(false, data.shadowPlanes, data.invViewProjMatrix, data.eyePosition,
                                                     false, lights[k], planes[k], nullptr, 1.0f, data.distanceRatio);
    // The plane stays among the culling planes, moved onto the light.
    bool kept = false;
    for (int32_t i = 0; i < counts[0]; ++i)
        kept = kept || Dot(planes[0][i].normal, data.shadowPlanes[0].normal) > 0.9999f;
    EXPECT_TRUE(kept);
    // Just inside, the left plane's edge with the far plane is a silhouette.
    EXPECT_EQ(counts[1] - 1, counts[0]);
    // Every plane that is no frustum plane is a silhouette through the light.
    for (int32_t i = 0; i < counts[1]; ++i)
    {
        bool frustum = false;
        for (const Plane& plane : data.shadowPlanes)
            frustum = frustum || Dot(plane.normal, planes[1][i].normal) > 0.9999f;
        if (!frustum)
        {
            EXPECT_NEAR(0.0f, planes[1][i].GetDistanceToPoint(inside), 1e-3f) << i;
        }
    }
}

TEST_F(ShadowCasterCullingTest, CastersPassTheirShadowFlagMaskLightmapAndLayerDistance)
{
    ShadowCullData data = CullData();
    // Layer 3 alone gets a limit here; the cases on layer 0 run without one.
    data.layerShadowDistances[3] = 10.0f;
    struct Case
    {
        const char* what;
        uint8_t castShadows;
        uint16_t lightmapIndex;
        bool excludeLightmapped;
        int32_t layer;
        bool spherical;
        Vector3f centre;
        bool accepted;
    };
    const Case cases[] = {
        {"casts", 1, 0xFFFF, false, 0, false, {0, 0, 90}, true},
        {"layer distance 0: no limit", 1, 0xFFFF, false, 0, true, {0, 0, 900}, true},
        {"casts no shadows", 0, 0xFFFF, false, 0, false, {0, 0, 5}, false},
        {"layer off the mask", 1, 0xFFFF, false, 5, false, {0, 0, 5}, false},
        {"lightmapped under a mixed light", 1, 3, true, 0, false, {0, 0, 5}, false},
        {"0xFFFE is not lightmapped", 1, 0xFFFE, true, 0, false, {0, 0, 5}, true},
        {"lightmapped, realtime light", 1, 3, false, 0, false, {0, 0, 5}, true},
        {"spherical 10, centre 11 away", 1, 0xFFFF, false, 3, true, {0, 11, 0}, false},
        {"spherical 10, centre 9 away", 1, 0xFFFF, false, 3, true, {0, 9, 0}, true},
        {"planar 10, box 11 ahead", 1, 0xFFFF, false, 3, false, {0, 0, 11}, false},
        {"planar 10, box 11 aside", 1, 0xFFFF, false, 3, false, {11, 0, 1}, true},
    };
    for (const Case& c : cases)
    {
        TestSceneRenderer& renderer = *AddRenderer(c.centre, c.layer);
        renderer.SetCastShadows(c.castShadows);
        renderer.SetLightmapIndex(c.lightmapIndex);
        data.sphericalLayerCulling = c.spherical;
        ShadowCasterTest test;
        test.cullData = &data;
        // Takes layer 5 out of the mask, the layer used by the fourth case.
        test.cullingMask = ~(1u << 5);
        test.excludeLightmapped = c.excludeLightmapped;
        SceneNode node;
        node.renderer = &renderer;
        node.layer = c.layer;
        EXPECT_EQ(c.accepted, AcceptShadowCaster(test, node, AABB(c.centre, Vector3f(0.5f, 0.5f, 0.5f)))) << c.what;
    }
}

TEST_F(ShadowCasterCullingTest, TheShadowRangeIsTheFarPlaneOrTheStableSphere)
{
    const ShadowCullData close = CullData();
    EXPECT_TRUE(IsInShadowRange(close, AABB(Vector3f(0, 0, 49), Vector3f(0.5f, 0.5f, 0.5f))));
    // The box begins at 49.9, so it still touches the range that ends at 50; the next one begins
    // at 50.5.
    EXPECT_TRUE(IsInShadowRange(close, AABB(Vector3f(0, 0, 50.4f), Vector3f(0.5f, 0.5f, 0.5f))));
    EXPECT_FALSE(IsInShadowRange(close, AABB(Vector3f(0, 0, 51), Vector3f(0.5f, 0.5f, 0.5f))));

    Level().shadowProjection = 1;
    const ShadowCullData stable = CullData();
    ASSERT_TRUE(stable.useStableFit);
    const Vector3f centre(stable.shadowCullSphere.x, stable.shadowCullSphere.y, stable.shadowCullSphere.z);
    const float r = stable.shadowCullSphere.w;
    EXPECT_TRUE(IsInShadowRange(stable, AABB(centre, Vector3f(1, 1, 1))));
    // With extent 1 the box reaches back to r - 0.5 and overlaps the sphere. At r + 2 its nearest
    // point is r + 1, which is outside.
    EXPECT_TRUE(IsInShadowRange(stable, AABB(centre + Vector3f(r + 0.5f, 0, 0), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInShadowRange(stable, AABB(centre + Vector3f(r + 2.0f, 0, 0), Vector3f(1, 1, 1))));
}

TEST_F(ShadowCasterCullingTest, ACameraCullListsTheCastersOfItsShadowedDirectionalLight)
{
    Light* sun = MakeTestLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    sun->GetWritableLightData().shadows.m_Type = 1;
    Light* unshadowed = MakeTestLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    unshadowed->SetIntensity(0.5f);
    TestSceneRenderer* inView = AddRenderer(Vector3f(0, 0, 10));
    // At depth 10 the view is 10 high on either side of its axis, so this box is out of sight
    // itself and counts only because the light shines down through it into the view.
    TestSceneRenderer* above = AddRenderer(Vector3f(0, 30, 10));  // its shadow falls into view
    // The light carries this one's shadow further down, away from the view.
    AddRenderer(Vector3f(0, -30, 10));                               // below the view
    AddRenderer(Vector3f(60, 0, 10));                                // far aside
    AddRenderer(Vector3f(0, 0, 80));                                 // beyond the shadow distance
    AddRenderer(Vector3f(2, 0, 10))->SetCastShadows(0);
    CullingOutput output;
    camera->Cull(output);
    ASSERT_NE(nullptr, output.activeLights);
    const ActiveLights& active = *output.activeLights;
    ASSERT_EQ(1u, active.shadowedLights.size()) << "only the light with shadows";
    const ShadowedLight& shadowed = active.shadowedLights[0];
    // The link runs both ways: the record holds the index of its active light, and that light
    // points back to the record.
    EXPECT_EQ(&shadowed, active.lights[size_t(shadowed.activeLightIndex)].shadowedLight);
    EXPECT_EQ(&sun->GetLightData(), active.lights[size_t(shadowed.activeLightIndex)].light);
    EXPECT_LE(shadowed.cullingParameters.cullingPlaneCount, 10);
    // The stored direction is the reverse of the one the light shines in, (0, -1, 0).
    EXPECT_EQ(Vector3f(0, 1, 0), shadowed.cullingParameters.lightDirection);
    // The caster lists are filled by jobs, so they may be read only after this call.
    CullingOutputSyncJobs(output);
    EXPECT_EQ(nullptr, output.shadowCullingData) << "freed once the jobs are done";
    std::vector<int32_t> casters;
    // The casters may be spread over several lists, so they are joined and sorted before the
    // comparison. The expected order relies on inView having the lower handle.
    for (const CullingIndexList& list : shadowed.casters)
        for (int32_t i = 0; i < list.size; ++i)
            casters.push_back(list.indices[i]);
    std::sort(casters.begin(), casters.end());
    EXPECT_EQ((std::vector<int32_t>{inView->GetSceneHandle(), above->GetSceneHandle()}), casters);

    // Without shadows in the quality level: no records.
    Level().shadows = 0;
    CullingOutput unlit;
    camera->Cull(unlit);
    ASSERT_NE(nullptr, unlit.activeLights);
    EXPECT_TRUE(unlit.activeLights->shadowedLights.empty());
}
