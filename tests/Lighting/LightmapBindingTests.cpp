// Binding a renderer's lightmaps: the keywords and textures of each kind of
// index pair and lightmap mode (the default entry past the lightmaps), the
// decode values in both colour spaces, and the dimension check of a
// built-in texture assignment.

#include <vector>

#include "Runtime/GI/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureDecodeValues.h"
#include "Runtime/Lighting/LightingRenderLoop.h"
#include "Runtime/Lighting/LightmapBinding.h"
#include "Runtime/RenderLoops/RenderLoopLighting.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Lighting/LightingTestSupport.h"

namespace
{
// Put into the records before a call, so that a record still holding it was not written. It must
// differ from the IDs the tests bind.
constexpr TextureID kLightmapBindingUntouched = 987654;

const BuiltinShaderTextureParam kLightmapBindingRecords[] = {
    kShaderTexLightmap, kShaderTexLightmapInd, kShaderTexDynamicLightmap, kShaderTexDynamicDirectionality,
    kShaderTexDynamicNormal};

// Runs the bindings through the installed lighting render loop against lightmap settings in the
// context slot, with three static lightmaps and two realtime entries. Results are read back from
// the device's built-in texture records and the pass context's property sheet.
class LightmapBindingTest : public LightingTest
{
protected:
    void SetUp() override
    {
        // The base notes the live objects here, so this has to come before the settings and
        // textures are made, or its TearDown would not destroy them.
        LightingTest::SetUp();
        settings = lighting_test::ProduceLoose<LightmapSettings>();
        // Three lightmaps, each with a directional map of its own.
        std::vector<LightmapData> lightmaps(3);
        for (LightmapData& data : lightmaps)
        {
            data.m_Lightmap = PPtr<Texture2D>(lighting_test::ProduceLoose<Texture2D>());
            data.m_IndirectLightmap = PPtr<Texture2D>(lighting_test::ProduceLoose<Texture2D>());
        }
        settings->SetLightmaps(lightmaps.data(), 3);
        // Plain numbers with no textures behind them, in the order lightmap, directionality,
        // normal; entry 1 is 511, 512, 513.
        const RealtimeLightmapTextureIDs dynamic[2] = {{{501, 502, 503}}, {{511, 512, 513}}};
        settings->SetRealtimeLightmapTextureIDs(dynamic, 2);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        InstallLightingRenderLoop();
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        LightingTest::TearDown();
    }

    static void MarkRecordsUntouched()
    {
        for (BuiltinShaderTextureParam record : kLightmapBindingRecords)
            GetGfxDevice().GetBuiltinParamValues().SetTextureParam(record, kLightmapBindingUntouched, 0);
    }
    static TextureID Bound(BuiltinShaderTextureParam record)
    {
        return GetGfxDevice().GetBuiltinParamValues().GetTextureParam(record).textureID;
    }

    LightmapSettings* settings = nullptr;
};
}

