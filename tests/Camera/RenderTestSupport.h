#pragma once
// A camera rendering hand-made culling outputs on the recording device:
// test shaders made from text, materials, renderers that record their
// draws, and the lighting table, forward loop and log put back after each
// test.

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/DrawBatcher.h"
#include "Runtime/RenderLoops/RenderLoopContext.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/RenderLoops/VisibleRenderer.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "tests/Camera/CullingTestSupport.h"
#include "tests/Shaders/Assets/ShaderAssetTestSupport.h"

// Records "<name>" for a single draw, "<name> x<count>" for a multi-draw.
class DrawRecorder : public TestSceneRenderer
{
public:
    DrawRecorder(std::vector<std::string>& log, const char* drawName, bool batches = true)
        : name(drawName), batch(batches), m_Log(&log)
    {
    }
    void Render(int32_t, const VertexChannelBindings&) override { m_Log->push_back(name); }
    bool CanBatch() const override { return batch; }
    void RenderMultiple(const BatchDrawDescriptor& draw, const VertexChannelBindings&) override
    {
        m_Log->push_back(name + " x" + std::to_string(draw.count));
    }
    int32_t GetMaterialCount() const override { return int32_t(materials.size()); }
    PPtr<Material> GetMaterial(int32_t index) const override { return materials[size_t(index)]; }
    void SetKind(uint8_t kind) { m_RendererKind = kind; }

    std::vector<PPtr<Material>> materials;
    std::string name;
    bool batch;

private:
    std::vector<std::string>* m_Log;
};

class CameraRenderTest : public CameraCullingTest
{
protected:
    void SetUp() override
    {
        CameraCullingTest::SetUp();
        savedCaps = GetGraphicsCaps();
        SetGfxDevice(&device);
        InstallShaderServices();
        ResetRenderLoopLighting();
        SetForwardRenderLoop(nullptr);
        LogCapture::Clear();
        draws.clear();
    }
    void TearDown() override
    {
        for (Material* material : materials)
            Object::DestroySingleObject(material);
        materials.clear();
        shaders.clear();
        recorders.clear();
        ResetRenderLoopLighting();
        SetForwardRenderLoop(nullptr);
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = savedCaps;
        CameraCullingTest::TearDown();
    }

    // Render textures of every format and any size up to 4096, for the
    // tests of temporaries, blits, filters and depth textures (TearDown puts
    // the caps back).
    static GraphicsCaps& EnableRenderTextures()
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderTextures = true;
        caps.maxRenderTextureSize = 4096;
        caps.npotRenderTextures = kNPOTFull;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        return caps;
    }

    // A shader whose one subshader has a pass per light mode tag ("" for
    // none), with extra subshader text (tags) first.
    Shader* MakeShader(const std::vector<std::string>& lightModes, const std::string& subShaderTags = "")
    {
        std::string body = subShaderTags;
        for (const std::string& mode : lightModes)
            body += CompiledPass(0, 1, mode.empty() ? "" : "Tags { \"LightMode\" = \"" + mode + "\" }");
        shaders.push_back(MakeShaderAsset(ShaderText("Test/Render" + std::to_string(shaders.size()), {body}),
                                          {TestProgram{}, TestProgram{}}));
        return shaders.back().get();
    }
    Material* MakeMaterial(Shader* shader, int32_t queue = -1)
    {
        Material* material = Material::Create(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        material->SetShader(shader);
        material->SetCustomRenderQueue(queue);
        materials.push_back(material);
        return material;
    }
    DrawRecorder& MakeRecorder(const char* drawName, Material* material, bool batches = true)
    {
        recorders.push_back(std::make_unique<DrawRecorder>(draws, drawName, batches));
        recorders.back()->materials = {PPtr<Material>(material)};
        return *recorders.back();
    }
    // A visible entry at the centre (the camera looks down +z).
    static void AddVisible(CullingOutput& output, BaseRenderer& renderer, const Vector3f& centre, float lodFade = 0.0f)
    {
        VisibleRenderer& visible = output.visibleRenderers.push_back_uninitialized();
        visible = VisibleRenderer{};
        visible.transformInfo.worldMatrix.SetIdentity();
        visible.transformInfo.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        visible.renderer = &renderer;
        visible.lodFade = lodFade;
    }
    std::vector<std::string> DeviceCalls(const std::vector<std::string>& prefixes) const
    {
        std::vector<std::string> calls;
        for (const std::string& line : device.GetLog())
            for (const std::string& prefix : prefixes)
                if (line.rfind(prefix, 0) == 0)
                    calls.push_back(line);
        return calls;
    }
    Vector4f Builtin(BuiltinShaderVectorParam index) const
    {
        return device.GetBuiltinParamValues().GetVectorParam(index);
    }

    RecordingGfxDevice device;
    GraphicsCaps savedCaps;
    std::vector<std::string> draws;
    std::vector<Material*> materials;
    std::vector<ShaderAssetPtr> shaders;
    std::vector<std::unique_ptr<DrawRecorder>> recorders;
};
