// Shadow caster culling split over range jobs: 20,000 nodes (five ranges of
// at least 4,096) culled for a directional and a spot light give the same
// caster lists with one, two and four workers as with none; the caster
// sort with its sub-sort jobs gives std::sort's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/Lighting/ShadowCasterDrawList.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Math/Quaternion.h"
#include "tests/Camera/SceneTestSupport.h"

namespace
{
constexpr int32_t kShadowStressNodes = 20000;

struct ShadowStressScene
{
    std::vector<std::unique_ptr<TestSceneRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SharedLightData* sun = SharedLightData::Create();
    SharedLightData* spot = SharedLightData::Create();
    ShadowCullData cullData;

    ShadowStressScene()
    {
        uint32_t seed = 4242;
        for (int32_t i = 0; i < kShadowStressNodes; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const Vector3f centre(float(seed % 160) - 80.0f, float((seed >> 8) % 160) - 80.0f,
                                  float((seed >> 16) % 140) - 20.0f);
            renderers.push_back(std::make_unique<TestSceneRenderer>(AABB(centre, Vector3f(0.5f, 0.5f, 0.5f))));
            renderers.back()->RefreshTransformInfo();
            SceneNode node;
            node.renderer = renderers.back().get();
            node.layer = int32_t(seed >> 28) & 3;
            nodes.push_back(node);
            bounds.push_back(AABB(centre, Vector3f(0.5f, 0.5f, 0.5f)));
        }
        Quaternionf down;
        LookRotationToQuaternion(Normalize(Vector3f(0.3f, -1.0f, 0.2f)), Vector3f(0, 0, 1), down);
        QuaternionToMatrix(down, sun->localToWorld);
        sun->type = kLightDirectional;
        spot->type = kLightSpot;
        spot->range = 40.0f;
        spot->localToWorld.SetTranslate(Vector3f(0, 20, 20));
        Matrix4x4f aim;
        Quaternionf spotDown;
        LookRotationToQuaternion(Vector3f(0, -1, 0), Vector3f(0, 0, 1), spotDown);
        QuaternionToMatrix(spotDown, aim);
        spot->localToWorld = spot->localToWorld * aim;
        for (SharedLightData* light : {sun, spot})
        {
            InvertMatrix4x4Full(light->localToWorld, light->worldToLocal);
            light->Precalc();
        }

        Matrix4x4f projection, flip;
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
        flip.SetScale(Vector3f(1, 1, -1));
        cullData.cameraCullMatrix = cullData.viewProjMatrix = projection * flip;
        InvertMatrix4x4Full(cullData.viewProjMatrix, cullData.invViewProjMatrix);
        cullData.eyePosition = Vector3f(0, 0, 0);
        cullData.viewDir = Vector3f(0, 0, 1);
        cullData.projectionNear = cullData.cameraNear = 0.1f;
        cullData.projectionFar = cullData.cameraFar = 100.0f;
        cullData.shadowDistance = 50.0f;
        cullData.distanceRatio = 0.5f;
        ExtractProjectionPlanes(cullData.viewProjMatrix, cullData.shadowPlanes);
        cullData.shadowPlanes[4] = Plane(Vector3f(0, 0, 1), -0.1f);
        cullData.shadowPlanes[5] = Plane(Vector3f(0, 0, -1), 50.0f);
        cullData.layerShadowDistances[2] = 30.0f;
    }
    ~ShadowStressScene()
    {
        sun->Release();
        spot->Release();
    }
};

std::vector<std::vector<int32_t>> RunShadowStress(int32_t workers)
{
    StartGlobalJobQueue("Shadow Stress Jobs", "Worker Thread", workers);
    std::vector<std::vector<int32_t>> lists;
    {
        ShadowStressScene scene;
        CullingOutput output;
        output.renderingPath = 1;
        output.shadowCullingData = &scene.cullData;
        SceneCullingParameters& parameters = output.sceneCullingParameters;
        parameters.nodeLists[kDynamicNodeList] = SceneNodeList{scene.bounds.data(), scene.nodes.data(),
                                                               kShadowStressNodes};
        ActiveLights* active = new (TAVIX_MALLOC(kMemTempJobAlloc, sizeof(ActiveLights))) ActiveLights(kMemTempJobAlloc);
        output.activeLights = active;
        active->shadowedLights.reserve(2);
        for (SharedLightData* light : {scene.sun, scene.spot})
        {
            ActiveLight& record = active->lights.push_back_uninitialized();
            record = ActiveLight();
            light->AddRef();
            record.light = light;
            record.cullingMask = 0xFFFFFFFFu;
            record.type = light->type;
            record.cullingSphere = Vector4f(light->GetPosition(), light->range);
            ShadowedLight& shadowed = active->shadowedLights.push_back_uninitialized();
            new (&shadowed) ShadowedLight();
            shadowed.activeLightIndex = int32_t(active->lights.size()) - 1;
        }
        ScheduleShadowCasterCulling(1, parameters, output);
        ScheduleExtraShadowCasterCulling(1, 2, parameters, output);
        for (ShadowedLight& shadowed : active->shadowedLights)
        {
            SyncJobFence(shadowed.fence);
            const CullingIndexList& casters = shadowed.casters[kDynamicNodeList];
            lists.emplace_back(casters.indices, casters.indices + casters.size);
        }
        output.shadowCullingData = nullptr;  // the scene's own
        ReleaseLightCullingResults(output);
    }
    StopGlobalJobQueue();
    return lists;
}
}

TEST(ShadowCasterStress, OneTwoAndFourWorkersGiveTheCastersOfNone)
{
    const std::vector<std::vector<int32_t>> reference = RunShadowStress(0);
    ASSERT_EQ(2u, reference.size());
    EXPECT_GT(reference[0].size(), 1000u);
    EXPECT_LT(reference[0].size(), size_t(kShadowStressNodes));
    EXPECT_GT(reference[1].size(), 10u);
    for (const int32_t workers : {1, 2, 4})
        EXPECT_EQ(reference, RunShadowStress(workers)) << workers << " workers";
}

TEST(ShadowCasterStress, SubSortJobsOnFourWorkersGiveStdSortsOrder)
{
    StartGlobalJobQueue("Shadow Sort Jobs", "Worker Thread", 4);
    uint64_t seed = 17;
    for (int32_t run = 0; run < 20; ++run)
    {
        std::vector<ShadowCasterSortItem> items(4096);
        for (size_t i = 0; i < items.size(); ++i)
        {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            items[i] = ShadowCasterSortItem{seed >> (run % 2 == 0 ? 40 : 58), int32_t(i), uint64_t(i)};
        }
        std::vector<uint64_t> expected;
        for (const ShadowCasterSortItem& item : items)
            expected.push_back(item.key);
        std::sort(expected.begin(), expected.end());
        SortShadowCasterItemsAndWait(items.data(), int64_t(items.size()));
        for (size_t i = 0; i < items.size(); ++i)
            ASSERT_EQ(expected[i], items[i].key) << run << " " << i;
    }
    StopGlobalJobQueue();
}
