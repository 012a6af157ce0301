/*
 * Holds a scene's lighting and atmosphere fields and turns them into the global state that
 * rendering reads. Values arrive through Reset or Transfer and are brought into range by
 * CheckConsistency; nothing global changes until ApplySettings or one of the Update methods runs.
 * ApplySettings runs when the active scene's settings load and again on a change of active scene,
 * so the settings of an inactive scene stay passive. The class callbacks create the light and
 * reflection probe managers that ApplySettings works on, and tear them down after the scene
 * callback is gone. The fog mode and the default pass context are shared by the whole process, so
 * the last settings applied win.
 */
#include "Runtime/Lighting/RenderSettings.h"

#include <cmath>
#include <type_traits>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/LightingSeams.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Serialize/StoredColorRGBAf.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

IMPLEMENT_OBJECT_CLASS(RenderSettings, false)

namespace
{
// The type-tree meta word of the settings the scene tools show first.
constexpr uint32_t kRenderSettingsMetaFlag = 2048;

// Written by UpdateFog alone. It belongs to no instance, so it describes the settings that updated
// their fog last.
int32_t s_CurrentFogMode = kFogOff;

ShaderPropertyName s_RenderSettingsAttenuationTexture("_LightTextureB0");
ShaderPropertyName s_RenderSettingsHaloFalloff("_HaloFalloff");

// The stored ambient probe: 27 floats "sh[ 0]" ... "sh[26]".
struct StoredAmbientProbe
{
    // A reference to the owner's probe, so that a reading transfer fills the settings object
    // itself and a writing one needs no copy.
    SphericalHarmonicsL2& probe;
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The names are part of the stored form: indices below ten are padded with a space, and
        // the order matches that of the floats in the probe.
        static const char* const kNames[SphericalHarmonicsL2::kFloatCount] = {
            "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
            "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
            "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int32_t i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            transfer.Transfer(probe.sh[i], kNames[i]);
    }
};

// Alpha passes through unchanged, because it is not a gamma-encoded channel.
ColorRGBAf SettingsLinearColor(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// Converted only when rendering linear.
ColorRGBAf SettingsColorInActiveSpace(const ColorRGBAf& color)
{
    return GetActiveColorSpace() == 1 ? SettingsLinearColor(color) : color;
}

Vector4f SettingsColorVector(const ColorRGBAf& color)
{
    return Vector4f(color.r, color.g, color.b, color.a);
}

// A NaN fails both comparisons and comes out unchanged, which is why CheckConsistency passes
// values through SettingsFiniteOr first.
float RenderSettingsClamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

// Infinities take the fallback as well as NaN: an infinite density becomes 0.01 in
// CheckConsistency, not the upper bound 1.
float SettingsFiniteOr(float value, float fallback)
{
    return std::isfinite(value) ? value : fallback;
}
}

// The two probes are zeroed here because Reset does not touch them. The call to Reset resolves to
// this class's own version, as virtual calls in a constructor do.
RenderSettings::RenderSettings(int32_t memoryLabel, int32_t creationMode)
    : LevelGameManager(memoryLabel, creationMode)
{
    m_AmbientProbe.SetZero();
    m_ComputedAmbientProbe.SetZero();
    Reset();
}

RenderSettings::~RenderSettings() = default;

// Sets the fields to defaults without applying them. The skybox material, the sun, the stored
// ambient probe and the generated reflection are left as they were.
void RenderSettings::Reset()
{
    Super::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = kFogExp2;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientSkyColor = ColorRGBAf(0.212f, 0.227f, 0.259f, 1.0f);
    m_AmbientEquatorColor = ColorRGBAf(0.114f, 0.125f, 0.133f, 1.0f);
    m_AmbientGroundColor = ColorRGBAf(0.047f, 0.043f, 0.035f, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = kDefaultHaloStrength;
    m_FlareStrength = kDefaultFlareStrength;
    m_FlareFadeSpeed = kDefaultFlareFadeSpeed;
    m_HaloTexture = PPtr<Texture2D>();
    // The cookie is found by name among the built-in resources. ApplySettings repeats this lookup
    // if the reference resolves to null by then.
    m_SpotCookie = PPtr<Texture2D>::FromInstanceID(
        GetBuiltinResourceManager().FindInstanceID(kClassTexture2D, "Soft.psd"));
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_CustomReflection = PPtr<Cubemap>();
}

// One body serves reading, writing, type-tree generation and reference remapping, so the order of
// the calls is the order of the stored fields. Adding, moving or renaming a field changes the
// stored form and calls for a new version number and an upgrade step below.
template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(6);
    const uint32_t colorFlags = kVectorNodeFlag;
    transfer.Transfer(m_Fog, "m_Fog", kRenderSettingsMetaFlag);
    // The bool takes a single byte; aligning here puts the colour after it back on an aligned
    // offset.
    transfer.Align();
    StoredColorRGBAf fogColor{m_FogColor};
    transfer.Transfer(fogColor, "m_FogColor", kRenderSettingsMetaFlag | colorFlags);
    transfer.Transfer(m_FogMode, "m_FogMode", kRenderSettingsMetaFlag);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kRenderSettingsMetaFlag);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kRenderSettingsMetaFlag);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kRenderSettingsMetaFlag);
    StoredColorRGBAf sky{m_AmbientSkyColor};
    transfer.Transfer(sky, "m_AmbientSkyColor", colorFlags);
    StoredColorRGBAf equator{m_AmbientEquatorColor};
    transfer.Transfer(equator, "m_AmbientEquatorColor", colorFlags);
    StoredColorRGBAf ground{m_AmbientGroundColor};
    transfer.Transfer(ground, "m_AmbientGroundColor", colorFlags);
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kRenderSettingsMetaFlag);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection", kRenderSettingsMetaFlag);
    // The stored probe alone is transferred. The computed one is derived from it, or from the
    // colours, by UpdateAmbientProbe.
    StoredAmbientProbe probe{m_AmbientProbe};
    transfer.Transfer(probe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", kRenderSettingsMetaFlag);
    transfer.Transfer(m_Sun, "m_Sun");

    // Older stored forms.
    if constexpr (std::is_same_v<TransferFunction, VersionedRead>)
    {
        // The upgrade steps run from oldest to newest, and a version 1 object passes through all
        // three. Setting the equator here as well matters: the next step copies the equator into
        // the sky for flat ambient and would otherwise overwrite the colour just read.
        if (transfer.IsStoredVersionAtMost(1))
        {
            // One flat colour ("m_Ambient", read under its later name).
            ColorRGBAf ambient = m_AmbientSkyColor;
            StoredColorRGBAf stored{ambient};
            transfer.Transfer(stored, "m_AmbientLight");
            m_AmbientSkyColor = m_AmbientEquatorColor = m_AmbientGroundColor = ambient;
            m_AmbientMode = kAmbientFlat;
        }
        // Flat ambient is computed from the sky colour, so the colour these versions kept in the
        // equator has to move there.
        if (transfer.IsStoredVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
            m_AmbientSkyColor = m_AmbientEquatorColor;
        if (transfer.IsStoredVersionAtMost(5))
        {
            // Intensities were kept in linear space.
            if (m_AmbientMode != kAmbientTrilight && GetActiveColorSpace() == 1)
                m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
            // Unlike the ambient intensity above, this one is converted whatever the colour space
            // and ambient mode. An intensity of 0 or 1 keeps its value.
            m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
        }
    }
}

// The template body is visible in this source file alone, so each transfer type in use needs an
// instantiation here; without it the link fails.
template void RenderSettings::Transfer(BinaryWrite&);
template void RenderSettings::Transfer(BinaryRead&);
template void RenderSettings::Transfer(BinaryReadSwapped&);
template void RenderSettings::Transfer(VersionedRead&);
template void RenderSettings::Transfer(TypeTreeGenerate&);
template void RenderSettings::Transfer(ReferenceRemap&);

// Puts fields into the ranges that the Update methods expect. The fog distances must be finite
// before they are compared, since a comparison with NaN is false and would let the value through.
void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Values that are not numbers take their defaults before the clamps.
    m_FogDensity = RenderSettingsClamp(SettingsFiniteOr(m_FogDensity, 0.01f), 0.0f, 1.0f);
    m_HaloStrength = RenderSettingsClamp(SettingsFiniteOr(m_HaloStrength, kDefaultHaloStrength), 0.0f, 1.0f);
    m_LinearFogStart = SettingsFiniteOr(m_LinearFogStart, 0.0f);
    m_LinearFogEnd = SettingsFiniteOr(m_LinearFogEnd, 300.0f);
    // The smallest resolution is 2: values of 2 and below become 2, while 3 and above are kept
    // with no upper limit.
    if (m_DefaultReflectionResolution < 3)
        m_DefaultReflectionResolution = 2;
    // Keeps the linear fog range from being empty or reversed, since UpdateFog divides by end
    // minus start. With start 50 and end 20, the end becomes 50.01.
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = m_ReflectionBounces < 1 ? 1 : (m_ReflectionBounces > 5 ? 5 : m_ReflectionBounces);
}

