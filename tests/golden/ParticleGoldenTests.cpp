// Particle systems drawn by the OpenGL ES device on llvmpipe through the
// geometry jobs: a material over "Sprites/Default" on black, a camera at the
// origin looking along +z (perspective, fov 60, near 0.3) into a 128 x 128
// target. A seeded looping cone system fading from white to transparent,
// reached by a restarted Simulate at 0.5, 1 and 2 s; a texture-sheet system
// over the checker texture as 2 x 2 tiles; stretched billboards. Each frame
// is the same with one and with four job workers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/ParticleRendererDrawRecord.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Shaders/Assets/ShaderAssetTestSupport.h"
#include "tests/golden/GoldenImage.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "tools/DataBuilder/PlayerDataContent.h"

namespace
{
// Simulates seeded particle systems, draws them through the geometry jobs and compares the frames
// with golden pictures. AddSystem makes the common cone system, and each test changes its modules
// before calling Simulate. Draw then does by hand what a render loop would do: it sets the target,
// matrices and material pass, prepares the geometry jobs and issues one batch. DrawOnAnyWorkers
// runs this with one worker and again with four, and the two frames must agree to the byte. The
// job queue is therefore started in Draw, not in SetUp.
constexpr int32_t kParticleSide = 128;

class ParticleGoldenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        ASSERT_TRUE(device->Init(2));
        SetGfxDevice(device);
        InstallShaderServices();
        CreateBuiltinTextures();
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(CurrentGoldenSource("")));

        shader.reset(PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                              "Sprites-Default.shader"));
        ASSERT_NE(shader, nullptr);
        material = Material::CreateFromShader(shader.get(), 0);
        ASSERT_NE(material, nullptr);
        material->AwakeFromLoad(kDidLoadFromDisk);
        material->SetShader(shader.get());
        // A white texture leaves just the particles' own colours in the frame. The texture-sheet
        // test replaces it with the checker.
        SetMaterialTexture(GetBuiltinWhiteTexture());

        checker = static_cast<Texture2D*>(
            Object::Produce(Texture2D::GetClassIDStatic(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        ASSERT_TRUE(checker->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, -1, 0));
        ColorRGBA32 texels[64];
        for (int32_t i = 0; i < 64; ++i)
        {
            uint8_t rgba[4];
            // Turns the running index into column and row: i = 19 is column 3 of row 2.
            PlayerData::GetCheckerTexturePixel(i % 8, i / 8, rgba);
            texels[i] = ColorRGBA32(rgba[0], rgba[1], rgba[2], rgba[3]);
        }
        checker->SetPixels32(0, texels, 64);
        checker->SetFilterMode(0);
        checker->Apply(false, false);

        // The camera's target size only (the frame goes to the test's surface).
        sizeTarget = static_cast<RenderTexture*>(
            Object::Produce(kClassRenderTexture, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        sizeTarget->SetWidth(kParticleSide);
        sizeTarget->SetHeight(kParticleSide);
        GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        gameObjects.push_back(cameraObject);
        camera = cameraObject->QueryComponent<Camera>();
        camera->SetFov(60.0f);
        camera->SetNear(0.3f);
        // The square target gives the camera an aspect of 1, matching the square surface the frame
        // is drawn to.
        camera->SetTargetTexture(sizeTarget);

        targetTexture = device->CreateTextureID();
        target = device->CreateRenderColorSurface(targetTexture, kParticleSide, kParticleSide, 1, 1, kTexDim2D, 0, 0);
        ASSERT_TRUE(target.IsValid());
    }

    void TearDown() override
    {
        // The systems and the camera go first, while the job queue and the size target they may
        // refer to still exist.
        for (GameObject* gameObject : gameObjects)
            DestroyObjectHighLevel(gameObject);
        // The queue started by the last Draw is still running at this point; a test that never
        // drew has none.
        if (GlobalJobQueueExists())
            StopGlobalJobQueue();
        if (target.IsValid())
        {
            device->DestroyRenderSurface(target);
            device->DeleteTexture(targetTexture);
        }
        // The material goes before its shader, which is released right after the loop. Entries are
        // null when SetUp stopped early.
        for (Object* object : std::initializer_list<Object*>{sizeTarget, checker, material})
            if (object != nullptr)
                Object::DestroySingleObject(object);
        shader.reset();
        DestroyBuiltinTextures();
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
        DestroyNativeTextureMaps();
    }

    void SetMaterialTexture(Texture2D* texture)
    {
        // Passes the texture together with its instance ID, so texture must not be null.
        material->SetTexture(InternShaderPropertyName("_MainTex"), texture, texture->GetInstanceID());
    }

    // A seeded looping system in front of the camera, emitting up the screen
    // from a cone (rate 20, lifetime 2, size 0.5).
    ParticleSystem* AddSystem(uint32_t seed)
    {
        GameObject* go = CreateGameObjectWithComponents("Particles", "Transform", "ParticleSystem", nullptr);
        gameObjects.push_back(go);
        // At 8 units the 60 degree view reaches 8 * tan(30), about 4.6 units, up and down, so the
        // emitter sits inside the lower half of the picture.
        go->GetTransform().SetPosition(Vector3f(0.0f, -2.5f, 8.0f));
        // A turn of -90 degrees about x takes the cone's +z axis to +y, which is up on the screen.
        go->GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), -1.5707964f));
        ParticleSystem* system = static_cast<ParticleSystem*>(go->QueryComponentExactClassID(kClassParticleSystem));
        // A fixed seed makes each restarted simulation repeat the same particles; without it no
        // stored picture could match.
        system->GetMainSettings().randomSeed = seed;
        system->GetMainSettings().moveWithTransform = false;
        system->GetEmissionModule().rate.SetScalar(20.0f);
        InitialModule& initial = system->GetInitialModule();
        // With a rate of 20 and a lifetime of 2, about 40 particles are alive once the system has
        // filled up. At speed 2.5 they travel 5 units, from y = -2.5 to about 2.5, and stay in
        // view.
        initial.startLifetime.SetScalar(2.0f);
        initial.startSpeed.SetScalar(2.5f);
        initial.startSize.SetScalar(0.5f);
        system->GetShapeModule().angle = 20.0f;
        // Comes after the settings above, so the system wakes up with them.
        system->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return system;
    }

    // The system drawn as the render loop would draw it, built afresh with
    // the given number of job workers; the frame read back.
    GoldenImage Draw(ParticleSystem& system, int32_t workers)
    {
        // The worker count is fixed when the queue starts, so a running queue is stopped and a new
        // one started.
        if (GlobalJobQueueExists())
            StopGlobalJobQueue();
        StartGlobalJobQueue("Particle Golden Jobs", "Worker Thread", workers);
        ParticleSystemRenderer& renderer = *system.GetRenderer();
        // Drops the geometry of the previous draw. If it were kept, the frame with four workers
        // could show vertices built by one.
        renderer.GetDrawRecord().chunk = DynamicVBOChunkHandle();
        GfxRenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
        device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        // No camera renders here, so its matrices are handed to the device directly.
        device->SetViewMatrix(camera->GetWorldToCameraMatrix());
        device->SetProjectionMatrix(camera->GetProjectionMatrix());
        const VertexChannelBindings* bindings = material->ApplyPass(0, GetDefaultPassContext(), 0);
        EXPECT_NE(bindings, nullptr);
        // Without bindings nothing can be drawn. The empty image returned then fails the size
        // check in DrawOnAnyWorkers.
        if (bindings == nullptr)
            return GoldenImage();
        BaseRenderer* list[] = {&renderer};
        // Must come before RenderMultiple, which draws the geometry these jobs write for this
        // camera.
        ParticleSystemRenderer::PrepareGeometryJobs(list, 1, *camera);
        BatchInstance instance{};
        instance.renderer = &renderer;
        instance.nodeIndex = -1;
        renderer.RenderMultiple(BatchDrawDescriptor{&instance, 1, 0}, *bindings);
        std::vector<uint8_t> pixels(size_t(kParticleSide) * kParticleSide * 4);
        ImageReference image(kParticleSide, kParticleSide, kParticleSide * 4, kTexFormatRGBA32, pixels.data());
        EXPECT_TRUE(device->ReadbackImage(image, 0, 0, kParticleSide, kParticleSide, 0, 0));
        return GoldenImage::FromBottomUp(kParticleSide, kParticleSide, pixels);
    }

    // The frame with one worker, checked against four.
    GoldenImage DrawOnAnyWorkers(ParticleSystem& system)
    {
        const GoldenImage one = Draw(system, 1);
        const GoldenImage four = Draw(system, 4);
        // Two failed draws would give two empty images that compare equal, so the size is checked
        // as well: 128 * 128 * 4 = 65536 bytes.
        EXPECT_EQ(size_t(kParticleSide) * kParticleSide * 4, one.rgba.size());
        EXPECT_TRUE(one.rgba == four.rgba);
        return one;
    }

    GoldenSource Source(const char* scene) const
    {
        return CurrentGoldenSource(std::string("ctest -R ParticleGoldenTest.") + scene);
    }

    GfxDeviceGLES* device = nullptr;
    ShaderAssetPtr shader;
    Material* material = nullptr;
    Texture2D* checker = nullptr;
    RenderTexture* sizeTarget = nullptr;
    Camera* camera = nullptr;
    RenderSurfaceHandle target;
    TextureID targetTexture = 0;
    std::vector<GameObject*> gameObjects;
};
} // namespace

