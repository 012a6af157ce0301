// The animation binding of light properties: which paths bind, what reads
// and writes of each do to the light, and its registration.
#include <cstring>

#include "Runtime/Lighting/LightPropertyBinding.h"
#include "Runtime/Utilities/Crc32.h"
#include "tests/Lighting/LightingTestSupport.h"

using namespace lighting_test;

namespace
{
class LightPropertyBindingTest : public LightingTest
{
protected:
    // Takes a path through both steps, first to a binding and then to an attribute. The result
    // points at the light and at m_Binding, so it must not outlive the fixture. The check is an
    // EXPECT because gtest's ASSERT macros need a function that returns void.
    BoundCurve Bind(Light& light, const char* path)
    {
        GenericBinding binding;
        EXPECT_TRUE(m_Binding.GenerateBinding(path, false, binding)) << path;
        BoundCurve bound;
        bound.targetObject = &light;
        bound.customBinding = &m_Binding;
        m_Binding.BindCurve(light, binding, bound.attribute);
        return bound;
    }
    LightPropertyBinding m_Binding;
};
}

TEST_F(LightPropertyBindingTest, TwelvePathsBindAsFloatsOrABool)
{
    Light* light = MakeLight(kLightSpot);
    const char* const floats[] = {"m_Color.r", "m_Color.g", "m_Color.b", "m_Color.a", "m_CookieSize",
                                  "m_Intensity", "m_Range", "m_Shadows.m_Strength", "m_Shadows.m_Bias",
                                  "m_Shadows.m_NormalBias", "m_SpotAngle"};
    for (const char* path : floats)
    {
        GenericBinding binding;
        ASSERT_TRUE(m_Binding.GenerateBinding(path, false, binding)) << path;
        // The attribute is the CRC-32 of the path's characters without the closing zero, and
        // BindCurve hands it on unchanged.
        EXPECT_EQ(ComputeCrc32(path, std::strlen(path)), binding.attribute);
        uint32_t attribute = 0;
        EXPECT_EQ(kBindFloat, m_Binding.BindCurve(*light, binding, attribute)) << path;
        EXPECT_EQ(binding.attribute, attribute);
    }
    GenericBinding halo;
    ASSERT_TRUE(m_Binding.GenerateBinding("m_DrawHalo", false, halo));
    uint32_t attribute = 0;
    EXPECT_EQ(kBindBool, m_Binding.BindCurve(*light, halo, attribute));
    // The binding that was accepted a moment ago is refused once it is marked as a PPtr curve.
    halo.isPPtrCurve = 1;
    EXPECT_EQ(kBindRefused, m_Binding.BindCurve(*light, halo, attribute));

    GenericBinding nearPlane;
    EXPECT_FALSE(m_Binding.GenerateBinding("m_Shadows.m_NearPlane", false, nearPlane));
    EXPECT_EQ(kBindRefused, m_Binding.BindCurve(*light, nearPlane, attribute));
    BoundCurve unknown;
    unknown.targetObject = light;
    unknown.attribute = nearPlane.attribute;
    // A write to an attribute that no property answers to is dropped: reading it back gives 0, not
    // 3.
    m_Binding.SetFloatValue(unknown, 3.0f);
    EXPECT_EQ(0.0f, m_Binding.GetFloatValue(unknown));
}

TEST_F(LightPropertyBindingTest, WritesGoThroughTheLightsSettersAndChecks)
{
    UseFakeEffects();
    Light* light = MakeLight(kLightSpot);
    // Holding a second reference makes the data block shared, so a write through the light has to
    // go to a copy. That is why held keeps range 10 while the light reads 5.
    SharedLightData* held = light->AcquireLightData();

    const BoundCurve range = Bind(*light, "m_Range");
    m_Binding.SetFloatValue(range, -3.0f);
    EXPECT_EQ(0.0f, light->GetLightData().range);
    m_Binding.SetFloatValue(range, 5.0f);
    EXPECT_EQ(5.0f, m_Binding.GetFloatValue(range));
    // The attenuation is derived from the range, so this shows that the write also recomputed the
    // GPU data.
    EXPECT_FLOAT_EQ(1.0f, light->GetLightData().gpuData.attenuation);
    EXPECT_EQ(10.0f, held->range);
    held->Release();

    const BoundCurve spot = Bind(*light, "m_SpotAngle");
    m_Binding.SetFloatValue(spot, 200.0f);
    EXPECT_EQ(179.0f, light->GetLightData().spotAngle);

    const BoundCurve halo = Bind(*light, "m_DrawHalo");
    // 0.5 counts as on and reads back as 1. The handle is 1 because the fake manager numbers its
    // halos from 1; 0 stands for no halo.
    m_Binding.SetFloatValue(halo, 0.5f);
    EXPECT_EQ(1.0f, m_Binding.GetFloatValue(halo));
    EXPECT_EQ(1, light->GetHaloHandle());
    m_Binding.SetFloatValue(halo, 0.0f);
    EXPECT_EQ(0, light->GetHaloHandle());
    EXPECT_EQ("DeleteHalo 1", s_EffectCalls.back());

    light->SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    m_Binding.SetFloatValue(Bind(*light, "m_Color.a"), 0.9f);
    EXPECT_EQ(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.9f), light->GetLightData().color);

    m_Binding.SetFloatValue(Bind(*light, "m_Intensity"), 12.0f);
    EXPECT_EQ(8.0f, light->GetLightData().intensity);
    // Shadow values are stored as they come.
    m_Binding.SetFloatValue(Bind(*light, "m_Shadows.m_Bias"), 42.0f);
    EXPECT_EQ(42.0f, light->GetLightData().shadows.m_Bias);
}

TEST_F(LightPropertyBindingTest, TheLightClassRegistersItsBindingWithTheModule)
{
    // Uses the registered binding instead of the fixture's own. It is there only if the animation
    // module was created before the light class initialised.
    ASSERT_NE(nullptr, GetIAnimation());
    ASSERT_NE(nullptr, GetLightPropertyBinding());
    GenericBinding binding;
    EXPECT_TRUE(GetLightPropertyBinding()->GenerateBinding("m_Intensity", false, binding));
}
