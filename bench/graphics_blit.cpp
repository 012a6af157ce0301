// Graphics::Blit of a 64 x 64 render texture into another through the copy
// material's pass (Internal-BlitCopy from the data builder's sources) on the
// OpenGL ES device (Mesa, the host's headless EGL context), against what it
// is made of: the same pass applied with Material::ApplyPass and the quad
// drawn with DrawBlitQuad, same run, interleaved. Blit adds binding the
// source as _MainTex (and letting it go), the device matrices' save and
// full-screen load. Goal: Blit at most 1.2 x its parts.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchEngineStart.h"
#include "Classes/Tavix/ContextGLES.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/GraphicsBlit.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "bench/InterleavedMain.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
constexpr int kBlits = 100;

struct Scene
{
    GfxDeviceGLES* device = nullptr;
    Shader* shader = nullptr;
    Material* material = nullptr;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;

    static RenderTexture* MakeTexture()
    {
        RenderTexture* texture =
            static_cast<RenderTexture*>(Object::Produce(kClassRenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(64);
        texture->SetHeight(64);
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return texture->Create() ? texture : nullptr;
    }
    bool Create()
    {
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (device == nullptr)
            return false;
        SetGfxDevice(device);
        InstallShaderServices();
        shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                          "Internal-BlitCopy.shader");
        if (shader == nullptr || !shader->IsSupported())
            return false;
        material = Material::CreateFromShader(shader, 0);
        source = MakeTexture();
        destination = MakeTexture();
        if (source == nullptr || destination == nullptr)
            return false;
        // Both sides draw into the destination, bound once.
        RenderTexture::SetActive(destination);
        device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        return true;
    }
    void Destroy()
    {
        RenderTexture::SetActive(nullptr);
        for (Object* object : {static_cast<Object*>(material), static_cast<Object*>(shader),
                               static_cast<Object*>(source), static_cast<Object*>(destination)})
            if (object != nullptr)
                Object::DestroySingleObject(object);
        Material::CleanupClass();
        Shader::CleanupClass();
        SetGfxDevice(nullptr);
        if (device != nullptr)
            DestroyGfxDevice(device);
    }
};

Scene* s_Scene = nullptr;

void BM_GraphicsBlit(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    for (auto _ : state)
    {
        for (int i = 0; i < kBlits; ++i)
            Graphics::Blit(scene.source, scene.destination, scene.material, 0, false, -1, Vector2f(1, 1),
                           Vector2f(0, 0));
        scene.device->FinishRendering();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlits);
}
BENCHMARK(BM_GraphicsBlit)->Unit(benchmark::kMicrosecond);

// The source stays bound as _MainTex: the parts need no binding per blit.
void BM_ApplyPassAndDrawBlitQuad(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    const int32_t mainTex = ShaderPropertyName("_MainTex").GetID();
    scene.material->SetTexture(mainTex, scene.source, scene.source->GetInstanceID());
    ShaderPassContext& context = GetDefaultPassContext();
    LoadFullScreenOrthoMatrix(false, *scene.device, -1.0f, 100.0f);
    for (auto _ : state)
    {
        for (int i = 0; i < kBlits; ++i)
            if (const VertexChannelBindings* channels = scene.material->ApplyPass(0, context, 0))
                DrawBlitQuad(*scene.device, channels, false, 1.0f, 1.0f);
        scene.device->FinishRendering();
    }
    scene.material->SetTexture(mainTex, nullptr, 0);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlits);
}
BENCHMARK(BM_ApplyPassAndDrawBlitQuad)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    bench_engine::StartBenchEngine({.quietConsole = true, .managers = false});
    InstallHostContextGLES();
    InstallGfxDeviceGLES();
    int result = 0;
    Scene scene;
    if (scene.Create())
    {
        s_Scene = &scene;
        RunInterleavedBenchmarks(argc, argv);
        s_Scene = nullptr;
    }
    else
    {
        std::fprintf(stderr, "No OpenGL ES device or no Internal-BlitCopy shader\n");
        result = 1;
    }
    scene.Destroy();
    SetConsoleHook(nullptr);
    return result;
}
