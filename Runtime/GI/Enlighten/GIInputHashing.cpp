/*
 * Folds lights, materials, the sky and the ambient colours into 128-bit values by feeding them one
 * after another into a running hash, so the order of the feeds is part of the result. The
 * environment hash picks its input by ambient mode; for a skybox it builds on the sky hash, which
 * starts from the material hash. Settings and the light manager are read afresh on each call, and
 * a zero hash is the answer where there is nothing to hash.
 */
#include "Runtime/GI/Enlighten/GIInputHashing.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace
{
constexpr ClassID kMeshRendererClass = ClassID(23);
constexpr ClassID kTerrainClass = ClassID(218);
constexpr uint32_t kEnvironmentHashTag = 0x0C02C18Au;
// A material's entry hashes live on the stack up to this many properties
// (the sky's material is hashed every frame); more take temporary memory.
constexpr size_t kStackMaterialHashEntries = 256;

// Hashes the raw bytes of the value, so T must be free of padding, and values that compare equal
// but differ in bits, such as 0.0f and -0.0f, hash differently.
template<class T>
void HashValue(Hash128& hash, const T& value)
{
    HashInto(hash, &value, sizeof(T));
}

void HashText(Hash128& hash, const char* text)
{
    HashInto(hash, text, std::strlen(text));
}

int32_t LinearFlag()
{
    return GetActiveColorSpace() == 1 ? 1 : 0;
}

ColorRGBAf Scaled(const ColorRGBAf& colour, float intensity)
{
    return ColorRGBAf(colour.r * intensity, colour.g * intensity, colour.b * intensity, colour.a * intensity);
}

// The intensity goes in before the curve, so it acts in gamma space: a channel of 0.5 at intensity
// 2 gives GammaToLinearSpace(1.0) = 1, not twice the 0.214 that 0.5 alone would give.
ColorRGBAf Linearised(const ColorRGBAf& colour, float intensity)
{
    return ColorRGBAf(GammaToLinearSpace(colour.r * intensity), GammaToLinearSpace(colour.g * intensity),
                      GammaToLinearSpace(colour.b * intensity), colour.a * intensity);
}

// The class must match exactly, which is what lets FindLightByID cast the result to Light without
// a further check.
Object* FindLiveOfClass(InstanceID instanceID, ClassID classID)
{
    if (GetInstanceIDMap() == nullptr || instanceID == kInstanceIDNone)
        return nullptr;
    Object* object = FindLiveObject(instanceID);
    return object != nullptr && object->GetClassID() == classID ? object : nullptr;
}
} // namespace

void HashInto(Hash128& hash, const void* data, size_t length)
{
    SpookyHash128(data, length, &hash.u64[0], &hash.u64[1]);
}

// The cast truncates towards zero: 1.2344 gives 1234, 1.2346 gives 1235 and -1.0 gives -999. The
// scaled value has to fit an int32_t, which limits inputs to a magnitude of about 2.1 million.
int32_t QuantiseForHash(float value)
{
    return int32_t(value * 1000.0f + 0.5f);
}

Hash128 HashQuantisedMatrix(const float* matrix16)
{
    int32_t quantised[16];
    for (int i = 0; i < 16; ++i)
        quantised[i] = QuantiseForHash(matrix16[i]);
    Hash128 hash;
    HashInto(hash, quantised, sizeof(quantised));
    return hash;
}

Hash128 HashQuantisedVector3(const float* vector3)
{
    const int32_t quantised[3] = {QuantiseForHash(vector3[0]), QuantiseForHash(vector3[1]), QuantiseForHash(vector3[2])};
    Hash128 hash;
    HashInto(hash, quantised, sizeof(quantised));
    return hash;
}

Object* FindMeshRendererByID(InstanceID instanceID)
{
    return FindLiveOfClass(instanceID, kMeshRendererClass);
}

Object* FindTerrainByID(InstanceID instanceID)
{
    return FindLiveOfClass(instanceID, kTerrainClass);
}

Light* FindLightByID(InstanceID instanceID)
{
    return static_cast<Light*>(FindLiveOfClass(instanceID, kClassLight));
}

