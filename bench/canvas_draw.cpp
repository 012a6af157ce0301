// An unchanged overlay canvas drawn on the OpenGL ES device (Mesa, the
// host's headless EGL context): CanvasManager::DrawOverlays of one canvas of
// 10 renderers (one material, 10 textures: one batch of 10 sub-batches),
// against the same calls made directly with what they need found once
// (Material::ApplyPass of the pass, then per sub-batch its property sheet
// and DrawBuffers), same run. Goal: at most 1.3x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "BenchEngineStart.h"
#include "Classes/Tavix/ContextGLES.h"
#include "Classes/Tavix/ScreenManagerHeadless.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "bench/scenes/CanvasBenchObjects.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// Measures the processor cost of drawing an unchanged canvas through CanvasManager::DrawOverlays
// against issuing the equivalent device calls by hand. main starts the engine, installs the OpenGL
// ES context and device support, and lets Scene::Create build the canvas and its batches. Both
// benchmarks then read that one scene through s_Scene, so they draw the same buffers in the same
// run. Nothing in the scene is changed between iterations, which keeps batch building out of the
// timings.
constexpr int kRenderers = 10;

// Factory handed to SetScreenManagerFactory. The size is set before the screen is returned, so its
// first user already sees 64 x 64 pixels.
ScreenManager* MakeScreen()
{
    ScreenManagerHeadless* screen = TAVIX_NEW(ScreenManagerHeadless, kMemManager)();
    screen->SetScreenSize(64, 64);
    return screen;
}

struct Scene
{
    GfxDeviceGLES* device = nullptr;
    Shader* shader = nullptr;
    UI::Canvas* canvas = nullptr;
    Material* material = nullptr;

    // Order matters here: the device is made current before the shader is created, and the shader
    // is registered before the canvas material is requested. Returns false when there is no
    // device, no supported shader, or a batch layout other than the one the benchmarks assume.
    bool Create()
    {
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (device == nullptr)
            return false;
        SetGfxDevice(device);
        InstallShaderServices();
        SetScreenManagerFactory(&MakeScreen);
        InitScreenManager();
        shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), "UI-Default.shader");
        if (shader == nullptr || !shader->IsSupported())
            return false;
        ScriptMapper* mapper =
            static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        // Registered under its name before the default canvas material is requested below, so that
        // a lookup by that name can succeed.
        mapper->AddShader(shader, "UI/Default");
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        material = UI::Canvas::GetDefaultCanvasMaterial();

        Mesh* quad = static_cast<Mesh*>(Object::Produce(kClassMesh, 0, kMemBaseObject, kCreateObjectDefault));
        quad->Reset();
        // A 16 x 16 quad centred on the origin. Its two triangles, 0-1-2 and 0-2-3, share the
        // diagonal from vertex 0 to vertex 2, so four vertices are enough.
        const Vector3f positions[4] = {{-8, -8, 0}, {-8, 8, 0}, {8, 8, 0}, {8, -8, 0}};
        const float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
        quad->SetVertices(positions, 4);
        quad->SetUV(0, uv, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        quad->SetTriangles(indices, 6, 0);

        GameObject* root = CreateGameObjectWithComponents("Canvas", "RectTransform", nullptr);
        canvas = static_cast<UI::Canvas*>(AddComponent(*root, kClassCanvas));
        // The mode is changed while the canvas is disabled, so that enabling it takes place with
        // overlay mode already set.
        canvas->SetEnabled(false);
        canvas->SetRenderMode(UI::kRenderModeOverlay);
        canvas->SetEnabled(true);
        for (int i = 0; i < kRenderers; ++i)
        {
            // Each its own texture: one sub-batch each.
            Texture2D* texture =
                static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
            texture->InitTexture(1, 1, kTexFormatAlpha8, 0, 1, -1, 0);
            const ColorRGBA32 white(255, 255, 255, 255);
            texture->SetPixels32(0, &white, 1);
            texture->Apply(false, false);
            GameObject* element = MakeRectChild(*root, "Element");
            UI::CanvasRenderer* renderer =
                static_cast<UI::CanvasRenderer*>(AddComponent(*element, kClassCanvasRenderer));
            // Mesh and material are shared by all ten renderers and only the texture differs. That
            // lets them stay in one batch while still needing a separate draw each.
            renderer->SetMesh(quad);
            renderer->SetTexture(texture);
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(material, 0);
        }
        UI::GetCanvasManager().WillRenderCanvases();
        // The batch data must not be read until the build has finished; the counts below and both
        // benchmarks depend on the completed result.
        canvas->WaitForBatchBuild();
        const UI::CanvasBatchData& data = canvas->GetBatchData();
        std::printf("canvas: %d batches, %d sub-batches\n", int(data.m_Batches.size()), data.m_SubBatchCount);
        // The baseline applies the pass once for everything it draws, which matches the canvas
        // only if there is exactly one batch. Two batches of five sub-batches, for example, would
        // be rejected here.
        return data.m_Batches.size() == 1 && data.m_SubBatchCount == kRenderers;
    }
};

