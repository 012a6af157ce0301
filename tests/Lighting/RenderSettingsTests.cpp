// The render settings: fog values and keywords, the computed ambient
// probe, the checks of stored values and old stored forms, applying them
// as global state, and the sun.
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ReflectionProbeManager.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Lighting/LegacyLightingLayouts.h"
#include "tests/Lighting/LightingTestSupport.h"

using namespace lighting_test;

namespace
{
// Writes RenderSettings' fields directly, calls the method that publishes or repairs them, and
// reads the result back through getters or from global state: the device's builtin vectors, the
// default pass context and the reflection probe manager. The two helpers look up the current
// device and context on each call, so an expectation sees the last update made before it. Several
// tests carry one settings object through successive steps, so their blocks depend on the order in
// which they stand. Colour conversion follows s_ColorSpace, which a test sets to 1 to render
// linear.
class RenderSettingsTest : public LightingTest
{
protected:
    static Vector4f Builtin(BuiltinShaderVectorParam index)
    {
        return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index);
    }
    static bool FogKeyword(int32_t keyword) { return GetDefaultPassContext().keywords.IsEnabled(keyword); }
};
}

TEST_F(RenderSettingsTest, FogSetsItsValuesKeywordAndMode)
{
    RenderSettings* settings = MakeRenderSettings();
    settings->m_Fog = true;
    settings->m_FogMode = kFogLinear;
    settings->m_LinearFogStart = 10.0f;
    // The range is only about 0.00005, too narrow to divide by, so z and w of the fog parameters
    // are expected to be 0 instead of a huge slope and offset.
    settings->m_LinearFogEnd = 10.00005f;
    settings->m_FogDensity = 0.5f;
    settings->UpdateFog();
    // x is the density over sqrt(ln 2) and y the density over ln 2, which lets a shader work in
    // powers of 2: 2^-(y * d) equals e^-(density * d). Both are filled in linear mode too.
    EXPECT_EQ(Vector4f(0.5f * 1.2011224f, 0.5f * 1.442695f, 0.0f, 0.0f), Builtin(kShaderVecFogParams));
    EXPECT_TRUE(FogKeyword(kKeywordFogLinear));
    EXPECT_EQ(kFogLinear, GetCurrentFogMode());

    settings->m_LinearFogEnd = 30.0f;
    settings->UpdateFog();
    // z is -1 / (end - start) and w is end / (end - start), so d * z + w falls from 1 at the start
    // to 0 at the end: 10 * -0.05 + 1.5 = 1 and 30 * -0.05 + 1.5 = 0.
    EXPECT_FLOAT_EQ(-1.0f / 20.0f, Builtin(kShaderVecFogParams).z);
    EXPECT_FLOAT_EQ(30.0f / 20.0f, Builtin(kShaderVecFogParams).w);
    EXPECT_EQ(Vector4f(10, 10, 10, 10), Builtin(kShaderVecFogStart));

    settings->m_FogMode = kFogExp;
    settings->UpdateFog();
    // Leaving linear mode must clear the slope and drop the old keyword; otherwise two fog
    // variants would be enabled at once.
    EXPECT_EQ(0.0f, Builtin(kShaderVecFogParams).z);
    EXPECT_TRUE(FogKeyword(kKeywordFogExp));
    EXPECT_FALSE(FogKeyword(kKeywordFogLinear));
    EXPECT_FALSE(FogKeyword(kKeywordFogExp2));

    // This setter publishes on its own, with no UpdateFog call. m_FogMode stays exponential, which
    // the factor check further down relies on once fog is back on.
    settings->SetFogEnabled(false);
    EXPECT_EQ(Vector4f(10000, 10000, 10000, 10000), Builtin(kShaderVecFogStart));
    EXPECT_EQ(Vector4f(20000, 20000, 20000, 20000), Builtin(kShaderVecFogEnd));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), Builtin(kShaderVecFogDensity));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), Builtin(kShaderVecFogParams));
    EXPECT_FALSE(FogKeyword(kKeywordFogExp));
    EXPECT_EQ(kFogOff, GetCurrentFogMode());

    EXPECT_EQ(0.0f, settings->CalcFogFactor(10.0f));
    settings->m_Fog = true;
    settings->m_FogDensity = 0.1f;
    // The factor is the share of fog, not of what stays visible: density 0.1 at distance 10 gives
    // 1 - e^-1, about 0.63. It comes from the fields themselves, as no UpdateFog runs after they
    // change.
    EXPECT_FLOAT_EQ(1.0f - std::exp(-1.0f), settings->CalcFogFactor(10.0f));

    // The fog colour is linear only when rendering linear.
    settings->m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.25f);
    s_ColorSpace = 1;
    settings->UpdateFog();
    // Alpha is no colour channel, so it passes through at 0.25 unconverted.
    EXPECT_EQ(Vector4f(GammaToLinearSpace(0.5f), GammaToLinearSpace(0.5f), GammaToLinearSpace(0.5f), 0.25f),
              Builtin(kShaderVecFogColor));
}