void RenderSettings::AwakeFromLoad(int32_t awakeMode)
{
    Super::AwakeFromLoad(awakeMode);
    // Settings of a scene that is not active must not overwrite global state while loading; they
    // are applied later, through OnActiveSceneChanged.
    if (awakeMode == kDefaultAwakeFromLoad && GetRenderSettingsPtr() == this)
        ApplySettings();
}

// Safe to repeat: it rebuilds global state from the fields and accumulates nothing. Code that sets
// the public fields directly has to call this, or the matching Update method, for the change to
// show.
void RenderSettings::ApplySettings()
{
    ShaderPassContext& context = GetDefaultPassContext();
    if (Texture2D* attenuation = GetBuiltinAttenuationTexture())
        context.properties.SetTexture(s_RenderSettingsAttenuationTexture.GetID(), attenuation);
    if (GetSpotCookie() == nullptr)
        m_SpotCookie = PPtr<Texture2D>::FromInstanceID(
            GetBuiltinResourceManager().FindInstanceID(kClassTexture2D, "Soft.psd"));
    UpdateAmbientProbe();
    UpdateFog();
    UpdateHaloTexture();
    UpdateAllLightHalosAndFlares(kRefreshHalosAndFlares);
    // Mode 0 takes the generated skybox cubemap and every other value the custom one. The manager
    // is given an instance ID, not a pointer.
    const InstanceID reflection = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection.GetInstanceID()
                                                               : m_CustomReflection.GetInstanceID();
    if (ReflectionProbeManager* probes = GetReflectionProbeManager())
        probes->SetDefaultReflection(reflection, m_ReflectionIntensity);
}

