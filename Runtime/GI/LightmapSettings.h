#pragma once
// LightmapSettings (class 157, a level game manager in context slot 25):
// the scene's baked lightmaps, its light-probes reference, lightmap mode,
// GI settings and GI scene mapping. Scenes loaded additively append their
// lightmaps and mapping to the active scene's manager, and their renderers'
// lightmap indices move to the appended places; unloading such a scene
// takes its share out again and moves later indices back. The manager also
// keeps the texture IDs of every lightmap ready for binding.
//
// Lightmap indices 0xFFFE and 0xFFFF mean "no lightmap" and never move; at
// most 65,533 lightmaps are held.
//
// Stored, version 6: "m_EnlightenSceneMapping", "m_LightProbes",
// "m_Lightmaps" (pairs "m_Lightmap", "m_IndirectLightmap"),
// "m_LightmapsMode", align, "m_GISettings", "m_RuntimeCPUUsage". Versions 3
// and older read mode 1 whatever they stored; version 1 and older also
// enable baked and disable real-time lightmaps.
//
// Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GI/GISettings.h"
#include "Runtime/GI/LightmapSceneRange.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class AwakeQueue;
class Texture;
class Texture2D;
typedef int32_t TextureID;

// The light-probes object a scene refers to. This build has no light-probes
// class that loads one: the reference is kept and stored, and the probe
// queries answer from the light probe data attached in memory
// (AttachLightProbes), none while nothing is attached.
struct LightProbesReference
{
    static const char* GetClassStringStatic() { return "LightProbes"; }
};

// What the settings ask of attached light probe data: the lighting area's
// LightProbes (Runtime/Lighting/LightProbes.h) implements it.
class LightProbeSource
{
public:
    // Probe positions; baked SH sets; tetrahedra.
    virtual int32_t GetProbeCount() const = 0;
    virtual int32_t GetBakedProbeCount() const = 0;
    virtual int32_t GetTetrahedronCount() const = 0;
    // The probe's baked SH (zero beyond the baked count) plus its real-time
    // term times the indirect scale.
    virtual void GetProbeSH(int32_t probeIndex, float indirectScale, SphericalHarmonicsL2& sh) const = 0;
    // The SH interpolated at the position, the hint in and out (-1 when no
    // cell was found; the SH is then zero).
    virtual void InterpolateProbes(const Vector3f& position, float indirectScale, int32_t& cellHint,
                                   SphericalHarmonicsL2& sh) const = 0;

protected:
    ~LightProbeSource() = default;
};

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    static constexpr size_t kMinimumStoredSize = 24;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The three texture IDs of one real-time lightmap.
struct RealtimeLightmapTextureIDs
{
    TextureID ids[3];
};

class LightmapSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager, kClassLightmapSettings)
public:
    enum : int32_t
    {
        kMaxLightmaps = 0xFFFD,
        kFirstNoLightmapIndex = 0xFFFE,
    };

    LightmapSettings(int32_t memoryLabel, int32_t creationMode);
    ~LightmapSettings() override;

    void AwakeFromLoad(int32_t awakeMode) override;
    void Reset() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Lightmaps ----
    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Sets the list (the scene's own lightmaps) and refreshes the texture IDs.
    void SetLightmaps(const LightmapData* lightmaps, int32_t count);
    int32_t GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode) { m_LightmapsMode = mode; }
    GISettings& GetGISettings() { return m_GISettings; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    int32_t GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    const LightmapSceneRanges& GetSceneRanges() const { return m_SceneRanges; }

    // Per lightmap: the texture IDs of m_Lightmap and m_IndirectLightmap
    // (the black texture's for references that do not resolve).
    const TextureID* GetLightmapTextureIDs() const { return m_LightmapTextureIDs; }
    int32_t GetLightmapTextureIDCount() const { return m_LightmapTextureIDCount; }
    void UpdateLightmapTextureIDs();
    // Set by the GI runtime after it built its real-time lightmaps.
    void SetRealtimeLightmapTextureIDs(const RealtimeLightmapTextureIDs* records, int32_t count);
    const RealtimeLightmapTextureIDs* GetRealtimeLightmapTextureIDs() const { return m_RealtimeTextureIDs; }
    int32_t GetRealtimeLightmapTextureIDCount() const { return m_RealtimeTextureIDCount; }

    // Decode constants of the first lightmap's encoding (usage 0 without
    // lightmaps) and of the real-time lightmaps.
    Vector4f GetLightmapDecodeValues() const;
    static Vector4f GetRealtimeLightmapDecodeValues();

    // ---- Light probes ----
    InstanceID GetLightProbesInstanceID() const { return m_LightProbes.GetInstanceID(); }
    // The data the queries answer from (not owned; null detaches). The
    // owner detaches it before freeing it.
    void AttachLightProbes(const LightProbeSource* probes) { m_AttachedProbes = probes; }
    const LightProbeSource* GetLightProbes() const { return m_AttachedProbes; }
    // Attached data with baked SH / with tetrahedra.
    bool HasLightProbes() const;
    bool HasLightProbeTetrahedra() const;
    // The probe's SH (the GI settings' indirect scale on its real-time
    // term); false, SH untouched, for an index outside the probes.
    bool GetLightProbeSH(int32_t probeIndex, SphericalHarmonicsL2& sh) const;
    // The probes' SH interpolated at the position (hint in and out); zero
    // SH and hint -1 without probes.
    void InterpolateLightProbes(const Vector3f& position, int32_t& cellHint, SphericalHarmonicsL2& sh) const;

    // ---- Scenes ----
    // Appends another scene's lightmaps with a range for the scene; past
    // 65,533 lightmaps it logs and changes nothing (false).
    bool AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    // Takes the scene's lightmaps out. Returns the first old index that
    // moves and the (negative) shift; (0xFFFFFFFF, 0) when nothing moves.
    void RemoveSceneLightmaps(int32_t sceneHandle, uint32_t& firstMoved, int32_t& shift);
    // The lists become one range each for a scene loaded on its own.
    void ResetSceneRanges(int32_t sceneHandle);

    // The global scene callbacks (registered at run-time start-up).
    static void OnSceneLoaded(int32_t sceneHandle, AwakeQueue& awakeQueue, int32_t loadMode);
    static void OnSceneUnloaded(int32_t sceneHandle);

private:
    void MergeAdditiveScene(int32_t sceneHandle, AwakeQueue& awakeQueue);
    void FreeTextureIDs();

    TextureID* m_LightmapTextureIDs = nullptr;
    int32_t m_LightmapTextureIDCount = 0;
    RealtimeLightmapTextureIDs* m_RealtimeTextureIDs = nullptr;
    int32_t m_RealtimeTextureIDCount = 0;
    PPtr<LightProbesReference> m_LightProbes;
    const LightProbeSource* m_AttachedProbes = nullptr;
    dynamic_array<LightmapData> m_Lightmaps;
    LightmapSceneRanges m_SceneRanges;
    int32_t m_LightmapsMode = 1;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_RuntimeCPUUsage = 25;
};

// The manager of the active scene, or null when none is loaded.
LightmapSettings* GetLightmapSettingsPtr();
LightmapSettings& GetLightmapSettings();
// The record inside the current lightmap settings.
GISettings& GetGISettings();

// The texture's ID, or the built-in black texture's for null.
TextureID TextureIDOrBlack(const Texture* texture);

// A lightmap index moved by shift: indices from 0xFFFE keep their meaning,
// and a move never wraps: past 0xFFFD the renderer has no lightmap (0xFFFF).
uint16_t ShiftLightmapIndex(uint16_t index, int32_t shift);
