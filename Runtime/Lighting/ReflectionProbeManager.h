#pragma once
// The reflection probe manager: the one owner of reflection-probe state. It
// keeps the registered probes, the scene's default reflection (the cubemap
// and intensity the render settings choose), flat per-type data arrays
// rebuilt from the probes (what probe selection reads), and the machinery
// that renders realtime probes: an immediate command list, a time-sliced
// queue run one step per frame, a pool of render-texture pairs keyed by
// what the textures must be, and a hidden camera.
//
// Made by the render settings' class set-up and destroyed by its clean-up
// (GetReflectionProbeManager: null outside). Update runs once per frame from
// the render manager, after the off-screen cameras and before the on-screen
// ones; the arrays change only there and when probes register or leave.
//
// Selection (ReflectionProbeSelection.cpp): GetBlendRecord, SelectProbes.
// Rendering (ReflectionProbeRendering.cpp): RenderProbeToBuffers,
// GetProbeCamera, AcquireRenderBuffers, CreateProbeTexture.
//
// Main thread only; a plain global without locks.

#include <cstdint>
#include <deque>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/RenderLoops/DrawBatcher.h"

class Camera;
class ReflectionProbe;
class RenderTexture;
class Texture;
class Transform;

// What one step of a probe render does.
enum ProbeUpdateKind : int32_t
{
    kProbeUpdateRenderFaces = 0,
    kProbeUpdateConvolveFirstMip = 1,
    kProbeUpdateFinish = 2,
    kProbeUpdateEverything = 3,
};

struct ProbeUpdateCommand
{
    int32_t kind;
    ReflectionProbe* probe;
    int32_t faceMask;  // bits 0-5: the cube faces; 63 all
};

struct CubeProbeData
{
    int32_t textureID;  // the built-in black cubemap's without a texture
    Vector4f decodeValues;
    Vector3f position;
    float boxProjection;  // 1 or 0
    int32_t importance;
};

struct PlanarProbeFrame
{
    Vector3f position;
    Vector3f forward;
};

struct PlanarProbeData
{
    Vector3f right;  // divided by the world scale's x (at least 0.01)
    Vector3f up;     // divided by the world scale's y (at least 0.01)
    int32_t textureID;  // the built-in black 2D texture's without a texture
    Vector4f decodeValues;
};

// A pooled pair of render textures. A probe holds one from the first step
// of its render to its finish; then it is free for the next probe of the
// same key.
struct ProbeRenderBuffers
{
    uint64_t key[2];
    bool free;
    RenderTexture* renderTarget;
    RenderTexture* convolutionTarget;
};

using ProbeUpdateQueue = std::deque<ProbeUpdateCommand, StlAllocator<ProbeUpdateCommand, kMemRenderer>>;

class ReflectionProbeManager
{
public:
    ReflectionProbeManager();
    ~ReflectionProbeManager();
    ReflectionProbeManager(const ReflectionProbeManager&) = delete;
    ReflectionProbeManager& operator=(const ReflectionProbeManager&) = delete;

    // ---- Per frame ----
    // Every-frame realtime probes scheduled, the data rebuilt, the queued
    // steps run.
    void Update();
    void ScheduleEveryFrameProbes();

    // ---- Registration (ReflectionProbe's enable and disable) ----
    // Both rebuild the data. Leaving drops the probe's queued commands and
    // frees its render buffers.
    void AddProbe(ReflectionProbe& probe);
    void RemoveProbe(ReflectionProbe& probe);
    bool IsRegistered(const ReflectionProbe& probe) const;
    const dynamic_array<ReflectionProbe*>& GetProbes() const { return m_Probes; }

    // ---- The default reflection ----
    // Stores the texture instance ID and intensity, then rebuilds the data.
    void SetDefaultReflection(InstanceID texture, float intensity);
    // The default texture's instance ID, else the black cubemap's, else 0.
    InstanceID GetDefaultTextureID() const;
    Vector4f GetDefaultDecodeValues() const;
    const ReflectionProbeRecord& GetDefaultBlendRecord() const { return m_DefaultBlendRecord; }
    // As stored by SetDefaultReflection.
    InstanceID GetDefaultReflectionTexture() const { return m_DefaultTexture; }
    float GetDefaultIntensity() const { return m_DefaultIntensity; }