// Chooses between the stored probe and one built from the ambient colours. The stored probe is
// copied as it is, without the ambient intensity. Skybox mode without a skybox material falls
// through and is treated as flat ambient in the sky colour.
void RenderSettings::UpdateAmbientProbe()
{
    if (m_AmbientMode == kAmbientCustom || (m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr))
    {
        m_ComputedAmbientProbe = m_AmbientProbe;
        return;
    }
    // Whatever the colour space: the probe is linear.
    const ColorRGBAf sky = SettingsLinearColor(m_AmbientSkyColor * m_AmbientIntensity);
    // Flat ambient keeps all three equal, so the two differences added below are zero and just the
    // constant term remains. Trilight replaces the base with the equator and the downward colour
    // with the ground.
    ColorRGBAf base = sky, up = sky, down = sky;
    if (m_AmbientMode != kAmbientSkybox && m_AmbientMode != kAmbientFlat)
    {
        base = SettingsLinearColor(m_AmbientEquatorColor * m_AmbientIntensity);
        down = SettingsLinearColor(m_AmbientGroundColor * m_AmbientIntensity);
    }
    // The Add calls accumulate, so the previous result has to be cleared first.
    m_ComputedAmbientProbe.SetZero();
    m_ComputedAmbientProbe.AddAmbient(base);
    // The equator colour is already present in every direction, so the poles add just their
    // difference from it. That difference may be negative: the default ground (red 0.047) is
    // darker than the default equator (0.114), so the light from below subtracts.
    m_ComputedAmbientProbe.AddDirectionalLight(Vector3f(0.0f, 1.0f, 0.0f), up - base);
    m_ComputedAmbientProbe.AddDirectionalLight(Vector3f(0.0f, -1.0f, 0.0f), down - base);
}

