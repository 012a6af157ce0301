// Stored lights and render settings: any bytes read as a Light (input byte
// 0, bit 5 clear) or as RenderSettings (bit 5 set) through one of the reads
// (bits 0-1: plain, byte-swapped, versioned under the class's own tree,
// versioned under an older layout's tree of version 1-6 chosen by bits
// 2-4), then checked and awakened. A light must come out with a finite
// range of at least 0, a spot angle in [1, 179], a lightmapping mode of
// one bit and a shadow near plane within its limits; render settings
// with fog, reflection and bounce values within theirs, and they are
// applied.

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "TextureFuzzSupport.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "tests/Lighting/LegacyLightingLayouts.h"

namespace
{
constexpr int32_t kLegacyVersions = 6;
TypeTree* s_LightTree = nullptr;
TypeTree* s_SettingsTree = nullptr;
TypeTree* s_LegacyLightTrees[kLegacyVersions] = {};
TypeTree* s_LegacySettingsTrees[kLegacyVersions] = {};

void TearDown()
{
    delete s_LightTree;
    delete s_SettingsTree;
    for (int32_t i = 0; i < kLegacyVersions; ++i)
    {
        delete s_LegacyLightTrees[i];
        delete s_LegacySettingsTrees[i];
    }
    StopTextureFuzzEngine();
}

TypeTree* OwnTree(ClassID classID)
{
    Object* object = Object::Produce(classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    TypeTree* tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(*object, *tree, 0);
    Object::DestroySingleObject(object);
    return tree;
}

template<class Layout>
TypeTree* LegacyTree(int32_t version)
{
    Layout layout;
    layout.version = version;
    TypeTree* tree = new TypeTree(kMemTypeTree);
    GenerateTypeTree(layout, Layout::GetTypeString(), *tree, 0);
    return tree;
}

void SetUp()
{
    StartTextureFuzzEngine();
    s_LightTree = OwnTree(kClassLight);
    s_SettingsTree = OwnTree(kClassRenderSettings);
    for (int32_t i = 0; i < kLegacyVersions; ++i)
    {
        s_LegacyLightTrees[i] = LegacyTree<LegacyLight>(i + 1);
        s_LegacySettingsTrees[i] = LegacyTree<LegacyRenderSettings>(i + 1);
    }
    std::atexit(&TearDown);
}

void CheckLight(Light& light)
{
    light.CheckConsistency();
    light.AwakeFromLoad(kDidLoadFromDisk);
    const SharedLightData& data = light.GetLightData();
    const float low = std::fmin(0.01f * data.range, 0.1f);
    if (!std::isfinite(data.range) || data.range < 0.0f || !(data.spotAngle >= 1.0f && data.spotAngle <= 179.0f) ||
        (data.lightmapping != 1 && data.lightmapping != 2 && data.lightmapping != 4) || data.type < 0 ||
        data.type > 3 || !(data.shadows.m_NearPlane >= low && data.shadows.m_NearPlane <= 10.0f) ||
        !(data.shadows.m_Bias >= 0.0f && data.shadows.m_Bias <= 10.0f) || data.cookieSize < 0.0f)
        abort();
}

void CheckSettings(RenderSettings& settings)
{
    settings.CheckConsistency();
    if (!(settings.m_FogDensity >= 0.0f && settings.m_FogDensity <= 1.0f) || settings.GetReflectionBounces() < 1 ||
        settings.GetReflectionBounces() > 5 || settings.GetDefaultReflectionResolution() < 2 ||
        !(settings.m_LinearFogEnd >= settings.m_LinearFogStart) ||
        !(settings.m_HaloStrength >= 0.0f && settings.m_HaloStrength <= 1.0f))
        abort();
    settings.AwakeFromLoad(kDidLoadFromDisk);
    settings.ApplySettings();
    settings.CalcFogFactor(10.0f);
    settings.SetAmbientShaderValues();
    if (GetCurrentFogMode() != (settings.m_Fog ? settings.m_FogMode : 0))
        abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Ready = (SetUp(), true);
    (void)s_Ready;
    if (size < 2)
        return 0;
    const int32_t read = data[0] & 3;
    const int32_t legacyVersion = ((data[0] >> 2) & 7) % kLegacyVersions;
    const bool settings = (data[0] & 0x20) != 0;
    const ClassID classID = settings ? kClassRenderSettings : kClassLight;
    const TypeTree& tree = read < 3 ? *(settings ? s_SettingsTree : s_LightTree)
                                    : *(settings ? s_LegacySettingsTrees : s_LegacyLightTrees)[legacyVersion];

    Object* object = Object::Produce(classID, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    object->Reset();
    ReadObjectAs(*object, tree, data + 1, size - 1, read < 2 ? read : 2);
    if (settings)
        CheckSettings(static_cast<RenderSettings&>(*object));
    else
        CheckLight(static_cast<Light&>(*object));
    Object::DestroySingleObject(object);
    return 0;
}
