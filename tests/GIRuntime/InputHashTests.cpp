// Hashes of what real-time GI is given: materials by content, the
// environment by ambient mode, lights by their GI state; and the light
// records a light becomes.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GI/Enlighten/GIInputHashing.h"
#include "Runtime/GI/Enlighten/GILightRecords.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "tests/GIRuntime/GIRuntimeTestSupport.h"

namespace
{
using namespace giruntime;

// Materials and render settings made here are loose objects with no owner in the test; the base
// fixture destroys whatever was created since its SetUp, so the tests never delete them.
class InputHashTest : public GIRuntimeTest
{
protected:
    Material* MakeMaterial()
    {
        return lighting_test::ProduceLoose<Material>();
    }
    // Writes straight into the saved float map, keyed by the index the name is interned to. A
    // missing entry is added and an existing one overwritten.
    static void SetFloat(Material& material, const char* name, float value)
    {
        FastPropertyName key;
        key.index = ShaderPropertyName(name).index;
        material.GetSavedProperties().m_Floats[key] = value;
    }
    // The settings must sit in the manager slot, because ComputeEnvironmentHash takes no argument.
    // The base TearDown empties the slot before it destroys the object.
    RenderSettings* MakeRenderSettings()
    {
        RenderSettings* settings = lighting_test::ProduceLoose<RenderSettings>();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        return settings;
    }
};

TEST_F(InputHashTest, QuantisationTruncatesTowardZeroAfterAddingAHalf)
{
    // The expected values fit a scale of 1000: -0.4 + 0.5 = 0.1 gives 0, and 1.4 + 0.5 = 1.9 gives
    // 1.
    EXPECT_EQ(QuantiseForHash(-0.0004f), 0);
    EXPECT_EQ(QuantiseForHash(0.0014f), 1);
    // This case tells truncation from floor: -1.6 + 0.5 = -1.1 truncates to -1, while floor or
    // plain rounding to nearest would give -2.
    EXPECT_EQ(QuantiseForHash(-0.0016f), -1);
}

TEST_F(InputHashTest, MaterialsHashTheirPropertiesInAnyOrderButNotTheirTextures)
{
    Material* a = MakeMaterial();
    Material* b = MakeMaterial();
    // Interned in one order for a, the other order for b: the maps order by ID.
    SetFloat(*a, "_GIHashFirst", 1.0f);
    SetFloat(*a, "_GIHashSecond", 2.0f);
    SetFloat(*b, "_GIHashSecond", 2.0f);
    SetFloat(*b, "_GIHashFirst", 1.0f);
    EXPECT_EQ(ComputeMaterialHash(a), ComputeMaterialHash(b));
    // No material hashes to the default Hash128, so a renderer slot without one needs no special
    // case.
    EXPECT_EQ(ComputeMaterialHash(nullptr), Hash128());

    FastPropertyName texture;
    texture.index = ShaderPropertyName("_GIHashTex").index;
    // Both materials get the entry under the same key first, so that the texture's instance ID is
    // the one thing that differs at the next comparison.
    a->GetSavedProperties().m_TexEnvs[texture] = TavixTexEnv();
    b->GetSavedProperties().m_TexEnvs[texture] = TavixTexEnv();
    b->GetSavedProperties().m_TexEnvs[texture].texture.instanceID = 4242;
    EXPECT_EQ(ComputeMaterialHash(a), ComputeMaterialHash(b)) << "the texture itself is not hashed";
    // Scale does count, unlike the texture it belongs to.
    b->GetSavedProperties().m_TexEnvs[texture].scale = Vector2f(2.0f, 1.0f);
    EXPECT_NE(ComputeMaterialHash(a), ComputeMaterialHash(b));
    // The scale of 2 is taken back before the keyword is set, so that it cannot be what makes the
    // last pair differ.
    b->GetSavedProperties().m_TexEnvs[texture].scale = Vector2f(1.0f, 1.0f);
    b->SetShaderKeywords("_EMISSION");
    EXPECT_NE(ComputeMaterialHash(a), ComputeMaterialHash(b));
}

TEST_F(InputHashTest, TheEnvironmentHashFollowsTheAmbientMode)
{
    RenderSettings* settings = MakeRenderSettings();
    settings->m_AmbientMode = 3; // flat
    settings->m_AmbientSkyColor = ColorRGBAf(0, 0, 0, 1);
    settings->m_AmbientIntensity = 1.0f;
    // SpookyHash128 reads the two words as seeds and writes the result back into them. The second
    // call therefore continues from the first, and swapping intensity and tag would give another
    // hash.
    Hash128 expected;
    const float intensity = 1.0f;
    const uint32_t tag = 0x0C02C18Au;
    SpookyHash128(&intensity, 4, &expected.u64[0], &expected.u64[1]);
    SpookyHash128(&tag, 4, &expected.u64[0], &expected.u64[1]);
    EXPECT_EQ(ComputeEnvironmentHash(), expected) << "a black sky hashes only the intensity and the tag";

    settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    // Zero intensity gives the default hash even though the sky colour is now grey: an environment
    // without light counts as none.
    settings->m_AmbientIntensity = 0.0f;
    EXPECT_EQ(ComputeEnvironmentHash(), Hash128());

    // In this mode the ground colour is part of the hash, so changing it alone must change the
    // result.
    settings->m_AmbientMode = 1;
    settings->m_AmbientIntensity = 1.0f;
    const Hash128 trilight = ComputeEnvironmentHash();
    settings->m_AmbientGroundColor = ColorRGBAf(0.9f, 0.1f, 0.1f, 1);
    EXPECT_NE(ComputeEnvironmentHash(), trilight);

    // The real-time variant is gated by the lightmap setting; with it on, it equals the plain
    // environment hash computed from the same settings.
    m_Settings->GetGISettings().m_EnableRealtimeLightmaps = false;
    EXPECT_EQ(GetRealtimeEnvironmentHash(), Hash128()) << "not lit in real time";
    m_Settings->GetGISettings().m_EnableRealtimeLightmaps = true;
    EXPECT_EQ(GetRealtimeEnvironmentHash(), ComputeEnvironmentHash());
}

TEST_F(InputHashTest, ALightsHashFollowsItsGIStateAndDirectionalLightsIgnoreTheirPosition)
{
    Light* directional = MakeTestLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, -1, 0));
    const Hash128 before = ComputeLightStateHash(*directional);
    // A directional light shines the same from anywhere, so moving it must not make GI treat it as
    // changed. Bounce intensity does alter what GI receives.
    directional->GetGameObject().GetTransform().SetPosition(Vector3f(3, 4, 5));
    EXPECT_EQ(ComputeLightStateHash(*directional), before);
    directional->SetBounceIntensity(2.0f);
    EXPECT_NE(ComputeLightStateHash(*directional), before);

    Light* point = MakeTestLight(kLightPoint, Vector3f(1, 1, 1));
    const Hash128 pointBefore = ComputeLightStateHash(*point);
    // For a point light even a move of 0.01 has to show in the hash.
    point->GetGameObject().GetTransform().SetPosition(Vector3f(1.01f, 1, 1));
    EXPECT_NE(ComputeLightStateHash(*point), pointBefore);

    dynamic_array<Light*> lights(kMemTempAlloc);
    point->GetWritableLightData().lightmapping = kLightmappingBakedOnly;
    // The return value is the number of lights collected. With the last argument true, the
    // baked-only light is taken too, despite the real-time mode asked for.
    EXPECT_EQ(CollectRealtimeGILights(lights, kLightmappingRealtimeOnly, false), 1) << "the baked one left out";
    EXPECT_EQ(lights[0], directional);
    lights.clear();
    EXPECT_EQ(CollectRealtimeGILights(lights, kLightmappingRealtimeOnly, true), 2);
    EXPECT_EQ(FindLightByID(point->GetInstanceID()), point);
    // The lookups check the class of the object found: an ID that exists but belongs to another
    // kind of object answers null.
    EXPECT_EQ(FindLightByID(point->GetGameObjectInstanceID()), nullptr) << "a game object is no light";
    EXPECT_EQ(FindMeshRendererByID(point->GetInstanceID()), nullptr);
}

