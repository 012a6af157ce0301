// The GI texture overlay on llvmpipe: a camera renders a mesh renderer
// (a red quad) into a 128 x 128 render texture; the overlay, selected on
// that renderer, then draws its GI system's irradiance texture (an RGBM
// gradient written into the system's atlas rectangle) in the corner inside
// a white frame, with the renderer's real-time lightmap UV rectangle over
// it, through the test debug shaders of tests/golden/gi.
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIOverlay.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRenderer.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "tests/GIEnlighten/GIRuntimeTestSupport.h"
#include "tests/golden/GoldenImage.h"
#include "tools/DataBuilder/BuiltinResources.h"
#include "BuildPaths.h"

namespace
{
// One side length for the screen, the render texture, the readback buffer and the golden image,
// which have to agree for the pixels to line up.
constexpr int32_t kOverlaySide = 128;

class OverlayGoldenScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return kOverlaySide; }
    int32_t GetHeight() const override { return kOverlaySide; }
};

// Has the signature SetScreenManagerFactory takes; SetUp registers it before InitScreenManager, so
// that the screen has the size of the render texture.
ScreenManager* MakeOverlayGoldenScreen()
{
    return TAVIX_NEW(OverlayGoldenScreen, kMemManager)();
}

// Sets up the global services a camera render needs (device, screen manager, shader mapper, GI
// runtime, lightmap settings, overlay) and undoes them in TearDown. What a test creates goes into
// gameObjects, objects or target as soon as it exists, so that it is also destroyed when a later
// assertion ends the test.
class OverlayGoldenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The texture maps exist before the device and are destroyed after it.
        CreateNativeTextureMaps();
        device = TAVIX_NEW(GfxDeviceGLES, kMemGfxDevice)();
        ASSERT_TRUE(device->Init(2));
        SetGfxDevice(device);
        InstallShaderServices();
        // Goldens depend on the rasteriser, so another renderer fails here, before anything is
        // drawn. The check comes after the device is set because it asks for the current renderer.
        ASSERT_TRUE(GoldenRendererIsLlvmpipe(CurrentGoldenSource("")));
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
        GetFileSystem()->AcquireMemoryFileSystem();
        SetScreenManagerFactory(&MakeOverlayGoldenScreen);
        InitScreenManager();

        mapper = static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        // Each file is paired with the name the mapper registers it under. The order counts: the
        // test takes shaders[0], Unlit/Color, for its red material.
        const std::pair<const char*, const char*> shaderFiles[] = {
            {"GIDebugColor.shader", "Unlit/Color"},
            {"GIDebugTextureUV.shader", "Hidden/GIDebug/TextureUV"},
            {"GIDebugUV1sAsPositions.shader", "Hidden/GIDebug/UV1sAsPositions"},
        };
        for (const auto& [file, name] : shaderFiles)
        {
            Shader* shader = PlayerData::MakeBuiltinShaderFromSources(TAVIX_GI_GOLDEN_SHADERS, file);
            ASSERT_NE(shader, nullptr) << file;
            shader->ParseIfNeeded();
            shaders.push_back(shader);
            mapper->AddShader(shader, name);
        }

        // Cleaning up first gives the test a new GI runtime whatever ran before it; the overlay is
        // renewed in the same way below.
        CleanupRealtimeGI();
        InitializeRealtimeGI();
        GetEnlightenRuntimeManager()->SetProcessorCount(2);
        settings = static_cast<LightmapSettings*>(
            Object::Produce(kClassLightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        DestroyGIOverlay();
        CreateGIOverlay();
    }

    void TearDown() override
    {
        // The overlay goes before the GI runtime whose textures it shows. Both are made again at
        // once, so later tests find them present.
        DestroyGIOverlay();
        CreateGIOverlay();
        CleanupRealtimeGI();
        InitializeRealtimeGI();
        // The context lets go of the settings before they are destroyed, so that it does not keep
        // a dangling pointer.
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        if (settings != nullptr)
            Object::DestroySingleObject(settings);
        // The game objects go first: the renderer refers to the mesh and the material in objects,
        // and the camera to the target.
        for (GameObject* object : gameObjects)
            DestroyObjectHighLevel(object);
        if (target != nullptr)
        {
            RenderTexture::SetActive(nullptr);
            Object::DestroySingleObject(target);
        }
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        if (mapper != nullptr)
            Object::DestroySingleObject(mapper);
        for (Shader* shader : shaders)
            Object::DestroySingleObject(shader);
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        Material::CleanupClass();
        // The global device pointer is cleared before the device it names is destroyed.
        SetGfxDevice(nullptr);
        DestroyGfxDevice(device);
        DestroyNativeTextureMaps();
    }

    GfxDeviceGLES* device = nullptr;
    ScriptMapper* mapper = nullptr;
    std::vector<Shader*> shaders;
    LightmapSettings* settings = nullptr;
    RenderTexture* target = nullptr;
    std::vector<GameObject*> gameObjects;
    std::vector<Object*> objects;
};

