// The environment capture on the OpenGL ES device (Mesa): a six-sided sky
// whose passes paint their cube face one colour (the goldens'
// lighting/SkyFaces.shader: red, green, blue, yellow, cyan, magenta) is
// captured into the GI cube; each capture face sees the pass of the
// six-pass map.
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "BuildPaths.h"

namespace
{
// Each test gets its own device with the services that drawing the sky needs. A failed assertion
// in SetUp skips the test body but TearDown still runs, so the members start out null and TearDown
// checks the objects before destroying them.
class EnvironmentCaptureGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        ASSERT_TRUE(device->Init(2));
        SetGfxDevice(device);
        InstallShaderServices();
        // Remembers who made the pool, so that TearDown destroys it only if this fixture created
        // it.
        ownPool = GetTempBufferPool() == nullptr;
        if (ownPool)
            CreateTempBufferPool();
        settings = static_cast<RenderSettings*>(
            Object::Produce(kClassRenderSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        shader = PlayerData::MakeBuiltinShaderFromSources(std::string(TAVIX_GOLDEN_SOURCE_DIR) + "/lighting",
                                                          "SkyFaces.shader");
        ASSERT_NE(shader, nullptr);
        shader->ParseIfNeeded();
        sky = Material::CreateFromShader(shader, 0);
    }
    void TearDown() override
    {
        // Sky buffers, the active target and pooled textures are let go while the device is still
        // set, since they are made on it. The device goes after them, and the texture maps created
        // first go last.
        ReleaseSkyboxBuffers();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        // The material is destroyed before the shader it was made from.
        for (Object* object : {static_cast<Object*>(settings), static_cast<Object*>(sky), static_cast<Object*>(shader)})
            if (object != nullptr)
                Object::DestroySingleObject(object);
        RenderTexture::SetActive(nullptr);
        if (GetTempBufferPool() != nullptr)
            GetTempBufferPool()->ReleaseAll();
        if (ownPool)
            DestroyTempBufferPool();
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
        DestroyNativeTextureMaps();
    }

    GfxDeviceGLES* device = nullptr;
    RenderSettings* settings = nullptr;
    Shader* shader = nullptr;
    Material* sky = nullptr;
    bool ownPool = false;
};

TEST_F(EnvironmentCaptureGLESTest, EachFaceSeesThePassOfTheSixPassMap)
{
    settings->m_AmbientMode = 0;
    settings->m_AmbientIntensity = 1.0f;
    settings->m_SkyboxMaterial = PPtr<Material>(sky);
    // Six faces of 8 by 8 texels with four floats, 1536 in all. The fill of -1 is no valid colour
    // here, so a texel left unwritten fails the checks.
    std::vector<float> cube(8 * 8 * 6 * 4, -1.0f);
    // A viewport unlike the 8 by 8 faces, so that a capture which did not restore it would be
    // noticed.
    device->SetViewport(RectInt(0, 0, 32, 16));
    ASSERT_TRUE(CaptureGIEnvironment(8, cube.data()));
    EXPECT_EQ(device->GetViewport().width, 32) << "the render state is put back";
    EXPECT_EQ(device->GetViewport().height, 16);
    // Pass colours red, green, blue, yellow, cyan, magenta; face i draws
    // pass (2, 3, 4, 5, 0, 1)[i].
    const float colours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    for (int32_t face = 0; face < 6; ++face)
    {
        // Face 0 is drawn with pass 2 and must be blue; face 4 with pass 0 and must be red.
        const float* expected = colours[GetGIEnvironmentSkyPass(face)];
        // The two opposite corners and a texel near the middle, 27 being row 3, column 3.
        for (const int texel : {0, 27, 63})
        {
            // Faces follow one another with 64 texels each: face 1, texel 27 starts at float (64 +
            // 27) * 4 = 364.
            const float* t = &cube[(size_t(face) * 64 + size_t(texel)) * 4];
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(t[c], expected[c], 0.02f) << "face " << face << ", texel " << texel << ", channel " << c;
            EXPECT_EQ(t[3], 1.0f);
        }
    }
}
} // namespace