    // ---- Rendering ----
    // Schedules the probe's render (slicing 2: at the next update, whole;
    // otherwise as time-sliced steps); target 0 renders into the probe's own
    // texture. A probe already scheduled keeps its schedule unless forced.
    // Returns the frame of the schedule.
    int32_t RenderProbe(ReflectionProbe& probe, int32_t timeSlicing, InstanceID target, bool force);
    void EnqueueUpdate(int32_t kind, ReflectionProbe& probe, int32_t faceMask);
    void ExecuteUpdates();
    void ExecuteUpdate(const ProbeUpdateCommand& command);
    void RenderProbeFaces(ReflectionProbe& probe, int32_t faceMask);
    void ConvolveFirstMip(ReflectionProbe& probe);
    void ConvolveRemainingMips(ReflectionProbe& probe);
    void FinishProbeRender(ReflectionProbe& probe);
    void ResolveRenderedProbe(ReflectionProbe& probe);
    void RenderProbeToBuffers(ProbeRenderBuffers& buffers, ReflectionProbe& probe, int32_t faceMask,
                              bool occlusion);
    // The hidden, disabled "Reflection Probes Camera" (made on first use).
    Camera* GetProbeCamera();
    ProbeRenderBuffers& AcquireRenderBuffers(ReflectionProbe& probe);
    // Null when the device refuses the texture.
    RenderTexture* CreateProbeTexture(const ReflectionProbe& probe, bool mipmaps);

    // ---- Data ----
    void RebuildProbeData();
    void UpdateProbeData(ReflectionProbe& probe, int64_t index);
    // Writes the black texture into every registered probe's entry.
    void SetProbeTextureToBlack();
    // The instance ID of the texture the probe shows (0 for an unknown mode,
    // logged).
    InstanceID GetProbeTexture(const ReflectionProbe& probe) const;
    void BuildDefaultBlendRecord();

    const dynamic_array<AABB>& GetCubeBounds() const { return m_CubeBounds; }
    const dynamic_array<CubeProbeData>& GetCubeData() const { return m_CubeData; }
    const dynamic_array<PlanarProbeFrame>& GetPlanarFrames() const { return m_PlanarFrames; }
    const dynamic_array<PlanarProbeData>& GetPlanarData() const { return m_PlanarData; }

    // ---- Selection (ReflectionProbeSelection.cpp) ----
    // The record of a renderer's bounds: the anchor's probe alone, or the
    // probes its bounds meet; the default record when none.
    void GetBlendRecord(const AABB& bounds, const PPtr<Transform>& anchor, int32_t usage,
                        ReflectionProbeRecord& record) const;
    void SelectProbes(const AABB& bounds, int64_t anchorProbeIndex, int32_t anchorImportance, int32_t usage,
                      ReflectionProbeRecord& record) const;

    // What the queues and pool hold (tests).
    const dynamic_array<ProbeUpdateCommand>& GetImmediateCommands() const { return m_ImmediateCommands; }
    const ProbeUpdateQueue& GetTimeSlicedCommands() const { return m_TimeSlicedCommands; }
    const dynamic_array<ProbeRenderBuffers*>& GetRenderBufferPool() const { return m_RenderBufferPool; }

private:
    void FillSlotFromCube(ReflectionProbeSlot& slot, size_t cube) const;

    InstanceID m_DefaultTexture = 0;
    float m_DefaultIntensity = 1.0f;
    PPtr<Camera> m_ProbeCamera;
    dynamic_array<ReflectionProbe*> m_Probes;
    int32_t m_RealtimeProbesEnabled = -1;
    dynamic_array<ProbeRenderBuffers*> m_RenderBufferPool;
    dynamic_array<ProbeUpdateCommand> m_ImmediateCommands;
    ProbeUpdateQueue m_TimeSlicedCommands;
    bool m_ExecutingImmediate = false;
    dynamic_array<AABB> m_CubeBounds;
    dynamic_array<CubeProbeData> m_CubeData;
    dynamic_array<PlanarProbeFrame> m_PlanarFrames;
    dynamic_array<PlanarProbeData> m_PlanarData;
    ReflectionProbeRecord m_DefaultBlendRecord = {};
};

// The manager; null before the render settings' class set-up.
ReflectionProbeManager* GetReflectionProbeManager();
void CreateReflectionProbeManager();
void DestroyReflectionProbeManager();

// Usage 0 without colour-space flag for no texture; otherwise the texture's
// usage mode, its colour-space flag in linear rendering, and the intensity.
Vector4f GetTextureDecodeValuesForProbe(const Texture* texture, float intensity);
// Mip-mapped probe textures: on OpenGL ES 2.0 only with
// "GL_EXT_shader_texture_lod", elsewhere above shader level 20.
bool ProbeTexturesUseMipmaps();
// Zeroes the record.
void ClearBlendRecord(ReflectionProbeRecord& record);
