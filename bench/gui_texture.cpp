// Per frame: 100 nine-sliced GUITexture draws (a 64 x 32 texture in a
// 100 x 50 rectangle, borders 4, 6, 8, 2) by the OpenGL ES device on Mesa
// (the host's headless EGL context) into a 256 x 64 render texture,
// against the same quads written straight into dynamic chunks and drawn
// with the same pass (matrices saved, the pixel projection, the chunk, the
// pass applied, the draw, matrices restored), same run. The shader is
// "Internal-GUITexture.shader" made from the data builder's sources. Goal:
// the element at most 1.3 x the direct writes and draws.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchEngineStart.h"
#include "Classes/Tavix/ContextGLES.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/GUITextureDrawing.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// One Scene owns the device, render target, shader, material, texture and element, and both
// benchmarks reach it through s_Scene. The direct benchmark rebuilds the element's quad by hand
// from the element's own screen rectangle and property sheet, so the two loops differ in who
// writes the vertices and issues the draws. main creates the scene before the benchmarks run and
// calls Destroy afterwards, even when creation stopped halfway. Both loops report batches per
// draw, which shows whether they did the same amount of drawing.
constexpr int kDraws = 100;
// The target's size, the element's scale and the pixel projection all derive from this rectangle,
// so changing it moves them together.
const Rectf kCamera(0.0f, 0.0f, 256.0f, 64.0f);

// Written straight into chunk memory. Its 24 bytes (12 position, 4 color, 8 texture coordinates)
// are the stride passed to GetChunk, so field order and size must agree with the vertex layout.
struct QuadVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

// The same mask goes to GetVertexDeclaration and DrawChunk; the three change together with
// QuadVertex.
StaticVertexLayout s_BenchQuadLayout(0x0D);

struct Scene
{
    GfxDeviceGLES* device = nullptr;
    TextureID targetTexture = 0;
    RenderSurfaceHandle target;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Texture2D* texture = nullptr;
    GameObject* go = nullptr;
    GUITexture* element = nullptr;

