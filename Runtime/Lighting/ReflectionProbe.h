#pragma once
// ReflectionProbe (class 215, a Behaviour): a point of the scene whose
// surroundings, rendered into a cubemap (a cube probe) or a plane texture
// (a planar probe), renderers near it reflect. While enabled on an active
// game object it is registered with the reflection probe manager, which
// keeps its data entry and renders it when it is realtime.
//
// No stored form: no scene of the game holds a probe; code makes them and
// sets their fields. Run-time state (scheduling, the realtime texture, the
// render buffers in use) belongs to the manager.
//
// Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class RenderTexture;
class Texture;
class AABB;
struct ProbeRenderBuffers;

enum ReflectionProbeType : int32_t
{
    kReflectionProbeCube = 0,
    kReflectionProbePlanar = 1,
};

enum ReflectionProbeMode : int32_t
{
    kReflectionProbeBaked = 0,
    kReflectionProbeRealtime = 1,
    kReflectionProbeCustom = 2,
};

enum ReflectionProbeRefreshMode : int32_t
{
    kReflectionProbeRefreshEveryFrame = 1,
};

// How a render is spread over frames.
enum ReflectionProbeTimeSlicing : int32_t
{
    kReflectionProbeAllFacesAtOnce = 0,
    kReflectionProbeIndividualFaces = 1,
    kReflectionProbeNoTimeSlicing = 2,
};

class ReflectionProbe : public Behaviour
{
    DECLARE_OBJECT_CLASS(ReflectionProbe, Behaviour, kClassReflectionProbe)
public:
    ReflectionProbe(int32_t memoryLabel, int32_t creationMode);
    ~ReflectionProbe() override;

    void Reset() override;
    void CleanupBeforeDestroy() override;

    // ---- Behaviour: the manager's list (both rebuild its data) ----
    void AddToManager() override;
    void RemoveFromManager() override;

    // The box centre (world position + box offset), half the absolute box
    // size, and both as bounds.
    Vector3f GetBoxCenter() const;
    Vector3f GetBoxExtents() const;
    AABB GetWorldBounds() const;
    // The decode values of the texture the probe shows, with its intensity.
    Vector4f GetDecodeValues() const;

    // ---- Fields ----
    int32_t m_Type = kReflectionProbeCube;
    int32_t m_Mode = kReflectionProbeBaked;
    int32_t m_RefreshMode = 0;
    int32_t m_TimeSlicingMode = kReflectionProbeAllFacesAtOnce;
    int32_t m_Resolution = 128;
    int32_t m_Importance = 1;
    Vector3f m_BoxSize = Vector3f(10.0f, 10.0f, 10.0f);
    Vector3f m_BoxOffset = Vector3f(0.0f, 0.0f, 0.0f);
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_ShadowDistance = 100.0f;
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    uint32_t m_ClearFlags = 1;
    ColorRGBAf m_BackgroundColor = ColorRGBAf(0.192f, 0.302f, 0.475f, 0.0f);
    PPtr<Texture> m_BakedTexture;
    PPtr<Texture> m_CustomTexture;
    float m_Intensity = 1.0f;
    bool m_HDR = true;
    bool m_BoxProjection = false;
    bool m_OcclusionCulling = true;

    // ---- Run-time state (the manager's) ----
    bool m_Scheduled = false;
    int32_t m_LastRenderedFrame = -1;
    int32_t m_ScheduledFrame = -1;
    int64_t m_DataIndex = -1;
    bool m_Pending = false;
    RenderTexture* m_RealtimeTexture = nullptr;  // owned
    ProbeRenderBuffers* m_RenderBuffers = nullptr;
    PPtr<RenderTexture> m_TargetTexture;
    bool m_RealtimeTextureValid = false;

    // Destroys the realtime texture (when there is one) and forgets it.
    void DestroyRealtimeTexture();
};