TEST_F(InputHashTest, LightRecordsCarryTheLinearColourAnglesAndKinds)
{
    Light* area = MakeTestLight(kLightArea);
    GILightRecord record;
    // An area light yields no record whatever its bounce intensity, and sending it reports false
    // as well.
    for (float bounce : {0.0f, 1.0f, 3.0f})
    {
        area->SetBounceIntensity(bounce);
        EXPECT_FALSE(FillGILightRecord(*area, nullptr, record));
    }
    EXPECT_FALSE(SendLightToGI(MakeHash(1, 1), *area, nullptr));

    Light* white = MakeTestLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    white->SetIntensity(2.0f);
    ASSERT_TRUE(FillGILightRecord(*white, nullptr, record));
    EXPECT_EQ(record.type, Enlighten::kLightTypeDirectional);
    // White at intensity 2 comes out as 2 to the power 2.2, about 4.5948, whereas w keeps the
    // plain 2.
    EXPECT_NEAR(record.directional.m_Colour.x, 4.5948f, 1e-3f);
    EXPECT_FLOAT_EQ(record.directional.m_Colour.w, 2.0f);
    // A direction has w = 0 and a position, as in the point record below, has w = 1.
    EXPECT_EQ(record.directional.m_Direction.w, 0.0f);
    EXPECT_NEAR(record.directional.m_Direction.z, 1.0f, 1e-6f);
    EXPECT_EQ(record.directional.m_Index, -1);
    // Without bounce a light has nothing to give to indirect lighting, so no record is filled.
    white->SetBounceIntensity(0.0f);
    EXPECT_FALSE(FillGILightRecord(*white, nullptr, record));

    Light* dim = MakeTestLight(kLightPoint, Vector3f(1, 2, 3));
    dim->SetColor(ColorRGBAf(0.04045f, 1.0f, 0.5f, 1.0f));
    ASSERT_TRUE(FillGILightRecord(*dim, nullptr, record));
    EXPECT_EQ(record.type, Enlighten::kLightTypePoint);
    // 0.04045 is the upper end of the linear part of the sRGB curve, where the value is divided by
    // 12.92: about 0.00313.
    EXPECT_FLOAT_EQ(record.point.m_Colour.x, 0.04045f / 12.92f);
    EXPECT_FLOAT_EQ(record.point.m_Colour.y, 1.0f);
    EXPECT_EQ(record.point.m_Position.w, 1.0f);
    EXPECT_EQ(record.point.m_Position.y, 2.0f);
    EXPECT_EQ(record.point.m_Index, 0);

    struct SpotCase
    {
        float angle, cone, inner;
    };
    // The cone is the spot angle in radians. The inner angles fit 2 * atan(0.71875 * tan(cone /
    // 2)): at 90 degrees the tangent is 1, and 2 * atan(0.71875) = 1.2464. 179 degrees tries the
    // steep end of the tangent.
    for (const SpotCase& c : {SpotCase{179.0f, 3.1241f, 3.1173f}, SpotCase{30.0f, 0.5236f, 0.3805f},
                              SpotCase{90.0f, 1.5708f, 1.2464f}})
    {
        float cone = 0, inner = 0;
        GetSpotLightGIAngles(c.angle, cone, inner);
        EXPECT_NEAR(cone, c.cone, 1e-4f) << c.angle;
        EXPECT_NEAR(inner, c.inner, 1e-4f) << c.angle;
    }
}