TEST_F(RenderSettingsTest, TheAmbientProbeFollowsTheAmbientMode)
{
    RenderSettings* settings = MakeRenderSettings();
    settings->m_AmbientMode = kAmbientFlat;
    settings->m_AmbientSkyColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    settings->UpdateAmbientProbe();
    // A flat colour is the same from every direction, so pure red may fill just the first
    // coefficient, the constant term of the red channel.
    for (int32_t i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_EQ(i == 0 ? 1.0f : 0.0f, settings->GetComputedAmbientProbe().sh[i]) << i;

    // Mode 0 without a skybox material is flat; mode 2 is three colours.
    settings->m_AmbientMode = kAmbientSkybox;
    settings->UpdateAmbientProbe();
    EXPECT_EQ(1.0f, settings->GetComputedAmbientProbe().sh[0]);
    settings->m_AmbientEquatorColor = ColorRGBAf(0.0f, 0.5f, 0.0f, 1.0f);
    settings->m_AmbientGroundColor = ColorRGBAf(0.0f, 0.0f, 2.0f, 1.0f);
    settings->m_AmbientMode = kAmbientTrilight;
    settings->UpdateAmbientProbe();
    // Taken as a copy because the getter hands out a reference to the probe that the next update
    // overwrites.
    const SphericalHarmonicsL2 trilight = settings->GetComputedAmbientProbe();
    // Sky and ground differ, so the probe needs a term that varies with direction; a flat result
    // would leave this coefficient at 0.
    EXPECT_NE(0.0f, trilight.sh[1]);
    settings->m_AmbientMode = 2;
    settings->UpdateAmbientProbe();
    for (int32_t i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_EQ(trilight.sh[i], settings->GetComputedAmbientProbe().sh[i]) << i;

    // Mode 0 with a skybox material, and mode 4, take the stored probe as it is.
    for (int32_t i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        settings->m_AmbientProbe.sh[i] = 0.1f * float(i) + 0.01f;
    settings->m_AmbientMode = kAmbientCustom;
    settings->UpdateAmbientProbe();
    EXPECT_EQ(0, std::memcmp(&settings->m_AmbientProbe, &settings->GetComputedAmbientProbe(),
                             sizeof(SphericalHarmonicsL2)));
    Material* sky = ProduceLoose<Material>();
    settings->m_SkyboxMaterial = sky;
    settings->m_AmbientMode = kAmbientSkybox;
    // Changed from 0.51 after the last update, so the check passes only if skybox mode copies the
    // stored probe again.
    settings->m_AmbientProbe.sh[5] = 7.0f;
    settings->UpdateAmbientProbe();
    EXPECT_EQ(7.0f, settings->GetComputedAmbientProbe().sh[5]);
}

TEST_F(RenderSettingsTest, AmbientShaderValuesScaleAndHalveTheSky)
{
    RenderSettings* settings = MakeRenderSettings();
    settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    settings->m_AmbientIntensity = 0.5f;
    settings->SetAmbientShaderValues();
    // The sky colour times the intensity 0.5 gives (0.25, 0.125, 0.5, 0.5), with alpha scaled too;
    // the light model value is half of that again.
    EXPECT_EQ(Vector4f(0.125f, 0.0625f, 0.25f, 0.25f), Builtin(kShaderVecLightModelAmbient));
    EXPECT_EQ(Vector4f(0.25f, 0.125f, 0.5f, 0.5f), Builtin(kShaderVecAmbientSky));
    s_ColorSpace = 1;
    settings->SetAmbientShaderValues();
    // The intensity is applied before the conversion: 0.5 * 0.5 = 0.25 is what gets converted.
    // Converting 0.5 first and then halving would give about twice the value. Alpha is scaled but
    // not converted.
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.25f), Builtin(kShaderVecAmbientSky).x);
    EXPECT_EQ(0.5f, Builtin(kShaderVecAmbientSky).w);
}

TEST_F(RenderSettingsTest, OlderStoredFormsAndBadValuesAreRepaired)
{
    struct Case
    {
        int32_t version, colorSpace, ambientMode;
        float intensity, reflection;
        int32_t expectedMode;
        float expectedIntensity, expectedReflection;
    };
    // The sRGB curve from linear to gamma, which takes 0.5 to about 0.735.
    const float gammaHalf = 1.055f * std::pow(0.5f, 1.0f / 2.4f) - 0.055f;
    // Version 5 converts the reflection intensity in either colour space, but the ambient
    // intensity only in mode 0 with linear rendering. The second row's reflection of 1 is a fixed
    // point of the curve, and version 6 values are kept as stored.
    const Case cases[] = {
        {5, 1, 0, 0.5f, 0.5f, 0, gammaHalf, gammaHalf},
        {5, 1, 1, 0.5f, 1.0f, 1, 0.5f, 1.0f},
        {5, 0, 0, 0.5f, 0.5f, 0, 0.5f, gammaHalf},
        {6, 1, 0, 0.5f, 0.5f, 0, 0.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        s_ColorSpace = c.colorSpace;
        LegacyRenderSettings legacy;
        legacy.version = c.version;
        legacy.ambientMode = c.ambientMode;
        legacy.ambientIntensity = c.intensity;
        legacy.reflectionIntensity = c.reflection;
        RenderSettings* settings = ProduceLoose<RenderSettings>();
        ReadLegacyObject(legacy, *settings);
        EXPECT_EQ(c.expectedMode, settings->GetAmbientMode());
        EXPECT_NEAR(c.expectedIntensity, settings->GetAmbientIntensity(), 1e-5f) << c.version;
        EXPECT_NEAR(c.expectedReflection, settings->GetReflectionIntensity(), 1e-5f) << c.version;
    }

    // Version 1: one flat colour; up to 4, a flat mode kept its colour in the equator.
    LegacyRenderSettings first;
    first.version = 1;
    RenderSettings* flat = ProduceLoose<RenderSettings>();
    ReadLegacyObject(first, *flat);
    EXPECT_EQ(kAmbientFlat, flat->GetAmbientMode());
    for (const ColorRGBAf& color :
         {flat->GetAmbientSkyColor(), flat->GetAmbientEquatorColor(), flat->GetAmbientGroundColor()})
        EXPECT_EQ(ColorRGBAf(0.2f, 0.3f, 0.4f, 1.0f), color);
    LegacyRenderSettings fourth;
    fourth.version = 4;
    fourth.ambientMode = kAmbientFlat;
    RenderSettings* equator = ProduceLoose<RenderSettings>();
    ReadLegacyObject(fourth, *equator);
    // The equator colour must end up as the sky colour, since that is the one a flat mode reads.
    EXPECT_EQ(fourth.equator, equator->GetAmbientSkyColor());

    const struct
    {
        int32_t bounces, resolution, expectedBounces, expectedResolution;
        float density, expectedDensity;
    } checks[] = {
        {0, 1, 1, 2, 2.0f, 1.0f}, {9, 3, 5, 3, -1.0f, 0.0f}, {3, 256, 3, 256, std::nanf(""), 0.01f}};
    for (const auto& c : checks)
    {
        RenderSettings* settings = ProduceLoose<RenderSettings>();
        settings->m_ReflectionBounces = c.bounces;
        settings->m_DefaultReflectionResolution = c.resolution;
        settings->m_FogDensity = c.density;
        settings->m_LinearFogStart = 50.0f;
        settings->m_LinearFogEnd = 20.0f;
        settings->CheckConsistency();
        EXPECT_EQ(c.expectedBounces, settings->GetReflectionBounces());
        EXPECT_EQ(c.expectedResolution, settings->GetDefaultReflectionResolution());
        EXPECT_FLOAT_EQ(c.expectedDensity, settings->m_FogDensity);
        // An end that lies before the start is moved to the start plus 0.01, which keeps the
        // linear range positive.
        EXPECT_FLOAT_EQ(50.01f, settings->m_LinearFogEnd);
    }
}

TEST_F(RenderSettingsTest, ApplyingPublishesTexturesHalosAndTheDefaultReflection)
{
    ReflectionProbeManager* probes = GetReflectionProbeManager();
    ASSERT_NE(nullptr, probes);
    UseFakeEffects();
    Light* light = MakeLight(kLightPoint);
    // The flag is written into the light's data directly, so applying the settings has to be what
    // adds the halo.
    light->GetWritableLightData().drawHalo = 1;
    RenderSettings* settings = MakeRenderSettings();
    settings->m_ReflectionIntensity = 0.5f;
    settings->m_DefaultReflectionMode = 1;
    settings->m_CustomReflection = PPtr<Cubemap>::FromInstanceID(1234);
    // Drops calls recorded during the setup, so the list below holds just what AwakeFromLoad
    // causes.
    s_EffectCalls.clear();
    settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(1234, probes->GetDefaultReflectionTexture());
    EXPECT_EQ(0.5f, probes->GetDefaultIntensity());
    EXPECT_EQ((std::vector<std::string>{"AddHalo", "UpdateHalo 1"}), s_EffectCalls);
    if (Texture2D* halo = GetBuiltinHaloTexture())
    {
        const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
        const int32_t offset = globals.FindPropertyOffset(ShaderPropertyName("_HaloFalloff").GetID());
        // Must stop the test on failure, because the offset is used to look up the texture record
        // next.
        ASSERT_GE(offset, 0);
        EXPECT_EQ(halo->GetTextureID(), globals.GetTextureRecord(offset).textureID);
    }

    // Settings not in the slot, or awakened from a file, apply nothing.
    probes->SetDefaultReflection(-1, 1.0f);
    RenderSettings* other = ProduceLoose<RenderSettings>();
    other->AwakeFromLoad(kDefaultAwakeFromLoad);
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(-1, probes->GetDefaultReflectionTexture());
    // A scene change applies the settings in the slot again, which brings 1234 back.
    RenderSettings::OnActiveSceneChanged(0, 1);
    EXPECT_EQ(1234, probes->GetDefaultReflectionTexture());
    // The manager is global, so the made-up ID is taken out again before the test ends.
    probes->SetDefaultReflection(0, 1.0f);
}

TEST_F(RenderSettingsTest, TheSunIsTheStoredLightElseTheBrightestDirectionalOne)
{
    RenderSettings* settings = MakeRenderSettings();
    EXPECT_EQ(nullptr, settings->GetSun());
    Light* dim = MakeLight(kLightDirectional);
    dim->SetIntensity(0.5f);
    Light* bright = MakeLight(kLightDirectional);
    // Far brighter than both directional lights, to show that the type is checked before the
    // intensity.
    MakeLight(kLightPoint)->SetIntensity(8.0f);
    EXPECT_EQ(bright, settings->GetSun());
    // A stored light wins even though it is the dimmer one.
    settings->m_Sun = dim;
    EXPECT_EQ(dim, settings->GetSun());
}
