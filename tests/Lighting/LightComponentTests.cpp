// The light component: its stored forms and their old versions, the checks
// of its values and cookies, copy on write of its shared data, and the
// derived values its changes recompute.
#include <cmath>

#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "tests/Lighting/LegacyLightingLayouts.h"
#include "tests/Lighting/LightingTestSupport.h"

using namespace lighting_test;

namespace
{
class LightComponentTest : public LightingTest
{
protected:
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // method that returns one. After a failed init the texture is still returned, with the failure
    // recorded.
    Texture2D* MakeTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = ProduceLoose<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0));
        return texture;
    }
    Cubemap* MakeCubemap()
    {
        Cubemap* cubemap = ProduceLoose<Cubemap>();
        EXPECT_TRUE(cubemap->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, -1, 0));
        return cubemap;
    }
};

// Looks through the direct children only, so a field nested in m_Shadows, for instance, is not
// found by its own name. Without a match it returns a null iterator, which the caller has to test
// before using the node.
TypeTreeIterator FindLightField(TypeTreeIterator parent, const char* name)
{
    for (TypeTreeIterator child = parent.Children(); !child.IsNull(); child = child.Next())
        if (std::string(child.GetName()) == name)
            return child;
    return TypeTreeIterator();
}
}

// Each case writes a LegacyLight under an old version and reads it into a current Light, then
// compares the converted values.
TEST_F(LightComponentTest, OlderStoredVersionsConvertCookieSizeIntensityAndMasks)
{
    struct Case
    {
        int32_t version;
        int32_t colorSpace;
        float spotAngle, intensity;
        int32_t maskVersion;
        uint32_t storedMask;
        float cookieSize, expectedIntensity;
        uint32_t expectedMask;
    };
    // Version 2 stores no cookie size, and the expected 80 is twice the spot angle of 40. Before
    // version 6 the intensity doubles: 0.75 becomes 1.5 in colour space 0. In colour space 1 the
    // doubled value also goes through the linear-to-gamma curve, so 0.5 gives 1 and 1 gives
    // 2^(1/2.2), about 1.37. Version 6 keeps 0.75. A version 1 mask of 0x20 comes back with its
    // upper sixteen bits set, while 0x10, and 0x20 under mask version 2, stay as stored.
    const Case cases[] = {
        {2, 0, 40.0f, 1.0f, 2, 0x10u, 80.0f, 2.0f, 0x10u},
        {5, 1, 30.0f, 0.5f, 2, 0xFFu, 7.0f, 1.0f, 0xFFu},
        {5, 1, 30.0f, 1.0f, 1, 0x20u, 7.0f, std::pow(2.0f, 1.0f / 2.2f), 0xFFFF0020u},
        {5, 0, 30.0f, 0.75f, 1, 0x10u, 7.0f, 1.5f, 0x10u},
        {6, 1, 30.0f, 0.75f, 2, 0x20u, 7.0f, 0.75f, 0x20u},
    };
    for (const Case& c : cases)
    {
        // Has to be set before the read, since the intensity conversion depends on the colour
        // space at that moment.
        s_ColorSpace = c.colorSpace;
        LegacyLight legacy;
        legacy.version = c.version;
        legacy.type = kLightSpot;
        legacy.spotAngle = c.spotAngle;
        legacy.intensity = c.intensity;
        // The same 7 in each case: where 80 is expected instead, the value must have been derived,
        // not read.
        legacy.cookieSize = 7.0f;
        legacy.cullingMask.version = c.maskVersion;
        legacy.cullingMask.bits = c.storedMask;
        legacy.bounceIntensity = 0.25f;
        Light* light = ProduceLoose<Light>();
        ReadLegacyObject(legacy, *light);
        const SharedLightData& data = light->GetLightData();
        EXPECT_FLOAT_EQ(c.cookieSize, data.cookieSize) << "version " << c.version;
        EXPECT_NEAR(c.expectedIntensity, data.intensity, 1e-5f) << "version " << c.version;
        EXPECT_EQ(c.expectedMask, data.cullingMask) << "version " << c.version;
        // Holds for versions 2 and 5 as well as 6, so both stored names of the bounce intensity
        // are covered.
        EXPECT_FLOAT_EQ(0.25f, light->GetBounceIntensity()) << "version " << c.version;
    }
}

