// A camera targeting a real render texture on the OpenGL ES device (Mesa):
// its pixel viewport, aspect and target surfaces come from the texture, and
// without one from the device's back buffer.
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
class CameraGLESTest : public DeviceDrawTest
{
};
}

TEST_F(CameraGLESTest, RenderTextureTargetGivesViewportAspectAndSurfaces)
{
    RenderTexture* texture =
        static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    // Unequal sides make a swapped width and height show up, and give the aspect 64 / 32 = 2
    // checked below. The size is set before Create, which makes the surfaces.
    texture->SetWidth(64);
    texture->SetHeight(32);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_TRUE(texture->Create());

    GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera* camera = go->QueryComponent<Camera>();
    // Stops the test here, since the lines below use the camera without a check.
    ASSERT_NE(nullptr, camera);
    camera->SetTargetTexture(texture);
    const Rectf viewport = camera->GetScreenViewportRect();
    EXPECT_FLOAT_EQ(0.0f, viewport.x);
    EXPECT_FLOAT_EQ(0.0f, viewport.y);
    EXPECT_FLOAT_EQ(64.0f, viewport.width);
    EXPECT_FLOAT_EQ(32.0f, viewport.height);
    EXPECT_FLOAT_EQ(2.0f, camera->GetAspect());
    EXPECT_EQ(texture->GetColorSurface(), camera->GetTargetColorSurface(0));
    EXPECT_EQ(texture->GetDepthSurface(), camera->GetTargetDepthSurface());
    EXPECT_EQ(texture, camera->GetTargetBufferTexture(0));

    // A null target is a valid setting: the surfaces then come from the device's back buffer. It
    // also ends the camera's use of the texture before both are destroyed below.
    camera->SetTargetTexture(nullptr);
    EXPECT_TRUE(camera->GetTargetTexture().IsNull());
    EXPECT_EQ(GetGfxDevice().GetBackBufferColorSurface().object, camera->GetTargetColorSurface(0));
    EXPECT_EQ(GetGfxDevice().GetBackBufferDepthSurface().object, camera->GetTargetDepthSurface());

    DestroyHierarchy(go);
    Object::DestroySingleObject(texture);
}
