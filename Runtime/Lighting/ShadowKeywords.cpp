/*
 * Decides from the device caps and the current quality level whether shadows can be drawn, then
 * turns a light's shadow setup into shader state. Keywords go into the set the caller passes,
 * while cascade values go into the graphics device's builtin parameters. SetShadowKeywords leaves
 * the single-cascade keyword alone: SetCascadeShaderParams chooses it and ClearShadowKeywords
 * turns it off.
 */
#include "Runtime/Lighting/ShadowKeywords.h"

#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSeams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightTypes.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"

namespace
{
// Null when there are no quality settings or their level list is empty; callers must test for it,
// and they treat it as shadows off.
const QualitySetting* ShadowQualityLevel()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && !quality->GetLevels().empty() ? &quality->GetCurrent() : nullptr;
}

bool UsesScreenSpaceShadows()
{
    // The seam may be left unset, which counts as no screen-space shadows.
    bool (*use)() = Seam<CameraSeams>().getUseScreenSpaceShadows;
    return use != nullptr && use();
}

bool DeviceIsOpenGLES20()
{
    return IsGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererOpenGLES20;
}
}

bool ShadowsSupported()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasRenderTextures && caps.hasRenderToCubemap && caps.hasShadowSamplers &&
           caps.npotRenderTextures >= kNPOTRestricted;
}

bool ShadowsEnabled(bool checkDistance)
{
    const QualitySetting* level = ShadowQualityLevel();
    if (!ShadowsSupported() || level == nullptr || level->shadows == 0)
        return false;
    return !checkDistance || level->shadowDistance > 0.0f;
}

bool SoftShadowsEnabled()
{
    if (DeviceIsOpenGLES20())
        return false;
    // ShadowsSupported is not asked here, so this can be true while ShadowsEnabled is false.
    const QualitySetting* level = ShadowQualityLevel();
    return level != nullptr && level->shadows >= 2 && level->shadowDistance > 0.0f;
}

void SetShadowKeywords(ShaderKeywordSet& keywords, int32_t lightType, int32_t shadowType, bool screenSpace,
                       bool soft)
{
    const bool native = GetGraphicsCaps().hasNativeShadowMap;
    // 1.
    keywords.Disable(kKeywordShadowsOff);
    keywords.Disable(kKeywordShadowsSoft);
    keywords.Disable(kKeywordShadowsNative);
    if (shadowType == 2 && soft)
        keywords.Enable(kKeywordShadowsSoft);
    // 2.
    const QualitySetting* level = ShadowQualityLevel();
    // Split spheres apply to directional lights alone; without a quality level the keyword goes
    // off.
    if (lightType == kLightDirectional && shadowType != 0 && level != nullptr && level->shadowProjection == 1)
        keywords.Enable(kKeywordShadowsSplitSpheres);
    else
        keywords.Disable(kKeywordShadowsSplitSpheres);
    // 3.
    keywords.Disable(kKeywordShadowsDepth);
    keywords.Disable(kKeywordShadowsScreen);
    keywords.Disable(kKeywordShadowsCube);
    // Screen space is tested before the light type, so it wins for a point light too. Exactly one
    // of screen, cube and depth ends up on.
    if (screenSpace)
    {
        keywords.Enable(kKeywordShadowsScreen);
        if (native && !UsesScreenSpaceShadows())
            keywords.Enable(kKeywordShadowsNative);
    }
    else if (lightType == kLightPoint)
    {
        // Cube shadows never get the native keyword, even when the device has native shadow maps.
        keywords.Enable(kKeywordShadowsCube);
    }
    else
    {
        keywords.Enable(kKeywordShadowsDepth);
        if (native)
            keywords.Enable(kKeywordShadowsNative);
    }
}

void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    // Relies on the shadow keywords being numbered without foreign ones between these two. The
    // range includes the off keyword itself, so that one is enabled after the loop.
    for (int32_t k = kKeywordShadowsOff; k <= kKeywordShadowsSingleCascade; ++k)
        keywords.Disable(k);
    keywords.Enable(kKeywordShadowsOff);
}

// Reads four matrices, four spheres and five split distances whatever cascadeCount is, so the
// arrays must be full size. m[0] serves only as the reference for the scales.
void SetCascadeShaderParams(const Matrix4x4f* m, int32_t cascadeCount, const float* s, const Vector4f* spheres,
                            ShaderKeywordSet& keywords)
{
    BuiltinParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    values.SetMatrixParam(kShaderMatWorldToShadow1, m[1]);
    values.SetMatrixParam(kShaderMatWorldToShadow2, m[2]);
    values.SetMatrixParam(kShaderMatWorldToShadow3, m[3]);
    values.SetVectorParam(kShaderVecLightSplitsNear, Vector4f(s[0], s[1], s[2], s[3]));
    values.SetVectorParam(kShaderVecLightSplitsFar, Vector4f(s[1], s[2], s[3], s[4]));
    for (int32_t i = 0; i < 4; ++i)
        values.SetVectorParam(BuiltinShaderVectorParam(kShaderVecShadowSplitSpheres0 + i), spheres[i]);
    values.SetVectorParam(kShaderVecShadowSplitSqRadii,
                          Vector4f(spheres[0].w, spheres[1].w, spheres[2].w, spheres[3].w));
    // The small term keeps the divisions below finite when an unused cascade's matrix is all zero.
    // X axis lengths of 0.1 and 0.05 give the second cascade a scale of about 2.
    float lengths[4];
    for (int32_t i = 0; i < 4; ++i)
        lengths[i] = Magnitude(m[i].GetAxisX()) + 1e-6f;
    values.SetVectorParam(kShaderVecShadowCascadeScales,
                          Vector4f(1.0f, lengths[0] / lengths[1], lengths[0] / lengths[2], lengths[0] / lengths[3]));
    if (cascadeCount < 2)
        keywords.Enable(kKeywordShadowsSingleCascade);
    else
        keywords.Disable(kKeywordShadowsSingleCascade);
}

Vector4f ComputeLightShadowData(const Camera& camera, float strength, float d, float f)
{
    if (f > 0.0f && d > 0.0f)
    {
        // The last two values form a line over distance that is 0 at f - fade and 1 at f. With d =
        // f = 100, fade is 20 and they are 0.05 and -4, giving 0 at 80 and 1 at 100.
        const float fade = 0.2f * d;
        return Vector4f(1.0f - strength, camera.GetFar() / d, 1.0f / fade, -(f - fade) / fade);
    }
    return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
}
