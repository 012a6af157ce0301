// Per draw: the depth pass over 2,000 visible one-material renderers
// (collection into its node queue, the parallel sort of its records, the
// shadow-caster pass applied once and the nodes batched) on the recording
// device with renderers that draw nothing, against the forward loop's
// opaque half over the same renderers' items, same run. Goal: at most
// 1.5 x.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "Runtime/RenderLoops/ReplacementPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "bench/RenderLoopBenchScene.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
using RenderLoopBench::kItems;
using RenderLoopBench::Scene;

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

Shader* MakeDepthCasterShader()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavix_bench_depth_pass";
    if (!WriteShaderSources(folder))
        return nullptr;
    Shader* shader = PlayerData::MakeBuiltinShaderFromSources(folder.string(), "Bench-DepthCaster.shader");
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (shader != nullptr)
        shader->ParseIfNeeded();
    return shader;
}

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
    return RenderLoopBench::RunBenchmarks(argc, argv, "bench_depth_pass", &MakeDepthCasterShader, s_Scene);
}
