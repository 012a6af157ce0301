/*
 * Checks the tables that tie built-in shader parameter names to their indices, in both directions.
 * One test runs a list of names through the finder of a group, with aliases, names of another
 * group, wrong case, an empty name and null. The other walks the indices of the four groups
 * through the name getter and back through the finder. Both keep their data local, so they may run
 * in any order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Shaders/Vocabulary/BuiltinShaderParamNames.h"

namespace
{
typedef bool (*FindFunction)(const char*, int32_t*);

struct LookupCase
{
    const char* name;
    FindFunction find;
    bool found;
    int32_t index;
};

TEST(BuiltinShaderParamNames, LookupsGiveGroupIndicesAndAliases)
{
    const LookupCase cases[] = {
        {"glstate_matrix_mvp", FindBuiltinInstanceMatrix, true, kShaderInstanceMatMVP},
        {"glstate_matrix_mvp", FindBuiltinMatrix, false, 0},
        {"glstate_matrix_invtrans_modelview0", FindBuiltinInstanceMatrix, true, 5},
        {"_World2Shadow", FindBuiltinMatrix, true, 5},
        {"tavix_World2Shadow", FindBuiltinMatrix, true, 5},
        {"tavix_World2Shadow0", FindBuiltinMatrix, true, 5},
        {"tavix_World2Shadow3", FindBuiltinMatrix, true, 8},
        {"tavix_CameraInvProjection", FindBuiltinMatrix, true, 16},
        {"tavix_LightColor0", FindBuiltinVector, true, 0},
        {"glstate_light3_diffuse", FindBuiltinVector, true, 3},
        {"glstate_light1_position", FindBuiltinVector, true, 9},
        {"glstate_light2_spotDirection", FindBuiltinVector, true, 18},
        {"glstate_light0_attenuation", FindBuiltinVector, true, 24},
        {"_Time", FindBuiltinVector, true, 70},
        {"tavix_BillboardCameraParams", FindBuiltinVector, true, 117},
        {"glstate_light4_diffuse", FindBuiltinVector, false, 0},
        {"white", FindBuiltinTexture, true, 0},
        {"White", FindBuiltinTexture, false, 0},
        {"_PlanarReflectionTex2", FindBuiltinTexture, true, 23},
        {"", FindBuiltinTexture, false, 0},
        {nullptr, FindBuiltinVector, false, 0},
    };
    for (const LookupCase& c : cases)
    {
        // -7 is no real index, so it shows whether a failed lookup wrote to its output: for
        // "White" the finder returns false and index must still be -7.
        int32_t index = -7;
        EXPECT_EQ(c.find(c.name, &index), c.found) << (c.name ? c.name : "(null)");
        EXPECT_EQ(index, c.found ? c.index : -7) << (c.name ? c.name : "(null)");
    }
    // The output pointer is optional: with null the finder still answers whether the name exists.
    EXPECT_TRUE(FindBuiltinVector("_SinTime", nullptr));
}

// Every main name leads back to its own index in its own group.
TEST(BuiltinShaderParamNames, EveryNameRoundTrips)
{
    struct Group
    {
        int32_t count;
        const char* (*name)(int32_t);
        FindFunction find;
    };
    const Group groups[] = {
        {kShaderInstanceMatCount, GetBuiltinInstanceMatrixName, FindBuiltinInstanceMatrix},
        {kShaderMatCount, GetBuiltinMatrixName, FindBuiltinMatrix},
        {kShaderVecCount, GetBuiltinVectorName, FindBuiltinVector},
        {kShaderTexCount, GetBuiltinTextureName, FindBuiltinTexture},
    };
    for (const Group& group : groups)
    {
        for (int32_t i = 0; i < group.count; ++i)
        {
            const char* name = group.name(i);
            // Out-of-range indices also read back as an empty text, so an empty name here would
            // mean a hole in the table.
            ASSERT_NE(std::strlen(name), 0u) << i;
            int32_t index = -1;
            EXPECT_TRUE(group.find(name, &index)) << name;
            EXPECT_EQ(index, i) << name;
        }
        // One past the end and -1 give an empty string, not null, so callers can compare the
        // result directly.
        EXPECT_STREQ(group.name(group.count), "");
        EXPECT_STREQ(group.name(-1), "");
    }
    EXPECT_STREQ(GetBuiltinMatrixName(5), "_World2Shadow");
}
}
