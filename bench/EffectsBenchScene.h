#pragma once
// The halo and flare benchmarks' scene: the engine's classes (their start-up
// makes the halo manager), a recording device that keeps no log, the
// built-in halo and flare shaders made from the data builder's sources and
// listed in a ScriptMapper, and a camera at the origin looking down +z that
// is the render manager's current camera.

#include "BenchEngineStart.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GameObject/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersClasses.h"
#include "tools/DataBuilder/BuiltinResources.h"

class EffectsBenchScene
{
public:
    EffectsBenchScene()
    {
        bench_engine::StartOptions options;
        options.quietConsole = true;
        bench_engine::StartBenchEngine(options);
        m_Device.SetLogging(false);
        SetGfxDevice(&m_Device);
        InstallShaderServices();
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(kClassScriptMapper, 0, kMemManager, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        const char* const names[2][2] = {{"Internal-Halo.shader", "Hidden/Internal-Halo"},
                                         {"Internal-Flare.shader", "Hidden/Internal-Flare"}};
        for (const auto& name : names)
        {
            Shader* shader = PlayerData::MakeBuiltinShaderFromSources(PlayerData::GetBuiltinShaderFolder(), name[0]);
            if (shader != nullptr)
                m_Mapper->AddShader(shader, name[1]);
        }
        m_CameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_Camera->SetFar(1000.0f);
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    ~EffectsBenchScene()
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        DestroyObjectHighLevel(m_CameraObject);
        SetGfxDevice(nullptr);
    }

    // The frame's end: the dynamic buffer starts again.
    void EndFrame() { m_Device.GetDynamicVBO().NewFrame(DynamicVBO::AdvanceFrame()); }

    RecordingGfxDevice& Device() { return m_Device; }
    Camera& GetCamera() { return *m_Camera; }

private:
    RecordingGfxDevice m_Device;
    ScriptMapper* m_Mapper = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
};
