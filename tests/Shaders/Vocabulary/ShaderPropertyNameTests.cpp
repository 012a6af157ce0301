/*
 * Tests the interning of shader property names into integer IDs and the way back by text, ID and
 * hash. Names made before start-up wait in a queue, get their IDs in InitializeShaderPropertyNames
 * and fall back to -1 on clean-up. The name table is global, so the fixture starts and stops it
 * around each test; tests that stop it midway start it again before TearDown. Counts and IDs are
 * compared with a value read in the same test, since queued names already take up entries.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Vocabulary/ShaderPropertyName.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
// Interned by the static initialiser, before any start-up: queued.
ShaderPropertyName s_StaticMainTex("_MainTex");
ShaderPropertyName s_StaticTime("_Time");

class ShaderPropertyNameTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeShaderPropertyNames(); }
    void TearDown() override { CleanupShaderPropertyNames(); }
};

TEST_F(ShaderPropertyNameTest, InterningGivesOneIDPerTextAndBuiltinsKeepTheirIndex)
{
    const int32_t before = GetShaderPropertyNameCount();
    ShaderPropertyName color("_TestColor");
    ShaderPropertyName again("_TestColor");
    EXPECT_EQ(color, again);
    EXPECT_EQ(color.GetID(), before);
    EXPECT_EQ(GetShaderPropertyNameCount(), before + 1);
    EXPECT_STREQ(color.GetName(), "_TestColor");
    // This registers a second ordinary name, which the count below includes.
    EXPECT_NE(ShaderPropertyName("_testcolor"), color); // case-sensitive: a second name

    struct BuiltinCase
    {
        const char* text;
        int32_t id;
    };
    // The top two bits give the group (1 vectors, 2 matrices, 3 textures) and the rest the index:
    // the spot direction at 18 becomes 0x40000012. The unsigned shift avoids signed overflow;
    // matrix and texture IDs come out negative, so a negative ID is not in itself an invalid one.
    const BuiltinCase builtins[] = {
        {"_Time", (1 << 30) | kShaderVecTime},
        {"glstate_light2_spotDirection", (1 << 30) | 18},
        {"_World2Shadow", int32_t(2u << 30) | kShaderMatWorldToShadow},
        {"tavix_World2Shadow0", int32_t(2u << 30) | kShaderMatWorldToShadow},
        {"white", int32_t(3u << 30) | kShaderTexWhite},
    };
    for (const BuiltinCase& c : builtins)
    {
        ShaderPropertyName name(c.text);
        EXPECT_EQ(name.GetID(), c.id) << c.text;
        EXPECT_TRUE(name.IsBuiltin()) << c.text;
    }
    // Only the two spellings of the test colour were added; built-in names take no entry in the
    // table.
    EXPECT_EQ(GetShaderPropertyNameCount(), before + 2);
    // An alias reads back as the main name.
    EXPECT_STREQ(ShaderPropertyName("tavix_World2Shadow0").GetName(), "_World2Shadow");
    // The instance matrices are no property of their own.
    EXPECT_FALSE(ShaderPropertyName("glstate_matrix_mvp").IsBuiltin());
}

TEST_F(ShaderPropertyNameTest, NamesOfUnknownIDs)
{
    // -1 has the top bits of a texture ID, yet it must read as not set.
    EXPECT_STREQ(ShaderPropertyName::GetName(-1), "<noninit>");
    EXPECT_STREQ(ShaderPropertyName().GetName(), "<noninit>");
    EXPECT_STREQ(ShaderPropertyName::GetName(GetShaderPropertyNameCount()), "<noninit>");
    EXPECT_STREQ(ShaderPropertyName::GetName((1 << 30) | 500), "<noninit>");
    EXPECT_STREQ(ShaderPropertyName::GetName(int32_t(3u << 30) | 23), "_PlanarReflectionTex2");
}

TEST_F(ShaderPropertyNameTest, QueuedNamesResolveAtEveryStartUp)
{
    EXPECT_STREQ(s_StaticMainTex.GetName(), "_MainTex");
    EXPECT_EQ(s_StaticTime.GetID(), (1 << 30) | kShaderVecTime);
    const int32_t mainTex = s_StaticMainTex.GetID();
    EXPECT_EQ(ShaderPropertyName("_MainTex"), s_StaticMainTex);

    CleanupShaderPropertyNames();
    EXPECT_EQ(s_StaticMainTex.GetID(), -1);
    EXPECT_STREQ(ShaderPropertyName::GetName(mainTex), "<noninit>");
    InitializeShaderPropertyNames();
    // The queue outlives a clean-up and is resolved in the same order, so the name gets its old ID
    // back.
    EXPECT_EQ(s_StaticMainTex.GetID(), mainTex);
}

// The names are static because queued objects are written again at later start-ups and clean-ups;
// locals would leave the queue pointing at dead objects.
TEST(ShaderPropertyNamePreStart, QueueGrowsPastItsFirstBlock)
{
    CleanupShaderPropertyNames();
    // More names than the queue's first 392 entries, interned before start-up.
    static ShaderPropertyName s_Names[1000];
    for (int32_t i = 0; i < 1000; ++i)
        s_Names[i].Init(("_Queued" + std::to_string(i)).c_str());
    EXPECT_EQ(s_Names[999].GetID(), -1);
    InitializeShaderPropertyNames();
    for (int32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(s_Names[i].GetName(), "_Queued" + std::to_string(i));
    // Queued names are numbered in the order they were interned, without gaps.
    EXPECT_EQ(s_Names[999].GetID(), s_Names[0].GetID() + 999);
    CleanupShaderPropertyNames();
}

TEST_F(ShaderPropertyNameTest, FindByHashUsesTheStandardCrc32)
{
    // The hash keeps the low 28 bits of the CRC over the text's 8 bytes, without the terminating
    // zero.
    EXPECT_EQ(ComputeShaderPropertyNameHash("_MainTex"), ComputeCrc32("_MainTex", 8) & 0x0FFFFFFF);
    // The standard check value of CRC-32 is 0xCBF43926.
    EXPECT_EQ(ComputeShaderPropertyNameHash("123456789"), 0x0BF43926u);
    ShaderPropertyName hashed("_HashedName");
    EXPECT_EQ(FindShaderPropertyNameByHash(ComputeShaderPropertyNameHash("_HashedName")), hashed.GetID());
    ShaderPropertyName time("_Time");
    EXPECT_EQ(FindShaderPropertyNameByHash(ComputeShaderPropertyNameHash("_Time")), time.GetID());
    // A hash can be resolved only for a known name; looking it up does not add one.
    EXPECT_EQ(FindShaderPropertyNameByHash(ComputeShaderPropertyNameHash("_NeverInterned")), -1);
}

TEST_F(ShaderPropertyNameTest, PropertyToID)
{
    EXPECT_EQ(PropertyToID(nullptr), -1);
    const int32_t id = PropertyToID("_ScriptColor");
    EXPECT_EQ(PropertyToID("_ScriptColor"), id);
    EXPECT_EQ(ShaderPropertyName("_ScriptColor").GetID(), id);
    CleanupShaderPropertyNames();
    EXPECT_EQ(PropertyToID("_ScriptColor"), -1); // logged: not started
    // Started again because TearDown cleans up once more.
    InitializeShaderPropertyNames();
}
}