// Defines two getters for one settings member, the second with the linear form. Both look up the
// render settings on every call, so a changed colour or intensity shows at once.
#define TAVIX_AMBIENT_COLOR(Name, Linear, member)                                                      \
    ColorRGBAf Name()                                                                                  \
    {                                                                                                  \
        const RenderSettings* settings = GetRenderSettingsPtr();                                       \
        return settings != nullptr ? Scaled(settings->member, settings->m_AmbientIntensity)            \
                                   : ColorRGBAf(0, 0, 0, 0);                                           \
    }                                                                                                  \
    ColorRGBAf Linear()                                                                                \
    {                                                                                                  \
        const RenderSettings* settings = GetRenderSettingsPtr();                                       \
        return settings != nullptr ? Linearised(settings->member, settings->m_AmbientIntensity)        \
                                   : ColorRGBAf(0, 0, 0, 0);                                           \
    }
TAVIX_AMBIENT_COLOR(GetAmbientSkyColor, GetLinearAmbientSkyColor, m_AmbientSkyColor)
TAVIX_AMBIENT_COLOR(GetAmbientEquatorColor, GetLinearAmbientEquatorColor, m_AmbientEquatorColor)
TAVIX_AMBIENT_COLOR(GetAmbientGroundColor, GetLinearAmbientGroundColor, m_AmbientGroundColor)
#undef TAVIX_AMBIENT_COLOR

Hash128 ComputeMaterialHash(const Material* material)
{
    if (material == nullptr)
        return Hash128();
    const TavixPropertySheet& properties = material->GetSavedProperties();
    // Must count the entries of every map looped over below, as the buffer is sized from it and
    // next() has no bounds check.
    const size_t total = properties.m_TexEnvs.size() + properties.m_Floats.size() + properties.m_Colors.size();
    Hash128 stackEntries[kStackMaterialHashEntries];
    dynamic_array<Hash128> heapEntries(kMemTempAlloc);
    // With 256 entries the 4096-byte stack array is still used; 257 switch to the temporary array.
    // Its elements can stay uninitialised because next() resets each slot before it is hashed
    // into.
    if (total > kStackMaterialHashEntries)
        heapEntries.resize_uninitialized(total);
    Hash128* entries = total > kStackMaterialHashEntries ? heapEntries.data() : stackEntries;
    size_t count = 0;
    auto next = [&]() -> Hash128& {
        entries[count] = Hash128();
        return entries[count++];
    };
    for (const auto& [name, texEnv] : properties.m_TexEnvs)
    {
        Hash128& entry = next();
        // The name goes in as text, which keeps the hash independent of how names are numbered.
        // Scale and offset are read as 8 bytes each, so both must stay two packed floats.
        HashText(entry, ShaderPropertyName::GetName(name.index));
        HashInto(entry, &texEnv.scale, 8);
        HashInto(entry, &texEnv.offset, 8);
    }
    for (const auto& [name, value] : properties.m_Floats)
    {
        Hash128& entry = next();
        HashText(entry, ShaderPropertyName::GetName(name.index));
        HashValue(entry, value);
    }
    for (const auto& [name, colour] : properties.m_Colors)
    {
        Hash128& entry = next();
        HashText(entry, ShaderPropertyName::GetName(name.index));
        const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
        HashInto(entry, rgba, sizeof(rgba));
    }
    // Sorting the finished entries makes the result independent of the order in which the maps
    // yield them. Entries that compare equal are identical in all 128 bits, so an unstable sort is
    // enough.
    std::sort(entries, entries + count, [](const Hash128& a, const Hash128& b) {
        return a.u64[0] < b.u64[0] || (a.u64[0] == b.u64[0] && a.u64[1] < b.u64[1]);
    });
    Hash128 hash;
    HashInto(hash, entries, count * sizeof(Hash128));
    const uint32_t flags = material->GetLightmapFlags();
    HashValue(hash, flags);
    const std::string& keywords = material->GetShaderKeywords();
    HashInto(hash, keywords.data(), keywords.size());
    return hash;
}

Hash128 ComputeSkyHash()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return Hash128();
    Hash128 hash = ComputeMaterialHash(settings->GetSkyboxMaterial());
    // The local backward axis, which the sun's transform turns into world space. It stays
    // unrotated when there is no sun or no transform, so a sun with no rotation hashes like a
    // missing one.
    Vector3f direction(0.0f, 0.0f, -1.0f);
    const Light* sun = settings->GetSun();
    if (sun != nullptr && sun->GetGameObjectPtr() != nullptr)
    {
        const Transform* transform = sun->GetGameObject().QueryComponent<Transform>();
        if (transform != nullptr)
            direction = transform->TransformDirection(direction);
    }
    const float d[3] = {direction.x, direction.y, direction.z};
    const Hash128 quantised = HashQuantisedVector3(d);
    HashValue(hash, quantised);
    HashValue(hash, LinearFlag());
    HashValue(hash, settings->m_AmbientIntensity);
    return hash;
}