TEST_F(LightComponentTest, WrittenLightReadsBackAndItsTreeCarriesTheFieldFlags)
{
    Light* written = ProduceLoose<Light>();
    SharedLightData& data = written->GetWritableLightData();
    data.type = kLightSpot;
    data.color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    data.range = 3.0f;
    data.shadows.m_Type = 2;
    data.drawHalo = 1;
    data.renderMode = kLightRenderModeImportant;
    data.cullingMask = 0x0F0Fu;
    data.lightmapping = kLightmappingMixed;
    // A second light receives the stored bytes, so equal values below can only have come through
    // the stored form and not from a shared block.
    Light* read = ProduceLoose<Light>();
    ReadStoredObject(WriteStoredObject(*written), *read);
    const SharedLightData& back = read->GetLightData();
    EXPECT_EQ(kLightSpot, back.type);
    EXPECT_EQ(data.color, back.color);
    EXPECT_EQ(3.0f, back.range);
    EXPECT_EQ(2, back.shadows.m_Type);
    EXPECT_EQ(1, back.drawHalo);
    EXPECT_EQ(kLightRenderModeImportant, back.renderMode);
    EXPECT_EQ(0x0F0Fu, back.cullingMask);
    EXPECT_EQ(kLightmappingMixed, back.lightmapping);

    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(*written, tree, 0);
    // The tree's root carries the current version, the one that the last case of the conversion
    // test reads unchanged.
    EXPECT_EQ(6, tree.Root()->m_Version);
    const struct
    {
        const char* name;
        const char* type;
        uint32_t meta;
    } fields[] = {
        {"m_Color", "ColorRGBA", 0x200800u},    {"m_Range", "float", 0x800u},
        {"m_ActuallyLightmapped", "bool", 0x800001u}, {"m_Flare", "PPtr<Flare>", 0u},
        {"m_CullingMask", "BitField", 0u},      {"m_Shadows", "ShadowSettings", 0u},
    };
    for (const auto& field : fields)
    {
        TypeTreeIterator node = FindLightField(tree.Root(), field.name);
        // ASSERT ends the test here, because the next lines would use a null iterator.
        ASSERT_FALSE(node.IsNull()) << field.name;
        EXPECT_STREQ(field.type, node.GetType());
        // Bit 0x4000 is masked out, so a node that differs from the table in that bit alone still
        // passes; a difference in another bit fails.
        EXPECT_EQ(field.meta, node->m_MetaFlag & ~0x4000u) << field.name;
    }
}

TEST_F(LightComponentTest, CheckConsistencyClampsAndRepairsValues)
{
    struct Case
    {
        int32_t lightmapping;
        float range, spotAngle, nearPlane, bias;
        int32_t expectedLightmapping;
        float expectedRange, expectedSpotAngle, expectedNearPlane, expectedBias;
    };
    // A NaN fails every ordered comparison, so a clamp made of plain less-than tests can let it
    // through. The last case therefore expects replacement values: range 10, spot angle 30, near
    // plane 0.2 and bias 0.05.
    const float nan = std::nanf("");
    // Lightmapping values 1 and 2 are kept, while 0, 3 and 8 become 4. Spot angles are held to 1
    // to 179, bias to 0 to 10, and a negative range becomes 0. The near plane's lower limit
    // follows the range: 0.01 rises to 0.1 at range 50 but only to 0.05 at range 5, which fits a
    // hundredth of the range capped at 0.1. Its upper limit is 10.
    const Case cases[] = {
        {0, 50.0f, 0.5f, 0.01f, 0.05f, 4, 50.0f, 1.0f, 0.1f, 0.05f},
        {8, 5.0f, 200.0f, 0.01f, 11.0f, 4, 5.0f, 179.0f, 0.05f, 10.0f},
        {3, 10.0f, 30.0f, 12.0f, -1.0f, 4, 10.0f, 30.0f, 10.0f, 0.0f},
        {1, -2.0f, 30.0f, 0.2f, 0.05f, 1, 0.0f, 30.0f, 0.2f, 0.05f},
        {2, nan, nan, nan, nan, 2, 10.0f, 30.0f, 0.2f, 0.05f},
    };
    for (const Case& c : cases)
    {
        Light* light = ProduceLoose<Light>();
        SharedLightData& data = light->GetWritableLightData();
        data.lightmapping = c.lightmapping;
        data.range = c.range;
        data.spotAngle = c.spotAngle;
        data.shadows.m_NearPlane = c.nearPlane;
        data.shadows.m_Bias = c.bias;
        // Beyond the known types; each case expects it to end as kLightArea.
        data.type = 7;
        light->CheckConsistency();
        // The data is fetched anew instead of through the writable reference, so the checks see
        // the block the light holds after the repair.
        const SharedLightData& checked = light->GetLightData();
        EXPECT_EQ(c.expectedLightmapping, checked.lightmapping);
        EXPECT_FLOAT_EQ(c.expectedRange, checked.range);
        EXPECT_FLOAT_EQ(c.expectedSpotAngle, checked.spotAngle);
        EXPECT_FLOAT_EQ(c.expectedNearPlane, checked.shadows.m_NearPlane);
        EXPECT_FLOAT_EQ(c.expectedBias, checked.shadows.m_Bias);
        EXPECT_EQ(kLightArea, checked.type);
    }

    Light* light = ProduceLoose<Light>();
    // The setter clamps to 0 to 8 by itself; CheckConsistency is not called here.
    light->SetIntensity(9.0f);
    EXPECT_EQ(8.0f, light->GetLightData().intensity);
    light->SetIntensity(-1.0f);
    EXPECT_EQ(0.0f, light->GetLightData().intensity);
}