TEST_F(LightmapBindingTest, EachIndexPairAndModeSetsItsKeywordsAndBindsItsTextures)
{
    // There are two IDs for each lightmap: number n is at 2n and its directional map at 2n + 1, so
    // lightmap 1 is ids[2] and ids[3].
    const TextureID* ids = settings->GetLightmapTextureIDs();
    const TextureID black = TextureIDOrBlack(nullptr);
    const TextureID u = kLightmapBindingUntouched;
    // If a real lightmap shared the black texture's ID, the rows for the default entry could not
    // be told from a bound lightmap.
    ASSERT_NE(black, ids[2]);
    struct Case
    {
        const char* what;
        uint32_t staticIndex, dynamicIndex;
        int32_t mode;
        int32_t dirKeyword, staticKeyword, dynamicKeyword;
        TextureID lightmap, directional, dynamicLightmap, directionality, normal;
    };
    // The two indices differ in what means none: 0xFFFE and 0xFFFF both do for the static one,
    // while for the dynamic one 0xFFFF does and 0xFFFE does not. In the last row 0xFFFE is
    // therefore looked up, found past the two entries and answered with black, without a normal
    // because the mode is 1.
    const Case cases[] = {
        {"no lightmaps", 0xFFFE, 0xFFFF, 1, kKeywordDirLightmapOff, kKeywordLightmapOff, kKeywordDynamicLightmapOff,
         u, u, u, u, u},
        {"static 0xFFFF is none too", 0xFFFF, 0xFFFF, 2, kKeywordDirLightmapOff, kKeywordLightmapOff,
         kKeywordDynamicLightmapOff, u, u, u, u, u},
        {"static 1, combined", 1, 0xFFFF, 1, kKeywordDirLightmapCombined, kKeywordLightmapOn,
         kKeywordDynamicLightmapOff, ids[2], ids[3], u, u, u},
        {"static 7 of 3: the default entry", 7, 0xFFFF, 2, kKeywordDirLightmapSeparate, kKeywordLightmapOn,
         kKeywordDynamicLightmapOff, black, black, u, u, u},
        {"mode 0 is non-directional", 0, 0xFFFF, 0, kKeywordDirLightmapOff, kKeywordLightmapOn,
         kKeywordDynamicLightmapOff, ids[0], ids[1], u, u, u},
        {"dynamic 1, mode 1: no normal", 0xFFFE, 1, 1, kKeywordDirLightmapCombined, kKeywordLightmapOff,
         kKeywordDynamicLightmapOn, u, u, 511, 512, u},
        {"dynamic 0, mode 2: with the normal", 0xFFFE, 0, 2, kKeywordDirLightmapSeparate, kKeywordLightmapOff,
         kKeywordDynamicLightmapOn, u, u, 501, 502, 503},
        {"dynamic 0, mode 0: the lightmap alone", 0xFFFE, 0, 0, kKeywordDirLightmapOff, kKeywordLightmapOff,
         kKeywordDynamicLightmapOn, u, u, 501, u, u},
        {"dynamic 0xFFFE is a lightmap past the count", 2, 0xFFFE, 1, kKeywordDirLightmapCombined,
         kKeywordLightmapOn, kKeywordDynamicLightmapOn, ids[4], ids[5], black, black, u},
    };
    const int32_t lightmapKeywords[] = {kKeywordDirLightmapOff,     kKeywordDirLightmapCombined,
                                        kKeywordDirLightmapSeparate, kKeywordLightmapOff,
                                        kKeywordLightmapOn,          kKeywordDynamicLightmapOff,
                                        kKeywordDynamicLightmapOn};
    const RenderLoopLighting& lighting = GetRenderLoopLighting();
    LogCapture capture;
    for (const Case& c : cases)
    {
        settings->SetLightmapsMode(c.mode);
        MarkRecordsUntouched();
        ShaderKeywordSet keywords;
        // All seven start enabled, so the call must also switch off those that do not apply;
        // exactly one keyword of each of the three groups may remain.
        for (int32_t keyword : lightmapKeywords)
            keywords.Enable(keyword);
        keywords.Enable(kKeywordFogExp);
        // The static index fills the low 16 bits and the dynamic one the high 16: static 2 with
        // dynamic 0xFFFE gives 0xFFFE0002.
        lighting.setLightmapKeywords(c.staticIndex | (c.dynamicIndex << 16), keywords);

        for (int32_t keyword : lightmapKeywords)
        {
            const bool expected = keyword == c.dirKeyword || keyword == c.staticKeyword || keyword == c.dynamicKeyword;
            EXPECT_EQ(expected, keywords.IsEnabled(keyword)) << c.what << ": " << GetShaderKeywordName(keyword);
        }
        EXPECT_TRUE(keywords.IsEnabled(kKeywordFogExp)) << c.what << ": other keywords stay";
        EXPECT_EQ(c.lightmap, Bound(kShaderTexLightmap)) << c.what;
        EXPECT_EQ(c.directional, Bound(kShaderTexLightmapInd)) << c.what;
        EXPECT_EQ(c.dynamicLightmap, Bound(kShaderTexDynamicLightmap)) << c.what;
        EXPECT_EQ(c.directionality, Bound(kShaderTexDynamicDirectionality)) << c.what;
        EXPECT_EQ(c.normal, Bound(kShaderTexDynamicNormal)) << c.what;
    }
    // One capture spans all the rows, so a dimension mismatch logged by any of them shows up here.
    EXPECT_TRUE(LogCapture::Messages().empty()) << "2D lightmaps on 2D or any records";
}

