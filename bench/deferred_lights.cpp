// Per light: 64 point lights through the deferred lighting (class and
// layer mask, the per-light values, volume marking in the stencil, the
// light's pass and stencil state, the sphere drawn twice) on the recording
// device with the player's mesh drawing, against 64 direct draws of the
// same sphere mesh with one applied pass, same run. Goal: at most 2 x.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/DeferredLights.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Textures/RenderTexture.h"
#include "bench/RenderLoopBenchScene.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
using RenderLoopBench::Scene;
constexpr int kLights = 64;

// The light pass (which the scene's items also draw forward with) and a
// second pass the forward loop leaves alone, both the colour shader's
// program.
const char kShaderText[] = R"(Shader "Bench/DeferredLighting" {
SubShader {
 Pass {
  Tags { "LightMode"="ForwardBase" }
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

Shader* MakeLightingShader()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavix_bench_deferred_lights";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream(folder / "Bench-DeferredLighting.shader") << kShaderText;
    std::filesystem::copy_file(std::filesystem::path(PlayerData::GetBuiltinShaderFolder()) /
                                   "Internal-Colored.shader.0.glsl",
                               folder / "Bench-DeferredLighting.shader.0.glsl",
                               std::filesystem::copy_options::overwrite_existing, error);
    Shader* shader = error ? nullptr
                           : PlayerData::MakeBuiltinShaderFromSources(folder.string(), "Bench-DeferredLighting.shader");
    std::filesystem::remove_all(folder, error);
    if (shader != nullptr)
        shader->ParseIfNeeded();
    return shader;
}

Scene* s_Scene = nullptr;

struct LightingBench
{
    Mesh* sphere = nullptr;
    std::vector<SharedLightData*> data;
    ActiveLights lights{kMemTempAlloc};
    LayerStencilMap layers;
    DeferredLightList list;

    void Create()
    {
        const PlayerData::MeshArrays arrays = PlayerData::MakeLightVolumeArrays(PlayerData::LightVolume::kIcosahedron);
        sphere = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        sphere->SetVertices(arrays.positions.data(), uint32_t(arrays.positions.size()));
        sphere->SetTriangles(arrays.indices.data(), uint32_t(arrays.indices.size()), 0);
        sphere->RecalculateBounds();
        // The player's mesh drawing: without it every sphere draw returns
        // before reaching the device, in the row and in its baseline alike.
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
        SetLightVolumeMeshes(sphere, sphere, sphere);
        LayerStencilMap::Init(layers, 0);
        for (int i = 0; i < kLights; ++i)
        {
            SharedLightData* light = SharedLightData::Create();
            light->type = kLightPoint;
            light->range = 2.0f;
            light->localToWorld.SetTranslate(Vector3f(float(i % 8) - 4.0f, float(i / 8) - 4.0f, 20.0f));
            light->Precalc();
            data.push_back(light);
            ActiveLight& active = lights.lights.push_back_uninitialized();
            active = ActiveLight{};
            active.light = light;
            active.type = kLightPoint;
            active.screenRect = Rectf(0.4f, 0.4f, 0.1f, 0.1f);
        }
        BuildDeferredLightList(list, &lights);
    }
    void Destroy()
    {
        DestroyDeferredLightList(list);
        SetLightVolumeMeshes(nullptr, nullptr, nullptr);
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        for (SharedLightData* light : data)
            light->Release();
        lights.lights.clear();
        Object::DestroySingleObject(sphere);
    }
};

void BM_DeferredLighting64PointLights(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    LightingBench bench;
    bench.Create();
    DeferredLightingPass pass;
    pass.context = scene.camera->GetRenderLoop();
    pass.material = scene.material;
    pass.layers = &bench.layers;
    GetDefaultPassContext().applyPassStencil = false;
    // The marking draws with the error shader, as in the player (a shader
    // of one pass does).
    Shader::SetErrorShader(scene.material->GetShader());
    for (auto _ : state)
    {
        RenderDeferredLighting(pass, bench.list);
        benchmark::ClobberMemory();
    }
    GetDefaultPassContext().applyPassStencil = true;
    Shader::SetErrorShader(nullptr);
    GetHiddenDefaultMaterial()->SetShader(nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLights);
    bench.Destroy();
}
BENCHMARK(BM_DeferredLighting64PointLights)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DrawSphere64Times(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    LightingBench bench;
    bench.Create();
    Shader* shader = scene.material->GetShader();
    for (auto _ : state)
    {
        const VertexChannelBindings* channels =
            scene.material->ApplyPass(0, GetDefaultPassContext(), shader->GetActiveSubShaderIndex());
        for (int i = 0; i < kLights && channels != nullptr; ++i)
            DrawMeshWithMatrix(*channels, *bench.sphere, bench.data[size_t(i)]->localToWorld, -1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLights);
    bench.Destroy();
}
BENCHMARK(BM_DrawSphere64Times)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RenderLoopBench::RunBenchmarks(argc, argv, "bench_deferred_lights", &MakeLightingShader, s_Scene);
}
