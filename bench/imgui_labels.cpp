// A repaint pass of 100 labels drawn by GUIStyle::DrawWithControlID (a
// nine-sliced background and a cached text each) by the OpenGL ES device on
// Mesa (the host's headless EGL context), against the same draws issued
// directly with everything prepared once: per label the DrawGUITexture call
// of its background and the clip-text material's pass with DrawMeshImmediate
// of its cached mesh under the placement matrix, same run. The GUI
// materials are made from the data builder's shader sources. Goal: the
// labels at most 1.3 x the direct draws; "heap_blocks" (blocks the heaps
// handed out per pass) 0 for both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchEngineStart.h"
#include "Classes/Tavix/ContextGLES.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/GUITextureDrawing.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/ScreenManager/ScreenManager.h"
#include "Runtime/Shaders/DeviceDrawing.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshCache.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/Seam.h"
#include "Runtime/Vertex/VertexFormat.h"
#include "tools/DataBuilder/BuiltinResources.h"

namespace
{
// Draws the same 100 labels by two routes on one device and one render target. Scene::Create sets
// up the device, materials, font and style, then draws the labels once to fill the text cache and
// keeps each label's cached mesh and rectangles for the direct route. The benchmarks reach the
// scene through s_Scene; each begins one repaint event, then draws all labels and advances the
// frame in every iteration. Heap and batch counters are read before and after the loop and
// reported as averages. Scene::Destroy runs at the end whether or not Create succeeded.
constexpr int kLabels = 100;
constexpr int32_t kWidth = 256;
constexpr int32_t kHeight = 256;

// Gives the screen the size of the render target, so code that asks for the screen size agrees
// with what is drawn into.
class LabelScreen : public ScreenManager
{
public:
    int32_t GetWidth() const override { return kWidth; }
    int32_t GetHeight() const override { return kHeight; }
};

// A baked font whose printable ASCII glyphs are 6 x 10 quads advancing 6.
Font* NewLabelFont(Texture2D* atlas)
{
    Font* font = static_cast<Font*>(Object::Produce(kClassFont, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetFontSize(10);
    font->SetLineSpacing(12.0f);
    font->SetAscent(8.0f);
    Font::CharacterInfos& rects = font->GetCharacterRects();
    // Covers codes 32 to 126. Each character owns one texel column of the 256-wide atlas, so 'A'
    // (65) starts at u = 65 / 256.
    for (uint32_t c = 32; c < 127; ++c)
    {
        CharacterInfo info;
        info.index = c;
        info.uv = Rectf(float(c) / 256.0f, 0.5f, 1.0f / 256.0f, 0.25f);
        // The negative height makes the quad run from y = 8 down to -2. A space has no width and
        // advances 4, not 6.
        info.vert = Rectf(0.0f, 8.0f, c == ' ' ? 0.0f : 6.0f, -10.0f);
        info.advance = c == ' ' ? 4.0f : 6.0f;
        rects.push_back(info);
    }
    font->SetTexture(PPtr<Texture>(atlas));
    font->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return font;
}

// What one direct draw needs. The mesh is borrowed from TextMeshCache and can be used only until
// that cache is cleared.
struct DirectLabel
{
    Rectf background;
    Rectf text;
    CachedTextMesh* mesh;
    ColorRGBAf color;
};

// The pointers start out null so that Destroy can tell what Create got as far as making.
struct Scene
{
    GfxDeviceGLES* device = nullptr;
    TextureID targetTexture = 0;
    RenderSurfaceHandle target;
    TextRenderingModule text;
    std::vector<Shader*> shaders;
    Material* clip = nullptr;
    Material* clipText = nullptr;
    Texture2D* atlas = nullptr;
    Texture2D* background = nullptr;
    Font* font = nullptr;
    GUIStyle style;
    std::vector<GUIContentData> contents;
    std::vector<Rectf> rects;
    std::vector<DirectLabel> direct;
    // Label i draws with 1000 + i, so the ids are distinct and repeat from pass to pass.
    int32_t controlID = 1000;

    // Returns false without a device, without a supported shader, when a label has no mesh, or
    // when the cache does not hold exactly one entry per label. It undoes nothing on failure; the
    // caller runs Destroy in either case.
    bool Create()
    {
        device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLESBackend(kGfxRendererOpenGLES3x, 2));
        if (device == nullptr)
            return false;
        SetGfxDevice(device);
        InstallShaderServices();
        Seam<MeshDrawSeams>() = MeshDrawSeams{&GetMeshSubMeshCount, &GetMeshDrawBuffers, &GetMeshSubMeshDrawRange};
        // The factory has to be in place before InitScreenManager, which is to create this class.
        SetScreenManagerFactory([]() -> ScreenManager* { return TAVIX_NEW(LabelScreen, kMemManager)(); });
        InitScreenManager();
        // Registers the address of a member, so Destroy has to withdraw it before the scene goes
        // out of scope.
        SetITextRendering(&text);
        targetTexture = device->CreateTextureID();
        target = device->CreateRenderColorSurface(targetTexture, kWidth, kHeight, 1, 1, kTexDim2D, 0, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = target;
        setup.colorCount = 1;
        // Bound once; the passes below draw into this target without setting it again.
        device->SetRenderTargets(setup);

        // The order matters: shaders[0] becomes the clip material and shaders[1] the clip-text
        // material.
        for (const char* name : {"Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader"})
        {
            Shader* shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), name);
            if (shader == nullptr || !shader->IsSupported())
                return false;
            shaders.push_back(shader);
        }
        clip = Material::CreateFromShader(shaders[0], 0);
        clipText = Material::CreateFromShader(shaders[1], 0);
        // Hands the style's drawing the same two materials that DrawDirect uses, so both routes
        // run the same shaders.
        SetGUIDrawingMaterials(nullptr, clip, clipText);
        atlas = NewTexture(256, 4);
        background = NewTexture(16, 16);
        font = NewLabelFont(atlas);

        // The style refers to the font and background by instance id, so both objects must exist
        // by now.
        style.m_Font = GUIStyleFontReference{font->GetInstanceID()};
        style.m_Normal.background = GUIStyleTextureReference{background->GetInstanceID()};
        style.m_Normal.textColor = ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f);
        // The same 4-pixel border that DrawDirect passes to DrawGUITexture; change them together.
        style.m_Border = RectOffset{4, 4, 4, 4};
        style.m_Padding = RectOffset{3, 3, 2, 2};
        for (int i = 0; i < kLabels; ++i)
        {
            char text[16];
            // Every label has a different text, \"Label 00\" to \"Label 99\", which is why the
            // cache should end up with 100 entries.
            std::snprintf(text, sizeof(text), "Label %02d", i);
            GUIContentData content;
            content.text = UTF16String(text);
            contents.push_back(content);
            // Four columns 64 apart and 25 rows 10 apart. Label 99 lies at (192, 240) and ends at
            // y = 256, the edge of the target. The rows overlap by 6.
            rects.push_back(Rectf(float(i % 4) * 64.0f, float(i / 4) * 10.0f, 62.0f, 16.0f));
        }
        // An untimed pass that fills the text cache, so neither benchmark pays for building the
        // meshes.
        BeginPass();
        DrawLabels();
        // What each label's draw works out, taken from the cache once.
        for (int i = 0; i < kLabels; ++i)
        {
            // These fields must equal those the style asks for. A difference would add entries of
            // its own to the cache, and the count at the end of Create would no longer be 100.
            TextMeshRequest request;
            request.text = contents[i].text.GetUnits();
            request.length = contents[i].text.GetLength();
            request.font = font;
            request.alignment = 3;
            request.richText = true;
            request.pixelCorrect = true;
            request.color = ColorRGBA32(style.m_Normal.textColor);
            request.tabSize = 16.0f;
            CachedTextMesh* mesh = TextMeshCache::Get(request);
            if (mesh == nullptr || mesh->GetMesh() == nullptr)
                return false;
            // The text rectangle starts at the corner of the padded content area but takes the
            // size of the mesh, not of that area.
            const Rectf content = style.GetContentRect(rects[i]);
            direct.push_back(DirectLabel{rects[i],
                                         Rectf(content.x, content.y, mesh->GetBounds().width, mesh->GetBounds().height),
                                         mesh, style.m_Normal.textColor});
        }
        return TextMeshCache::GetEntryCount() == kLabels;
    }

