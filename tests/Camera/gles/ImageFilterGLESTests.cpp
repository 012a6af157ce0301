// Image filters and a command-buffer blit on the OpenGL ES device (Mesa): a
// camera renders into a 32 x 32 RGBA8 render texture, read back in gamma
// space.
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "tests/GfxDevice/opengles/device/DrawTestSupport.h"
#include "tests/Support/ObjectCleanup.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "BuildPaths.h"

namespace
{
// The filter is a plain function with no state of its own, so its material is reached through this
// static. SetUp fills it and TearDown clears it.
Material* s_AddRed = nullptr;

// Adds 64/255 to the red of every pixel on its way through.
void AddRedFilter(Object*, RenderTexture* source, RenderTexture* destination)
{
    // Scale 1 and offset 0 map the whole source onto the whole destination.
    Graphics::Blit(source, destination, s_AddRed, 0, true, -1, Vector2f(1, 1), Vector2f(0, 0));
}

class ImageFilterGLESTest : public DeviceDrawTest
{
protected:
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        if (device == nullptr)
            return;
        InstallGfxDeviceGLES();
        InstallShaderServices();
        clearShader = MakeShader(PlayerData::GetBuiltinShaderFolder(), "Internal-Clear.shader");
        copyShader = MakeShader(PlayerData::GetBuiltinShaderFolder(), "Internal-BlitCopy.shader");
        addRedShader = MakeShader(TAVIX_CAMERA_TEST_SHADERS, "AddRed.shader");
        // A failure here leaves SetUp early, yet TearDown still runs and destroys whichever
        // shaders were made.
        ASSERT_TRUE(clearShader != nullptr && copyShader != nullptr && addRedShader != nullptr);
        Shader::SetClearShader(clearShader);
        s_AddRed = Material::CreateFromShader(addRedShader, 0);
        // The mapper field is set only when none existed, so TearDown removes just a mapper that
        // this fixture installed.
        if (GetScriptMapper() == nullptr)
        {
            mapper = static_cast<ScriptMapper*>(
                Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
            SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        }
        GetScriptMapper()->AddShader(copyShader, "Hidden/BlitCopy");
        // Remembers whether the pool was missing, so that a pool made elsewhere is left standing;
        // the render manager below is treated alike.
        ownPool = GetTempBufferPool() == nullptr;
        if (ownPool)
            CreateTempBufferPool();
        ownRenderManager = GetRenderManagerPtr() == nullptr;
        if (ownRenderManager)
            CreateRenderManager();

        texture = static_cast<RenderTexture*>(
            Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(32);
        texture->SetHeight(32);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        ASSERT_TRUE(texture->Create());
        targetWidth = 32;
        targetHeight = 32;

        go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = go->QueryComponent<Camera>();
        camera->SetTargetTexture(texture);
        camera->SetOrthographic(true);
        camera->SetClearFlags(kCameraClearSolidColor);
        // Starting from black, any red or green found later comes from the filters or the command
        // buffer.
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    }
    void TearDown() override
    {
        if (go != nullptr)
        {
            // The camera lets go of its command buffers before it is destroyed.
            camera->RemoveAllCommandBuffers();
            DestroyHierarchy(go);
        }
        RenderTexture::SetActive(nullptr);
        if (texture != nullptr)
            Object::DestroySingleObject(texture);
        // Emptied even when the pool belongs to someone else, so no temporary passes into the next
        // test.
        if (GetTempBufferPool() != nullptr)
            GetTempBufferPool()->ReleaseAll();
        if (ownPool)
            DestroyTempBufferPool();
        if (ownRenderManager)
            DestroyRenderManager();
        // Asked for only when there is a device. The material is destroyed before the shaders
        // further down.
        if (Material* copy = device != nullptr ? GetBlitCopyMaterial() : nullptr)
            Object::DestroySingleObject(copy);
        if (mapper != nullptr)
        {
            // Taken out of the context first, so that nobody can fetch a mapper that is already
            // destroyed.
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            Object::DestroySingleObject(mapper);
        }
        if (s_AddRed != nullptr)
            Object::DestroySingleObject(s_AddRed);
        // The static outlives the fixture and must not keep a dangling pointer.
        s_AddRed = nullptr;
        Shader::SetClearShader(nullptr);
        for (Shader* shader : {clearShader, copyShader, addRedShader})
            if (shader != nullptr)
                Object::DestroySingleObject(shader);
        Material::CleanupClass();
        DeviceDrawTest::TearDown();
    }
    // Hands back null when the shader cannot be made and leaves the check to the caller.
    static Shader* MakeShader(const std::string& folder, const char* name)
    {
        Shader* shader = PlayerData::MakeBuiltinShaderFromSources(folder, name);
        if (shader != nullptr)
            shader->ParseIfNeeded();
        return shader;
    }
    // Renders with an empty visible list, so the picture is the background colour plus whatever
    // filters and command buffers do to it.
    void Render()
    {
        CullingOutput output;
        output.culled = true;
        output.renderingPath = kRenderPathForward;
        camera->Render(output, 2);
        // Filters and command buffers switch targets on their way, so the camera's texture is made
        // active again before it is read back.
        RenderTexture::SetActive(texture);
    }
    // Four sample points stand for the picture, which is expected to be one flat colour. Alpha is
    // not compared.
    void ExpectEveryPixel(int32_t r, int32_t g, int32_t b)
    {
        const std::vector<uint8_t> pixels = ReadBack();
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{16, 16}, std::pair{31, 31}, std::pair{31, 0}})
        {
            // The 32 is the texture's width and must follow it: (16, 16) starts at (16 x 32 + 16)
            // x 4 = 2112.
            const size_t at = (size_t(y) * 32 + size_t(x)) * 4;
            EXPECT_NEAR(r, pixels[at], 1) << x << ", " << y;
            EXPECT_NEAR(g, pixels[at + 1], 1) << x << ", " << y;
            EXPECT_NEAR(b, pixels[at + 2], 1) << x << ", " << y;
        }
    }

