#pragma once
// RenderSettings (class 104, a level game manager in context slot 24): the
// scene-wide lighting and atmosphere settings: ambient light (mode, three
// colours, intensity, a stored probe), fog, the skybox material, halo and
// flare strengths, the spot-light cookie, the default reflection and its
// intensity, reflection bounces and the sun. Applying them (at load of the
// active scene's settings and whenever the active scene changes) turns them
// into global rendering state: a computed ambient probe, fog values and
// keywords, the halo falloff texture, every light's halo and flare, and the
// default reflection.
//
// Its class set-up makes the light manager (and the reflection probe
// manager); its post-initialisation makes the engine's built-in textures.
//
// Stored, version 6 (25 fields, below). Version 1 kept one "m_Ambient"
// colour (flat ambient); versions up to 4 kept a flat colour in the
// equator; versions up to 5 stored intensities in linear space.
//
// Main thread only. The current fog mode is a plain process-wide value.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

class Cubemap;
class Light;
class Material;
class Texture2D;

enum FogMode : int32_t
{
    kFogOff = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
};

enum AmbientMode : int32_t
{
    kAmbientSkybox = 0,
    kAmbientTrilight = 1,
    kAmbientFlat = 3,
    kAmbientCustom = 4,
};

// Which light effects UpdateAllLightHalosAndFlares refreshes.
enum : int32_t
{
    kRefreshHalosAndFlares = 0,
    kRefreshHalos = 1,
    kRefreshFlares = 2,
};

class RenderSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(RenderSettings, LevelGameManager, kClassRenderSettings)
public:
    static constexpr float kDefaultHaloStrength = 0.5f;
    static constexpr float kDefaultFlareStrength = 1.0f;
    static constexpr float kDefaultFlareFadeSpeed = 3.0f;

    RenderSettings(int32_t memoryLabel, int32_t creationMode);
    ~RenderSettings() override;

    void AwakeFromLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void Reset() override;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Pushes every setting into global state.
    void ApplySettings();
    void UpdateAmbientProbe();
    void UpdateFog();
    void UpdateHaloTexture();
    void UpdateAllLightHalosAndFlares(int32_t kind);

    void SetFogEnabled(bool enabled);
    bool GetFogEnabled() const { return m_Fog; }
    // 1 - exp(-(density^2 distance^2)) whatever the fog mode; 0 without fog.
    float CalcFogFactor(float distance) const;

    // ---- Ambient ----
    ColorRGBAf GetAmbientSkyColorWithIntensity() const { return m_AmbientSkyColor * m_AmbientIntensity; }
    // The sky colour times the intensity (linear when rendering linear),
    // halved.
    ColorRGBAf GetFixedFunctionAmbient() const;
    void SetAmbientShaderValues() const;
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_AmbientProbe; }
    const SphericalHarmonicsL2& GetComputedAmbientProbe() const { return m_ComputedAmbientProbe; }

    // ---- References ----
    Texture2D* GetSpotCookie() const;
    Material* GetSkyboxMaterial() const;
    // "m_Sun", else the brightest directional light; null when neither.
    Light* GetSun() const;

    // ---- Fields other code reads ----
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    int32_t GetReflectionBounces() const { return m_ReflectionBounces; }
    int32_t GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }
    int32_t GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    int32_t GetAmbientMode() const { return m_AmbientMode; }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    const ColorRGBAf& GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    const ColorRGBAf& GetAmbientGroundColor() const { return m_AmbientGroundColor; }

    // Scene tools and tests set fields directly, then apply.
    bool m_Fog;
    ColorRGBAf m_FogColor;
    int32_t m_FogMode;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    float m_AmbientIntensity;
    int32_t m_AmbientMode;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
    int32_t m_DefaultReflectionMode;
    int32_t m_DefaultReflectionResolution;
    int32_t m_ReflectionBounces;
    float m_ReflectionIntensity;
    PPtr<Cubemap> m_CustomReflection;
    SphericalHarmonicsL2 m_AmbientProbe;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    PPtr<Light> m_Sun;

    // Class callbacks: the light manager and the scene callback; the
    // built-in textures; their clean-up.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    static void OnActiveSceneChanged(int32_t previousScene, int32_t newScene);

private:
    SphericalHarmonicsL2 m_ComputedAmbientProbe;
};

// The render settings of context slot 24, or null.
RenderSettings* GetRenderSettingsPtr();
RenderSettings& GetRenderSettings();

// The current fog mode (kFogOff while fog is off), as the last UpdateFog left it.
int32_t GetCurrentFogMode();