    static Texture2D* NewTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::Produce(kClassTexture2D, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        // The width selects the format: 256, the font atlas, becomes Alpha8 and any other width
        // RGBA32.
        texture->InitTexture(width, height, width == 256 ? kTexFormatAlpha8 : kTexFormatRGBA32, 0, 1, -1, 0);
        texture->UpdateImageData();
        return texture;
    }

    // Replaces the event with a fresh repaint before the clip state starts from it. The mouse at x
    // = -100 is left of every label, so none lies under it.
    void BeginPass()
    {
        GUIState& gui = *GetGUIState(0);
        gui.GetEvent() = InputEvent(0);
        gui.GetEvent().type = InputEvent::kRepaint;
        gui.GetEvent().mousePositionX = -100.0f;
        gui.m_Clip.Begin(gui.GetEvent());
    }

    void DrawLabels()
    {
        GUIState& gui = *GetGUIState(0);
        for (int i = 0; i < kLabels; ++i)
            style.DrawWithControlID(gui, rects[i], contents[i], controlID + i, false);
    }

    // Does the drawing part of DrawLabels from the stored values, with no style, layout or cache
    // lookup. The property names and the channel mask are worked out once per pass.
    void DrawDirect()
    {
        const ShaderPropertyName colorName("_Color");
        const ShaderPropertyName mainTexName("_MainTex");
        const uint32_t channels =
            (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
        for (const DirectLabel& label : direct)
        {
            DrawGUITexture(label.background, background, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 4, 4, 4, 4,
                           ColorRGBA32(255, 255, 255, 255), clip);
            // All labels share this material, so its colour and texture are set for each label
            // before ApplyPass puts them into effect.
            clipText->SetColor(colorName.GetID(), label.color);
            clipText->SetTexture(mainTexName.GetID(), atlas, atlas->GetInstanceID());
            // Saved for each label because the placement replaces the view matrix; without
            // restoring it the next background would be drawn shifted by this label's offset.
            const Matrix4x4f view = device->GetViewMatrix();
            const Matrix4x4f world = device->GetWorldMatrix();
            const Vector2f offset = label.mesh->GetAnchorOffset(label.text);
            Matrix4x4f placement;
            placement.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
            device->SetViewMatrix(placement);
            // Without bindings the mesh is skipped, but the matrices are still restored below.
            if (const VertexChannelBindings* bindings = clipText->ApplyPass(0, GetDefaultPassContext(), 0))
                DrawMeshImmediate(*bindings, *label.mesh->GetMesh(), channels);
            device->SetViewMatrix(view);
            device->SetWorldMatrix(world);
        }
    }

    // Each pass is a frame of its own: the dynamic geometry starts again.
    void EndFrame() { device->SetDynamicVBOFrameIndex(DynamicVBO::AdvanceFrame()); }

    // Takes down the users before what they use: the cached meshes go before the font and atlas,
    // and the device goes last because the render surface and texture are released through it.
    void Destroy()
    {
        if (GUIState* gui = GetGUIState(0))
            gui->m_Clip.Clear();
        TextMeshCache::Clear();
        ReleaseGUIDrawingResources();
        SetITextRendering(nullptr);
        for (Object* object : {static_cast<Object*>(font), static_cast<Object*>(atlas),
                               static_cast<Object*>(background)})
            if (object != nullptr)
                Object::DestroySingleObject(object);
        for (Shader* shader : shaders)
            Object::DestroySingleObject(shader);
        Material::CleanupClass();
        Shader::CleanupClass();
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        Seam<MeshDrawSeams>() = MeshDrawSeams{};
        // Create makes the surface and texture right after the device, before any later step can
        // fail, so a device implies both.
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

// Set only while the benchmarks run, since the benchmark functions receive nothing but their
// state.
Scene* s_Scene = nullptr;

// Turns the growth of both counters since the snapshots into averages: blocks per pass and batches
// per label. For example, 50 passes that add 10000 batches give 10000 / (50 * 100) = 2 draws.
void ReportPass(benchmark::State& state, uint64_t blocksBefore, uint32_t batchesBefore)
{
    const double passes = double(state.iterations());
    state.counters["heap_blocks"] = double(GetMemoryManager().GetHeapAllocationCount() - blocksBefore) / passes;
    state.counters["draws"] =
        double(s_Scene->device->GetFrameStats().GetDrawStats().batches - batchesBefore) / (passes * kLabels);
    state.SetItemsProcessed(int64_t(state.iterations()) * kLabels);
}

void BM_DirectLabelDraws(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    // One repaint event serves all iterations. It is set up ahead of the snapshots and the loop,
    // so its cost appears in neither the time nor the counters.
    scene.BeginPass();
    const uint32_t batches = scene.device->GetFrameStats().GetDrawStats().batches;
    const uint64_t blocks = GetMemoryManager().GetHeapAllocationCount();
    for (auto _ : state)
    {
        scene.DrawDirect();
        scene.EndFrame();
        benchmark::ClobberMemory();
    }
    ReportPass(state, blocks, batches);
}
// Nothing is passed on to the other benchmark; the goal is read by comparing the two reported
// times.
BENCHMARK(BM_DirectLabelDraws)->Unit(benchmark::kMicrosecond);

void BM_StyleLabelsRepaintPass(benchmark::State& state)
{
    Scene& scene = *s_Scene;
    scene.BeginPass();
    const uint32_t batches = scene.device->GetFrameStats().GetDrawStats().batches;
    const uint64_t blocks = GetMemoryManager().GetHeapAllocationCount();
    for (auto _ : state)
    {
        // Goes through the full style path for each label, including the lookup of its cached
        // text.
        scene.DrawLabels();
        scene.EndFrame();
        benchmark::ClobberMemory();
    }
    ReportPass(state, blocks, batches);
}
BENCHMARK(BM_StyleLabelsRepaintPass)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    bench_engine::StartBenchEngine({.quietConsole = true, .managers = false});
    // Both installs come before Create, which asks for the OpenGL ES device first.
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
        std::fprintf(stderr, "No OpenGL ES device, no GUI shaders or no cached labels\n");
        result = 1;
    }
    // Reached on both branches, so a scene that was only partly created is taken down too.
    scene.Destroy();
    SetConsoleHook(nullptr);
    return result;
}