    Shader* clearShader = nullptr;
    Shader* copyShader = nullptr;
    Shader* addRedShader = nullptr;
    ScriptMapper* mapper = nullptr;
    RenderTexture* texture = nullptr;
    GameObject* go = nullptr;
    Camera* camera = nullptr;
    bool ownPool = false;
    bool ownRenderManager = false;
};
}

TEST_F(ImageFilterGLESTest, ThreeFiltersEachAddTheirRed)
{
    if (device == nullptr)
        GTEST_SKIP() << "no OpenGL ES device";
    // The same function is added three times, and each entry has to run on the result of the one
    // before.
    for (int32_t i = 0; i < 3; ++i)
        camera->AddImageFilter(ImageFilter{camera, &AddRedFilter});
    Render();
    // Three passes of 64 make 192; a skipped or repeated filter would be off by 64, far beyond the
    // tolerance of 1.
    ExpectEveryPixel(192, 0, 0);
    // Any temporary texture taken between the filters must be back in the pool once the frame is
    // done.
    EXPECT_EQ(0, GetTempBufferPool()->GetTakenCount());
}

TEST_F(ImageFilterGLESTest, ACommandBufferBlitsItsGreenTemporaryIntoTheCameraTarget)
{
    if (device == nullptr)
        GTEST_SKIP() << "no OpenGL ES device";
    const int32_t name = ShaderPropertyName("_GreenTemp").GetID();
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create("Green");
    // Half the target's size each way, so the blit has to stretch it; being one flat colour, it
    // stays exact.
    buffer->GetTemporaryRT(name, 16, 16, 0, 0, 0, 0, 1);
    buffer->SetRenderTarget(RenderTargetIdentifier::Temporary(name));
    buffer->ClearRenderTarget(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    buffer->Blit(RenderTargetIdentifier::Temporary(name), RenderTargetIdentifier::Builtin(2), 0, -1);
    // Recorded after the blit, which still reads the temporary.
    buffer->ReleaseTemporaryRT(name);
    // Runs at the end of the frame, so the green covers the black that the camera cleared to.
    camera->AddCommandBuffer(Camera::kCameraEventAfterEverything, buffer);
    Render();
    ExpectEveryPixel(0, 255, 0);
    // Gives up the test's own hold only after rendering; the camera's list is emptied in TearDown.
    buffer->Release();
}
