// What the forward passes hand shaders of their lights: built-in light
// values, light-type keywords, the light texture and the scissor of a
// local light's additive pass, on the recording device.
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/LightShaderParameters.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Image/TextureFormat.h"
#include "tests/Lighting/LightingTestSupport.h"

using namespace lighting_test;

namespace
{
// The pass context's property sheet outlives a test, so it is cleared on both sides of each one; a
// light texture left behind would otherwise be found by the next test.
class LightShaderParameterTest : public LightingTest
{
protected:
    void SetUp() override
    {
        LightingTest::SetUp();
        GetDefaultPassContext().properties.Clear(false);
    }
    void TearDown() override
    {
        for (SharedLightData* block : m_Blocks)
            block->Release();
        GetDefaultPassContext().properties.Clear(false);
        LightingTest::TearDown();
    }
    // The fixture keeps the reference that Create returns and releases it in TearDown. Only
    // pointers are stored, so references to earlier blocks stay valid as more are added.
    SharedLightData& Block(int32_t type)
    {
        SharedLightData* data = SharedLightData::Create();
        data->type = type;
        data->Precalc();
        m_Blocks.push_back(data);
        return *data;
    }
    static BuiltinParamValues& Params() { return GetGfxDevice().GetBuiltinParamValues(); }
    // Returns 0 when the sheet has no such property, so a test can tell that no light texture was
    // set.
    static TextureID LightTexture()
    {
        const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
        const int32_t offset = globals.FindPropertyOffset(ShaderPropertyName("_LightTexture0").GetID());
        return offset >= 0 ? globals.GetTextureRecord(offset).textureID : 0;
    }

    ShaderKeywordSet keywords;

private:
    std::vector<SharedLightData*> m_Blocks;
};
}

TEST_F(LightShaderParameterTest, PixelLightsSetTheirKeywordTextureAndMatrix)
{
    CreateBuiltinTextures();
    SharedLightData& point = Block(kLightPoint);
    // A fade of 0.5 halves all four components of the light's colour, alpha too; the vertex lights
    // below keep an alpha of 1.
    SetupAdditivePixelLight(point, keywords, 0.5f);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordPoint));
    ASSERT_NE(nullptr, GetBuiltinAttenuationTexture());
    EXPECT_EQ(GetBuiltinAttenuationTexture()->GetTextureID(), LightTexture());
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 0.5f), Params().GetVectorParam(kShaderVecLightColor0Forward));
    EXPECT_EQ(Vector4f(0, 0, 0, 1), Params().GetVectorParam(kShaderVecWorldSpaceLightPos0));

    Cubemap* cube = ProduceLoose<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, 0, 6, -1, 0));
    point.cookie = cube->GetInstanceID();
    point.Precalc();
    SetupAdditivePixelLight(point, keywords, 1.0f);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordPointCookie));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordPoint));
    EXPECT_EQ(cube->GetTextureID(), LightTexture());

    // Directional without cookie: the matrix and the texture stay.
    GetDefaultPassContext().properties.Clear(false);
    // A recognisable matrix: finding it unchanged afterwards shows that the setup did not write
    // one.
    Matrix4x4f marker;
    marker.SetScale(Vector3f(7, 7, 7));
    Params().SetMatrixParam(kShaderMatLightMatrix, marker);
    SharedLightData& sun = Block(kLightDirectional);
    SetupAdditivePixelLight(sun, keywords, 1.0f);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordDirectional));
    EXPECT_FALSE(keywords.IsEnabled(kKeywordPointCookie));
    EXPECT_EQ(0, LightTexture());
    EXPECT_TRUE(CompareApproximately(marker, Params().GetMatrixParam(kShaderMatLightMatrix)));
    EXPECT_EQ(Vector4f(0, 0, -1, 0), Params().GetVectorParam(kShaderVecWorldSpaceLightPos0));

    SharedLightData& spot = Block(kLightSpot);
    spot.range = 1.0f;
    spot.spotAngle = 90.0f;
    spot.Precalc();
    Matrix4x4f matrix;
    CalculateLightMatrix(spot, matrix);
    // Half of 90 degrees is 45, whose tangent is 1, and the range is 1 too, so just the factor 2
    // is left in the entry that turns depth into w. The zero at (3, 3) leaves w without a constant
    // part.
    EXPECT_NEAR(2.0f, matrix.Get(3, 2), 1e-5f);
    EXPECT_EQ(0.0f, matrix.Get(3, 3));
    DestroyBuiltinTextures();
}

