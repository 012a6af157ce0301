// A camera's light culling: which lights become records, in which order,
// with which rectangles, fades and roles; and the end of its results with
// the culling output.
#include <cmath>

#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "Runtime/Lighting/ShadowCullData.h"
#include "Runtime/Settings/QualitySettings.h"
#include "tests/Camera/CullingTestSupport.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// Adds a known frustum and a cleanup of lights to the camera fixture. The field of view of 90
// degrees puts the side planes at 45 degrees, which keeps the distances in the tests easy to work
// out.
class LightCullingTest : public CameraCullingTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the camera used below belongs to it.
        CameraCullingTest::SetUp();
        InstallLightingRenderLoop();
        // Recorded before a test makes its lights, so that TearDown destroys exactly what was
        // created afterwards.
        m_LightsBefore = LiveInstanceIDs();
        camera->SetFov(90.0f);
        camera->SetNear(0.1f);
        camera->SetFar(100.0f);
    }
    void TearDown() override
    {
        // Lights go while the base fixture is still up.
        DestroyObjectsCreatedSince(m_LightsBefore);
        CameraCullingTest::TearDown();
    }

    // Light culling on an output of the camera's culling planes.
    void CullLights(CullingOutput& output)
    {
        // The planes must be in the output before the lights are culled against them. Calling the
        // two steps directly leaves out the rest of Camera::Cull.
        camera->CalculateCullingParameters(output.sceneCullingParameters);
        CullLightsForCamera(output, *camera);
    }

    std::vector<InstanceID> m_LightsBefore;
};

// One over the square root of 2: the x and z parts of a unit vector at right angles to a 45 degree
// side plane.
const float kInvSqrt2 = 0.70710678f;
}

TEST_F(LightCullingTest, NoLightsGiveNoRecordsAndNoJob)
{
    CullingOutput output;
    CullLights(output);
    // With no light at all the pointer stays null. When lights exist but are culled, it is set and
    // its list is empty, as in SpheresFarBehindAPlaneAreCulled.
    EXPECT_EQ(nullptr, output.activeLights);
    // The full cull goes over the same output and must leave neither a fence nor light offsets
    // behind.
    camera->Cull(output);
    EXPECT_EQ(nullptr, output.activeLights);
    EXPECT_TRUE(output.forwardLightListsFence.IsEmpty());
    EXPECT_TRUE(output.forwardLightOffsets.empty());
}

TEST_F(LightCullingTest, RecordsComeMainDirectionalSpotPointThenOffscreenSpotAndPoint)
{
    // Made first but expected last, so the records can't simply follow the order of creation. The
    // point lies 3 behind the left plane: (-7.1213 + 2.8787) x 0.7071 = -3.
    Light* offscreenPoint = MakeTestLight(kLightPoint, Vector3f(-7.1213f, 0.0f, 2.8787f));
    offscreenPoint->GetWritableLightData().range = 2.0f;
    offscreenPoint->Precalc();
    Light* visiblePoint = MakeTestLight(kLightPoint, Vector3f(0, 0, 10));
    Light* first = MakeTestLight(kLightDirectional);
    Light* unimportant = MakeTestLight(kLightDirectional);
    // Eight times the intensity of its neighbours doesn't make it the main light, as its render
    // mode rules it out. It is still recorded, in list order after the main one.
    unimportant->GetWritableLightData().renderMode = kLightRenderModeNotImportant;
    unimportant->SetIntensity(8.0f);
    Light* second = MakeTestLight(kLightDirectional);
    Light* visibleSpot = MakeTestLight(kLightSpot, Vector3f(0, 0, 5));
    // A spot light behind the camera facing away: its pyramid lies behind
    // the near plane, though its sphere reaches the frustum.
    Light* clippedSpot = MakeTestLight(kLightSpot, Vector3f(0, 0, -0.5f), Vector3f(0, 0, -1));
    clippedSpot->GetWritableLightData().range = 3.0f;
    clippedSpot->Precalc();

    CullingOutput output;
    CullLights(output);
    // ASSERT, because the reference below would otherwise be taken from a null pointer.
    ASSERT_NE(nullptr, output.activeLights);
    const ActiveLights& active = *output.activeLights;
    ASSERT_EQ(7u, active.lights.size());
    EXPECT_TRUE(active.hasMainLight);
    // The main light is counted among the three, so the five counts add up to the seven records.
    EXPECT_EQ(3u, active.numDirLights);
    EXPECT_EQ(1u, active.numSpotLights);
    EXPECT_EQ(1u, active.numPointLights);
    EXPECT_EQ(1u, active.numOffScreenSpotLights);
    EXPECT_EQ(1u, active.numOffScreenPointLights);
    const Light* expected[] = {first, unimportant, second, visibleSpot, visiblePoint, clippedSpot, offscreenPoint};
    // Records hold data blocks and not Light pointers, so lights are matched by the owner's ID.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(expected[i]->GetLightData().ownerInstanceID, active.lights[i].light->ownerInstanceID) << i;
    // Its sphere reaches the frustum, so there is no fade, even though it lights nothing in view.
    EXPECT_EQ(1.0f, active.lights[5].fade);
    EXPECT_EQ(0, active.lights[5].isLitInView);
    // The fade falls from 1 at one range behind a plane to 0 at two ranges. At distance 3 with
    // range 2 that is (4 - 3) / 2 = 0.5.
    EXPECT_NEAR(0.5f, active.lights[6].fade, 1e-4f);
    EXPECT_EQ(1, active.lights[6].isOffscreen);

    // The held blocks keep the values of the cull.
    second->SetColor(ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), active.lights[2].light->color);
}

