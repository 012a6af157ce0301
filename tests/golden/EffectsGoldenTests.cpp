// Halos and a lens flare on llvmpipe, drawn by a camera's render into a
// 128x128 render texture over a dark clear with the data builder's
// "Internal-Halo.shader" and "Internal-Flare.shader": three halos (the
// forward loop reaches the halo manager at queue 3000), and one flare of
// four elements whose line crosses the view (the camera's flare layer after
// the scene). The halos with the built-in falloff, the flare with a
// flat-coloured texture; besides the golden, the pixel at each disc's and
// element's centre is checked against its colour added to the clear, and
// each halo's billboard corners against the clear.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/Effects/FlareLayer.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Effects/HaloManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tests/golden/GoldenImage.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// Both sides of the target, so the aspect ratio is 1 and PixelAt can use one focal factor for x
// and y.
constexpr int32_t kEffectsSide = 128;
// Dark but not black: the clear gives about 13, 13 and 26 of 255, so an additive draw shows apart
// from one that overwrites the clear.
const ColorRGBAf kEffectsClear(0.05f, 0.05f, 0.1f, 1.0f);

// Builds a device, the two effect shaders, a square target and a camera for each test. A test
// registers its halos or flare, calls Render once, then checks single pixels before comparing with
// the golden.
class EffectsGoldenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A queue that already runs is used as it is. The flag lets TearDown stop only a queue
        // that was started here.
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Effects Golden Jobs", "Worker Thread", 2);
            m_StartedQueue = true;
        }
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        ASSERT_TRUE(device->Init(2));
        // The device has to be current before shaders are parsed and the render texture is
        // created, since both steps below rely on it.
        SetGfxDevice(device);
        InstallShaderServices();
        // The goldens hold for this one renderer, so any other ends the test here rather than in a
        // pixel mismatch.
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(CurrentGoldenSource("")));

        mapper = static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        for (const char* resource : {"Internal-Halo.shader", "Internal-Flare.shader"})
        {
            Shader* shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), resource);
            // Checked before the push, so the list never holds null and TearDown can destroy its
            // entries without testing them.
            ASSERT_NE(nullptr, shader) << resource;
            shader->ParseIfNeeded();
            shaders.push_back(shader);
        }
        // The indices follow the order of the names in the loop above: 0 is the halo shader, 1 the
        // flare shader. Reordering that list would swap the registrations.
        mapper->AddShader(shaders[0], "Hidden/Internal-Halo");
        mapper->AddShader(shaders[1], "Hidden/Internal-Flare");
        // Drops a manager left over from earlier, so a flare test starts with no flares but its
        // own.
        DestroyFlareManager();
        // Camera rendering reaches the flare layer through this hook. It outlives the fixture, so
        // TearDown sets it back to null.
        Seam<CameraSeams>().renderFlareLayer = &RenderCameraFlareLayer;

        target = static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject,
                                                             kCreateObjectDefault));
        // Size and depth format are set before Create, which allocates the surface from them.
        target->SetWidth(kEffectsSide);
        target->SetHeight(kEffectsSide);
        target->SetDepthFormat(2);
        target->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        ASSERT_TRUE(target->Create());

        cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = cameraObject->QueryComponent<Camera>();
        camera->SetTargetTexture(target);
        // PixelAt has half of this angle, 30 degrees, written into its projection. Change both
        // together, or the checks sample the wrong pixels.
        camera->SetFov(60.0f);
        camera->SetNear(0.3f);
        camera->SetFar(50.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(kEffectsClear);
    }

    // Runs even when an ASSERT in SetUp ended it early, which is why several members are tested
    // for null. Users go before what they use: effects and camera first, then the target, the
    // shaders and finally the device.
    void TearDown() override
    {
        // The front handle is read afresh on each pass because deleting a halo changes the list,
        // and the loop ends once the list is empty.
        HaloManager& halos = GetHaloManager();
        while (!halos.GetHalos().empty())
            halos.DeleteHalo(halos.GetHalos().front().handle);
        if (Material* material = halos.GetMaterial())
            Object::DestroySingleObject(material);
        if (FlareManager* flares = FlareManager::GetIfExists())
            if (Material* material = flares->GetMaterial())
                Object::DestroySingleObject(material);
        DestroyFlareManager();
        Seam<CameraSeams>().renderFlareLayer = nullptr;
        // The default pass context outlives the test, so the property is cleared to keep it from
        // naming a texture that is gone. The cast gives the null its pointer type.
        GetDefaultPassContext().properties.SetTexture(InternShaderPropertyName("_HaloFalloff"),
                                                      static_cast<const Texture*>(nullptr));
        if (cameraObject != nullptr)
            DestroyObjectHighLevel(cameraObject);
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        if (target != nullptr)
        {
            // Render leaves the target active, so it is unbound before it is destroyed.
            RenderTexture::SetActive(nullptr);
            Object::DestroySingleObject(target);
        }
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        if (mapper != nullptr)
            Object::DestroySingleObject(mapper);
        for (Shader* shader : shaders)
            Object::DestroySingleObject(shader);
        // The current device is cleared first, so nothing can reach it through the global while it
        // is being destroyed.
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
        DestroyNativeTextureMaps();
        if (m_StartedQueue)
            StopGlobalJobQueue();
    }

    // Makes a 4x4 texture with all 16 texels alike, so the sampled colour does not depend on the
    // coordinates. The fixture keeps it in objects and TearDown destroys it.
    Texture2D* FlatTexture(ColorRGBA32 color)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::Produce(Texture2D::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0));
        std::vector<ColorRGBA32> texels(16, color);
        texture->SetPixels32(0, texels.data(), 16);
        texture->Apply(false, false);
        objects.push_back(texture);
        return texture;
    }

    // Draws one frame and returns it with the top row first. The checks use EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    GoldenImage Render()
    {
        {
            // The inner scope ends the culling output's life before the readback.
            CullingOutput output;
            camera->Cull(output);
            camera->Render(output, 2);
        }
        // The readback takes its pixels from the active target, so this one is bound explicitly.
        // Rows are 128 * 4 = 512 bytes apart.
        RenderTexture::SetActive(target);
        std::vector<uint8_t> pixels(size_t(kEffectsSide) * kEffectsSide * 4);
        ImageReference image(kEffectsSide, kEffectsSide, kEffectsSide * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kEffectsSide, kEffectsSide, 0, 0));
        return GoldenImage::FromBottomUp(kEffectsSide, kEffectsSide, pixels);
    }

    // The pixel (top row first) where a view-space point lands.
    static const uint8_t* PixelAt(const GoldenImage& image, const Vector3f& view)
    {
        // View space looks down negative z, so the divide is by -z and points must have z below
        // zero. For (-1.6, 0.4, -5), f is about 1.732, x comes to 28.5 and y to 55.1, which is
        // column 28, row 55. Points outside the view would index outside the image, as there is no
        // clamp.
        const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
        const float x = (view.x * f / -view.z * 0.5f + 0.5f) * kEffectsSide;
        const float y = (0.5f - view.y * f / -view.z * 0.5f) * kEffectsSide;
        return &image.rgba[(size_t(y) * kEffectsSide + size_t(x)) * 4];
    }

    // Expects clear plus colour, capped at 1, within 6 steps of 255 per channel; alpha is not
    // compared. Red 0.8 over the clear's 0.05 gives 0.85, or 216.75, so 211 to 222 passes.
    static void ExpectAddedToClear(const GoldenImage& image, const Vector3f& view, const ColorRGBAf& color,
                                   const char* what)
    {
        const uint8_t* pixel = PixelAt(image, view);
        const float expected[3] = {kEffectsClear.r + color.r, kEffectsClear.g + color.g, kEffectsClear.b + color.b};
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(std::min(expected[c], 1.0f) * 255.0f, float(pixel[c]), 6.0f) << what << " channel " << c;
    }

    // Builds the command that reruns a single test, so the scene has to match the test's name
    // exactly.
    GoldenSource Source(const char* scene) const
    {
        return CurrentGoldenSource(std::string("ctest -R EffectsGoldenTest.") + scene);
    }

    GfxDeviceGLES* device = nullptr;
    ScriptMapper* mapper = nullptr;
    std::vector<Shader*> shaders;
    RenderTexture* target = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    // Objects a test makes for itself, such as textures, flares and settings. TearDown destroys
    // them after the camera and before the target.
    std::vector<Object*> objects;

