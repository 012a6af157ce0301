// The sky on llvmpipe: a camera clearing to the skybox draws the render
// settings' sky material behind an empty scene into a 64x64 render
// texture: a six-sided sky whose six passes each paint their cube face one
// flat colour (lighting/SkyFaces.shader), seen along +z and then tilted up
// 45 degrees across the +Z/+Y edge, and a sky sphere sampling a small
// cubemap of six colours (lighting/SkySphere.shader).

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"
#include "tests/golden/GoldenImage.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "BuildPaths.h"

namespace
{
// Builds a small lit world by hand, an OpenGL ES device, a square render texture, a camera and the
// render settings, and compares what the camera draws with stored images. A test installs its sky
// through UseSky, which hangs a material on the shared settings object, then turns the camera and
// calls Render to cull, draw and read the pixels back. TearDown releases things in dependency
// order: users before what they use, and the device near the end.
constexpr int32_t kSkySide = 64;

class SkyGoldenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The native texture maps are made before the device and destroyed after it, so they are
        // there for as long as the device is.
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        ASSERT_TRUE(device->Init(2));
        SetGfxDevice(device);
        InstallShaderServices();
        // A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs
        // TearDown. That is why the members start as null and TearDown checks them before
        // destroying.
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(CurrentGoldenSource("")));

        target = static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject,
                                                             kCreateObjectDefault));
        target->SetWidth(kSkySide);
        target->SetHeight(kSkySide);
        target->SetDepthFormat(2);
        target->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        ASSERT_TRUE(target->Create());

        cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = cameraObject->QueryComponent<Camera>();
        camera->SetTargetTexture(target);
        camera->SetFov(60.0f);
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
        camera->SetClearFlags(kCameraClearSkybox);

        // UseSky later writes the sky material into this object, so it has to be registered in the
        // manager context before a frame is drawn.
        settings = static_cast<RenderSettings*>(
            Object::Produce(kClassRenderSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    }

    void TearDown() override
    {
        ReleaseSkyboxBuffers();
        // The camera goes before the render texture it targets, and the context's pointer is
        // cleared before the settings object behind it is destroyed.
        if (cameraObject != nullptr)
            DestroyObjectHighLevel(cameraObject);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        if (settings != nullptr)
            Object::DestroySingleObject(settings);
        if (target != nullptr)
        {
            // Render leaves the target active, so it is deactivated before it is destroyed.
            RenderTexture::SetActive(nullptr);
            Object::DestroySingleObject(target);
        }
        // Destroys from the front, so a material goes before its shader and the cubemap before the
        // material that refers to it.
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
        DestroyNativeTextureMaps();
    }

    // The shader from the goldens' folder with a material the settings use
    // as their sky.
    Material* UseSky(const char* shaderFile)
    {
        Shader* shader =
            PlayerData::MakeBuiltinShaderFromSources(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/lighting", shaderFile);
        if (shader == nullptr)
            return nullptr;
        // Recorded before the material is made, so TearDown frees the shader even when this method
        // returns null further down.
        objects.push_back(shader);
        shader->ParseIfNeeded();
        Material* material = Material::CreateFromShader(shader, 0);
        if (material == nullptr)
            return nullptr;
        objects.insert(objects.begin(), material);
        settings->m_SkyboxMaterial = PPtr<Material>(material);
        return material;
    }

    // Draws one frame with the camera's present rotation and returns it as an image. The buffer
    // holds 64 * 64 * 4 = 16384 bytes in rows of 256; the readback delivers the bottom row first,
    // which FromBottomUp accounts for.
    GoldenImage Render()
    {
        {
            CullingOutput output;
            camera->Cull(output);
            camera->Render(output, 2);
        }
        // ReadbackImage is given no surface, so the target is made the active one first.
        RenderTexture::SetActive(target);
        std::vector<uint8_t> pixels(size_t(kSkySide) * kSkySide * 4);
        ImageReference image(kSkySide, kSkySide, kSkySide * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kSkySide, kSkySide, 0, 0));
        return GoldenImage::FromBottomUp(kSkySide, kSkySide, pixels);
    }

    // The scene must be spelled like the test itself, because it becomes part of the ctest command
    // noted as the image's source.
    static GoldenSource Source(const char* scene)
    {
        return CurrentGoldenSource(std::string("ctest -R SkyGoldenTest.") + scene);
    }

    GfxDeviceGLES* device = nullptr;
    RenderTexture* target = nullptr;
    RenderSettings* settings = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    std::vector<Object*> objects;
};
}

TEST_F(SkyGoldenTest, SixFlatFacesSeenAlongZAndTiltedUp)
{
    ASSERT_NE(nullptr, UseSky("SkyFaces.shader"));
    // With a 60 degree field of view in a square frame the corners reach tan(30) = 0.58 sideways
    // and up for each unit forward. That is below 1, so the view stays inside the +Z face.
    EXPECT_TRUE(MatchesGolden("lighting", "sky_faces_forward", Render(), Source("SixFlatFacesSeenAlongZAndTiltedUp")));

    // 45 degrees up: +Z below, +Y above, the edge across the middle.
    cameraObject->GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), -0.78539816f));
    // The negative angle about +x turns the view from +z towards +y. The frame then covers
    // elevations from 15 to 75 degrees, with the face edge at 45.
    EXPECT_TRUE(MatchesGolden("lighting", "sky_faces_up", Render(), Source("SixFlatFacesSeenAlongZAndTiltedUp")));
}

TEST_F(SkyGoldenTest, ASphereSkySamplesACubemap)
{
    Material* material = UseSky("SkySphere.shader");
    ASSERT_NE(nullptr, material);
    Cubemap* cube = static_cast<Cubemap*>(Object::Produce(kClassCubemap, 0, kMemBaseObject, kCreateObjectDefault));
    // Listed straight after creation, so a failing ASSERT below still gets it destroyed.
    objects.insert(objects.begin(), cube);
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, 1, 0));
    const ColorRGBAf faces[6] = {{0.9f, 0.3f, 0.2f, 1}, {0.2f, 0.6f, 0.9f, 1}, {0.3f, 0.8f, 0.3f, 1},
                                 {0.8f, 0.8f, 0.2f, 1}, {0.9f, 0.9f, 1.0f, 1}, {0.2f, 0.15f, 0.1f, 1}};
    for (int32_t face = 0; face < 6; ++face)
    {
        // Sixteen pixels fill the 4x4 face.
        std::vector<ColorRGBAf> pixels(16, faces[face]);
        // One lighter corner texel per face shows the face's orientation.
        pixels[0] = ColorRGBAf(1, 1, 1, 1);
        cube->SetPixels(0, 0, 4, 4, 16, pixels.data(), 0, face);
    }
    cube->UploadTexture(true);
    material->SetTexture(InternShaderPropertyName("_Tex"), cube, cube->GetInstanceID());
    cameraObject->GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.6f) *
                                             AxisAngleToQuaternion(Vector3f(1, 0, 0), -0.4f));
    // Pitch is applied first, then yaw: the view's centre points along about (0.52, 0.39, 0.76),
    // off the axes, so a face drawn mirrored or swapped would change the frame.
    EXPECT_TRUE(MatchesGolden("lighting", "sky_sphere_cube", Render(), Source("ASphereSkySamplesACubemap")));
}