TEST_F(LightmapBindingTest, DecodeValuesFollowTheFirstLightmapAndTheColourSpace)
{
    const int32_t lightmapHDR = ShaderPropertyName("tavix_Lightmap_HDR").GetID();
    const int32_t dynamicHDR = ShaderPropertyName("tavix_DynamicLightmap_HDR").GetID();
    ShaderPropertySheet& properties = GetDefaultPassContext().properties;
    struct Case
    {
        int32_t colorSpace;
        float dynamicScale;
    };
    // The dynamic scale is 1 / 2.2 = 0.45454547 in colour space 0 and 1 in colour space 1.
    for (const Case c : {Case{0, 0.45454547f}, Case{1, 1.0f}})
    {
        // The base fixture has pointed the colour space seam at TestColorSpace, which returns this
        // variable, so setting it is enough.
        lighting_test::s_ColorSpace = c.colorSpace;
        ShaderKeywordSet keywords;
        GetRenderLoopLighting().setLightmapDecodeValues(keywords);
        // Looked up after the call, which may have added the properties, and checked before use
        // because a missing one has a negative index.
        const int32_t dynamicOffset = properties.FindVectorIndex(dynamicHDR);
        const int32_t staticOffset = properties.FindVectorIndex(lightmapHDR);
        ASSERT_GE(dynamicOffset, 0);
        ASSERT_GE(staticOffset, 0);
        EXPECT_EQ(Vector4f(5.0f, c.dynamicScale, 0.0f, 0.0f), properties.GetVectorValue(dynamicOffset)) << c.colorSpace;
        EXPECT_EQ(settings->GetLightmapDecodeValues(), properties.GetVectorValue(staticOffset)) << c.colorSpace;
    }

    // Without lightmap settings: the values of usage 0.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    ShaderKeywordSet keywords;
    // The sheet still holds the values from the loop, so this call has to overwrite them rather
    // than leave them.
    GetRenderLoopLighting().setLightmapDecodeValues(keywords);
    EXPECT_EQ(GetTextureDecodeValues(0, false), properties.GetVectorValue(properties.FindVectorIndex(lightmapHDR)));
}

TEST_F(LightmapBindingTest, ABuiltinTextureOfTheWrongDimensionIsLoggedAndStillAssigned)
{
    struct Case
    {
        TextureID texture;
        int32_t dimension, expected;
        const char* message;
    };
    // Only a real mismatch is reported: a texture without a dimension and a property that takes
    // any dimension both pass silently.
    const Case cases[] = {
        {42, kTexDim3D, kTexDim2D,
         "Error assigning 3D texture to 2D texture property 'tavix_Lightmap': Dimensions must match"},
        {43, kTexDim2D, kTexDimCube,
         "Error assigning 2D texture to cubemap texture property 'tavix_Lightmap': Dimensions must match"},
        {0, kTexDimNone, kTexDim2D, nullptr},
        {44, kTexDimCube, kTexDimAny, nullptr},
        {45, kTexDim2D, kTexDim2D, nullptr},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        // The record starts with texture 7, an ID no case uses, so finding the case's own ID
        // afterwards proves the write, even where a mismatch was logged.
        BuiltinTextureRecord record = {7, kTexDim2D, c.expected, -1};
        // The mask and the enumerator together form the ID of a built-in texture property, from
        // which the message gets the name tavix_Lightmap.
        AssignTextureToProperty(record, c.texture, c.dimension,
                                ShaderPropertyName::kBuiltinTextureMask | int32_t(kShaderTexLightmap));
        EXPECT_EQ(c.texture, record.textureID);
        EXPECT_EQ(c.dimension, record.dimension);
        if (c.message == nullptr)
        {
            EXPECT_TRUE(LogCapture::Messages().empty()) << c.texture;
        }
        else
        {
            ASSERT_EQ(1u, LogCapture::Messages().size());
            EXPECT_EQ(c.message, LogCapture::Messages()[0]);
        }
    }
}