// Publishes the fog as a process-wide mode, device shader values and shader keywords. With fog off
// it still writes everything, using distant limits and zero density, so that no values of earlier
// settings linger.
void RenderSettings::UpdateFog()
{
    const int32_t mode = m_Fog ? m_FogMode : kFogOff;
    s_CurrentFogMode = mode;
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    Vector4f parameters(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_Fog)
    {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        // The two scales let a power of two stand in for e: 2^-(x * distance)^2 equals e^-(density
        // * distance)^2, and 2^-(y * distance) equals e^-(density * distance).
        parameters.x = density * 1.2011224f;  // density / sqrt(ln 2)
        parameters.y = density * 1.442695f;  // density / ln 2
        // The linear factor is distance * z + w, which is (end - distance) / (end - start). With
        // start 0 and end 300, z is -1/300 and w is 1, giving 1 at distance 0, 0.5 at 150 and 0 at
        // 300. The width test guards the division, because fields set directly may not have passed
        // CheckConsistency.
        if (mode == kFogLinear && std::fabs(end - start) > 0.0001f)
        {
            parameters.z = -1.0f / (end - start);
            parameters.w = end / (end - start);
        }
    }
    // Without a device just the shader values are skipped; the mode and the keywords are still
    // updated.
    if (IsGfxDevice())
    {
        BuiltinParamValues& values = GetGfxDevice().GetBuiltinParamValues();
        values.SetVectorParam(kShaderVecFogStart, Vector4f(start, start, start, start));
        values.SetVectorParam(kShaderVecFogEnd, Vector4f(end, end, end, end));
        values.SetVectorParam(kShaderVecFogDensity, Vector4f(density, density, density, density));
        values.SetVectorParam(kShaderVecFogColor, SettingsColorVector(SettingsColorInActiveSpace(m_FogColor)));
        values.SetVectorParam(kShaderVecFogParams, parameters);
    }
    ShaderKeywordSet& keywords = GetDefaultPassContext().keywords;
    // Clearing the three before enabling one keeps them exclusive, so a change of mode never
    // leaves two set. With fog off none is enabled.
    keywords.Disable(kKeywordFogLinear);
    keywords.Disable(kKeywordFogExp);
    keywords.Disable(kKeywordFogExp2);
    if (mode == kFogLinear)
        keywords.Enable(kKeywordFogLinear);
    else if (mode == kFogExp)
        keywords.Enable(kKeywordFogExp);
    else if (mode == kFogExp2)
        keywords.Enable(kKeywordFogExp2);
}

// The scene's own texture wins over the built-in one. If neither exists, the property keeps its
// earlier value.
void RenderSettings::UpdateHaloTexture()
{
    Texture2D* halo = m_HaloTexture;
    if (halo == nullptr)
        halo = GetBuiltinHaloTexture();
    if (halo != nullptr)
        GetDefaultPassContext().properties.SetTexture(s_RenderSettingsHaloFalloff.GetID(), halo);
}

void RenderSettings::UpdateAllLightHalosAndFlares(int32_t kind)
{
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return;
    // The loop reads the node's next pointer after the set-up calls, so these must not take the
    // light out of the list.
    for (LightListNode* node = manager->begin(); node != manager->end(); node = node->next)
    {
        if (kind != kRefreshFlares)
            node->light->SetupHalo();
        if (kind != kRefreshHalos)
            node->light->SetupFlare();
    }
}

