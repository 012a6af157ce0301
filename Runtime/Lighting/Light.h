#pragma once
// Light (class 108, a Behaviour): a light source in a scene. The component
// holds little of its own (the manager link, the bounce intensity, its halo
// and flare handles); every parameter that rendering, culling, shadows and
// global illumination read lives in its SharedLightData block, which it
// copies before any change while anyone else holds it. Parameters change
// through the setters, the animation binding and loading only, each of
// which unshares, stores, validates and recomputes the derived values.
//
// Stored, version 6: "m_Type", "m_Color", "m_Intensity", "m_Range",
// "m_SpotAngle", "m_CookieSize", "m_Shadows", "m_Cookie", "m_DrawHalo",
// "m_ActuallyLightmapped", align, "m_Flare", "m_RenderMode",
// "m_CullingMask", "m_Lightmapping", "m_BounceIntensity". Version 2 and
// older had no cookie size (twice the spot angle); version 5 and older
// stored half the intensity (in gamma space for a linear project).
//
// Main thread only.

#include <cstdint>

#include "Runtime/GameObject/Behaviour.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/SharedLightData.h"

// The flare asset a light may show. This build has no flare class: the
// reference is kept, stored and passed to the flare manager.
struct FlareReference
{
    static const char* GetClassStringStatic() { return "Flare"; }
};

class Light : public Behaviour
{
    DECLARE_OBJECT_CLASS(Light, Behaviour, kClassLight)
public:
    Light(int32_t memoryLabel, int32_t creationMode);
    ~Light() override;

    // ---- Object ----
    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Behaviour ----
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Parameters ----
    const SharedLightData& GetLightData() const { return *m_LightData; }
    // A reference the caller releases (ThreadSharedObject::Release).
    SharedLightData* AcquireLightData() const
    {
        m_LightData->AddRef();
        return m_LightData;
    }
    // The block for a write: unshared first (the only way to change it).
    SharedLightData& GetWritableLightData()
    {
        UnshareLightData();
        return *m_LightData;
    }
    void SetColor(const ColorRGBAf& color);
    // Clamped to [0, 8].
    void SetIntensity(float intensity);
    float GetBounceIntensity() const { return m_BounceIntensity; }
    // The indirect multiplier real-time GI gives the light's colour.
    void SetBounceIntensity(float intensity) { m_BounceIntensity = intensity; }

    // Copies the block when another holder shares it.
    void UnshareLightData();
    // Derived values, then the halo and the flare.
    void Precalc();
    void SetupHalo();
    void SetupFlare();
    // The light's transform moved (only while it is in the manager).
    void OnTransformChanged();

    int32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetFlareHandle() const { return m_FlareHandle; }
    LightListNode& GetListNode() { return m_ListNode; }

    // Class callbacks: the transform message, the animation binding.
    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsShownInScene() const;
    void DeleteHalo();
    void DeleteFlare();

    LightListNode m_ListNode;
    SharedLightData* m_LightData;
    float m_BounceIntensity = 1.0f;
    int32_t m_HaloHandle = 0;
    int32_t m_FlareHandle = -1;
};
