/*
 * Checks a camera's conversions between screen, viewport, camera and world space, and that
 * destroying the camera removes its LOD data. The fixture supplies a screen manager of fixed size
 * through a factory, then builds a camera with a known pose and clip distances, so expected values
 * can be worked out by hand. Tests compare results with the transform's forward axis or convert a
 * point there and back.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Settings/GraphicsSettingsSeam.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
class ConversionScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 200; }
    int32_t GetHeight() const override { return 100; }
    bool IsStereoscopic() const override { return false; }
};

ScreenManager* MakeConversionScreen()
{
    return TAVIX_NEW(ConversionScreen, kMemManager)();
}

// A camera on a 200 x 100 screen at (1, 2, 3), turned 30 degrees about y so
// no axis lines up by accident; near 0.5, far 100.
class CameraConversionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(nullptr, GetScreenManagerPtr());
        // The factory has to be in place before InitScreenManager, which is expected to build the
        // screen manager through it. The check above makes sure that no earlier manager is still
        // there.
        SetScreenManagerFactory(&MakeConversionScreen);
        InitScreenManager();
        Seam<CameraSeams>() = CameraSeams{};
        go = CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
        camera = go->QueryComponent<Camera>();
        ASSERT_NE(nullptr, camera);
        Transform& transform = go->GetTransform();
        transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        // The Euler angles are given in radians, so 30 degrees becomes about 0.5236.
        transform.SetRotation(EulerToQuaternion(Vector3f(0.0f, 30.0f * 3.14159265f / 180.0f, 0.0f)));
        camera->SetNear(0.5f);
        camera->SetFar(100.0f);
    }
    void TearDown() override
    {
        // A test that destroys the camera's object itself sets go to null. Otherwise the object is
        // destroyed here, while the screen manager still exists.
        if (go != nullptr)
            DestroyHierarchy(go);
        Seam<CameraSeams>() = CameraSeams{};
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
    }

    Vector3f Forward() const { return go->GetTransform().TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)); }

    GameObject* go = nullptr;
    Camera* camera = nullptr;
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
}

TEST_F(CameraConversionTest, ViewportCentreCastsARayAlongTheForwardAxis)
{
    Ray ray = camera->ScreenPointToRay(Vector2f(100.0f, 50.0f));
    ExpectNear(Forward(), ray.GetDirection());
    // The ray starts on the near plane.
    ExpectNear(Vector3f(1.0f, 2.0f, 3.0f) + Forward() * 0.5f, ray.GetOrigin());

    camera->SetOrthographic(true);
    // An off-centre pixel is used on purpose: in an orthographic view the rays are parallel, so
    // the direction is still the forward axis.
    Ray ortho = camera->ScreenPointToRay(Vector2f(10.0f, 90.0f));
    ExpectNear(Forward(), ortho.GetDirection());
}

TEST_F(CameraConversionTest, PointsBehindProjectWithNegativeDepth)
{
    // Five units against the forward axis give a depth of -5. The conversion still reports
    // success, so callers must look at the sign of z to recognise a point behind the camera.
    Vector3f behind = Vector3f(1.0f, 2.0f, 3.0f) - Forward() * 5.0f;
    bool success = false;
    Vector3f screen = camera->WorldToScreenPoint(behind, &success);
    EXPECT_TRUE(success);
    EXPECT_NEAR(-5.0f, screen.z, 1e-3f);
    // A point on the camera itself has no projection.
    camera->WorldToScreenPoint(Vector3f(1.0f, 2.0f, 3.0f), &success);
    EXPECT_FALSE(success);
}

TEST_F(CameraConversionTest, ScreenAndWorldRoundTripInBothProjections)
{
    for (bool ortho : {false, true})
    {
        camera->SetOrthographic(ortho);
        // The pixel lies off both centre lines, so a swapped or mirrored axis would show. The sum
        // below is the dot product of the offset from the camera with the forward axis, which is
        // the depth.
        Vector3f world = camera->ScreenToWorldPoint(Vector3f(30.0f, 70.0f, 0.5f));
        // Depth near lands on the near plane.
        EXPECT_NEAR(0.5f, (world.x - 1.0f) * Forward().x + (world.y - 2.0f) * Forward().y + (world.z - 3.0f) * Forward().z,
                    1e-3f)
            << ortho;
        ExpectNear(Vector3f(30.0f, 70.0f, 0.5f), camera->WorldToScreenPoint(world));
        Vector3f far = camera->ViewportToWorldPoint(Vector3f(0.25f, 0.75f, 40.0f));
        ExpectNear(Vector3f(0.25f, 0.75f, 40.0f), camera->WorldToViewportPoint(far), 1e-2f);
    }
}

TEST_F(CameraConversionTest, ViewportToCameraPointKeepsTheDepth)
{
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(5.0f);
    // The orthographic size is half the view's height. With the 200 x 100 screen the aspect is 2,
    // so the top right corner lies at x = 5 * 2 = 10 and y = 5, while z passes through unchanged.
    Vector3f corner = camera->ViewportToCameraPoint(Vector3f(1.0f, 1.0f, 7.0f));
    EXPECT_NEAR(10.0f, corner.x, 1e-3f);
    EXPECT_NEAR(5.0f, corner.y, 1e-3f);
    EXPECT_EQ(7.0f, corner.z);
}

TEST_F(CameraConversionTest, DestroyingTheCameraDropsItsLODData)
{
    LODGroupManager* manager = GetLODGroupManager();
    ASSERT_NE(nullptr, manager);
    dynamic_array<LODGroupManager*> managers;
    CollectLODGroupManagers(*camera, managers, false);
    ASSERT_EQ(1u, managers.size());
    EXPECT_EQ(manager, managers[0]);
    // The quality level's LOD settings reach the manager.
    const SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
    ASSERT_NE(nullptr, hooks.setLODBias);
    ASSERT_NE(nullptr, hooks.setMaximumLODLevel);
    hooks.setLODBias(2.5f);
    hooks.setMaximumLODLevel(3);
    EXPECT_EQ(2.5f, manager->lodBias);
    EXPECT_EQ(3, manager->maximumLODLevel);
    // The hooks write to a manager that this test did not create, so the bias and level are set to
    // 1 and 0 again before going on.
    hooks.setLODBias(1.0f);
    hooks.setMaximumLODLevel(0);
    const int32_t before = manager->GetCameraDataCount();
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    int32_t count = 0;
    // The first LOD calculation for this camera adds one camera record to the manager, which the
    // destruction below must take away again.
    manager->CalculateLODMasks(CameraLODParameters{}, camera, 0.016f, masks, fades, count);
    EXPECT_EQ(before + 1, manager->GetCameraDataCount());
    DestroyHierarchy(go);
    go = nullptr;
    EXPECT_EQ(before, manager->GetCameraDataCount());
}