// Takes effect at once, and for the fog alone; the other settings are not applied again.
void RenderSettings::SetFogEnabled(bool enabled)
{
    m_Fog = enabled;
    UpdateFog();
}

// With density 0.01 and distance 100 the exponent is -1, so the result is about 0.63: 0 means no
// fog and 1 full fog.
float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

// The intensity multiplies the colour before the colour space conversion, as in
// UpdateAmbientProbe. Alpha is computed separately and is never converted.
ColorRGBAf RenderSettings::GetFixedFunctionAmbient() const
{
    const ColorRGBAf sky = SettingsColorInActiveSpace(m_AmbientSkyColor * m_AmbientIntensity);
    return ColorRGBAf(sky.r * 0.5f, sky.g * 0.5f, sky.b * 0.5f, m_AmbientIntensity * m_AmbientSkyColor.a * 0.5f);
}

// These colours follow the active colour space, whereas the computed ambient probe is always
// linear. ApplySettings does not call this, so changed ambient colours reach the device on the
// next call.
void RenderSettings::SetAmbientShaderValues() const
{
    if (!IsGfxDevice())
        return;
    BuiltinParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetVectorParam(kShaderVecLightModelAmbient, SettingsColorVector(GetFixedFunctionAmbient()));
    values.SetVectorParam(kShaderVecAmbientSky, SettingsColorVector(SettingsColorInActiveSpace(m_AmbientSkyColor * m_AmbientIntensity)));
    values.SetVectorParam(kShaderVecAmbientEquator,
                          SettingsColorVector(SettingsColorInActiveSpace(m_AmbientEquatorColor * m_AmbientIntensity)));
    values.SetVectorParam(kShaderVecAmbientGround,
                          SettingsColorVector(SettingsColorInActiveSpace(m_AmbientGroundColor * m_AmbientIntensity)));
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return m_SpotCookie;
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

// The light manager is searched on every call that finds no assigned sun, so the result can change
// as lights come and go.
Light* RenderSettings::GetSun() const
{
    if (Light* sun = m_Sun)
        return sun;
    LightManager* manager = GetLightManagerPtr();
    return manager != nullptr ? manager->FindMainLight(false) : nullptr;
}

// The scene arguments are ignored: the settings are looked up afresh from the manager context, and
// nothing is applied when there are none.
void RenderSettings::OnActiveSceneChanged(int32_t, int32_t)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->ApplySettings();
}

// The managers are created before the callback is registered, so a scene change that reaches
// ApplySettings finds them in place.
void RenderSettings::InitializeClass()
{
    CreateLightManager();
    CreateReflectionProbeManager();
    GlobalCallbacks::Get().activeSceneChanged.Register(&RenderSettings::OnActiveSceneChanged);
}

void RenderSettings::PostInitializeClass()
{
    // The device exists from graphics start-up on.
    if (IsGfxDevice())
        CreateBuiltinTextures();
}

// The reverse of InitializeClass. The callback goes first, so that no scene change can apply
// settings while the managers are being destroyed.
void RenderSettings::CleanupClass()
{
    GlobalCallbacks::Get().activeSceneChanged.Unregister(&RenderSettings::OnActiveSceneChanged);
    DestroyReflectionProbeManager();
    DestroyLightManager();
}

RenderSettings* GetRenderSettingsPtr()
{
    return dynamic_object_cast<RenderSettings>(GetManagerFromContext(ManagerContext::kRenderSettings));
}

// Dereferences without a check, so the caller must know that settings exist; otherwise use
// GetRenderSettingsPtr.
RenderSettings& GetRenderSettings()
{
    return *GetRenderSettingsPtr();
}

int32_t GetCurrentFogMode()
{
    return s_CurrentFogMode;
}