TEST_F(LightCullingTest, SpheresFarBehindAPlaneAreCulled)
{
    // 4 behind the left plane with range 2: at twice the range.
    const Vector3f onPlane(-5.0f, 0.0f, 5.0f);
    // Exactly where the fade reaches 0, so the light gets no record, not even as an offscreen one.
    Light* culled = MakeTestLight(kLightPoint, onPlane - Vector3f(kInvSqrt2, 0, kInvSqrt2) * 4.0f);
    culled->GetWritableLightData().range = 2.0f;
    culled->Precalc();
    CullingOutput output;
    CullLights(output);
    ASSERT_NE(nullptr, output.activeLights);
    EXPECT_TRUE(output.activeLights->lights.empty());
}

TEST_F(LightCullingTest, APointLightsRectangleIsItsProjectedCube)
{
    MakeTestLight(kLightPoint, Vector3f(0, 0, 10))->GetWritableLightData().range = 1.0f;
    // The range was written directly, so the derived values need a Precalc. The test's only light
    // is the first node of the manager's list.
    GetLightManager().begin()->light->Precalc();
    CullingOutput output;
    CullLights(output);
    ASSERT_EQ(1u, output.activeLights->lights.size());
    const ActiveLight& record = output.activeLights->lights[0];
    // The cube's near face, at depth 9, gives the widest outline: 1/9 to each side in a view
    // running from -1 to 1. That is 0.5 - 0.5/9 = 0.4444 for the edge and 1/9 = 0.1111 for the
    // size.
    EXPECT_NEAR(0.4444f, record.screenRect.x, 1e-4f);
    EXPECT_NEAR(0.4444f, record.screenRect.y, 1e-4f);
    EXPECT_NEAR(0.1111f, record.screenRect.width, 1e-4f);
    EXPECT_NEAR(0.1111f, record.screenRect.height, 1e-4f);
    EXPECT_EQ(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), record.bounds);
    EXPECT_EQ(1, record.isLitInView);
    EXPECT_EQ(0, record.crossesNearPlane);
}

TEST_F(LightCullingTest, IrrelevantLightsAndMixedLightsBeyondTheShadowDistance)
{
    // This light and the next three each fail for one reason: area type, empty culling mask,
    // intensity just under a thousandth, and baked-only light that is already lightmapped.
    MakeTestLight(kLightArea, Vector3f(0, 0, 10));
    MakeTestLight(kLightPoint, Vector3f(0, 0, 10))->GetWritableLightData().cullingMask = 0;
    MakeTestLight(kLightPoint, Vector3f(0, 0, 10))->SetIntensity(0.0009f);
    Light* baked = MakeTestLight(kLightPoint, Vector3f(0, 0, 10));
    baked->GetWritableLightData().actuallyLightmapped = 1;
    baked->GetWritableLightData().lightmapping = kLightmappingBakedOnly;
    Light* mixed = MakeTestLight(kLightPoint, Vector3f(0, 0, 80));
    mixed->GetWritableLightData().actuallyLightmapped = 1;
    mixed->GetWritableLightData().lightmapping = kLightmappingMixed;
    // The quality level's shadow distance ends before the mixed light.
    QualitySettings* quality = ProduceLoose<QualitySettings>();
    quality->SetShadowDistance(40.0f);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    // The camera leaves out layer 0 and the lights are cut down to layers 0 and 1, so layer 1
    // alone links them. The mask of 0 set above stays 0.
    camera->SetCullingMask(~1u);
    for (LightListNode* node = GetLightManager().begin(); node != GetLightManager().end(); node = node->next)
        node->light->GetWritableLightData().cullingMask &= 1u | 2u;

    CullingOutput output;
    CullLights(output);
    // Cleared before the ASSERTs, since a failing one returns at once and would leave the context
    // pointing at this test's settings.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    ASSERT_NE(nullptr, output.activeLights);
    // Only the mixed light remains, beyond the shadow distance: not lit.
    ASSERT_EQ(1u, output.activeLights->lights.size());
    const ActiveLight& record = output.activeLights->lights[0];
    EXPECT_EQ(kLightmappingStateMixed, record.lightmappingState);
    EXPECT_EQ(0, record.castsShadowsInView);
    EXPECT_EQ(0, record.isLitInView);
    // A light that isn't lit in view gets an empty rectangle, not one for the whole screen.
    EXPECT_EQ(Rectf(0, 0, 0, 0), record.screenRect);
}

TEST_F(LightCullingTest, ResultsEndWithTheOutputEvenWhenTheLightIsChangedOrGone)
{
    Light* light = MakeTestLight(kLightPoint, Vector3f(0, 0, 10));
    SharedLightData* block = light->AcquireLightData();
    {
        CullingOutput output;
        camera->Cull(output);
        ASSERT_NE(nullptr, output.activeLights);
        // One reference each for the light, this test and the culling output.
        EXPECT_EQ(3, block->GetRefCount());
        // The light goes while the output still lives. Its reference ends here, the output's at
        // the closing brace, and the count of 1 below is the test's own.
        DestroyHierarchy(&light->GetGameObject());
    }
    EXPECT_EQ(1, block->GetRefCount());
    block->Release();
}
