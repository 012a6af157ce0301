/*
 * Checks the reset state of the built-in shader parameters and the binding of vertex channels to
 * slots. The first test writes a vector, a matrix and a texture before Init, so that values left
 * over would be noticed. The others cover the lookup of channels by name and the slot and channel
 * masks that Bind builds up.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinParamValues.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

TEST(BuiltinParamValues, InitClearsEverythingButTheLightPositionsAndTheTextureRecords)
{
    BuiltinParamValues values;
    values.SetVectorParam(kShaderVecTime, Vector4f(1, 2, 3, 4));
    values.GetWritableMatrixParam(kShaderMatView).SetIdentity();
    values.SetTextureParam(kShaderTexWhite, 11, kTexDim2D);
    values.Init();
    for (int32_t i = 0; i < kShaderVecCount; ++i)
    {
        const Vector4f& v = values.GetVectorParam(BuiltinShaderVectorParam(i));
        // The eight light positions, which lie in a row, reset to (1, 0, 0, 0) instead of zero.
        const bool lightPosition = i >= kShaderVecLightPosition0 && i <= kShaderVecLightPosition0 + 7;
        EXPECT_EQ(v.x, lightPosition ? 1.0f : 0.0f) << i;
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.w, 0.0f);
    }
    for (int32_t i = 0; i < kShaderMatCount; ++i)
        for (float f : values.GetMatrixParam(BuiltinShaderMatrixParam(i)).m_Data)
            EXPECT_EQ(f, 0.0f);
    for (int32_t i = 0; i < kShaderTexCount; ++i)
    {
        // Texture ID 11 from before Init must be gone too.
        const BuiltinTextureRecord& t = values.GetTextureParam(BuiltinShaderTextureParam(i));
        EXPECT_EQ(t.textureID, 0);
        EXPECT_EQ(t.dimension, 0);
        EXPECT_EQ(t.requiredDimension, 5);
        EXPECT_EQ(t.defaultName, -1);
    }
}

TEST(VertexChannelBindings, ChannelNamesIgnoreCaseAndUnknownNamesGiveNone)
{
    // The first texture coordinate set is named without a digit and the next three with 1 to 3, so
    // an explicit 0 is as unknown as 4.
    const struct
    {
        const char* name;
        ShaderChannel channel;
    } cases[] = {{"VERTEX", kShaderChannelVertex},       {"normal", kShaderChannelNormal},
                 {"Color", kShaderChannelColor},         {"TEXCOORD", kShaderChannelTexCoord0},
                 {"texcoord1", kShaderChannelTexCoord1}, {"TEXCOORD3", kShaderChannelTexCoord3},
                 {"TANGENT", kShaderChannelTangent},     {"TEXCOORD0", kShaderChannelNone},
                 {"TEXCOORD4", kShaderChannelNone},      {"", kShaderChannelNone},
                 {nullptr, kShaderChannelNone}};
    for (const auto& c : cases)
        EXPECT_EQ(GetShaderChannelFromName(c.name), c.channel) << (c.name != nullptr ? c.name : "null");
}

TEST(VertexChannelBindings, BindSetsSlotAndChannelButSlotMinusOneOnlyTheChannel)
{
    VertexChannelBindings b;
    b.Bind(kShaderChannelColor, 1);
    // Slot -1 marks the channel as used without giving it a slot: slotMask stays at 1 << 1 = 2
    // while channelMask gains a second bit.
    b.Bind(kShaderChannelTangent, -1);
    EXPECT_EQ(b.slotMask, 1u << 1);
    EXPECT_EQ(b.channelMask, (1u << kShaderChannelColor) | (1u << kShaderChannelTangent));
    EXPECT_EQ(b.GetChannel(1), kShaderChannelColor);
    EXPECT_EQ(b.GetChannel(0), kShaderChannelNone);
    EXPECT_EQ(b.GetChannel(28), kShaderChannelNone);
}