TEST_F(LightShaderParameterTest, VertexLightsFillTheirSlotsAndClearTheRest)
{
    SharedLightData* blocks[3] = {&Block(kLightPoint), &Block(kLightSpot), &Block(kLightDirectional)};
    blocks[1]->spotAngle = 60.0f;
    blocks[1]->Precalc();
    ActiveLight records[3];
    const void* lights[3];
    for (int32_t i = 0; i < 3; ++i)
    {
        records[i].light = blocks[i];
        records[i].fade = i == 0 ? 0.5f : 1.0f;
        lights[i] = &records[i];
    }
    SetupVertexLitLights(3, lights, keywords);
    EXPECT_EQ(Vector4f(3, 0, 1, 0), Params().GetVectorParam(kShaderVecVertexLightParams));
    EXPECT_EQ(Vector4f(0.5f, 0.5f, 0.5f, 1.0f), Params().GetVectorParam(kShaderVecLightColor0));
    // Slots are addressed by adding to the first enumerator, so the eight must be consecutive.
    // Slots 3 to 7 have to be overwritten with black, or lights of an earlier draw would still
    // shine.
    for (int32_t i = 3; i < 8; ++i)
    {
        EXPECT_EQ(Vector4f(0, 0, 1, 0),
                  Params().GetVectorParam(BuiltinShaderVectorParam(kShaderVecLightPosition0 + i)));
        EXPECT_EQ(Vector4f(0, 0, 0, 0), Params().GetVectorParam(BuiltinShaderVectorParam(kShaderVecLightColor0 + i)));
    }
    const Vector4f spot = Params().GetVectorParam(BuiltinShaderVectorParam(kShaderVecLightAtten0 + 1));
    // For a 60 degree spot c2 is cos 30 = 0.8660 and c4 is cos 15 = 0.9659, so y is 1 / 0.0999,
    // about 10.01. Dividing by so small a difference magnifies rounding, hence the wider tolerance
    // for y.
    const float c2 = std::cos(30.0f * 3.1415927f / 180.0f), c4 = std::cos(15.0f * 3.1415927f / 180.0f);
    EXPECT_NEAR(c2, spot.x, 1e-5f);
    EXPECT_NEAR(1.0f / (c4 - c2), spot.y, 1e-3f);
    // No cosine is below -1, so this cutoff leaves a point light unlimited by angle.
    EXPECT_EQ(-1.0f, Params().GetVectorParam(BuiltinShaderVectorParam(kShaderVecLightAtten0)).x);
    EXPECT_TRUE(keywords.IsEnabled(kKeywordSpot));

    // A base pass without vertex lights leaves the four-light values alone.
    keywords.Enable(kKeywordVertexLightOn);
    Params().SetVectorParam(kShaderVec4LightPosX0, Vector4f(9, 9, 9, 9));
    // The set holds no lights. Both fades are 1, so the black main colour checked below comes from
    // the missing light and not from a fade of 0.
    ForwardLightSet set = {};
    set.lastLightFade = set.secondFade = 1.0f;
    SetupForwardBaseLights(set, keywords);
    EXPECT_FALSE(keywords.IsEnabled(kKeywordVertexLightOn));
    EXPECT_EQ(Vector4f(9, 9, 9, 9), Params().GetVectorParam(kShaderVec4LightPosX0));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), Params().GetVectorParam(kShaderVecLightColor0Forward));
}

TEST_F(LightShaderParameterTest, TheScissorIsTheLightsRectangleInViewportPixels)
{
    GfxDevice& device = GetGfxDevice();
    // x is 10 + 0.25 * 200 = 60, y is 20 + 0.5 * 100 = 70, and the size is 0.5 * 200 by 0.25 *
    // 100.
    SetLightScissorRect(Rectf(0.25f, 0.5f, 0.5f, 0.25f), Rectf(10, 20, 200, 100), 0, device);
    EXPECT_TRUE(device.IsScissorEnabled());
    EXPECT_EQ(RectInt(60, 70, 100, 25), device.GetScissorRect());
    // With 1 as the third argument the viewport's origin is left out: 0.25 * 200 and 0.5 * 100
    // both give 50, and the size stays.
    SetLightScissorRect(Rectf(0.25f, 0.5f, 0.5f, 0.25f), Rectf(10, 20, 200, 100), 1, device);
    EXPECT_EQ(RectInt(50, 50, 100, 25), device.GetScissorRect());
    ApplyScissor(false, RectInt(), device);
    EXPECT_FALSE(device.IsScissorEnabled());
}
