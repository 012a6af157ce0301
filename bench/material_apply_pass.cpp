// Per draw: Material::ApplyPass of an unchanged material on the OpenGL ES
// device (Mesa, the host's headless EGL context) against the same device
// calls made directly with arguments prepared once (SetShadersThreadable
// with the packed values, then the blend, depth, raster and stencil binds),
// in the same run. The material is Internal-Colored (the data builder's
// sources) with its colour and render states set. Goal: ApplyPass at most
// 1.3 x the direct calls.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchEngineStart.h"
#include "Classes/Tavix/ContextGLES.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/SharedMaterialData.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderProgram.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// Compares three ways of issuing the same draw state: ApplyPass, the bare device calls with
// ready-packed values, and those calls with packing repeated per draw. Scene::Create sets up the
// device, shader and material, then extracts the programs, parameters, values and state record
// that the direct variants bind. The benchmarks reach that scene through s_Scene, which main sets
// only after Create has succeeded. Destroy then releases whatever was created, on success and
// failure alike.
constexpr int kDraws = 1000;

struct Scene
{
    GfxDeviceGLES* device = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
    // The direct calls' arguments, as ApplyPass computes them.
    GpuProgram* programs[kShaderTypeCount] = {};
    // These point into the shader's variants, and record points into its pass state, so they are
    // usable only while the shader lives.
    const GpuProgramParameters* parameters[kShaderTypeCount] = {};
    const uint8_t* values[kShaderTypeCount] = {};
    // Backs the pointers in values: once those are set, growing or clearing it would leave them
    // dangling.
    dynamic_array<uint8_t> buffer{kMemShader};
    const Tessary::StateObjectRecord* record = nullptr;

    bool Create()
    {
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (device == nullptr)
            return false;
        SetGfxDevice(device);
        InstallShaderServices();
        shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                          "Internal-Colored.shader");
        if (shader == nullptr || !shader->IsSupported())
            return false;
        material = Material::CreateFromShader(shader, 0);
        material->SetColor(InternShaderPropertyName("_Color"), ColorRGBAf(0.2f, 0.6f, 0.4f, 1.0f));
        material->SetFloat(InternShaderPropertyName("_Cull"), 0.0f);
        // Checks that the pass can be applied at all, before the material's data and render state
        // key are read for the direct calls.
        if (material->ApplyPass(0, GetDefaultPassContext(), 0) == nullptr)
            return false;

        // What ApplyPass binds, prepared once.
        SharedMaterialData& data = material->GetSharedMaterialData();
        Tessary::Pass& pass = *shader->GetParsedShader()->GetSubShader(0).GetPass(0);
        size_t offsets[kShaderTypeCount] = {};
        // Slot 0 is passed over here and in the later loops, so its entries stay null.
        for (int32_t slot = 1; slot < kShaderTypeCount; ++slot)
        {
            Tessary::Program* program = pass.GetState().GetProgram(slot);
            Tessary::SubProgram* variant =
                program != nullptr ? program->FindVariant(GetDefaultPassContext().keywords, nullptr, nullptr) : nullptr;
            // A stage with no program or no matching variant keeps null entries in all three
            // arrays.
            if (variant == nullptr)
                continue;
            programs[slot] = variant->GetOrCreateGpuProgram();
            parameters[slot] = &variant->GetParameters();
            // An offset is recorded instead of a pointer, because packing a later stage appends to
            // the buffer and may move its storage.
            offsets[slot] = buffer.size();
            variant->GetParameters().PrepareValues(&data.properties, &GetDefaultPassContext().properties, buffer, 0,
                                                   nullptr, nullptr);
        }
        // Runs only after the last stage is packed, when the buffer no longer grows and its
        // addresses hold.
        for (int32_t slot = 1; slot < kShaderTypeCount; ++slot)
        {
            if (parameters[slot] != nullptr)
                values[slot] = buffer.data() + offsets[slot];
        }
        // Looks up the state objects by the material's current key. A render state changed after
        // this point would not reach the direct calls.
        record = &pass.GetState().FindStateObjects(uint32_t(data.renderStateKey));
        return true;
    }
    // The device calls ApplyPass makes, with the given packed values.
    void BindDirectly(const uint8_t* const* stageValues)
    {
        device->SetShadersThreadable(programs, parameters, stageValues);
        device->SetBlendState(record->blendState);
        device->SetDepthState(record->depthState);
        device->SetRasterState(record->rasterState);
        device->SetStencilState(record->stencilState, 0);
    }
    void Destroy()
    {
        // The null checks let this run after Create stopped at any step. The order matters: the
        // material goes before its shader, the objects before their class cleanup, and the device
        // is unregistered before it is destroyed.
        if (material != nullptr)
            Object::DestroySingleObject(material);
        if (shader != nullptr)
            Object::DestroySingleObject(shader);
        Material::CleanupClass();
        Shader::CleanupClass();
        SetGfxDevice(nullptr);
        if (device != nullptr)
            DestroyGfxDevice(device);
    }
};

