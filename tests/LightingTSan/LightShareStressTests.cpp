// Copy on write under load: jobs read the blocks they hold while the main
// thread changes the light 1,000 times; every held block keeps the values
// it had when it was taken.
#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Support/ObjectCleanup.h"

namespace
{
struct HeldLightRead
{
    SharedLightData* block = nullptr;
    float expectedIntensity = 0.0f;
    std::atomic<int32_t> mismatches{0};
};

void ReadHeldLightJob(void* data)
{
    HeldLightRead& read = *static_cast<HeldLightRead*>(data);
    for (int32_t i = 0; i < 200; ++i)
    {
        const SharedLightData& block = *read.block;
        if (block.intensity != read.expectedIntensity || block.color.r != read.expectedIntensity / 8.0f ||
            block.gpuData.color.x != block.color.r * block.intensity)
            read.mismatches.fetch_add(1, std::memory_order_relaxed);
    }
    read.block->Release();
}
}

TEST(LightShareStress, HeldBlocksKeepTheirValuesWhileTheLightChanges)
{
    bool startedQueue = false;
    if (!GlobalJobQueueExists())
    {
        StartGlobalJobQueue("Light Stress Jobs", "Worker Thread", 3);
        startedQueue = true;
    }
    GameObject* go = CreateGameObjectWithComponents("Stressed Light", "Transform", "Light", nullptr);
    Light* light = go->QueryComponent<Light>();

    constexpr int32_t kChanges = 1000;
    static HeldLightRead s_Reads[kChanges];
    JobFence fences[kChanges];
    for (int32_t i = 0; i < kChanges; ++i)
    {
        const float intensity = float(i % 64) / 8.0f;
        light->SetIntensity(intensity);
        light->SetColor(ColorRGBAf(intensity / 8.0f, 0.5f, 0.5f, 1.0f));
        s_Reads[i].block = light->AcquireLightData();
        s_Reads[i].expectedIntensity = intensity;
        s_Reads[i].mismatches = 0;
        ScheduleJob(fences[i], &ReadHeldLightJob, &s_Reads[i]);
        go->GetTransform().SetPosition(Vector3f(float(i), 0.0f, 0.0f));
    }
    int32_t mismatches = 0;
    for (int32_t i = 0; i < kChanges; ++i)
    {
        SyncJobFence(fences[i]);
        mismatches += s_Reads[i].mismatches.load();
    }
    EXPECT_EQ(0, mismatches);
    DestroyHierarchy(go);
    if (startedQueue)
        StopGlobalJobQueue();
}