    // Returns false as soon as the device or the shader proves unusable, leaving the later
    // pointers null for Destroy to test. True also means that the property sheet and subshader 0
    // exist, which BM_DirectSlicedQuads uses without checking.
    bool Create()
    {
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (device == nullptr)
            return false;
        SetGfxDevice(device);
        InstallShaderServices();
        targetTexture = device->CreateTextureID();
        target = device->CreateRenderColorSurface(targetTexture, int32_t(kCamera.width), int32_t(kCamera.height), 1,
                                                  1, kTexDim2D, 0, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
        shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(),
                                                          "Internal-GUITexture.shader");
        if (shader == nullptr || !shader->IsSupported())
            return false;
        material = Material::CreateFromShader(shader, 0);
        UseGUITextureMaterial(material);
        texture = static_cast<Texture2D*>(
            Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(64, 32, kTexFormatRGBA32, 0, 1, -1, 0);
        texture->UpdateImageData();

        go = CreateGameObjectWithComponents("Panel", "Transform", "GUITexture", nullptr);
        go->GetTransform().SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
        // The scale is a fraction of the camera rectangle: 100 / 256 = 0.390625 and 50 / 64 =
        // 0.78125.
        go->GetTransform().SetLocalScale(Vector3f(100.0f / kCamera.width, 50.0f / kCamera.height, 1.0f));
        element = static_cast<GUITexture*>(go->QueryComponent(kClassGUITexture));
        element->SetTexture(texture);
        // The direct quad applies these as 4 at the low x edge, 6 at the high x edge, 8 at the
        // high y edge and 2 at the low y edge; both places must agree.
        element->SetBorders(4, 6, 8, 2);
        element->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
        return element->GetPropertySheet() != nullptr && shader->GetParsedShader()->GetSubShaderCount() > 0;
    }
    // Users go before what they use: the element, then the material, texture and shader. The
    // device goes last because the surface and its texture are released through it.
    void Destroy()
    {
        if (go != nullptr)
            DestroyObjectHighLevel(go);
        GUITexture::CleanupClass();
        for (Object* object : {static_cast<Object*>(material), static_cast<Object*>(texture),
                               static_cast<Object*>(shader)})
            if (object != nullptr)
                Object::DestroySingleObject(object);
        Material::CleanupClass();
        Shader::CleanupClass();
        if (device != nullptr)
        {
            device->DestroyRenderSurface(target);
            device->DeleteTexture(targetTexture);
        }
        SetGfxDevice(nullptr);
        if (device != nullptr)
            DestroyGfxDevice(device);
    }
};

// Benchmark functions receive only the state, so the scene reaches them here. It is set only while
// the benchmarks run, and both dereference it unchecked.
Scene* s_Scene = nullptr;

// The quad the element draws for its rectangle, written and drawn directly.
void BM_DirectSlicedQuads(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    const Rectf r = scene.element->GetScreenRect(kCamera);
    // Each edge is rounded by itself, not the width: x 78.4 with width 100.3 gives edges 78 and
    // 179, so 101 pixels.
    const float x0 = std::floor(r.x + 0.5f), x3 = std::floor(r.x + r.width + 0.5f);
    const float y0 = std::floor(r.y + 0.5f), y3 = std::floor(r.y + r.height + 0.5f);
    // Borders keep their pixel size and only the middle stretches. With edges 78 and 178 the
    // columns are 78, 82, 172, 178, so 90 pixels show the 54 texels between u 0.0625 and 0.90625.
    const float columns[4] = {x0, x0 + 4, x3 - 6, x3}, us[4] = {0, 4.0f / 64, 1 - 6.0f / 64, 1};
    const float rows[4] = {y0, y0 + 2, y3 - 8, y3}, vs[4] = {0, 2.0f / 32, 1 - 8.0f / 32, 1};
    const uint32_t color = ConvertColorToRGBA32(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f)).GetUInt32();
    // First corner of each of the nine cells in the 4 x 4 vertex grid; 3 and 7 are missing because
    // they end a row. Base 5 yields the triangles 5, 9, 6 and 6, 9, 10, and nine cells of six
    // indices make the 54.
    const uint16_t bases[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    Tessary::SubShader& subShader = scene.shader->GetParsedShader()->GetSubShader(0);
    const ShaderPropertySheet* sheet = scene.element->GetPropertySheet();
    VertexDeclaration* declaration = s_BenchQuadLayout.Get().GetVertexDeclaration(0x0D);
    DynamicVBO& vbo = scene.device->GetDynamicVBO();
    const uint32_t before = scene.device->GetFrameStats().GetDrawStats().batches;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            DeviceMatricesScope saved;
            LoadPixelMatrix(Rectf(0.0f, 0.0f, kCamera.width, kCamera.height), *scene.device, true, false);
            DynamicVBOChunkHandle chunk;
            // A refused chunk draws nothing but still counts as an item, so the draws counter
            // would fall below 1. Leaving through continue also ends the matrices scope.
            if (!vbo.GetChunk(sizeof(QuadVertex), 16, 54, kPrimitiveTriangles, &chunk))
                continue;
            QuadVertex* vertices = static_cast<QuadVertex*>(chunk.vertexData);
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    vertices[row * 4 + column] = {columns[column], rows[row], 0.0f, color, us[column], vs[row]};
            uint16_t* indices = chunk.indexData;
            for (uint16_t b : bases)
                for (uint16_t index : {b, uint16_t(b + 4), uint16_t(b + 1), uint16_t(b + 1), uint16_t(b + 4),
                                       uint16_t(b + 5)})
                    *indices++ = index;
            // The chunk is released with the counts really written, after the last write and
            // before it is drawn.
            vbo.ReleaseChunk(chunk, 16, 54);
            for (int32_t pass = 0; pass < subShader.GetPassCount(); ++pass)
            {
                // Counted before ApplyPass, so a pass that returns no channels still adds to this
                // statistic although nothing is drawn.
                scene.device->IncrementSetPassCalls();
                const VertexChannelBindings* channels =
                    subShader.GetPass(pass)->ApplyPass(0, sheet, GetDefaultPassContext(), scene.shader, pass);
                if (channels != nullptr)
                    vbo.DrawChunk(chunk, *channels, 0x0D, declaration);
            }
            benchmark::ClobberMemory();
        }
    }
    // Batches per quad: 1,000 batches over 10 iterations of 100 draws give 1. Compare it with the
    // other benchmark's value before comparing times.
    state.counters["draws"] = double(scene.device->GetFrameStats().GetDrawStats().batches - before) /
                              double(int64_t(state.iterations()) * kDraws);
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_DirectSlicedQuads)->Unit(benchmark::kMicrosecond);

void BM_GUITextureDraws(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    const uint32_t before = scene.device->GetFrameStats().GetDrawStats().batches;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            scene.element->RenderGUIElement(kCamera);
            benchmark::ClobberMemory();
        }
    }
    state.counters["draws"] = double(scene.device->GetFrameStats().GetDrawStats().batches - before) /
                              double(int64_t(state.iterations()) * kDraws);
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_GUITextureDraws)->Unit(benchmark::kMicrosecond);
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
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_Scene = nullptr;
    }
    else
    {
        std::fprintf(stderr, "No OpenGL ES device or no GUI texture shader\n");
        result = 1;
    }
    // Runs on both paths, since a failed Create may already have made the device and target.
    scene.Destroy();
    SetConsoleHook(nullptr);
    return result;
}
