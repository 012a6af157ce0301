/*
 * Lets a test draw halos and flares with no real GPU, window or physics, then read back what
 * reached the device. SetUp swaps the device, screen manager, colour-space seam and script mapper
 * for its own, and TearDown undoes this in an order that drops pointers before the objects they
 * point to. The halo and flare managers belong to the process, not to the fixture, so both are
 * emptied before and after a test. A test adds effects through the helpers, calls a manager, then
 * looks at the device's log and draws. Occlusion is off until a test passes its own StubRaycast to
 * SetIRaycast.
 */
#pragma once
// Halos and flares drawn on the recording device: a 100 x 100 screen, a
// camera at the origin looking down +z (so view z = -world z) that is the
// render manager's current camera, the two effect shaders made from test
// text and listed in a ScriptMapper, the colour space a test picks, and a
// raycast stub. Every manager, object and seam is put back after each test.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Effects/EffectVertex.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Effects/HaloManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Shaders/Assets/ShaderAssetTestSupport.h"
#include "tests/Support/ObjectCleanup.h"

namespace effects_test
{
// The seam takes a plain function, which cannot reach a fixture member, so the value lives at
// namespace scope. Being inline, it is one variable shared by the test files that include this
// header.
inline int32_t s_ColorSpace = 0;
inline int32_t TestColorSpace()
{
    return s_ColorSpace;
}

class SquareScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 100; }
    int32_t GetHeight() const override { return 100; }
};

// Hits whatever lies within the distance of a listed point, counting its
// calls; safe to call from several jobs at once.
class StubRaycast : public IRaycast
{
public:
    // Projects each blocker onto the ray and hits when it lies ahead, no farther than maxDistance
    // and within 0.1 of the line (0.01 squared). From the origin along +z, a blocker at (0.05, 0,
    // 5) hits at distance 5, while (0.2, 0, 5) misses with 0.04. The direction must have length
    // one for this to hold. The first match in list order wins, not the nearest.
    bool Raycast(const Ray& ray, int32_t layerMask, int32_t, RaycastHit& hit, float maxDistance) override
    {
        // Relaxed order is enough, as these two values publish no other data between threads.
        calls.fetch_add(1, std::memory_order_relaxed);
        lastLayerMask.store(layerMask, std::memory_order_relaxed);
        for (const Vector3f& blocker : blockers)
        {
            const Vector3f offset = blocker - ray.GetOrigin();
            const float along = Dot(offset, ray.GetDirection());
            if (along > 0.0f && along <= maxDistance && SqrMagnitude(offset - ray.GetDirection() * along) < 0.01f)
            {
                hit = RaycastHit{};
                hit.distance = along;
                return true;
            }
        }
        return false;
    }
    // Read without a lock, so fill it before the call that casts, not while jobs run.
    std::vector<Vector3f> blockers;
    std::atomic<int32_t> calls{0};
    // With several jobs casting, this keeps whichever mask was stored last, so it tells something
    // definite only when the rays share one mask.
    std::atomic<int32_t> lastLayerMask{0};
};
}

class EffectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetHaloManagerPtr()) << "the class start-up makes the halo manager";
        // A queue that already runs is left alone; startedQueue makes TearDown stop only one that
        // was started here.
        if (!GlobalJobQueueExists())
        {
            StartGlobalJobQueue("Effects Test Jobs", "Worker Thread", 2);
            startedQueue = true;
        }
        ASSERT_EQ(nullptr, GetScreenManagerPtr());
        // The factory has to be in place before InitScreenManager, which makes the manager through
        // it.
        SetScreenManagerFactory(&MakeScreen);
        InitScreenManager();
        // Copied before the device is switched, because the caps are global and TearDown writes
        // this copy back over them.
        savedCaps = GetGraphicsCaps();
        SetGfxDevice(&device);
        InstallShaderServices();
        effects_test::s_ColorSpace = 0;
        Seam<ModuleInterfaceSeams>().desiredColorSpace = &effects_test::TestColorSpace;
        SetIRaycast(nullptr);

        mapper = static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        haloShader = MakeShaderAsset(ShaderText("Hidden/Internal-Halo", {CompiledPass(0, 1)}),
                                     {TestProgram{}, TestProgram{}});
        flareShader = MakeShaderAsset(ShaderText("Hidden/Internal-Flare", {CompiledPass(0, 1)}),
                                      {TestProgram{}, TestProgram{}});
        // The mapper gets raw pointers while haloShader and flareShader keep ownership, so the
        // mapper has to go before those two are reset.
        mapper->AddShader(haloShader.get(), "Hidden/Internal-Halo");
        mapper->AddShader(flareShader.get(), "Hidden/Internal-Flare");

        // The null ends the list of component names. The camera is owned by its game object, so
        // gameObjects is what gets it destroyed.
        GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        gameObjects.push_back(go);
        camera = go->QueryComponent<Camera>();
        camera->SetNear(0.5f);
        camera->SetFar(100.0f);
        GetRenderManager().SetCurrentCamera(camera);
        ClearHalos();
        DestroyFlareManager();
    }
    void TearDown() override
    {
        ClearHalos();
        // The material goes while the shader it draws with still exists; the shaders are reset
        // further down.
        if (Material* material = GetHaloManager().GetMaterial())
            Object::DestroySingleObject(material);
        ResetFlares();
        // Cleared before the game objects are destroyed, or the render manager would keep a
        // pointer to a dead camera.
        GetRenderManager().SetCurrentCamera(nullptr);
        for (Object* object : objects)
            Object::DestroySingleObject(object);
        objects.clear();
        for (GameObject* go : gameObjects)
            DestroyHierarchy(go);
        gameObjects.clear();
        // Emptying the context slot first means that no lookup can find the mapper while it is
        // being destroyed.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        Object::DestroySingleObject(mapper);
        haloShader.reset();
        flareShader.reset();
        SetIRaycast(nullptr);
        Seam<ModuleInterfaceSeams>().desiredColorSpace = nullptr;
        // The device is a member of the fixture, so the global pointer must be cleared before the
        // fixture itself goes away.
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = savedCaps;
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        if (startedQueue)
            StopGlobalJobQueue();
    }

    static ScreenManager* MakeScreen() { return TAVIX_NEW(effects_test::SquareScreen, kMemManager)(); }

    // A fresh flare manager on next use (its material destroyed with it).
    static void ResetFlares()
    {
        // GetIfExists keeps the clean-up from creating a manager just to destroy it. The material
        // is reached through the manager, so it has to be fetched first.
        if (FlareManager* flares = FlareManager::GetIfExists())
            if (Material* material = flares->GetMaterial())
                Object::DestroySingleObject(material);
        DestroyFlareManager();
    }

    static void ClearHalos()
    {
        HaloManager& halos = GetHaloManager();
        // The list is fetched again on every pass because DeleteHalo changes it. Deletion goes by
        // handle, not by index, so the front record's handle is looked up each time.
        while (!halos.GetHalos().empty())
            halos.DeleteHalo(halos.GetHalos().front().handle);
    }

    // A halo of colour (value, value, value, value) in front of the camera.
    int32_t AddHalo(const Vector3f& position, float size, uint8_t value = 200, uint32_t layers = 1)
    {
        // The four channels are equal, so a fade can be read from any of them. The default layers
        // value 1 is the bit of layer 0.
        HaloManager& halos = GetHaloManager();
        const int32_t handle = halos.AddHalo();
        halos.UpdateHalo(handle, position, ColorRGBA32(value, value, value, value), layers, size);
        return handle;
    }

    void RenderHalos()
    {
        CullingOutput output;
        ShaderKeywordSet keywords;
        GetHaloManager().RenderRenderable(output, keywords);
    }

    // The fixture owns the result through objects; a test must not destroy it.
    Texture2D* MakeTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0);
        objects.push_back(texture);
        return texture;
    }

    // A flare of elements (size 10, at positions 0, 1/n, ...) over the texture.
    Flare* MakeFlare(Texture2D* texture, int32_t elements = 1)
    {
        Flare* flare = static_cast<Flare*>(Object::Produce(kClassFlare, kInstanceIDNone, kMemBaseObject,
                                                           kCreateObjectDefault));
        // Three elements sit at 0, 1/3 and 2/3, so position 1 is not reached. With zero elements
        // the loop is skipped and the flare stays empty.
        for (int32_t i = 0; i < elements; ++i)
        {
            FlareElement element;
            element.size = 10.0f;
            element.position = float(i) / float(elements);
            flare->GetElements().push_back(element);
        }
        flare->SetTexture(texture);
        objects.push_back(flare);
        return flare;
    }

    int32_t AddFlare(Flare* flare, const Vector3f& position, bool directional = false, float fadeSpeed = 1.0f)
    {
        FlareManager& flares = FlareManager::Get();
        const int32_t handle = flares.AddFlare();
        // The 6 is the mask of ignored layers, bits 1 and 2, so an occlusion ray is expected to
        // carry ~6.
        flares.UpdateFlare(handle, flare, position, directional, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f, fadeSpeed);
        return handle;
    }

    // The handle is the index into the camera's values. The camera must have been added first,
    // since FindBrightness returns null for an unknown one and the result is dereferenced here.
    float Brightness(int32_t handle) { return (*FlareManager::Get().FindBrightness(camera))[size_t(handle)]; }

    std::vector<std::string> DeviceCalls(const std::string& prefix) const
    {
        std::vector<std::string> calls;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a starts-with test. A short prefix such as "Schedule" therefore catches the whole family
        // of calls.
        for (const std::string& line : device.GetLog())
            if (line.rfind(prefix, 0) == 0)
                calls.push_back(line);
        return calls;
    }

    static std::vector<EffectVertex> VerticesOf(const RecordedDraw& draw)
    {
        // The recorded draw holds raw bytes; copying them into typed storage avoids reading them
        // at a wrong alignment. The division drops an incomplete vertex at the end.
        std::vector<EffectVertex> vertices(draw.vertices.size() / sizeof(EffectVertex));
        std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(EffectVertex));
        return vertices;
    }

    RecordingGfxDevice device;
    GraphicsCaps savedCaps;
    ScriptMapper* mapper = nullptr;
    ShaderAssetPtr haloShader;
    ShaderAssetPtr flareShader;
    Camera* camera = nullptr;
    std::vector<GameObject*> gameObjects;
    std::vector<Object*> objects;
    bool startedQueue = false;
};