TEST_F(LightComponentTest, CookiesOfTheWrongKindAreDropped)
{
    Texture2D* flat = MakeTexture(8, 8);
    Texture2D* wide = MakeTexture(128, 64);
    Cubemap* cube = MakeCubemap();
    struct Case
    {
        int32_t type;
        InstanceID cookie;
        bool kept;
        int messages;
    };
    // A point light keeps only a cubemap, spot and directional lights only a flat texture, and a
    // spot light needs a square one as well. Thus the 128 by 64 texture is dropped from a spot
    // light with one message but kept by a directional light. A texture of the wrong kind is
    // dropped silently.
    const Case cases[] = {
        {kLightPoint, flat->GetInstanceID(), false, 0},      {kLightSpot, cube->GetInstanceID(), false, 0},
        {kLightDirectional, cube->GetInstanceID(), false, 0}, {kLightSpot, wide->GetInstanceID(), false, 1},
        {kLightPoint, cube->GetInstanceID(), true, 0},       {kLightSpot, flat->GetInstanceID(), true, 0},
        {kLightDirectional, wide->GetInstanceID(), true, 0},
    };
    for (const Case& c : cases)
    {
        // Made afresh for each case, so that a message logged by an earlier case is not counted
        // again.
        LogCapture capture;
        Light* light = ProduceLoose<Light>();
        light->GetWritableLightData().type = c.type;
        light->GetWritableLightData().cookie = c.cookie;
        // The cookie is set directly in the data, so both calls are made before the results are
        // read: a dropped cookie must show as no ID and as hasCookie 0 together.
        light->CheckConsistency();
        light->Precalc();
        EXPECT_EQ(c.kept ? c.cookie : kInstanceIDNone, light->GetLightData().cookie) << c.type;
        EXPECT_EQ(c.kept ? 1 : 0, light->GetLightData().hasCookie);
        EXPECT_EQ(c.messages,
                  capture.CountMessages("Spotlight cookies must be square (width and height must be equal)"));
    }
}

TEST_F(LightComponentTest, AHeldBlockNeverSeesAWrite)
{
    Light* light = MakeLight(kLightPoint);
    // Acquiring adds a reference, which makes the block shared. The next write through the light
    // then has to go to a copy, and the held block keeps the old white.
    SharedLightData* held = light->AcquireLightData();
    light->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), held->color);
    EXPECT_NE(held, &light->GetLightData());
    EXPECT_EQ(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), light->GetLightData().color);

    // A read, a reset and a move unshare too.
    SharedLightData* second = light->AcquireLightData();
    // The light is written out in full before the read begins, so it can be source and target at
    // once. The read must replace the shared block instead of filling it.
    ReadStoredObject(WriteStoredObject(*light), *light);
    EXPECT_NE(second, &light->GetLightData());
    SharedLightData* third = light->AcquireLightData();
    light->Reset();
    EXPECT_EQ(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), third->color);
    SharedLightData* fourth = light->AcquireLightData();
    // Moving the transform updates the position in the light's data without a call on the light
    // itself.
    light->GetGameObject().GetTransform().SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(Vector3f(0, 0, 0), fourth->GetPosition());
    EXPECT_EQ(Vector3f(4, 5, 6), light->GetLightData().GetPosition());
    // Balances the four acquires above; a block left out would keep its reference and outlive the
    // test.
    for (SharedLightData* block : {held, second, third, fourth})
        block->Release();
}

