/*
 * Lets animation curves read and write twelve light properties through hashed paths. The
 * constructor hashes the property paths into m_Keys, GenerateBinding hashes a clip's path the same
 * way, and FindProperty turns such a hash back into an index. BindCurve hands the hash on as the
 * attribute that GetFloatValue and SetFloatValue later look up. One instance, held in
 * s_LightBinding, lives from CreateLightPropertyBinding to DestroyLightPropertyBinding.
 */
#include "Runtime/Lighting/LightPropertyBinding.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
// The values index kLightBindingPaths and m_Keys, so their order must match the paths below. The
// four colour channels must stay adjacent in r, g, b, a order, because SetFloatValue uses the
// distance from kBindColorR as the channel offset.
enum LightBindingProperty : int32_t
{
    kBindColorR,
    kBindColorG,
    kBindColorB,
    kBindColorA,
    kBindCookieSize,
    kBindDrawHalo,
    kBindIntensity,
    kBindRange,
    kBindShadowStrength,
    kBindShadowBias,
    kBindShadowNormalBias,
    kBindSpotAngle,
};

const char* const kLightBindingPaths[kLightBindingPropertyCount] = {
    "m_Color.r",   "m_Color.g",           "m_Color.b",       "m_Color.a",
    "m_CookieSize", "m_DrawHalo",         "m_Intensity",     "m_Range",
    "m_Shadows.m_Strength", "m_Shadows.m_Bias", "m_Shadows.m_NormalBias", "m_SpotAngle",
};

LightPropertyBinding* s_LightBinding = nullptr;

// The cast is unchecked: targetObject must point to a live Light.
Light& BoundLight(const BoundCurve& bind)
{
    return *static_cast<Light*>(bind.targetObject);
}
}

LightPropertyBinding::LightPropertyBinding()
{
    for (int32_t i = 0; i < kLightBindingPropertyCount; ++i)
        m_Keys[i] = ComputeCrc32(kLightBindingPaths[i], std::strlen(kLightBindingPaths[i]));
}

int32_t LightPropertyBinding::FindProperty(uint32_t key) const
{
    for (int32_t i = 0; i < kLightBindingPropertyCount; ++i)
        if (m_Keys[i] == key)
            return i;
    return -1;
}

float LightPropertyBinding::GetFloatValue(const BoundCurve& bind) const
{
    const SharedLightData& data = BoundLight(bind).GetLightData();
    switch (FindProperty(bind.attribute))
    {
    case kBindColorR: return data.color.r;
    case kBindColorG: return data.color.g;
    case kBindColorB: return data.color.b;
    case kBindColorA: return data.color.a;
    case kBindCookieSize: return data.cookieSize;
    case kBindDrawHalo: return data.drawHalo != 0 ? 1.0f : 0.0f;
    case kBindIntensity: return data.intensity;
    case kBindRange: return data.range;
    case kBindShadowStrength: return data.shadows.m_Strength;
    case kBindShadowBias: return data.shadows.m_Bias;
    case kBindShadowNormalBias: return data.shadows.m_NormalBias;
    case kBindSpotAngle: return data.spotAngle;
    default: return 0.0f;
    }
}

void LightPropertyBinding::SetFloatValue(const BoundCurve& bind, float value) const
{
    Light& light = BoundLight(bind);
    const int32_t property = FindProperty(bind.attribute);
    if (property >= kBindColorR && property <= kBindColorA)
    {
        // A curve drives one channel: the current colour is copied, one float replaced and the
        // whole written back, so the other three channels keep their values. For "m_Color.b" the
        // offset is 2 - 0 = 2.
        ColorRGBAf color = light.GetLightData().color;
        color.GetPtr()[property - kBindColorR] = value;
        light.SetColor(color);
        return;
    }
    switch (property)
    {
    case kBindCookieSize:
        light.GetWritableLightData().cookieSize = value;
        // Validation runs before Precalc, so the recomputed values start from the validated size.
        light.CheckConsistency();
        light.Precalc();
        break;
    case kBindDrawHalo:
        // The curve delivers a float: anything but 0 turns the halo on, so 0.25 does too.
        light.GetWritableLightData().drawHalo = value != 0.0f ? 1 : 0;
        light.SetupHalo();
        break;
    case kBindIntensity: light.SetIntensity(value); break;
    case kBindRange:
        // Negative values and NaN fail the comparison and store 0: -3 becomes 0, 7.5 stays 7.5.
        light.GetWritableLightData().range = value > 0.0f ? value : 0.0f;
        light.Precalc();
        break;
    case kBindShadowStrength: light.GetWritableLightData().shadows.m_Strength = value; break;
    case kBindShadowBias: light.GetWritableLightData().shadows.m_Bias = value; break;
    case kBindShadowNormalBias: light.GetWritableLightData().shadows.m_NormalBias = value; break;
    case kBindSpotAngle:
        light.GetWritableLightData().spotAngle = value;
        light.CheckConsistency();
        light.Precalc();
        break;
    default: break;
    }
}

bool LightPropertyBinding::GenerateBinding(const char* attributePath, bool, GenericBinding& outBinding) const
{
    outBinding.attribute = ComputeCrc32(attributePath, std::strlen(attributePath));
    return FindProperty(outBinding.attribute) >= 0;
}

int32_t LightPropertyBinding::BindCurve(Object&, const GenericBinding& binding, uint32_t& outAttribute) const
{
    // Object reference curves are refused before outAttribute is written; an unknown key is
    // refused after it.
    if (binding.isPPtrCurve != 0)
        return kBindRefused;
    outAttribute = binding.attribute;
    const int32_t property = FindProperty(binding.attribute);
    if (property < 0)
        return kBindRefused;
    return property == kBindDrawHalo ? kBindBool : kBindFloat;
}

void CreateLightPropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    // A second call keeps the existing binding instead of leaking it.
    if (animation == nullptr || s_LightBinding != nullptr)
        return;
    s_LightBinding = TAVIX_NEW(LightPropertyBinding, kMemAnimation)();
    animation->RegisterAnimationBinding(kClassLight, kLightCustomBindingType, s_LightBinding);
}

void DestroyLightPropertyBinding()
{
    if (s_LightBinding == nullptr)
        return;
    // Unregistering comes first, so the module is not left with a pointer to the freed object.
    // Without a module the object is still freed.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(kClassLight, kLightCustomBindingType, nullptr);
    TAVIX_DELETE(s_LightBinding, kMemAnimation);
    s_LightBinding = nullptr;
}

const LightPropertyBinding* GetLightPropertyBinding()
{
    return s_LightBinding;
}