private:
    bool m_StartedQueue = false;
};
}

TEST_F(EffectsGoldenTest, ThreeHalosOverADarkClear)
{
    struct GoldenHalo
    {
        Vector3f position;
        float size;
        ColorRGBAf color;
    };
    // Placed so that the billboards stay apart on screen. With an overlap, a centre or corner
    // would hold the sum of two halos and fail its check.
    const GoldenHalo halos[] = {{Vector3f(-1.6f, 0.4f, 5.0f), 0.7f, ColorRGBAf(0.8f, 0.2f, 0.1f, 1.0f)},
                                {Vector3f(0.2f, -0.6f, 6.0f), 0.9f, ColorRGBAf(0.2f, 0.7f, 0.3f, 1.0f)},
                                {Vector3f(1.5f, 0.9f, 4.0f), 0.5f, ColorRGBAf(0.3f, 0.4f, 0.9f, 1.0f)}};
    // The falloff a user gets: render settings without a halo texture of
    // their own hand out the built-in one.
    CreateBuiltinTextures();
    RenderSettings* settings = static_cast<RenderSettings*>(
        Object::Produce(kClassRenderSettings, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    objects.push_back(settings);
    settings->Reset();
    settings->UpdateHaloTexture();
    HaloManager& manager = GetHaloManager();
    for (const GoldenHalo& halo : halos)
        manager.UpdateHalo(manager.AddHalo(), halo.position, ConvertColorToRGBA32(halo.color), 1, halo.size);
    // The frame is a copy in main memory, so the built-in textures can be destroyed once it
    // returns, but not before.
    const GoldenImage frame = Render();
    DestroyBuiltinTextures();
    for (const GoldenHalo& halo : halos)
    {
        // The centre vertex, pulled a third of the radius towards the camera.
        const Vector3f view(halo.position.x, halo.position.y, -halo.position.z);
        // World z is positive in front of the unmoved camera, hence the negated z above. The
        // corners below lie 0.8 * 1.41 = 1.13 radii from the centre, just outside the disc: for
        // the first halo 0.79 against 0.7.
        ExpectAddedToClear(frame, view, halo.color, "halo centre");
        // A disc, not its square: the billboard's corners stay the clear.
        for (const float sx : {-0.8f, 0.8f})
            for (const float sy : {-0.8f, 0.8f})
                ExpectAddedToClear(frame, view + Vector3f(sx, sy, 0.0f) * halo.size, ColorRGBAf(0, 0, 0, 0),
                                   "halo corner");
    }
    EXPECT_TRUE(MatchesGolden("effects", "halos", frame, Source("ThreeHalosOverADarkClear")));
}

TEST_F(EffectsGoldenTest, OneFlareOfFourElementsCrossingTheView)
{
    // The layer component sits on the camera itself and must be there before Render, or the flare
    // would not be drawn.
    ASSERT_NE(nullptr, AddComponentByName(*cameraObject, "FlareLayer"));
    Flare* flare = static_cast<Flare*>(
        Object::Produce(kClassFlare, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    objects.push_back(flare);
    // White leaves each element's own colour unchanged, so the expected pixel is simply that
    // colour added to the clear.
    flare->SetTexture(FlatTexture(ColorRGBA32(255, 255, 255, 255)));
    flare->SetTextureLayout(kFlareLayout1x1);
    // Along the line from the light through the centre and beyond.
    const struct
    {
        float position, size;
        ColorRGBAf color;
    } elements[] = {{0.0f, 12.0f, ColorRGBAf(0.9f, 0.8f, 0.3f, 1.0f)},
                    {0.5f, 5.0f, ColorRGBAf(0.2f, 0.6f, 0.3f, 1.0f)},
                    {1.2f, 8.0f, ColorRGBAf(0.6f, 0.2f, 0.7f, 1.0f)},
                    {1.8f, 4.0f, ColorRGBAf(0.2f, 0.3f, 0.8f, 1.0f)}};
    for (const auto& e : elements)
    {
        FlareElement element;
        element.position = e.position;
        element.size = e.size;
        element.color = e.color;
        flare->GetElements().push_back(element);
    }
    FlareManager& flares = FlareManager::Get();
    const Vector3f source(3.0f, 2.0f, 10.0f);
    flares.UpdateFlare(flares.AddFlare(), flare, source, false, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f, 3.0f);

    // Fades in during the render (no time manager: one step is the whole
    // fade speed), then draws at full intensity.
    const GoldenImage frame = Render();
    for (const auto& e : elements)
    {
        // Position 0 is the light, 1 the middle of the view, and larger values lie on the far
        // side. For 1.8 the factor is -0.8, giving (-2.4, -1.6, -10), which lands at column 37,
        // row 81.
        const Vector3f centre((1.0f - e.position) * source.x, (1.0f - e.position) * source.y, -source.z);
        ExpectAddedToClear(frame, centre, e.color, "element centre");
    }
    EXPECT_TRUE(MatchesGolden("effects", "flare", frame, Source("OneFlareOfFourElementsCrossingTheView")));
}