TEST_F(ParticleGoldenTest, AFadingConeSimulatedToHalfOneAndTwoSeconds)
{
    ParticleSystem* system = AddSystem(17);
    ColorModule& color = system->GetColorModule();
    color.enabled = true;
    // Selects the gradient mode, so the key changed below takes effect over each particle's life.
    color.gradient.SetMinMaxState(kMMGGradient);
    // The default gradient's two white keys, the second made transparent.
    color.gradient.GetMaxGradient().GetKey(1) = ColorRGBA32(255, 255, 255, 0);
    const struct
    {
        float t;
        const char* name;
    } frames[] = {{0.5f, "cone_half_second"}, {1.0f, "cone_one_second"}, {2.0f, "cone_two_seconds"}};
    for (const auto& frame : frames)
    {
        // The true restarts the system, so the times do not add up: the last frame shows 2
        // seconds, not 0.5 + 1 + 2 = 3.5.
        system->Simulate(frame.t, true);
        // Stops before an empty system could be drawn as a plain black frame.
        ASSERT_GT(system->GetParticleCount(), 0u) << frame.name;
        EXPECT_TRUE(MatchesGolden("particles", frame.name, DrawOnAnyWorkers(*system),
                                  Source("AFadingConeSimulatedToHalfOneAndTwoSeconds")));
    }
}

