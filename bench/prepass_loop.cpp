// Per item: the light pre-pass loop's base pass and final pass over 2,000
// visible one-material renderers (no lights) on the recording device, against
// two runs of the forward loop's opaque half over the same items, same run.
// Goal: at most 1.3 x.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "Runtime/RenderLoops/DeferredGeometryPass.h"
#include "Runtime/RenderLoops/DeferredShadingLoop.h"
#include "Runtime/RenderLoops/PrePassLoop.h"
#include "Runtime/RenderLoops/RenderOrdering.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempBufferPool.h"
#include "bench/RenderLoopBenchScene.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
using RenderLoopBench::kItems;
using RenderLoopBench::Scene;

// Builds a small shader and times the pre-pass loop's two passes against two forward runs over one
// shared scene. main hands the shader factory and s_Scene to RenderLoopBench::RunBenchmarks, and
// both benchmarks then take the camera's loop context and the items from that scene. The three
// passes name the same two program indices and differ only in their LightMode tag, so the shader
// programs do not tilt the comparison.
const char kShaderText[] = R"(Shader "Bench/PrePassSurface" {
SubShader {
 Pass {
  Tags { "LightMode"="ForwardBase" }
  Program "vp" { SubProgram "gles" { GpuProgramIndex 0 } }
  Program "fp" { SubProgram "gles" { GpuProgramIndex 1 } }
 }
 Pass {
  Tags { "LightMode"="PrePassBase" }
  Program "vp" { SubProgram "gles" { GpuProgramIndex 0 } }
  Program "fp" { SubProgram "gles" { GpuProgramIndex 1 } }
 }
 Pass {
  Tags { "LightMode"="PrePassFinal" }
  Program "vp" { SubProgram "gles" { GpuProgramIndex 0 } }
  Program "fp" { SubProgram "gles" { GpuProgramIndex 1 } }
 }
}
Fallback Off
}
)";

// Writes the shader text and a copy of a built-in program file into a temporary folder, builds the
// shader from the pair and removes the folder again. Returns null if the copy fails, which also
// covers a folder that could not be created.
Shader* MakePrePassShader()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderTextures = true;
    caps.maxRenderTextureSize = 4096;
    caps.npotRenderTextures = kNPOTFull;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tavix_bench_prepass_loop";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // shader is built from it.
    std::ofstream(folder / "Bench-PrePassSurface.shader") << kShaderText;
    // Overwriting lets a copy left behind by an interrupted run be replaced instead of failing
    // this one.
    std::filesystem::copy_file(std::filesystem::path(PlayerData::GetBuiltinShaderFolder()) /
                                   "Internal-Colored.shader.0.glsl",
                               folder / "Bench-PrePassSurface.shader.0.glsl",
                               std::filesystem::copy_options::overwrite_existing, error);
    Shader* shader = error ? nullptr
                           : PlayerData::MakeBuiltinShaderFromSources(folder.string(), "Bench-PrePassSurface.shader");
    // The shader pointer is already decided here, so reusing error for the removal cannot turn a
    // built shader into a failure.
    std::filesystem::remove_all(folder, error);
    if (shader != nullptr)
        shader->ParseIfNeeded();
    return shader;
}

// Both benchmarks dereference this without a test, so it must point to a scene before either runs.
Scene* s_Scene = nullptr;

void BM_PrePassBaseAndFinal(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    RenderLoopContext& context = *scene.camera->GetRenderLoop();
    CreateTempBufferPool();
    CreateBuiltinTextures();
    RenderTexture* target = static_cast<RenderTexture*>(
        Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    target->SetWidth(256);
    target->SetHeight(256);
    target->Create();
    // The identity order 0, 1, 2 and so on is made once, outside the timed loop, so making it is
    // not measured.
    dynamic_array<uint32_t> order(kMemTempAlloc);
    for (int32_t i = 0; i < kItems; ++i)
        order.push_back(uint32_t(i));
    // The state holds addresses only: context, items and order must outlive it.
    const DeferredLoopState loop{&context, &scene.items, &order};
    LayerStencilMap layers;
    LayerStencilMap::Init(layers, 0);
    dynamic_array<RenderItem> leftovers(kMemTempAlloc);
    for (auto _ : state)
    {
        // Each iteration stands for a whole frame, so the outputs start empty and nothing carries
        // over from the frame before.
        leftovers.clear();
        uint8_t receivers = 0;
        MinMaxAABB bounds;
        benchmark::DoNotOptimize(RenderPrePassBase(loop, target, layers, leftovers, receivers, bounds));
        RenderPrePassFinal(loop, target, nullptr, false);
        context.ReleaseTempTargets();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
    // The target is unset as the active one before it is destroyed, so no destroyed texture stays
    // active.
    RenderTexture::SetActive(nullptr);
    Object::DestroySingleObject(target);
    GetTempBufferPool()->ReleaseAll();
    DestroyTempBufferPool();
}
BENCHMARK(BM_PrePassBaseAndFinal)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ForwardLoopTwice(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    RenderLoopContext& context = *scene.camera->GetRenderLoop();
    for (auto _ : state)
    {
        // Two equal runs stand against the base and final pass. Both benchmarks still count kItems
        // once per iteration, so their item rates compare directly.
        ForwardLoop::Run(context, scene.items, true, false, nullptr, false, 0);
        ForwardLoop::Run(context, scene.items, true, false, nullptr, false, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_ForwardLoopTwice)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

int main(int argc, char** argv)
{
    return RenderLoopBench::RunBenchmarks(argc, argv, "bench_prepass_loop", &MakePrePassShader, s_Scene);
}