// Builds the scene, describes its one GI system in the lightmap settings and in the memory file
// system, syncs the runtime, paints the irradiance, then renders and compares. The system has to
// be described in both places before the sync, and the texture can be painted only after it.
TEST_F(OverlayGoldenTest, TheIrradianceOfTheSelectedRenderersSystemInTheCorner)
{
    using giruntimetest::MakeHash;
    const Hash128 inputHash = MakeHash(1, 1), radiosityHash = MakeHash(1, 2);
    const std::string folder = "mem:/GoldenScene/GI/Overlay";

    // The renderer: a unit quad 3 in front of the camera, its real-time
    // lightmap UVs over the middle of the system.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    objects.push_back(mesh);
    const Vector3f positions[4] = {Vector3f(-0.5f, -0.5f, 3), Vector3f(0.5f, -0.5f, 3), Vector3f(0.5f, 0.5f, 3),
                                   Vector3f(-0.5f, 0.5f, 3)};
    mesh->SetVertices(positions, 4);
    // With the renderer's scale of 1 and offset of 0, this rectangle spans texels 4 to 12 across
    // and 4 to 8 up in the 16 x 16 system, which is where its outline belongs in the overlay.
    const float uvs[8] = {0.25f, 0.25f, 0.75f, 0.25f, 0.75f, 0.5f, 0.25f, 0.5f};
    mesh->SetUV(2, uvs, 4);
    const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
    ASSERT_TRUE(mesh->SetTriangles(triangles, 6, 0));
    Material* red = Material::CreateFromShader(shaders[0], 0);
    // Put at the front so that TearDown, which walks the list in order, destroys the material
    // before the mesh.
    objects.insert(objects.begin(), red);
    red->SetColor(ShaderPropertyName("_Color").GetID(), ColorRGBAf(0.8f, 0.2f, 0.1f, 1));
    GameObject* quad = CreateGameObjectWithComponents("Quad", "Transform", nullptr);
    ASSERT_NE(quad, nullptr);
    gameObjects.push_back(quad);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*quad, ClassID(23)));
    ASSERT_NE(renderer, nullptr);
    renderer->SetSharedMesh(mesh);
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(red, 0);

    // One system of 16 x 16 output at the origin of a 64 atlas.
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 64;
    atlas.atlasHash = MakeHash(1, 9);
    mapping.m_SystemAtlases.push_back(atlas);
    EnlightenSystemInformation system;
    // The same two hashes go to WriteSystem below; they tie this entry to the data in the folder.
    system.inputSystemHash = inputHash;
    system.radiositySystemHash = radiosityHash;
    system.rendererSize = 1;
    mapping.m_Systems.push_back(system);
    EnlightenRendererInformation entry;
    entry.renderer = renderer->GetInstanceID();
    entry.dynamicLightmapSTInSystem = Vector4f(1, 1, 0, 0);
    mapping.m_Renderers.push_back(entry);
    GIDataWriter::SyntheticSystem description;
    description.pointsPerSide = 16;
    giruntimetest::WriteSystem(folder, radiosityHash, description, inputHash);
    EnlightenRuntimeManager& runtime = *GetEnlightenRuntimeManager();
    runtime.SyncWithScene(folder);
    ASSERT_EQ(runtime.GetSystemCount(), 1u);

    // The irradiance: RGBM (multiplier 5) red across, green up.
    Texture2D* irradiance = runtime.FindAtlasTexture(radiosityHash, 0);
    ASSERT_NE(irradiance, nullptr);
    // Filled row by row from y = 0. The alpha of 0.2 times the multiplier 5 is 1, so the decoded
    // colour equals the stored one: red runs from 0 at x = 0 to 1 at x = 15, with blue at 0.5
    // throughout.
    std::vector<ColorRGBAf> gradient;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            gradient.push_back(ColorRGBAf(float(x) / 15.0f, float(y) / 15.0f, 0.5f, 0.2f));
    // Covers the system's 16 x 16 rectangle at the atlas origin and leaves the rest of the atlas
    // as it was.
    irradiance->SetPixels(0, 0, 16, 16, int32_t(gradient.size()), gradient.data(), 0, 0);

    target = static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    target->SetWidth(kOverlaySide);
    target->SetHeight(kOverlaySide);
    target->SetDepthFormat(2);
    target->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_TRUE(target->Create());
    GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    gameObjects.push_back(cameraObject);
    Camera* camera = cameraObject->QueryComponent<Camera>();
    camera->SetTargetTexture(target);
    // At distance 3 the view reaches 3 * tan(30 degrees) = 1.73 to each side, so the quad's half
    // size of 0.5 is about 18 of the 64 pixels from the middle to the edge.
    camera->SetFov(60.0f);
    camera->SetNear(0.3f);
    camera->SetFar(100.0f);
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.15f, 1));

    GIOverlay& overlay = GIOverlay::Get();
    // One step selects the scene's single renderer; it comes before the render, which draws the
    // overlay for the selection.
    overlay.Step(1);
    ASSERT_EQ(overlay.m_InstanceID, renderer->GetInstanceID());
    {
        CullingOutput output;
        camera->Cull(output);
        camera->Render(output, 2);
    }
    // Without a texture the golden would be compared with a frame that has no irradiance in it, so
    // this stops the test first.
    ASSERT_NE(static_cast<Texture2D*>(overlay.m_Texture), nullptr);
    // The readback call names no texture, so the target is made the active one before it.
    RenderTexture::SetActive(target);
    std::vector<uint8_t> pixels(size_t(kOverlaySide) * kOverlaySide * 4);
    // Describes the memory of pixels, with rows of 128 * 4 = 512 bytes; the readback writes
    // through it, and the comparison below reads the vector. The rows come bottom first, hence
    // FromBottomUp.
    ImageReference image(kOverlaySide, kOverlaySide, kOverlaySide * 4, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(device->ReadbackImage(image, 0, 0, kOverlaySide, kOverlaySide, 0, 0));
    EXPECT_TRUE(MatchesGolden("gi", "gi_overlay_irradiance",
                              GoldenImage::FromBottomUp(kOverlaySide, kOverlaySide, pixels),
                              CurrentGoldenSource("ctest -R gi_runtime_golden")));
}
} // namespace