TEST_F(LightComponentTest, PrecalcDerivesConeTermsAndGpuWords)
{
    Light* spot = MakeLight(kLightSpot);
    // Writing the field directly recomputes nothing, hence the Precalc. The angle is that of the
    // full cone: half of 90 is 45 degrees, whose cotangent is 1 and whose inverse cosine is the
    // square root of 2.
    spot->GetWritableLightData().spotAngle = 90.0f;
    spot->Precalc();
    EXPECT_NEAR(1.0f, spot->GetLightData().spotCotangent, 1e-6f);
    EXPECT_NEAR(1.41421f, spot->GetLightData().spotInverseCosine, 1e-5f);

    Light* sun = MakeLight(kLightDirectional);
    const LightGpuData& gpu = sun->GetLightData().gpuData;
    // The fourth component tells the kinds apart: 0 here for a directional light, 1 for the point
    // light below.
    EXPECT_EQ(Vector4f(0, 0, 1, 0), gpu.position);
    EXPECT_EQ(Vector4f(1, 0, 0, 0), gpu.spotDirection);
    EXPECT_EQ(0.0f, gpu.attenuation);
    EXPECT_EQ(-1.0f, gpu.spotAngle);
    EXPECT_EQ(1.0f, gpu.type);

    // Colour words: intensity times colour, linear only when rendering linear.
    s_ColorSpace = 1;
    Light* point = MakeLight(kLightPoint, Vector3f(1, 2, 3));
    // Set without a Precalc, because SetColor right after it recomputes the derived values with
    // the new range. A range of zero leads to an infinite attenuation, and IsLightValid then
    // refuses the light.
    point->GetWritableLightData().range = 0.0f;
    point->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    const LightGpuData& pointGpu = point->GetLightData().gpuData;
    EXPECT_EQ(Vector4f(1, 2, 3, 1), pointGpu.position);
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.5f), pointGpu.color.x);
    // Alpha keeps its 0.5 although the colour channels were converted to linear.
    EXPECT_FLOAT_EQ(0.5f, pointGpu.color.w);
    EXPECT_TRUE(std::isinf(pointGpu.attenuation));
    EXPECT_FALSE(IsLightValid(point->GetLightData()));

    // A type beyond the four is logged; only colour and range change.
    LogCapture capture;
    point->GetWritableLightData().type = 9;
    point->GetWritableLightData().range = 4.0f;
    point->Precalc();
    EXPECT_EQ(1, capture.CountMessages("Unsupported light type"));
    // Still the position of the point light from before the type changed.
    EXPECT_EQ(Vector4f(1, 2, 3, 1), point->GetLightData().gpuData.position);
    EXPECT_EQ(4.0f, point->GetLightData().gpuData.range);
}

TEST(LightCurves, AttenuationAndColourSpaceCurves)
{
    const struct
    {
        float x, expected;
    } attenuation[] = {
        {0.0f, 1.0f}, {0.5f, 1.0f / 13.5f}, {0.64f, 1.0f / 17.0f}, {0.82f, 0.5f / 21.5f}, {1.0f, 0.0f}, {1.5f, 0.0f},
    };
    for (const auto& c : attenuation)
        EXPECT_NEAR(c.expected, ComputeLightAttenuation(c.x), 1e-6f) << c.x;
    // Where the linear foot of the sRGB curve meets its power part: 12.92 x 0.0031308 = 0.04045.
    EXPECT_NEAR(0.04045f, LinearToGammaSpace(0.0031308f), 1e-6f);
    // Above 1 a plain power of 2.2 applies instead of the sRGB formula, and 1 itself maps to
    // exactly 1 both ways.
    EXPECT_FLOAT_EQ(std::pow(2.0f, 2.2f), GammaToLinearSpace(2.0f));
    EXPECT_EQ(1.0f, GammaToLinearSpace(1.0f));
    EXPECT_EQ(1.0f, LinearToGammaSpace(1.0f));
}
