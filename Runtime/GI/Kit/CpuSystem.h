#pragma once
// A GI system and a probe set inside the kit.
//
// CpuSystem: one system's data (radiosity core, input workspace, visibility
// data), its environment GUID, albedo and emission per input point (black
// until albedo data arrives), and five output texture slots. The update
// manager makes one through its factory (CreateCpuSystem) on the main
// thread, which then asks it for output textures 0 and, with directional
// data, 1 (CreateOutputTexture, kind 3). After each solve the kit writes
// the outputs through the textures' updaters and sets the output-written
// byte of each; at the start of every update it calls OnOutputsWritten on
// the main thread. The worker destroys a system (Release) when it
// processes its removal.
//
// CpuProbeSet: a probe set's core, the probe positions and the address of
// its output (12 floats per probe: L0 and L1 of red, then green, then blue).
//
// Threads: after the add, solver state is the worker's and its thread
// group's; output textures, written bytes and the hook are the main
// thread's.

#include <cstdint>

#include "Runtime/GI/Kit/GIKitData.h"
#include "Runtime/GI/Kit/GpuTexture.h"
#include "Runtime/GI/Kit/KitArray.h"

namespace Enlighten
{
struct AlbedoBuffer;
struct EmissiveBuffer;

// What an albedo update hands a system; the worker copies the values.
struct SystemAlbedoData
{
    const AlbedoBuffer* m_AlbedoBuffer = nullptr;
    const EmissiveBuffer* m_EmissiveBuffer = nullptr;
    bool m_HasAlbedo = true;
    bool m_HasEmission = true;
};

struct SystemCreateInfo
{
    const RadSystemCore* m_RadSystemCore = nullptr;
    const InputWorkspace* m_InputWorkspace = nullptr;
    const void* m_VisibilityData = nullptr;
    int32_t m_Flags = 1;
};

class BaseSystem
{
public:
    explicit BaseSystem(const SystemCreateInfo& info);
    // The first operation: destroys the system and frees it through the kit.
    virtual void Release();
    virtual ~BaseSystem();

    const GeoGuid& GetSystemGuid() const { return m_SystemGuid; }
    const RadSystemCore* GetRadSystemCore() const { return m_Info.m_RadSystemCore; }
    const InputWorkspace* GetInputWorkspace() const { return m_Info.m_InputWorkspace; }
    int32_t GetOutputWidth() const { return m_Core.outputWidth; }
    int32_t GetOutputHeight() const { return m_Core.outputHeight; }
    bool HasDirectionalOutput() const { return (m_Core.flags & kCoreFlagDirectional) != 0; }

    // Setters the parameter commands name (worker thread).
    void SetEnvironmentGuid(const GeoGuid& guid);
    void SetAlbedoData(const SystemAlbedoData& data);
    const GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }

protected:
    SystemCreateInfo m_Info;
    GeoGuid m_SystemGuid;
    RadSystemCoreView m_Core;
    InputWorkspaceView m_Input;
    GeoGuid m_EnvironmentGuid;

private:
    friend class MultithreadCpuWorker;
    friend class MultithreadCpuUpdateManager;
    friend class CpuSystem;

    // Checks the data and sizes the solver state; false when the data do not fit together.
    bool Initialise();

    int32_t m_UpdateCounter = 0;
    KitArray<Geo::v128> m_Albedo;
    KitArray<Geo::v128> m_Emission;
    KitArray<Geo::v128> m_Lit;          // input lighting per point
    KitArray<Geo::v128> m_LitDirection; // weighted direction towards the lights (xyz), weight (w)
    KitArray<uint8_t> m_Solved[2];      // the worker's outputs (RGBA)
    KitArray<uint8_t> m_Published[2];   // handed over under the results lock
    bool m_PublishedReady = false;
    float m_EnvironmentMean[3] = {0, 0, 0};
};

class CpuSystem : public BaseSystem
{
public:
    explicit CpuSystem(const SystemCreateInfo& info);
    ~CpuSystem() override;

    // The output texture of an index (the kit's default makes none).
    virtual IGpuTexture* CreateOutputTexture(IGpuTextureAllocator* allocator, int32_t index, int32_t kind);
    // The per-update hook, main thread, at the start of every update.
    virtual void OnOutputsWritten();

    IGpuTexture* GetOutputTexture(int32_t index) const { return m_OutputTextures[index]; }
    uint8_t GetOutputWritten(int32_t index) const { return m_OutputWritten[index]; }

protected:
    IGpuTexture* m_OutputTextures[kOutputCount] = {};
    uint8_t m_OutputWritten[kOutputCount] = {};

private:
    friend class MultithreadCpuUpdateManager;
    void CreateOutputTextures(IGpuTextureAllocator* allocator);
    void WriteOutputs();
};

class BaseProbeSet
{
public:
    BaseProbeSet(const RadProbeSetCore* core, const Geo::v128* positions, uint32_t positionCount, float* output,
                 const GeoGuid& guid);
    virtual void Release();
    virtual ~BaseProbeSet();

    const GeoGuid& GetProbeSetGuid() const { return m_Guid; }
    uint32_t GetProbeCount() const { return m_Core.probeCount; }
    void SetEnvironmentGuid(const GeoGuid& guid);
    const GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }

private:
    friend class MultithreadCpuWorker;
    friend class MultithreadCpuUpdateManager;

    bool Initialise(uint32_t positionCount);

    const RadProbeSetCore* m_ProbeSetCore;
    ProbeSetCoreView m_Core;
    const Geo::v128* m_Positions;
    float* m_Output;
    GeoGuid m_Guid;
    GeoGuid m_EnvironmentGuid;
    int32_t m_UpdateCounter = 0;
    KitArray<float> m_Solved;
    KitArray<float> m_Published;
    bool m_PublishedReady = false;
    float m_EnvironmentMean[3] = {0, 0, 0};
};

using CpuProbeSet = BaseProbeSet;
} // namespace Enlighten
