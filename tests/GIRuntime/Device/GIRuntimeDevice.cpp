// A recording device that reports a rendering API (the meta pass and the
// environment capture refuse the null renderer). Kept out of the test
// program's one file: the device's headers and the transform's cannot meet.
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
std::unique_ptr<RecordingGfxDevice> s_GIRuntimeDevice;
}

void UseGIRuntimeRenderingDevice()
{
    s_GIRuntimeDevice = std::make_unique<RecordingGfxDevice>(kGfxRendererOpenGLES3x);
    SetGfxDevice(s_GIRuntimeDevice.get());
}

void DropGIRuntimeRenderingDevice()
{
    SetGfxDevice(nullptr);
    s_GIRuntimeDevice.reset();
}

void RestoreGIRuntimeRenderingDevice()
{
    SetGfxDevice(s_GIRuntimeDevice.get());
}

std::vector<std::string> GIRuntimeRenderingDeviceLog()
{
    return s_GIRuntimeDevice != nullptr ? s_GIRuntimeDevice->GetLog() : std::vector<std::string>();
}

// ---- The debug drawing device: a plain recording device, a script mapper
// and the three GI debug shaders (one pass each) ----
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "tests/Shaders/Assets/ShaderAssetTestSupport.h"

namespace
{
std::unique_ptr<RecordingGfxDevice> s_GIDebugDevice;
std::vector<ShaderAssetPtr> s_GIDebugShaders;
ScriptMapper* s_GIDebugMapper = nullptr;
}

void UseGIDebugDrawingDevice(bool withShaders)
{
    s_GIDebugDevice = std::make_unique<RecordingGfxDevice>();
    SetGfxDevice(s_GIDebugDevice.get());
    InstallShaderServices();
    s_GIDebugMapper =
        static_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, s_GIDebugMapper);
    if (!withShaders)
        return;
    for (const char* name : {"Unlit/Color", "Hidden/GIDebug/TextureUV", "Hidden/GIDebug/UV1sAsPositions"})
    {
        s_GIDebugShaders.push_back(MakeShaderAsset(ShaderText(name, {CompiledPass(0, 1)}), {TestProgram{}, TestProgram{}}));
        s_GIDebugMapper->AddShader(s_GIDebugShaders.back().get(), name);
    }
}

void DropGIDebugDrawingDevice()
{
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    if (s_GIDebugMapper != nullptr)
        Object::DestroySingleObject(s_GIDebugMapper);
    s_GIDebugMapper = nullptr;
    s_GIDebugShaders.clear();
    SetGfxDevice(nullptr);
    s_GIDebugDevice.reset();
}

std::vector<std::string> GIDebugDrawingLog()
{
    return s_GIDebugDevice != nullptr ? s_GIDebugDevice->GetLog() : std::vector<std::string>();
}

void ClearGIDebugDrawingLog()
{
    if (s_GIDebugDevice != nullptr)
        s_GIDebugDevice->ClearLog();
}

// ---- A material of a one-pass shader, with or without a "META" light mode ----
#include "Runtime/Materials/Material.h"

namespace
{
std::vector<ShaderAssetPtr> s_GIMetaShaders;
}

Material* MakeGIMetaTestMaterial(bool metaPass, uint32_t lightmapFlags)
{
    const std::string tags = metaPass ? "Tags { \"LightMode\" = \"META\" }" : "";
    const std::string name = "Test/GIMeta" + std::to_string(s_GIMetaShaders.size());
    s_GIMetaShaders.push_back(
        MakeShaderAsset(ShaderText(name, {CompiledPass(0, 1, tags)}), {TestProgram{}, TestProgram{}}));
    Material* material = Material::CreateFromShader(s_GIMetaShaders.back().get(), 0);
    material->SetLightmapFlags(lightmapFlags);
    return material;
}

void DropGIMetaTestShaders()
{
    s_GIMetaShaders.clear();
}