Scene* s_Scene = nullptr;

void BM_DirectDeviceCalls(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            scene.BindDirectly(scene.values);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_DirectDeviceCalls)->Unit(benchmark::kMicrosecond);

// The same calls with the values packed again for every draw (what any
// caller of a threadable device does when values may have changed).
void BM_DirectDeviceCallsWithPacking(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    const ShaderPropertySheet* material = &scene.material->GetSharedMaterialData().properties;
    const ShaderPropertySheet* global = &GetDefaultPassContext().properties;
    // Separate from the scene's buffer, which must stay untouched because scene.values points into
    // it.
    dynamic_array<uint8_t> buffer(kMemShader);
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            const uint8_t* values[kShaderTypeCount] = {};
            size_t offsets[kShaderTypeCount] = {};
            // Each draw packs from offset 0 again. As in Create, the stages are packed first and
            // the addresses taken in a second loop.
            buffer.clear();
            for (int32_t slot = 1; slot < kShaderTypeCount; ++slot)
            {
                if (scene.parameters[slot] == nullptr)
                    continue;
                offsets[slot] = buffer.size();
                // The scene stores const pointers, the form BindDirectly hands to the device, so
                // the cast is needed to call PrepareValues through them.
                const_cast<GpuProgramParameters*>(scene.parameters[slot])
                    ->PrepareValues(material, global, buffer, 0, nullptr, nullptr);
            }
            for (int32_t slot = 1; slot < kShaderTypeCount; ++slot)
            {
                if (scene.parameters[slot] != nullptr)
                    values[slot] = buffer.data() + offsets[slot];
            }
            scene.BindDirectly(values);
            benchmark::ClobberMemory();
        }
    }
    // One iteration covers 1,000 draws. The time shown in microseconds per iteration is therefore
    // numerically the nanoseconds per draw.
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_DirectDeviceCallsWithPacking)->Unit(benchmark::kMicrosecond);

void BM_MaterialApplyPass(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    ShaderPassContext& context = GetDefaultPassContext();
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            // The material is not touched between draws, so this measures the repeat case. Using
            // the returned pointer keeps the result observable.
            benchmark::DoNotOptimize(scene.material->ApplyPass(0, context, 0));
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_MaterialApplyPass)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    bench_engine::StartBenchEngine({.quietConsole = true, .managers = false});
    // The context and device hooks are installed before Create, which asks for the GLES device.
    InstallHostContextGLES();
    InstallGfxDeviceGLES();
    int result = 0;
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
        std::fprintf(stderr, "No OpenGL ES device or no Internal-Colored shader\n");
        // Without a scene no benchmark runs, and the exit code tells a calling script so.
        result = 1;
    }
    // Called explicitly because Scene has no destructor of its own; the device and objects would
    // otherwise outlive it.
    scene.Destroy();
    SetConsoleHook(nullptr);
    return result;
}
