/*
 * Checks the camera's own state without rendering anything: viewport and aspect, matrices, path
 * choice, validity, stereo, targets and displays. Each test gets a new camera on a 200 x 100
 * screen from the fixture, changes it through its setters and reads the derived values back.
 * Matrices are compared with a second implementation in double precision, written out below. Calls
 * that would leave the camera go through seam functions, which the fixture empties before and
 * after each test and which single tests fill with counters. Screen size, stereo state and
 * counters are static, so they have to be reset before use.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
// Answers from static members, so a test can change the screen without access to the instance that
// the factory made.
class TestScreenManager : public ScreenManager
{
public:
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    bool IsStereoscopic() const override { return stereoscopic; }

    static int32_t width;
    static int32_t height;
    static bool stereoscopic;
};
// Width is twice the height, which gives an implicit aspect of 2 for a full viewport. Several
// expected values below rest on that.
int32_t TestScreenManager::width = 200;
int32_t TestScreenManager::height = 100;
bool TestScreenManager::stereoscopic = false;

ScreenManager* MakeTestScreenManager()
{
    return TAVIX_NEW(TestScreenManager, kMemManager)();
}

// A camera on a fresh game object, a 200 x 100 screen, no seams filled.
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture installs and later releases its own screen manager, so none may exist yet.
        ASSERT_EQ(nullptr, GetScreenManagerPtr());
        TestScreenManager::width = 200;
        TestScreenManager::height = 100;
        TestScreenManager::stereoscopic = false;
        // The factory has to be in place before InitScreenManager, which uses it to make the
        // manager.
        SetScreenManagerFactory(&MakeTestScreenManager);
        InitScreenManager();
        // Clears entries another suite may have filled, before creating the camera can call any of
        // them.
        Seam<CameraSeams>() = CameraSeams{};
        go = CreateGameObjectWithComponents("Main Camera", "Transform", "Camera", nullptr);
        camera = go->QueryComponent<Camera>();
        ASSERT_NE(nullptr, camera);
    }
    void TearDown() override
    {
        // The camera may still have one of the textures as its target, so it is destroyed first
        // and the textures after it.
        DestroyHierarchy(go);
        for (RenderTexture* texture : textures)
            Object::DestroySingleObject(texture);
        Seam<CameraSeams>() = CameraSeams{};
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
    }

    // The fixture keeps ownership: each texture is listed here and destroyed in TearDown, so tests
    // must not destroy it themselves.
    RenderTexture* MakeTexture(int32_t width, int32_t height)
    {
        RenderTexture* texture =
            static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        textures.push_back(texture);
        return texture;
    }

    GameObject* go = nullptr;
    Camera* camera = nullptr;
    std::vector<RenderTexture*> textures;
};

// What the render-manager seam entries saw.
struct Calls
{
    // Static because the seam entries are lambdas without captures and have no other place to
    // count.
    static inline int added = 0, removed = 0, setCurrent = 0;
    static inline Camera* current = nullptr;
};

void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

// Column-major 4x4 in double precision.
struct Matrix4d
{
    double m[16] = {};
    // Stored column by column, the same order as Matrix4x4f::GetPtr(), so both can be compared
    // element by element. At(0, 3), the x translation, is m[12].
    double& At(int row, int column) { return m[row + column * 4]; }
    double At(int row, int column) const { return m[row + column * 4]; }
};

// Computes a x b, so b acts first on a column vector. The sums rely on r starting out as zero.
Matrix4d Multiply(const Matrix4d& a, const Matrix4d& b)
{
    Matrix4d r;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                r.At(row, column) += a.At(row, k) * b.At(k, column);
    return r;
}

// Scale(1, 1, -1) x the inverse of the rotation and translation.
Matrix4d ReferenceView(const Quaternionf& q, const Vector3f& p)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double rotation[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                                   {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                                   {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    Matrix4d view;
    for (int row = 0; row < 3; ++row)
    {
        // Negates the whole third row, as the camera looks along negative z in view space.
        const double sign = row == 2 ? -1.0 : 1.0;
        double translation = 0.0;
        for (int column = 0; column < 3; ++column)
        {
            // The indices are swapped: the inverse of a rotation is its transpose. The translation
            // is then minus the transpose times p. Without rotation, p = (1, 2, 3) gives (-1, -2,
            // 3), the last one positive because of the sign.
            view.At(row, column) = sign * rotation[column][row];
            translation -= rotation[column][row] * (column == 0 ? p.x : column == 1 ? p.y : p.z);
        }
        view.At(row, 3) = sign * translation;
    }
    view.At(3, 3) = 1.0;
    return view;
}

Matrix4d ReferencePerspective(double fovDegrees, double aspect, double n, double f)
{
    Matrix4d p;
    // Dividing by 360 and not by 180 halves the angle while turning it into radians: a field of
    // view of 50 degrees uses the cotangent of 25.
    const double cotangent = 1.0 / std::tan(fovDegrees * 3.14159265358979323846 / 360.0);
    p.At(0, 0) = cotangent / aspect;
    p.At(1, 1) = cotangent;
    // These two entries take a depth of -n to -1 and of -f to 1 after the division by w, which the
    // -1 in the last row sets to the distance in front of the camera.
    p.At(2, 2) = (n + f) / (n - f);
    p.At(2, 3) = 2.0 * n * f / (n - f);
    p.At(3, 2) = -1.0;
    return p;
}

Matrix4d ReferenceOrtho(double halfWidth, double halfHeight, double n, double f)
{
    Matrix4d p;
    p.At(0, 0) = 1.0 / halfWidth;
    p.At(1, 1) = 1.0 / halfHeight;
    // Maps the same depth range to -1..1 as the perspective matrix, but linearly; w stays 1, so no
    // division takes part.
    p.At(2, 2) = -2.0 / (f - n);
    p.At(2, 3) = -(f + n) / (f - n);
    p.At(3, 3) = 1.0;
    return p;
}

void ExpectMatrixNear(const Matrix4d& expected, const Matrix4x4f& actual, const char* what)
{
    // The tolerance is absolute up to a magnitude of 1 and relative above it: 2e-5 for an element
    // of 0.5, 2e-4 for one of 10. The camera computes in floats, so large elements carry larger
    // errors.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.GetPtr()[i], 2e-5 * std::max(1.0, std::fabs(expected.m[i])))
            << what << " element " << i;
}
}

TEST_F(CameraTest, PixelViewportIsCutAtTheTargetsEdges)
{
    camera->SetTargetTexture(MakeTexture(100, 100));
    // On a 100 x 100 target this spans 50 to 150 in both directions. The cut at 100 leaves 50
    // pixels each way, so the aspect is 1.
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 1.0f, 1.0f));
    ExpectRect(Rectf(50, 50, 50, 50), camera->GetScreenViewportRect());
    EXPECT_FLOAT_EQ(1.0f, camera->GetAspect());

    // Spans -25 to 25 in x. The part left of the edge is removed from the width as well, leaving 0
    // to 25 and not a shifted 50.
    camera->SetNormalizedViewportRect(Rectf(-0.25f, 0.0f, 0.5f, 0.5f));
    ExpectRect(Rectf(0, 0, 25, 50), camera->GetScreenViewportRect());

    // Without a target the screen's size counts.
    camera->SetTargetTexture(nullptr);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    ExpectRect(Rectf(0, 0, 200, 100), camera->GetScreenViewportRect());
    EXPECT_FLOAT_EQ(2.0f, camera->GetAspect());
}

TEST_F(CameraTest, ImplicitAspectFollowsTheViewportAndAZeroHeightGivesOne)
{
    // A height of 0 would make width / height a division by zero; the aspect falls back to 1.
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(1.0f, camera->GetAspect());
    EXPECT_TRUE(camera->IsAspectImplicit());

    // A set aspect stays until ResetAspect.
    camera->SetAspect(3.0f);
    // Half of 200 by 100 is a square, so the implicit aspect would be 1. The 3 shows that the set
    // value holds, and ResetAspect then brings out the 1.
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(3.0f, camera->GetAspect());
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(1.0f, camera->GetAspect());
}

TEST_F(CameraTest, CheckConsistencyRepairsPathNearAndFar)
{
    struct Case { int32_t path; bool orthographic; float nearPlane, farPlane; int32_t path2; float near2, far2; };
    // Paths are held to -1..3, so 7 becomes 3 and -5 becomes -1. A perspective near plane is
    // raised to at least 0.01, while an orthographic one may be smaller or negative. Far must lie
    // at least 0.01 beyond near: -2 and -2 give -1.99, and 5 with 4 gives 5.01.
    const Case cases[] = {
        {7, false, 0.3f, 1000.0f, 3, 0.3f, 1000.0f},
        {-5, false, 0.3f, 1000.0f, -1, 0.3f, 1000.0f},
        {1, false, 0.001f, 1000.0f, 1, 0.01f, 1000.0f},
        {1, true, 0.001f, 1000.0f, 1, 0.001f, 1000.0f},
        {1, true, -2.0f, -2.0f, 1, -2.0f, -1.99f},
        {2, false, 5.0f, 4.0f, 2, 5.0f, 5.01f},
    };
    for (const Case& c : cases)
    {
        // The setters take the bad values as they are; the repair happens in CheckConsistency
        // alone.
        camera->SetRenderingPath(c.path);
        camera->SetOrthographic(c.orthographic);
        camera->SetNear(c.nearPlane);
        camera->SetFar(c.farPlane);
        camera->CheckConsistency();
        EXPECT_EQ(c.path2, camera->GetStoredRenderingPath()) << c.path;
        EXPECT_FLOAT_EQ(c.near2, camera->GetNear()) << c.nearPlane;
        EXPECT_FLOAT_EQ(c.far2, camera->GetFar()) << c.farPlane;
    }
}

TEST_F(CameraTest, MatricesEqualADoublePrecisionReference)
{
    const Vector3f position(1.5f, -2.0f, 7.25f);
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0.3f, -1.1f, 0.4f));
    go->GetTransform().SetPositionAndRotation(position, rotation);
    // Takes the rotation back from the transform and not from the local variable, so a rounding
    // made while storing it affects both sides alike.
    const Matrix4d view = ReferenceView(go->GetTransform().GetRotation(), position);
    ExpectMatrixNear(view, camera->GetWorldToCameraMatrix(), "view");

    camera->SetFov(50.0f);
    camera->SetNear(0.5f);
    camera->SetFar(300.0f);
    // The aspect of 2 comes from the 200 x 100 screen.
    const Matrix4d perspective = ReferencePerspective(50.0, 2.0, 0.5, 300.0);
    ExpectMatrixNear(perspective, camera->GetProjectionMatrix(), "perspective");
    ExpectMatrixNear(Multiply(perspective, view), camera->GetWorldToClipMatrix(), "perspective clip");

    camera->SetOrthographic(true);
    camera->SetOrthographicSize(4.0f);
    // The orthographic size is half the height: 4, times the aspect of 2, gives a half width of 8.
    const Matrix4d ortho = ReferenceOrtho(8.0, 4.0, 0.5, 300.0);
    ExpectMatrixNear(ortho, camera->GetProjectionMatrix(), "ortho");
    ExpectMatrixNear(Multiply(ortho, view), camera->GetWorldToClipMatrix(), "ortho clip");

    // Moving the transform reaches the cached matrices through "OnTransformChanged".
    const Vector3f moved(-3.0f, 0.5f, 2.0f);
    go->GetTransform().SetPosition(moved);
    // The clip matrix was already fetched above, so a stale cached copy would still hold the old
    // position and fail here.
    ExpectMatrixNear(Multiply(ortho, ReferenceView(go->GetTransform().GetRotation(), moved)),
                     camera->GetWorldToClipMatrix(), "moved clip");
}

TEST_F(CameraTest, CustomProjectionsAndTheirPlanes)
{
    // The fields differ from the planes in the custom matrix, 2 and 50, so each answer shows which
    // of the two it came from.
    camera->SetNear(0.3f);
    camera->SetFar(1000.0f);
    Matrix4x4f custom;
    custom.SetPerspective(60.0f, 1.5f, 2.0f, 50.0f);
    camera->SetProjectionMatrix(custom);
    EXPECT_NEAR(2.0f, camera->GetProjectionNear(), 1e-3f);
    // The wider tolerance has a reason. With a = (n + f) / (n - f) = -1.0833 and b = 2nf / (n - f)
    // = -4.1667, far is b / (a + 1). That divides by just -0.0833 and magnifies float error,
    // whereas near is b / (a - 1) with a divisor of -2.0833.
    EXPECT_NEAR(50.0f, camera->GetProjectionFar(), 0.05f);
    // The custom matrix survives changes of the fields.
    camera->SetFov(20.0f);
    EXPECT_TRUE(CompareApproximately(custom, camera->GetProjectionMatrix()));

    // An off-diagonal term: the fields answer.
    Matrix4x4f skewed = custom;
    skewed.Get(0, 1) = 0.25f;
    camera->SetProjectionMatrix(skewed);
    EXPECT_FLOAT_EQ(0.3f, camera->GetProjectionNear());
    EXPECT_FLOAT_EQ(1000.0f, camera->GetProjectionFar());

    camera->ResetProjectionMatrix();
    // After the reset the matrix follows the fields again, and near is once more the field's 0.3.
    EXPECT_TRUE(camera->IsProjectionImplicit());
    EXPECT_FLOAT_EQ(0.3f, camera->GetProjectionNear());
}

TEST_F(CameraTest, ObliqueProjectionKeepsTheCullingProjectionAndForcesForward)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global. The copy is put back at the end of the test so that later tests
    // see the values they expect.
    const GraphicsCaps saved = caps;
    caps.hasDeferredRenderLoop = true;
    caps.hasRenderTextures = true;
    camera->SetRenderingPath(kRenderPathDeferred);
    EXPECT_EQ(kRenderPathDeferred, camera->GetRenderingPath());

    const Matrix4x4f culling = camera->GetCullingProjectionMatrix();
    Matrix4x4f oblique = camera->GetProjectionMatrix();
    // A term in the third row tilts the near plane. Such a matrix is good for drawing but not for
    // culling, so the culling projection must stay as it was before.
    oblique.Get(2, 0) = 0.1f;
    camera->SetProjectionMatrix(oblique);
    EXPECT_TRUE(CompareApproximately(culling, camera->GetCullingProjectionMatrix()));
    EXPECT_EQ(kRenderPathForward, camera->GetRenderingPath());

    camera->ResetProjectionMatrix();
    // The projection is reset first, so the orthographic setting is now the one thing that rules
    // out deferred.
    camera->SetOrthographic(true);
    EXPECT_EQ(kRenderPathForward, camera->GetRenderingPath());
    // The reverse case: the camera is perspective again, but the device no longer has the deferred
    // loop.
    caps.hasDeferredRenderLoop = false;
    camera->SetOrthographic(false);
    EXPECT_EQ(kRenderPathForward, camera->GetRenderingPath());
    // Vertex lit needs no such support and comes back as requested, so the fallback to forward is
    // not applied to every path.
    camera->SetRenderingPath(kRenderPathVertexLit);
    EXPECT_EQ(kRenderPathVertexLit, camera->GetRenderingPath());
    caps = saved;
}

TEST_F(CameraTest, ValidityTable)
{
    struct Case { Rectf viewport; bool orthographic; float nearPlane, farPlane, fov, size; bool valid; };
    // The viewports are too thin, start at the right edge or end at the left one. Near equal to
    // far is refused, and so is a perspective near plane or field of view of 0. An orthographic
    // camera accepts a near plane of -1 and ignores a field of view of 0, but needs a size other
    // than 0.
    const Case cases[] = {
        {Rectf(0, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, true},
        {Rectf(0, 0, 0.00001f, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {Rectf(1, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {Rectf(-1, 0, 1, 1), false, 0.3f, 1000.0f, 60.0f, 5.0f, false},
        {Rectf(0, 0, 1, 1), false, 5.0f, 5.0f, 60.0f, 5.0f, false},
        {Rectf(0, 0, 1, 1), false, 0.0f, 10.0f, 60.0f, 5.0f, false},
        {Rectf(0, 0, 1, 1), false, 0.3f, 10.0f, 0.0f, 5.0f, false},
        {Rectf(0, 0, 1, 1), true, -1.0f, 10.0f, 0.0f, 5.0f, true},
        {Rectf(0, 0, 1, 1), true, 0.3f, 10.0f, 60.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        camera->SetNormalizedViewportRect(c.viewport);
        camera->SetOrthographic(c.orthographic);
        camera->SetNear(c.nearPlane);
        camera->SetFar(c.farPlane);
        camera->SetFov(c.fov);
        camera->SetOrthographicSize(c.size);
        // Prints the row's index on failure. It works because c is a reference into the array; a
        // copy would have an unrelated address.
        EXPECT_EQ(c.valid, camera->IsValidToRender()) << &c - cases;
    }
}

TEST_F(CameraTest, StereoNeedsAStereoRenderForATextureTarget)
{
    TestScreenManager::stereoscopic = true;
    // Without a target texture the screen's stereo state decides; with one, the camera must also
    // be marked as rendering in stereo.
    EXPECT_TRUE(camera->GetStereoEnabled());
    camera->SetTargetTexture(MakeTexture(64, 64));
    EXPECT_FALSE(camera->GetStereoEnabled());
    camera->SetIsRenderingStereo(true);
    EXPECT_TRUE(camera->GetStereoEnabled());
    camera->SetIsRenderingStereo(false);
    TestScreenManager::stereoscopic = false;
    camera->SetTargetTexture(nullptr);
    EXPECT_FALSE(camera->GetStereoEnabled());
}

TEST_F(CameraTest, ReleasedTargetFallsBackToTheBackBufferWithAnError)
{
    RenderTexture* texture = MakeTexture(32, 32);
    camera->SetTargetTexture(texture);
    ASSERT_EQ(texture->GetInstanceID(), camera->GetTargetTexture().GetInstanceID());

    LogCapture log;
    camera->OnRenderTextureReleased(nullptr, MakeTexture(8, 8)); // another texture: nothing
    EXPECT_EQ(texture->GetInstanceID(), camera->GetTargetTexture().GetInstanceID());
    camera->OnRenderTextureReleased(nullptr, texture);
    EXPECT_TRUE(camera->GetTargetTexture().IsNull());
    EXPECT_EQ(1, LogCapture::Count("Releasing render texture that is set as Camera.targetTexture!"));

    // A texture stored in a file stays the target, without its surfaces.
    texture->SetIsPersistent(true);
    camera->SetTargetTexture(texture);
    camera->OnRenderTextureReleased(nullptr, texture);
    EXPECT_EQ(texture->GetInstanceID(), camera->GetTargetTexture().GetInstanceID());
    EXPECT_EQ(nullptr, camera->GetTargetDepthSurface());
    // Still 1, the message from the first release. The capture covers the whole test, so a second
    // message would raise the count.
    EXPECT_EQ(1, LogCapture::Count("Releasing render texture"));
    // Turned back into an ordinary object before TearDown destroys it.
    texture->SetIsPersistent(false);
}

TEST_F(CameraTest, TargetChangeReentersTheRenderManagerAndKeepsTheCurrentCamera)
{
    // The counters are static and keep their values between tests, so they start from zero here.
    Calls::added = Calls::removed = Calls::setCurrent = 0;
    Calls::current = camera;
    CameraSeams& seams = Seam<CameraSeams>();
    seams.addToRenderManager = [](Camera&) { ++Calls::added; };
    seams.removeFromRenderManager = [](Camera&) { ++Calls::removed; };
    seams.getCurrentCamera = [] { return Calls::current; };
    seams.setCurrentCamera = [](Camera*) { ++Calls::setCurrent; };

    // A camera outside the manager would have nothing to re-enter, and the counts below would mean
    // nothing.
    ASSERT_TRUE(camera->IsAddedToManager());
    camera->SetTargetTexture(MakeTexture(16, 16));
    EXPECT_EQ(1, Calls::removed);
    EXPECT_EQ(1, Calls::added);
    // The seam still reports this camera as current, so the target change has to set it again
    // after taking it out and adding it back.
    EXPECT_EQ(1, Calls::setCurrent);
    // The same texture again changes nothing.
    camera->SetTargetTexture(camera->GetTargetTexture());
    EXPECT_EQ(1, Calls::added);
}

TEST_F(CameraTest, ACameraForAMissingDisplayDisablesItself)
{
    // With two displays the valid indices are 0 and 1, so 2 is the first one without a display.
    Seam<CameraSeams>().getDisplayCount = [] { return int32_t(2); };
    // Disabled first, because the check runs when the camera becomes enabled; changing the display
    // of an enabled camera would not go through that step.
    camera->SetEnabled(false);
    camera->SetTargetDisplay(1);
    camera->SetEnabled(true);
    EXPECT_TRUE(camera->GetEnabled());
    camera->SetEnabled(false);
    camera->SetTargetDisplay(2);
    camera->SetEnabled(true);
    EXPECT_FALSE(camera->GetEnabled());
}