TEST_F(ParticleGoldenTest, ATextureSheetOfTwoByTwoTiles)
{
    SetMaterialTexture(checker);
    ParticleSystem* system = AddSystem(23);
    // At 8 units one unit is about 14 pixels, so a particle is about 17 pixels wide. That is
    // enough to show the 4 x 4 texels of a tile, a quarter of the 8 x 8 checker.
    system->GetInitialModule().startSize.SetScalar(1.25f);
    UVModule& uv = system->GetUVModule();
    uv.enabled = true;
    uv.tilesX = 2;
    uv.tilesY = 2;
    MinMaxCurve& frame = uv.frameOverTime;
    frame.SetMinMaxState(kMMCCurve);
    frame.GetMaxCurve().GetKeysForEditing()[0] = Keyframe(0.0f, 0.0f);
    frame.GetMaxCurve().GetKeysForEditing()[1] = Keyframe(1.0f, 1.0f);
    // A slope of 1 at both ends makes the curve a straight line from 0 to 1, so the four tiles get
    // equal shares of the 2 second lifetime, about half a second each.
    frame.GetMaxCurve().GetKeysForEditing()[0].outSlope = frame.GetMaxCurve().GetKeysForEditing()[1].inSlope = 1.0f;
    // The keys were edited in place, so the curve's optimized form has to be rebuilt before
    // Simulate and the draw use it.
    frame.RebuildOptimized();
    system->Simulate(1.5f, true);
    EXPECT_TRUE(MatchesGolden("particles", "texture_sheet", DrawOnAnyWorkers(*system), Source("ATextureSheetOfTwoByTwoTiles")));
}

TEST_F(ParticleGoldenTest, StretchedBillboards)
{
    ParticleSystem* system = AddSystem(31);
    // Smaller than the common 0.5, so the stretched quads stay apart and their direction can be
    // seen.
    system->GetInitialModule().startSize.SetScalar(0.25f);
    ParticleSystemRenderer& renderer = *system->GetRenderer();
    renderer.SetRenderMode(kParticleRenderStretched);
    renderer.SetLengthScale(2.0f);
    // Makes the length depend on speed as well as size; AddSystem's start speed of 2.5 gives it
    // something to act on.
    renderer.SetVelocityScale(0.1f);
    system->Simulate(1.5f, true);
    EXPECT_TRUE(MatchesGolden("particles", "stretched", DrawOnAnyWorkers(*system), Source("StretchedBillboards")));
}
