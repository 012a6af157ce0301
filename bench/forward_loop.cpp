// Per draw: the opaque half of 2,000 one-pass items of one material through
// the forward loop (pass entries, light sets, the parallel sort, per-draw
// state and batching) on the recording device with renderers that draw
// nothing, against sorting the same pass entries with std::sort and the
// same comparison and walking them once, same run. Goal: at most 3 x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/ForwardLoop.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
constexpr int kItems = 2000;

int QuietConsole(int32_t, const char*, va_list) { return 0; }

class SilentRenderer : public BaseRenderer
{
public:
    SilentRenderer() : BaseRenderer(0) {}
    void Render(int32_t, const VertexChannelBindings&) override {}
    bool CanBatch() const override { return true; }
    void RenderMultiple(const BatchDrawDescriptor& batch, const VertexChannelBindings&) override
    {
        benchmark::DoNotOptimize(batch.count);
    }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 1; }
    PPtr<Material> GetMaterial(int32_t) const override { return material; }
    void UpdateTransformInfo() override {}
    PPtr<Material> material;
};

struct Scene
{
    RecordingGfxDevice device;
    Shader* shader = nullptr;
    Material* material = nullptr;
    GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    std::vector<SilentRenderer> renderers = std::vector<SilentRenderer>(kItems);
    CullingOutput output;
    dynamic_array<RenderItem> items{kMemTempAlloc};
    dynamic_array<PassEntry> entries{kMemTempAlloc};

    bool Create()
    {
        device.SetLogging(false);
        SetGfxDevice(&device);
        InstallShaderServices();
        shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                          "Internal-Colored.shader");
        if (shader == nullptr)
            return false;
        material = Material::CreateFromShader(shader, 0);
        cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = cameraObject != nullptr ? cameraObject->QueryComponent<Camera>() : nullptr;
        if (camera == nullptr)
            return false;
        camera->SetFar(1000.0f);
        output.renderingPath = kRenderPathForward;
        output.culled = true;
        for (int i = 0; i < kItems; ++i)
        {
            SilentRenderer& renderer = renderers[size_t(i)];
            renderer.material = material;
            VisibleRenderer& visible = output.visibleRenderers.push_back_uninitialized();
            visible = VisibleRenderer{};
            visible.transformInfo.worldMatrix.SetIdentity();
            const Vector3f centre(float(i % 40) - 20.0f, float(i / 40) - 25.0f, 50.0f + float(i % 7));
            visible.transformInfo.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
            visible.renderer = &renderer;
        }
        RenderLoopContext& context = *camera->GetRenderLoop();
        context.BuildRenderItems(output);
        items = context.GetOpaqueItems();
        dynamic_array<uint8_t> lightSets(kMemTempAlloc);
        dynamic_array<uint32_t> offsets(kMemTempAlloc);
        ForwardLoop::BuildPassEntries(context, items, nullptr, entries, lightSets, offsets);
        return int(entries.size()) == kItems;
    }
    void Destroy()
    {
        if (cameraObject != nullptr)
            DestroyObjectHighLevel(cameraObject);
        if (material != nullptr)
            Object::DestroySingleObject(material);
        if (shader != nullptr)
            Object::DestroySingleObject(shader);
        Material::CleanupClass();
        Shader::CleanupClass();
        SetGfxDevice(nullptr);
    }
};

Scene* s_Scene = nullptr;

void BM_ForwardLoopOpaqueHalf(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    RenderLoopContext& context = *scene.camera->GetRenderLoop();
    for (auto _ : state)
    {
        ForwardLoop::Run(context, scene.items, true, false, nullptr, false, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_ForwardLoopOpaqueHalf)->Unit(benchmark::kMicrosecond)->UseRealTime();

// std::sort of the same entries with the same comparison, then one walk.
void BM_StdSortAndWalk(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    std::vector<PassEntry> work(scene.entries.begin(), scene.entries.end());
    const RenderItem* items = scene.items.data();
    for (auto _ : state)
    {
        std::copy(scene.entries.begin(), scene.entries.end(), work.begin());
        std::sort(work.begin(), work.end(),
                  [items](const PassEntry& a, const PassEntry& b) { return OpaquePassEntryLess(items, true, a, b); });
        uint32_t sum = 0;
        for (const PassEntry& entry : work)
            sum += uint32_t(items[entry.itemIndex].queue) + entry.passWord;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_StdSortAndWalk)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    InitializeMemory();
    SetConsoleHook(&QuietConsole);
    ExecuteRuntimeInitializations();
    RegisterClassList();
    RegisterAllClasses();
    InitializeAllClasses();
    PostInitializeAllClasses();
    StartGlobalJobQueue("Bench Jobs", "Worker Thread", 4);
    int result = 0;
    {
        Scene scene;
        if (scene.Create())
        {
            s_Scene = &scene;
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            s_Scene = nullptr;
        }
        else
        {
            std::fprintf(stderr, "bench_forward_loop: the scene could not be made\n");
            result = 1;
        }
        scene.Destroy();
    }
    StopGlobalJobQueue();
    return result;
}