TEST_F(InputHashTest, AnUnchangedSceneSendsNoLightAgainAndAChangedLightIsReplaced)
{
    m_Settings->GetGISettings().m_EnableRealtimeLightmaps = true;
    // A system is needed for the update manager to exist at all; a scene without GI data makes
    // none.
    AddSystem(1, AddAtlas(64, MakeHash(1, 9), 0), 0, 0);
    Sync();
    HLRTManager* manager = Runtime().GetUpdateManager();
    ASSERT_NE(manager, nullptr);
    Light* light = MakeTestLight(kLightPoint, Vector3f(0, 1, 0));
    Runtime().Update();
    // Lights reach the worker as queued commands, so its light count can be compared only after a
    // flush.
    manager->FlushCommands();
    EXPECT_EQ(manager->GetWorker()->GetLightCount(), 1u);
    EXPECT_EQ(Runtime().GetLightEntries().size(), 1u);
    const uint32_t commands = manager->GetCommandCount();
    Runtime().Update();
    EXPECT_EQ(manager->GetCommandCount(), commands) << "the same light is not sent again";
    // A new colour means a new hash. Were the old entry not removed, the worker would count two
    // lights here.
    light->SetColor(ColorRGBAf(1, 0, 0, 1));
    Runtime().Update();
    manager->FlushCommands();
    EXPECT_EQ(manager->GetWorker()->GetLightCount(), 1u) << "removed under the old hash, added under the new";
    light->GetGameObject().SetActive(false);
    Runtime().Update();
    manager->FlushCommands();
    EXPECT_EQ(manager->GetWorker()->GetLightCount(), 0u) << "a disabled light is only removed";
    EXPECT_TRUE(Runtime().GetLightEntries().empty());
}
} // namespace
