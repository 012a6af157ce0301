/*
 * Turns a renderer's packed index pair into one enabled keyword from each of three keyword groups,
 * and points the device's built-in texture records at the matching lightmaps. The steps run in
 * order: directional, static, dynamic. The directional step looks at both indices, the other two
 * at their own. A group that ends up off leaves its texture records as they were, since the
 * keyword alone tells the shader not to read them. The decode values go separately, into a
 * property sheet.
 */
#include "Runtime/Lighting/LightmapBinding.h"

#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureDecodeValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"

namespace
{
ShaderPropertyName s_LightmapHDRName("tavix_Lightmap_HDR");
ShaderPropertyName s_DynamicLightmapHDRName("tavix_DynamicLightmap_HDR");

// Tested with >=, so 0xFFFE and 0xFFFF both mean no static lightmap. The dynamic value below is
// tested with ==, so a dynamic index of 0xFFFE counts as a real one.
constexpr uint32_t kNoStaticLightmap = 0xFFFE;
constexpr uint32_t kNoDynamicLightmap = 0xFFFF;

void AssignLightmapTexture(BuiltinParamValues& values, BuiltinShaderTextureParam record, TextureID texture)
{
    AssignTextureToProperty(values.GetWritableTextureParam(record), texture, kTexDim2D,
                            ShaderPropertyName::kBuiltinTextureMask | int32_t(record));
}
}

void SetupRendererLightmaps(const LightmapSettings* settings, uint32_t lightmapIndices, ShaderKeywordSet& keywords)
{
    // For example, 0xFFFF0003 gives static index 3 and no dynamic lightmap.
    const uint32_t staticIndex = lightmapIndices & 0xFFFFu;
    const uint32_t dynamicIndex = lightmapIndices >> 16;
    const int32_t mode = settings != nullptr ? settings->GetLightmapsMode() : 0;
    const TextureID black = TextureIDOrBlack(nullptr);

    // 1.
    keywords.Disable(kKeywordDirLightmapOff);
    keywords.Disable(kKeywordDirLightmapCombined);
    keywords.Disable(kKeywordDirLightmapSeparate);
    // A renderer with only a dynamic lightmap still takes the mode's directional keyword. Modes
    // other than 1 and 2 end in the off keyword.
    if (staticIndex >= kNoStaticLightmap && dynamicIndex == kNoDynamicLightmap)
        keywords.Enable(kKeywordDirLightmapOff);
    else if (mode == 2)
        keywords.Enable(kKeywordDirLightmapSeparate);
    else if (mode == 1)
        keywords.Enable(kKeywordDirLightmapCombined);
    else
        keywords.Enable(kKeywordDirLightmapOff);

    // 2.
    keywords.Disable(kKeywordLightmapOff);
    keywords.Disable(kKeywordLightmapOn);
    if (staticIndex >= kNoStaticLightmap)
    {
        keywords.Enable(kKeywordLightmapOff);
    }
    else
    {
        keywords.Enable(kKeywordLightmapOn);
        TextureID lightmap = black, directional = black;
        // The textures lie in pairs, colour then directional: index 3 reads entries 6 and 7. The
        // count is compared with the pair index, not the entry.
        if (settings != nullptr && int32_t(staticIndex) < settings->GetLightmapTextureIDCount())
        {
            lightmap = settings->GetLightmapTextureIDs()[2 * staticIndex];
            directional = settings->GetLightmapTextureIDs()[2 * staticIndex + 1];
        }
        BuiltinParamValues& values = GetGfxDevice().GetBuiltinParamValues();
        AssignLightmapTexture(values, kShaderTexLightmap, lightmap);
        AssignLightmapTexture(values, kShaderTexLightmapInd, directional);
    }

    // 3.
    keywords.Disable(kKeywordDynamicLightmapOff);
    keywords.Disable(kKeywordDynamicLightmapOn);
    if (dynamicIndex == kNoDynamicLightmap)
    {
        keywords.Enable(kKeywordDynamicLightmapOff);
        return;
    }
    keywords.Enable(kKeywordDynamicLightmapOn);
    // Starts black so that an index past the count still binds something.
    RealtimeLightmapTextureIDs entry = {{black, black, black}};
    if (settings != nullptr && int32_t(dynamicIndex) < settings->GetRealtimeLightmapTextureIDCount())
        entry = settings->GetRealtimeLightmapTextureIDs()[dynamicIndex];
    BuiltinParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    AssignLightmapTexture(values, kShaderTexDynamicLightmap, entry.ids[0]);
    // Mode 0 leaves the directionality record untouched, and modes other than 2 leave the normal
    // record untouched.
    if (mode != 0)
        AssignLightmapTexture(values, kShaderTexDynamicDirectionality, entry.ids[1]);
    if (mode == 2)
        AssignLightmapTexture(values, kShaderTexDynamicNormal, entry.ids[2]);
}

void SetLightmapDecodeValues(const LightmapSettings* settings, ShaderPropertySheet& properties)
{
    const Vector4f decode = settings != nullptr ? settings->GetLightmapDecodeValues() : GetTextureDecodeValues(0, false);
    properties.SetVector(s_LightmapHDRName.GetID(), decode, false);
    properties.SetVector(s_DynamicLightmapHDRName.GetID(), LightmapSettings::GetRealtimeLightmapDecodeValues(), false);
}
