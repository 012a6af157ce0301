// Per draw: the depth pass over 2,000 visible one-material renderers
// (collection into its node queue, the parallel sort of its records, the
// shadow-caster pass applied once and the nodes batched) on the recording
// device with renderers that draw nothing, against the forward loop's
// opaque half over the same renderers' items, same run. Goal: at most
// 1.5 x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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
#include "Runtime/RenderLoops/ReplacementPass.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
constexpr int kItems = 2000;

// One pass the forward loop draws and one shadow caster, over the colour
// shader's program (the recording device compiles nothing).
const char kShaderText[] = R"(Shader "Bench/DepthCaster" {
SubShader {
 Pass {
  Program "vp" { SubProgram "gles" { GpuProgramIndex 0 } }
  Program "fp" { SubProgram "gles" { GpuProgramIndex 1 } }
 }
 Pass {
  Tags { "LightMode"="ShadowCaster" }
  Program "vp" { SubProgram "gles" { GpuProgramIndex 0 } }
  Program "fp" { SubProgram "gles" { GpuProgramIndex 1 } }
 }
}
Fallback Off
}
)";

// The shader's sources in a folder of their own, as the data builder reads them.
bool WriteShaderSources(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream(folder / "Bench-DepthCaster.shader") << kShaderText;
    std::filesystem::copy_file(std::filesystem::path(PlayerData::GetBuiltinShaderFolder()) /
                                   "Internal-Colored.shader.0.glsl",
                               folder / "Bench-DepthCaster.shader.0.glsl",
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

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
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavix_bench_depth_pass";
        if (!WriteShaderSources(folder))
            return false;
        shader = PlayerData::MakeBuiltinShaderFromSources(folder.string(), "Bench-DepthCaster.shader");
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (shader == nullptr)
            return false;
        shader->ParseIfNeeded();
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
        return int(entries.size()) == kItems && int(items.size()) == kItems;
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

void BM_DepthPass(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    const ShaderKeywordSet& keywords = GetDefaultPassContext().keywords;
    for (auto _ : state)
    {
        RenderDepthPass(scene.output.visibleRenderers, nullptr, -1, false, keywords);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_DepthPass)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
            std::fprintf(stderr, "bench_depth_pass: the scene could not be made\n");
            result = 1;
        }
        scene.Destroy();
    }
    StopGlobalJobQueue();
    return result;
}
