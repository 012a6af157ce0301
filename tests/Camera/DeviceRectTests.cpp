/*
 * Checks rectangle rounding and clipping, the half-texel shift of a projection, and the camera
 * clip planes a device holds. The rectangle tests are pure value checks, while the half-texel test
 * switches a flag in the shared graphics caps and puts it back. The matrix scopes take no device
 * argument, so the fixture makes its own recording device current before each test and clears it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"

TEST(DeviceRects, RectfToRectIntRoundsCornersAndKeepsSharedEdges)
{
    struct Case
    {
        Rectf in;
        RectInt out;
    };
    // Both corners are rounded and the size is their difference, so neighbours that share an edge
    // still share it afterwards. In the last case 99.5 goes to 100 and the right edge 199.5 to
    // 200, giving width 100; in the second, -0.6 and 0.4 go to -1 and 0, giving width 1.
    const Case cases[] = {
        {Rectf(0.5f, 0.5f, 10.2f, 10.2f), RectInt(1, 1, 10, 10)},
        {Rectf(-0.6f, 0.0f, 1.0f, 1.0f), RectInt(-1, 0, 1, 1)},
        {Rectf(0.0f, 0.0f, 0.4f, 0.4f), RectInt(0, 0, 0, 0)},
        {Rectf(99.5f, 0.0f, 100.0f, 50.0f), RectInt(100, 0, 100, 50)},
    };
    for (const Case& c : cases)
    {
        RectInt r = RectfToRectInt(c.in);
        EXPECT_EQ(c.out.x, r.x) << c.in.x;
        EXPECT_EQ(c.out.y, r.y) << c.in.y;
        EXPECT_EQ(c.out.width, r.width) << c.in.x;
        EXPECT_EQ(c.out.height, r.height) << c.in.y;
    }
}

TEST(DeviceRects, RectfClipToRectGivesEmptySizesWithoutOverlap)
{
    Rectf inside = RectfClipToRect(Rectf(-5.0f, 2.0f, 10.0f, 100.0f), Rectf(0.0f, 0.0f, 20.0f, 50.0f));
    EXPECT_EQ(5.0f, inside.width);
    EXPECT_EQ(0.0f, inside.x);
    EXPECT_EQ(48.0f, inside.height);
    // Only x misses the target here (30..35 against 0..20), so the width stops at zero instead of
    // going negative, while the height keeps its 5.
    Rectf apart = RectfClipToRect(Rectf(30.0f, 0.0f, 5.0f, 5.0f), Rectf(0.0f, 0.0f, 20.0f, 50.0f));
    EXPECT_EQ(0.0f, apart.width);
    EXPECT_EQ(5.0f, apart.height);
}

TEST(DeviceRects, HalfTexelOffsetOnlyWhereTheDeviceNeedsIt)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared, so the flag must go back at the end; a failed EXPECT does not leave the
    // test, so that line is still reached.
    const bool saved = caps.needsHalfTexelOffset;
    Matrix4x4f base = GetOrthoMatrixForRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));

    caps.needsHalfTexelOffset = false;
    Matrix4x4f untouched = base;
    ApplyHalfTexelOffset(false, untouched, true);
    EXPECT_TRUE(CompareApproximately(base, untouched, 0.0f));

    caps.needsHalfTexelOffset = true;
    struct Case
    {
        bool invertY;
        bool backBuffer;
        float ySign;
    };
    // The y shift changes sign exactly when invertY and backBuffer differ; x is shifted the same
    // way in all four combinations.
    for (Case c : {Case{false, false, 0.5f}, Case{false, true, -0.5f}, Case{true, true, 0.5f}, Case{true, false, -0.5f}})
    {
        Matrix4x4f m = base;
        ApplyHalfTexelOffset(c.invertY, m, c.backBuffer);
        EXPECT_FLOAT_EQ(base.Get(0, 3) - 0.5f * base.Get(0, 0), m.Get(0, 3));
        EXPECT_FLOAT_EQ(base.Get(1, 3) - c.ySign * base.Get(1, 1), m.Get(1, 3)) << c.invertY << c.backBuffer;
    }
    caps.needsHalfTexelOffset = saved;
}

namespace
{
bool Near(const Vector4f& a, const Vector4f& b)
{
    return std::fabs(a.x - b.x) <= 1e-5f && std::fabs(a.y - b.y) <= 1e-5f && std::fabs(a.z - b.z) <= 1e-5f &&
           std::fabs(a.w - b.w) <= 1e-5f;
}

// A recording device as the current device for the scope of a test.
class DeviceClipPlanesTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&device); }
    void TearDown() override { SetGfxDevice(nullptr); }

    Vector4f ClipPlane(int32_t index)
    {
        // Relies on the six plane parameters having consecutive enum values.
        return device.GetBuiltinParamValues().GetVectorParam(
            static_cast<BuiltinShaderVectorParam>(kShaderVecCameraWorldClipPlanes0 + index));
    }
    void ExpectPlanes(const Vector4f (&expected)[6], const char* note)
    {
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_TRUE(Near(expected[i], ClipPlane(i))) << note << ": plane " << i;
    }

    RecordingGfxDevice device;
};

TEST_F(DeviceClipPlanesTest, WorldClipPlanesFollowTheViewAndAreRestoredByTheScopes)
{
    // Identity projection, view moving the world 2 along +x: the visible box
    // is x in [-3, -1], y and z in [-1, 1]; planes are (normal, distance).
    Matrix4x4f view;
    view.SetTranslate(Vector3f(2.0f, 0.0f, 0.0f));
    device.SetProjectionMatrix(Matrix4x4f::identity());
    device.SetViewMatrix(view);
    SetCameraWorldClipPlanes(device);
    // A point is inside when the dot product with the normal plus the distance is not negative: x
    // = -2 gives 1 for both x planes.
    const Vector4f shifted[6] = {{1, 0, 0, 3},  {-1, 0, 0, -1}, {0, 1, 0, 1},
                                 {0, -1, 0, 1}, {0, 0, 1, 1},   {0, 0, -1, 1}};
    ExpectPlanes(shifted, "shifted view");

    // Both scopes put the matrices back and the planes with them.
    const Matrix4x4f wide = GetOrthoMatrixForRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
    {
        DeviceMatricesScope scope;
        device.SetViewMatrix(Matrix4x4f::identity());
        device.SetProjectionMatrix(wide);
        SetCameraWorldClipPlanes(device);
        // Shows that the planes really changed inside the scope, so the check after it cannot pass
        // on untouched values.
        EXPECT_FALSE(Near(shifted[0], ClipPlane(0)));
    }
    ExpectPlanes(shifted, "after the matrices scope");
    EXPECT_TRUE(CompareApproximately(view, device.GetViewMatrix(), 0.0f));
    {
        DeviceViewProjectionMatricesScope scope;
        device.SetViewMatrix(Matrix4x4f::identity());
        device.SetProjectionMatrix(wide);
        SetCameraWorldClipPlanes(device);
    }
    ExpectPlanes(shifted, "after the view-projection scope");
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity(), device.GetProjectionMatrix(), 0.0f));
}
}
