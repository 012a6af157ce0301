// Per frame: a cached GUIText label ("Score 12345", pixel correct) drawn
// by the OpenGL ES device on Mesa (the host's headless EGL context) into a
// 256 x 64 render texture, against the calls the draw makes issued
// directly with everything they need prepared once (matrices saved, the
// pixel projection, the text matrix as view, the font material's pass and
// DrawMeshImmediate of the cached mesh, matrices restored), same run. The
// material is the font shader made from the data builder's sources. Goal:
// the label at most 1.2 x the direct calls.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchEngineStart.h"
#include "Classes/Tavix/ContextGLES.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/ClassList/ClassList.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Seam.h"
#include "Runtime/Vertex/VertexFormat.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// Draws one cached text label repeatedly, through GUIText and through the device calls beneath it.
// Scene::Create builds the device, target, font and label, draws the label once to fill the text
// mesh cache, then takes that cached mesh, a text matrix and a subshader index for the direct
// side. Both loops thus draw the same mesh with the same material, and each reports its batches
// per label so that a side that draws nothing shows up. The benchmarks reach the scene through
// s_Scene, which main sets only while they run.
constexpr int kDraws = 100;
// Sizes the render target as well as the pixel projection, so one unit is one pixel on both sides.
const Rectf kCamera(0.0f, 0.0f, 256.0f, 64.0f);