// Points at the Scene on main's stack. It is set before the benchmarks run and stays valid until
// they have finished, since main does not return earlier.
Scene* s_Scene = nullptr;

// Lower bound for the canvas path: everything that can be looked up once is resolved before the
// loop, leaving one ApplyPass and ten parameter-and-draw pairs per iteration.
void BM_DirectApplyPassAndDraws_Baseline(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    UI::CanvasBatchData& data = scene.canvas->GetBatchData();
    GfxDevice& device = *scene.device;
    const int32_t subShader = scene.shader->GetParsedShader()->GetActiveSubShaderIndex();
    VertexStreamSource stream;
    stream.buffer = data.m_VertexBuffer;
    stream.stride = UI::kCanvasVertexSize;
    std::vector<DrawBuffersRange> ranges(size_t(data.m_SubBatchCount));
    for (int32_t i = 0; i < data.m_SubBatchCount; ++i)
    {
        const UI::CanvasSubBatch& sub = data.m_SubBatches[size_t(i)];
        ranges[size_t(i)].firstIndexByte = sub.firstIndexByte;
        ranges[size_t(i)].indexCount = sub.indexCount;
        // Base vertex is added to each index, so indices count from the start of their sub-batch.
        // With a firstVertex of 8, index 2 reads vertex 10.
        ranges[size_t(i)].baseVertex = int32_t(sub.firstVertex);
        ranges[size_t(i)].vertexCount = sub.vertexCount;
    }
    for (auto _ : state)
    {
        // Applied once per iteration, ahead of the draws, because every draw uses the channel
        // bindings it returns.
        const VertexChannelBindings* channels = scene.material->ApplyPass(0, GetDefaultPassContext(), subShader);
        for (int32_t i = 0; i < data.m_SubBatchCount; ++i)
        {
            // Must precede its draw, as each sub-batch has its own property sheet and would
            // otherwise be drawn with the previous one's values.
            device.SetShaderParameters(*data.m_SubBatches[size_t(i)].properties);
            device.DrawBuffers(data.m_IndexBuffer, &stream, 1, &ranges[size_t(i)], 1, data.m_VertexDeclaration,
                               *channels);
        }
        benchmark::ClobberMemory();
    }
    // Waits for queued GL work after the timed loop, so that leftovers of this benchmark do not
    // slow the next one.
    scene.device->GetApi().glFinish();
    state.SetItemsProcessed(int64_t(state.iterations()) * kRenderers);
}
BENCHMARK(BM_DirectApplyPassAndDraws_Baseline)->Unit(benchmark::kMicrosecond);

// The same drawing through the public entry point, so the difference from the baseline is the
// manager's and canvas's own overhead per frame. Items are counted as renderers, ten per
// iteration, as in the baseline.
void BM_CanvasDrawOverlays(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    UI::CanvasManager& manager = UI::GetCanvasManager();
    for (auto _ : state)
    {
        manager.DrawOverlays(0);
        benchmark::ClobberMemory();
    }
    scene.device->GetApi().glFinish();
    state.SetItemsProcessed(int64_t(state.iterations()) * kRenderers);
}
BENCHMARK(BM_CanvasDrawOverlays)->Unit(benchmark::kMicrosecond);
}

// The context and device backends are installed before Scene::Create, which asks for a device. A
// failed setup exits with 1 before any benchmark runs, so no timings are printed for an incomplete
// scene.
int main(int argc, char** argv)
{
    bench_engine::StartBenchEngine({.quietConsole = true});
    InstallHostContextGLES();
    InstallGfxDeviceGLES();
    Scene scene;
    if (!scene.Create())
    {
        std::fprintf(stderr, "bench_canvas_draw: no OpenGL ES device or canvas\n");
        return 1;
    }
    s_Scene = &scene;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
