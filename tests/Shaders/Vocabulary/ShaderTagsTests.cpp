/*
 * Tests shader tags: texts turned into IDs without regard to case, queue names with offsets, pass
 * light modes, and tag searches over several sub-shaders. Tag names and tag values share one ID
 * table, so a tag map is a map from ID to ID. The fixture creates that global table before a test
 * and destroys it after, which keeps the numbers of new texts predictable. Functions that reject
 * their input are checked for both the logged text and the value they leave in the output.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/Vocabulary/ShaderTags.h"
#include "tests/Shaders/Vocabulary/VocabularyTestSupport.h"

namespace
{
class ShaderTagsTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateShaderTagTable(); }
    void TearDown() override { DestroyShaderTagTable(); }
};

TEST_F(ShaderTagsTest, FixedIDsIgnoreCaseAndNewTextsFollow)
{
    EXPECT_EQ(Tessary::GetShaderTagID("lightmode"), 0);
    EXPECT_EQ(Tessary::GetShaderTagID("LIGHTMODE"), 0);
    EXPECT_EQ(Tessary::GetShaderTagID("Queue"), Tessary::kQueueTagID);
    EXPECT_EQ(Tessary::GetShaderTagID("ShadowCaster"), 1);
    EXPECT_EQ(Tessary::GetShaderTagID("ForwardBase"), 12);
    EXPECT_EQ(Tessary::GetShaderTagID("FORWARDBASE"), 12);
    // Fixed texts take 0 to 12, so the first new one gets 13, and 14 is still unknown below.
    EXPECT_EQ(Tessary::GetShaderTagID("Opaque"), 13);
    // The name keeps its registered spelling, although it was also looked up in capitals.
    EXPECT_STREQ(Tessary::GetShaderTagName(12), "ForwardBase");
    EXPECT_STREQ(Tessary::GetShaderTagName(3), "Vertex");
    EXPECT_STREQ(Tessary::GetShaderTagName(14), "<unknown tag>");
    EXPECT_STREQ(Tessary::GetShaderTagName(-1), "<unknown tag>");
}

struct QueueCase
{
    const char* text;
    bool parsed;
    int32_t queue;
};

TEST_F(ShaderTagsTest, QueueNames)
{
    // The result is the base of the named queue plus a signed offset: "Geometry-10" gives 2000 -
    // 10 = 1990. The limit applies to the sum, not to the offset: 1000 - 2147484648 is exactly
    // INT32_MIN and passes although the offset alone does not fit 32 bits. One less fails.
    const QueueCase cases[] = {
        {"Transparent", true, 3000},
        {"transparent+5", true, 3005},
        {"Transparent+1", true, 3001},
        {"Geometry-1", true, 1999},
        {"Geometry-10", true, 1990},
        {"AlphaTest", true, 2450},
        {"Background", true, 1000},
        {"OVERLAY", true, 4000},
        {"Geometry 7", true, 2007},         // blanks before the number, as strtol reads
        {"Transparent+1abc", true, 3001},   // the number ends the reading
        {"Geometry-2000", true, 0},
        {"Overlayx", false, -5},
        {"Overlay+", false, -5},
        {"Opaque", false, -5},
        {"", false, -5},
        {"Geom", false, -5},
        {"Overlay+2147483647", false, -5},  // the sum does not fit 32 bits
        {"Background-2147484648", true, INT32_MIN},
        {"Background-2147484649", false, -5},
        {"Geometry+99999999999999999999999", false, -5},
    };
    for (const QueueCase& c : cases)
    {
        // -5 shows that a failed parse leaves the output alone.
        int32_t queue = -5;
        EXPECT_EQ(ParseShaderQueue(c.text, queue), c.parsed) << c.text;
        EXPECT_EQ(queue, c.queue) << c.text;
    }

    LoggedMessages log;
    int32_t queue = 2000;
    EXPECT_FALSE(ReadShaderQueueTag("Overlayy", queue));
    EXPECT_EQ(queue, 2000);
    ASSERT_EQ(log.Get().size(), 1u);
    EXPECT_EQ(log.Get()[0], "Undefined Queue: 'Overlayy'");
}

TEST_F(ShaderTagsTest, PassLightModes)
{
    LoggedMessages log;
    int32_t lightMode = -1;
    // Preset to true to prove that a pass without tags clears it.
    bool softVegetation = true;
    Tessary::ShaderTagMap tags;
    ComputePassLightMode(tags, lightMode, softVegetation);
    EXPECT_EQ(lightMode, kLightModeAlways);
    EXPECT_FALSE(softVegetation);

    tags[Tessary::GetShaderTagID("LightMode")] = Tessary::GetShaderTagID("ForwardBase");
    tags[Tessary::GetShaderTagID("RequireOptions")] = Tessary::GetShaderTagID("softvegetation");
    ComputePassLightMode(tags, lightMode, softVegetation);
    // The light mode is a number of its own: ForwardBase is tag 12 but light mode 4.
    EXPECT_EQ(lightMode, 4);
    EXPECT_EQ(GetLightModeRenderingPath(lightMode), kShaderPathForward);
    EXPECT_TRUE(softVegetation);
    EXPECT_TRUE(log.Get().empty());

    tags[Tessary::kLightModeTagID] = Tessary::GetShaderTagID("Forward");
    ComputePassLightMode(tags, lightMode, softVegetation);
    // An unknown mode does not keep the previous 4; it falls back to 0 with a message.
    EXPECT_EQ(lightMode, 0);
    ASSERT_EQ(log.Get().size(), 1u);
    EXPECT_EQ(log.Get()[0], "Invalid lightMode: Forward");

    EXPECT_EQ(FindShaderLightMode("shadowcaster"), kLightModeShadowCaster);
    EXPECT_EQ(GetLightModeRenderingPath(kLightModeDeferred), kShaderPathDeferred);
    EXPECT_EQ(GetLightModeRenderingPath(kLightModeVertexLMRGBM), kShaderPathVertexLitLightmaps);
    EXPECT_EQ(GetLightModeRenderingPath(kLightModeMeta), kShaderPathNone);
}

TEST_F(ShaderTagsTest, TagQueriesOverSubShaders)
{
    const int32_t renderType = Tessary::GetShaderTagID("RenderType");
    Tessary::ShaderTagMap subShaders[3];
    subShaders[1][renderType] = Tessary::GetShaderTagID("Opaque");
    subShaders[2][renderType] = Tessary::GetShaderTagID("Transparent");
    // With true only the sub-shader at the given index is asked, and 0 has no such tag. With false
    // the search goes on to the following ones and stops at the first hit, sub-shader 1. A start
    // index equal to the count finds nothing.
    EXPECT_EQ(Tessary::FindShaderTag(subShaders, 3, 0, renderType, true), -1);
    EXPECT_EQ(Tessary::FindShaderTag(subShaders, 3, 0, renderType, false), subShaders[1][renderType]);
    EXPECT_EQ(Tessary::FindShaderTag(subShaders, 3, 2, renderType, true), subShaders[2][renderType]);
    EXPECT_EQ(Tessary::FindShaderTag(subShaders, 3, 3, renderType, true), -1);
    EXPECT_EQ(Tessary::FindShaderTag(subShaders, 3, 0, Tessary::kQueueTagID, false), -1);
}
}