// A baked font whose printable ASCII glyphs are 6 x 10 quads advancing 6.
Font* NewBakedFont(Material* material)
{
    Font* font = static_cast<Font*>(Object::Produce(kClassFont, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetFontSize(10);
    font->SetLineSpacing(12.0f);
    font->SetAscent(8.0f);
    Font::CharacterInfos& rects = font->GetCharacterRects();
    for (uint32_t c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        // Each character code gets a column of its own, 1/256 wide, which is one texel of the
        // 256-wide atlas: 'A' (65) starts at u = 65/256.
        info.uv = Rectf(float(c) / 256.0f, 0.5f, 1.0f / 256.0f, 0.25f);
        // The negative height runs the quad downwards from 8 above the baseline to 2 below it. A
        // space gets zero width, so it shows nothing but still advances by 4.
        info.vert = Rectf(0.0f, 8.0f, c == ' ' ? 0.0f : 6.0f, -10.0f);
        info.advance = c == ' ' ? 4.0f : 6.0f;
        rects.push_back(info);
    }
    font->SetMaterial(PPtr<Material>(material));
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return font;
}

// Owns what both benchmarks draw with. Create stops at the first step that fails and leaves the
// later pointers null; Destroy tests them, so it can follow a Create that failed halfway.
struct Scene
{
    GfxDeviceGLES* device = nullptr;
    TextureID targetTexture = 0;
    RenderSurfaceHandle target;
    Shader* shader = nullptr;
    Material* material = nullptr;
    Texture2D* atlas = nullptr;
    Font* font = nullptr;
    GameObject* go = nullptr;
    GUIText* text = nullptr;
    // The direct calls' arguments.
    Mesh* mesh = nullptr;
    Matrix4x4f textMatrix;
    int32_t subShader = 0;

    bool Create()
    {
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (device == nullptr)
            return false;
        SetGfxDevice(device);
        InstallShaderServices();
        // Gives the drawing code its access to mesh counts, buffers and ranges; Destroy puts the
        // empty set back.
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
        targetTexture = device->CreateTextureID();
        target = device->CreateRenderColorSurface(targetTexture, int32_t(kCamera.width), int32_t(kCamera.height), 1,
                                                  1, kTexDim2D, 0, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        device->SetRenderTargets(setup);

        shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), "Font.shader");
        if (shader == nullptr || !shader->IsSupported())
            return false;
        atlas = static_cast<Texture2D*>(
            Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        atlas->Reset();
        atlas->InitTexture(256, 4, kTexFormatAlpha8, 0, 1, -1, 0);
        atlas->UpdateImageData();
        material = Material::CreateFromShader(shader, 0);
        material->SetTexture(InternShaderPropertyName("_MainTex"), atlas, atlas->GetInstanceID());
        font = NewBakedFont(material);

        go = CreateGameObjectWithComponents("Score", "Transform", "GUIText", nullptr);
        text = static_cast<GUIText*>(go->QueryComponent(kClassGUIText));
        text->SetFont(PPtr<Font>(font));
        text->SetText("Score 12345");
        text->SetPixelOffset(Vector2f(10.0f, 20.0f));
        // Draws once outside the timing, so the label's mesh is already cached when the loops
        // start.
        text->RenderGUIElement(kCamera);
        // One entry means the label made exactly one mesh. One pass matters because the direct
        // side applies pass 0 only.
        if (TextMeshCache::GetEntryCount() != 1 || material->GetPassCount() != 1)
            return false;

        // What the draw computes for this label: the cached mesh and the
        // text matrix of an upper-left, left-aligned block at (10, 20).
        std::vector<uint16_t> units(text->GetText().begin(), text->GetText().end());
        // These fields must ask for what the label itself asked for, or the cache would answer
        // with another mesh.
        TextMeshRequest request;
        // Points into the local vector, which holds the label's 11 characters widened to 16 bits;
        // that suits this plain ASCII text.
        request.text = units.data();
        request.length = int32_t(units.size());
        request.font = font;
        request.richText = true;
        request.pixelCorrect = true;
        CachedTextMesh* entry = TextMeshCache::Get(request);
        // A count still at 1 proves that the request found the label's own entry and did not add a
        // second one.
        if (entry == nullptr || TextMeshCache::GetEntryCount() != 1)
            return false;
        // Borrowed from the cache entry: Destroy clears the cache and does not delete this mesh
        // itself.
        mesh = entry->GetMesh();
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        textMatrix.SetTranslate(Vector3f(10.0f, 20.0f, 0.0f));
        // The flip applies first, then the move: a vertex at (6, -2) becomes (6, 2) and lands at
        // (16, 22). In the other order the offset would be flipped too.
        textMatrix = textMatrix * flip;
        // Looked up once here, so the direct loop can pass it to ApplyPass without asking the
        // shader each time.
        subShader = shader->GetParsedShader()->GetActiveSubShaderIndex();
        return mesh != nullptr;
    }
    void Destroy()
    {
        // Teardown runs from users to what they use: cached meshes and the label first, then font,
        // material, atlas and shader.
        TextMeshCache::Clear();
        if (go != nullptr)
            DestroyObjectHighLevel(go);
        for (Object* object : {static_cast<Object*>(font), static_cast<Object*>(material),
                               static_cast<Object*>(atlas), static_cast<Object*>(shader)})
            if (object != nullptr)
                Object::DestroySingleObject(object);
        Material::CleanupClass();
        Shader::CleanupClass();
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        if (device != nullptr)
        {
            // The surface and its texture are released through the device, so this must precede
            // its destruction.
            device->DestroyRenderSurface(target);
            device->DeleteTexture(targetTexture);
        }
        // Cleared before the device is destroyed, so the global never refers to a dead one.
        SetGfxDevice(nullptr);
        if (device != nullptr)
            DestroyGfxDevice(device);
    }
};

Scene* s_Scene = nullptr;

// The lower bound for the label: the draw calls alone, with mesh, text matrix and subshader index
// already at hand.
void BM_DirectTextCalls(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    // One bit for each vertex channel the draw uses: position, colour and the first texture
    // coordinate.
    const uint32_t channels =
        (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    // The batch counter keeps running from earlier work, so only the difference over the loop
    // counts.
    const uint32_t before = scene.device->GetFrameStats().GetDrawStats().batches;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            // Saves the device matrices and restores them as each pass of the loop ends, so every
            // label starts from the same state.
            DeviceMatricesScope saved;
            LoadPixelMatrix(Rectf(0.0f, 0.0f, kCamera.width, kCamera.height), *scene.device, true, false);
            scene.device->SetViewMatrix(scene.textMatrix);
            const VertexChannelBindings* bindings =
                scene.material->ApplyPass(0, GetDefaultPassContext(), scene.subShader);
            // Without bindings there is nothing to draw with; the label is skipped and the "draws"
            // counter falls.
            if (bindings != nullptr)
                DrawMeshImmediate(*bindings, *scene.mesh, channels);
            benchmark::ClobberMemory();
        }
    }
    // Both sides must draw: batches per label.
    state.counters["draws"] = double(scene.device->GetFrameStats().GetDrawStats().batches - before) /
                              double(int64_t(state.iterations()) * kDraws);
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_DirectTextCalls)->Unit(benchmark::kMicrosecond);

// Takes the whole path a frame would: RenderGUIElement has to find its cached mesh and set up
// matrices and material by itself.
void BM_CachedGUITextLabel(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    const uint32_t before = scene.device->GetFrameStats().GetDrawStats().batches;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            scene.text->RenderGUIElement(kCamera);
            benchmark::ClobberMemory();
        }
    }
    // 10 iterations make 1,000 labels, so 1,000 new batches would read as 1. The two benchmarks
    // compare fairly only if this figure matches.
    state.counters["draws"] = double(scene.device->GetFrameStats().GetDrawStats().batches - before) /
                              double(int64_t(state.iterations()) * kDraws);
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}
BENCHMARK(BM_CachedGUITextLabel)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    bench_engine::StartBenchEngine({.quietConsole = true, .managers = false});
    // The context and the device backend are installed before Create, which asks for an OpenGL ES
    // device.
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
        std::fprintf(stderr, "No OpenGL ES device, no font shader or no cached label\n");
        result = 1;
    }
    // Runs after a failed Create too, since that may have left a device and some objects behind.
    scene.Destroy();
    SetConsoleHook(nullptr);
    return result;
}