Hash128 ComputeEnvironmentHash()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // intensities.
    if (settings == nullptr || !(settings->m_AmbientIntensity > 0.0f))
        return Hash128();
    Hash128 hash;
    const int32_t mode = settings->m_AmbientMode;
    // Mode 0 without a material drops to the last branch and is hashed like a plain sky colour.
    if (mode == 0 && settings->GetSkyboxMaterial() != nullptr)
    {
        hash = ComputeSkyHash();
    }
    else if (mode == 1)
    {
        const ColorRGBAf colours[3] = {GetLinearAmbientSkyColor(), GetLinearAmbientEquatorColor(),
                                       GetLinearAmbientGroundColor()};
        for (const ColorRGBAf& colour : colours)
        {
            const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
            HashInto(hash, rgba, sizeof(rgba));
        }
        HashValue(hash, LinearFlag());
        HashValue(hash, settings->m_AmbientIntensity);
    }
    else
    {
        const ColorRGBAf sky = GetLinearAmbientSkyColor();
        // For a black sky the colour and the colour space flag are left out, so neither alpha nor
        // the colour space affects the hash; the intensity still goes in.
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
        {
            const float rgba[4] = {sky.r, sky.g, sky.b, sky.a};
            HashInto(hash, rgba, sizeof(rgba));
            HashValue(hash, LinearFlag());
        }
        HashValue(hash, settings->m_AmbientIntensity);
    }
    // All three branches end here, so even a black sky gets the tag, while the early return above
    // answers a bare (0, 0).
    HashValue(hash, kEnvironmentHashTag);
    return hash;
}

Hash128 GetRealtimeEnvironmentHash()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || !settings->GetGISettings().UsesRealtimeEnvironment())
        return Hash128();
    return ComputeEnvironmentHash();
}

int32_t CollectRealtimeGILights(dynamic_array<Light*>& lights, uint32_t modeMask, bool includeAll)
{
    LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return 0;
    int32_t count = 0;
    for (LightListNode* node = manager->begin(); node != manager->end(); node = node->next)
    {
        Light* light = node->light;
        if (light == nullptr || light->IsPersistent() || !light->GetEnabled() || light->GetGameObjectPtr() == nullptr ||
            !light->GetGameObject().IsActive())
            continue;
        const SharedLightData& data = light->GetLightData();
        const uint32_t mode = data.type == kLightArea ? uint32_t(kLightmappingBakedOnly) : uint32_t(data.lightmapping);
        // All bits of the mode must be in the mask: an area light (2) passes mask 6 but not mask
        // 4, and a mode of 0 would pass any mask.
        if ((mode & modeMask) == mode || includeAll)
        {
            lights.push_back(light);
            ++count;
        }
    }
    return count;
}

// Nothing that identifies the light itself goes in, so two lights in the same state share a hash.
// The order and width of the feeds define the value; changing either changes the hash of the same
// state.
Hash128 ComputeLightStateHash(const Light& light)
{
    const SharedLightData& data = light.GetLightData();
    Hash128 hash;
    const int32_t type = data.type;
    HashValue(hash, type);
    Matrix4x4f matrix = data.worldToLocal;
    // A directional light's position has no effect on its lighting, so the translation is dropped
    // and moving the light leaves its hash unchanged.
    if (type == kLightDirectional)
    {
        matrix.Get(0, 3) = 0.0f;
        matrix.Get(1, 3) = 0.0f;
        matrix.Get(2, 3) = 0.0f;
        matrix.Get(3, 3) = 1.0f;
    }
    const Hash128 quantised = HashQuantisedMatrix(matrix.GetPtr());
    HashValue(hash, quantised);
    HashValue(hash, data.range);
    HashValue(hash, data.spotAngle);
    const float colour[4] = {data.color.r, data.color.g, data.color.b, data.color.a};
    HashInto(hash, colour, sizeof(colour));
    HashValue(hash, data.intensity);
    HashValue(hash, light.GetBounceIntensity());
    const int32_t shadows = data.shadows.m_Type;
    HashValue(hash, shadows);
    // Each call is seeded by the one before, so these three runs of zeros can't be merged into a
    // single 16-byte run without changing the hash.
    const uint8_t zeros[16] = {};
    HashInto(hash, zeros, 4);
    HashInto(hash, zeros, 4);
    HashInto(hash, zeros, 8);
    return hash;
}
