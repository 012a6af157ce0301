// Stereo rendering with a VR device double: which eyes render with which
// matrices, single-pass culling, the culling projection, and the camera put
// back afterwards (also without a device, when nothing renders).
#include <vector>

#include "Runtime/Modules/ModuleInterfaces.h"
#include "tests/Camera/RenderTestSupport.h"

namespace
{
// Two eyes whose view matrices differ in their translation; records the
// calls and the camera's matrices at each finished eye.
class StereoDeviceDouble : public IVRDevice
{
public:
    bool IsActive() const override { return true; }
    bool IsStereo() const override { return true; }
    bool HasEyeMatrices(int32_t) const override { return true; }
    // The x translation identifies the eye: 0.1 for eye 0, -0.1 for eye 1. EyeFinished reads the
    // same element, row 0 column 3, back from the camera.
    void GetEyeViewMatrix(int32_t eye, float* out16) const override
    {
        Matrix4x4f view;
        view.SetTranslate(Vector3f(eye == 0 ? 0.1f : -0.1f, 0.0f, 0.0f));
        std::copy(view.m_Data, view.m_Data + 16, out16);
    }
    void GetEyeProjectionMatrix(int32_t, float* out16) const override
    {
        std::copy(projection.m_Data, projection.m_Data + 16, out16);
    }
    void GetSinglePassCullingMatrices(float* view16, float* projection16) const override
    {
        ++singlePassCullings;
        Matrix4x4f view;
        view.SetIdentity();
        std::copy(view.m_Data, view.m_Data + 16, view16);
        std::copy(projection.m_Data, projection.m_Data + 16, projection16);
    }
    void BeginCamera(Camera&) override { calls.push_back("begin"); }
    void SetActiveEye(int32_t eye) override { calls.push_back("eye " + std::to_string(eye)); }
    // The matrices must be sampled here, while the camera still carries the eye's values; after
    // StereoRender they have been put back.
    void EyeFinished(int32_t eye) override
    {
        calls.push_back("finished " + std::to_string(eye));
        views.push_back(camera->GetWorldToCameraMatrix().Get(0, 3));
        cullingX.push_back(camera->GetCullingProjectionMatrix().Get(2, 0));
    }
    void EndCamera(Camera&) override { calls.push_back("end"); }

    Camera* camera = nullptr;
    Matrix4x4f projection;
    // Mutable because the interface's getter that counts is const.
    mutable int32_t singlePassCullings = 0;
    std::vector<std::string> calls;
    std::vector<float> views;
    std::vector<float> cullingX;
};

class StereoRenderTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        vr.camera = camera;
        // Both eyes share the camera's own projection unless a test alters this copy.
        vr.projection = camera->GetProjectionMatrix();
    }
    void TearDown() override
    {
        // The device is a member of the fixture, so it is unregistered before it goes away and
        // before the base tears down the camera.
        SetVRDevice(nullptr);
        CameraRenderTest::TearDown();
    }
    StereoDeviceDouble vr;
};

bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return std::equal(a.m_Data, a.m_Data + 16, b.m_Data);
}
}

TEST_F(StereoRenderTest, TheTargetEyeMaskChoosesTheEyesAndMirrorModeCullsOnce)
{
    SetVRDevice(&vr);
    struct Case
    {
        int32_t targetEye;
        bool mirror;
        std::vector<std::string> calls;
        int32_t singlePass;
    };
    // Bit 0 of the mask selects eye 0 and bit 1 eye 1, so 3 renders both. Single-pass matrices are
    // requested once for both eyes and not at all for one. Mirror mode still requests them but
    // renders only eye 0. In each row eye 0 is made active again before the end.
    const Case cases[] = {
        {1, false, {"begin", "eye 0", "finished 0", "eye 0", "end"}, 0},
        {2, false, {"begin", "eye 1", "finished 1", "eye 0", "end"}, 0},
        {3, false, {"begin", "eye 0", "finished 0", "eye 1", "finished 1", "eye 0", "end"}, 1},
        {3, true, {"begin", "eye 0", "finished 0", "eye 0", "end"}, 1},
    };
    for (const Case& c : cases)
    {
        camera->SetTargetEye(c.targetEye);
        camera->SetStereoMirrorMode(c.mirror);
        // The recorder adds up over renders, so it is emptied for each row.
        vr.calls.clear();
        vr.views.clear();
        vr.singlePassCullings = 0;
        camera->StereoRender(2);
        EXPECT_EQ(c.calls, vr.calls) << c.targetEye << (c.mirror ? " mirror" : "");
        EXPECT_EQ(c.singlePass, vr.singlePassCullings) << c.targetEye;
        EXPECT_FALSE(camera->GetIsRenderingStereo());
    }
    // Each eye rendered with its own view matrix.
    camera->SetTargetEye(3);
    camera->SetStereoMirrorMode(false);
    vr.views.clear();
    camera->StereoRender(2);
    EXPECT_EQ((std::vector<float>{0.1f, -0.1f}), vr.views);
}

TEST_F(StereoRenderTest, AnObliqueEyeProjectionIsNotTheCullingProjectionAndTheCameraIsPutBack)
{
    // Taken before any stereo render, as the reference for both halves of the test.
    const Matrix4x4f viewBefore = camera->GetWorldToCameraMatrix();
    const Matrix4x4f projectionBefore = camera->GetProjectionMatrix();
    // Without a device: nothing rendered, nothing changed.
    camera->StereoRender(2);
    EXPECT_FALSE(camera->GetIsRenderingStereo());
    EXPECT_TRUE(draws.empty());
    EXPECT_TRUE(SameMatrix(viewBefore, camera->GetWorldToCameraMatrix()));

    SetVRDevice(&vr);
    // This element skews the frustum sideways. The eye renders with 0.1 here, while the culling
    // projection recorded at the end of the eye must hold 0 in the same place.
    vr.projection.Get(2, 0) = 0.1f;
    camera->SetTargetEye(1);
    camera->StereoRender(2);
    ASSERT_EQ(1u, vr.cullingX.size());
    EXPECT_EQ(0.0f, vr.cullingX[0]);
    EXPECT_FALSE(camera->GetIsRenderingStereo());
    EXPECT_TRUE(SameMatrix(viewBefore, camera->GetWorldToCameraMatrix()));
    EXPECT_TRUE(SameMatrix(projectionBefore, camera->GetProjectionMatrix()));
    // Equal matrices are not enough: restoring the projection by setting it explicitly could leave
    // the same numbers but a camera that no longer reports it as implicit.
    EXPECT_TRUE(camera->IsProjectionImplicit());
}
