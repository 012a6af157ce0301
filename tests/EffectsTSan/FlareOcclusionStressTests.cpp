// Occlusion jobs of many flares on four workers: each job casts its rays
// through one shared raycast object and writes only its own flares' values;
// the main thread reads them after the fence. Every round moves the
// blockers, so a value read before its job finished would show.

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/RaycastHit.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
class OcclusionStressScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 100; }
    int32_t GetHeight() const override { return 100; }
};

// Occludes the flares whose x index has the round's parity; read-only while
// jobs run.
class ParityRaycast : public IRaycast
{
public:
    bool Raycast(const Ray& ray, int32_t, int32_t, RaycastHit& hit, float maxDistance) override
    {
        casts.fetch_add(1, std::memory_order_relaxed);
        const float x = ray.GetOrigin().x + ray.GetDirection().x * maxDistance;
        const int32_t index = int32_t(x * 100.0f + 1000.5f) - 1000;
        if ((index & 1) != parity)
            return false;
        hit = RaycastHit{};
        return true;
    }
    int32_t parity = 0;
    std::atomic<int32_t> casts{0};
};

ScreenManager* MakeOcclusionStressScreen()
{
    return TAVIX_NEW(OcclusionStressScreen, kMemManager)();
}
}

TEST(FlareOcclusionStressTest, JobsWriteOnlyTheirOwnFlaresValues)
{
    bool startedQueue = false;
    if (!GlobalJobQueueExists())
    {
        StartGlobalJobQueue("Flare Occlusion Stress Jobs", "Worker Thread", 4);
        startedQueue = true;
    }
    SetScreenManagerFactory(&MakeOcclusionStressScreen);
    InitScreenManager();
    GameObject* go = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    Camera* camera = go->QueryComponent<Camera>();
    camera->SetFar(100.0f);
    GetRenderManager().SetCurrentCamera(camera);
    ParityRaycast raycast;
    SetIRaycast(&raycast);
    DestroyFlareManager();

    // 200 flares in a band across the view; fade speed 2: every round sets
    // each value to exactly 0 or 1.
    const int32_t kFlares = 200;
    FlareManager& flares = FlareManager::Get();
    for (int32_t i = 0; i < kFlares; ++i)
    {
        const int32_t handle = flares.AddFlare();
        flares.UpdateFlare(handle, nullptr, Vector3f(float(i - kFlares / 2) * 0.01f, 0.0f, 10.0f), false,
                           ColorRGBAf(1, 1, 1, 1), 1, 0, 1.0f, 2.0f);
    }
    flares.AddCamera(camera);
    for (int32_t round = 0; round < 50; ++round)
    {
        raycast.parity = round & 1;
        flares.UpdateVisibility();
        const std::vector<float>& values = *flares.FindBrightness(camera);
        for (int32_t i = 0; i < kFlares; ++i)
        {
            const int32_t index = i - kFlares / 2;
            ASSERT_EQ((index & 1) == raycast.parity ? 0.0f : 1.0f, values[size_t(i)]) << round << " " << i;
        }
    }
    EXPECT_EQ(50 * kFlares, raycast.casts.load());

    DestroyFlareManager();
    SetIRaycast(nullptr);
    GetRenderManager().SetCurrentCamera(nullptr);
    DestroyHierarchy(go);
    ReleaseScreenManager();
    SetScreenManagerFactory(nullptr);
    if (startedQueue)
        StopGlobalJobQueue();
}
