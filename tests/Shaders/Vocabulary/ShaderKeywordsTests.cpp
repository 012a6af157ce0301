/*
 * Tests the registry that gives shader keywords their indices and the 128-bit sets built from
 * those indices. The registry is global, so the fixture creates it before a test and destroys it
 * afterwards; numbers given to new names therefore start afresh in each fixture test. Text goes
 * through FromString to registered indices and set bits, and ToString turns the bits back into
 * sorted names. The limit test fills the registry completely and reads the log to see what happens
 * to further names.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Vocabulary/ShaderKeywords.h"
#include "Runtime/Utilities/RuntimeInitializeAndCleanup.h"
#include "tests/Shaders/Vocabulary/VocabularyTestSupport.h"

namespace
{
class ShaderKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log-once set exists from the run-time initialisation on.
        ExecuteRuntimeInitializations();
        // Without this, a message already logged by an earlier test would stay silent and the
        // count in the limit test would be wrong.
        ClearLogMessagesOnce();
        ShaderKeywordRegistry::Create();
    }
    void TearDown() override { ShaderKeywordRegistry::Destroy(); }
};

TEST_F(ShaderKeywordsTest, BuiltinsHaveFixedIndicesAndNewNamesFollow)
{
    EXPECT_EQ(GetOrCreateShaderKeyword("SPOT"), kKeywordSpot);
    EXPECT_EQ(GetOrCreateShaderKeyword("FOG_EXP"), kKeywordFogExp);
    EXPECT_EQ(GetOrCreateShaderKeyword("TAVIX_HDR_ON"), kKeywordHDROn);
    EXPECT_EQ(GetOrCreateShaderKeyword("LOD_FADE_CROSSFADE"), 30);
    EXPECT_EQ(GetOrCreateShaderKeyword("MY_VARIANT"), 31);
    EXPECT_EQ(GetOrCreateShaderKeyword("MY_VARIANT"), 31);
    EXPECT_EQ(GetOrCreateShaderKeyword("my_variant"), 32); // byte-wise
    EXPECT_STREQ(GetShaderKeywordName(31), "MY_VARIANT");
    // 33 is within the limit but not yet given out, 128 is past the limit; both read as empty.
    EXPECT_STREQ(GetShaderKeywordName(33), "");
    EXPECT_STREQ(GetShaderKeywordName(-1), "");
    EXPECT_STREQ(GetShaderKeywordName(128), "");
}

TEST_F(ShaderKeywordsTest, SetsFromTextAndBackToText)
{
    const ShaderKeywordSet set = ShaderKeywordSet::FromString("  FOG_EXP   SPOT ");
    // The names land on bits 0 and 21 of the first word. Leading, doubled and trailing spaces add
    // no entries.
    EXPECT_EQ(set.GetWord(0), (uint64_t(1) << 0) | (uint64_t(1) << 21));
    EXPECT_EQ(set.GetWord(1), 0u);
    EXPECT_EQ(set.ToString(), "FOG_EXP SPOT");
    EXPECT_EQ(ShaderKeywordSet().ToString(), "");
    EXPECT_TRUE(ShaderKeywordSet::FromString("").IsEmpty());
    EXPECT_TRUE(ShaderKeywordSet::FromString("   ").IsEmpty());
    EXPECT_TRUE(ShaderKeywordSet::FromString(nullptr).IsEmpty());
    // Only the space separates: a tab is part of a name.
    EXPECT_EQ(ShaderKeywordSet::FromString("A\tB").ToString(), "A\tB");

    // Sorted byte-wise, a prefix first; a new name registered on the way.
    const ShaderKeywordSet mixed = ShaderKeywordSet::FromString("SHADOWS_SOFT NEW_ONE SHADOWS SPOT");
    EXPECT_TRUE(mixed.IsEnabled(GetOrCreateShaderKeyword("NEW_ONE")));
    EXPECT_EQ(mixed.ToString(), "NEW_ONE SHADOWS SHADOWS_SOFT SPOT");
}

TEST_F(ShaderKeywordsTest, SetBitsAndCount)
{
    ShaderKeywordSet set;
    for (int32_t index : {0, 63, 64, 127})
        set.Enable(index);
    EXPECT_EQ(set.Count(), 4);
    // Indices 0 and 63 are the ends of the first word, 64 and 127 those of the second, so both
    // words hold the same pattern.
    EXPECT_EQ(set.GetWord(0), (uint64_t(1) << 63) | 1u);
    EXPECT_EQ(set.GetWord(1), (uint64_t(1) << 63) | 1u);
    // Indices outside 0 to 127 are ignored and must not wrap onto another bit.
    set.Enable(128);
    set.Enable(-1);
    EXPECT_EQ(set.Count(), 4);
    EXPECT_FALSE(set.IsEnabled(128));
    set.Disable(63);
    EXPECT_FALSE(set.IsEnabled(63));
    EXPECT_EQ(set.Count(), 3);
    // A bit without a registered name gives an empty entry.
    ShaderKeywordSet unnamed;
    unnamed.Enable(100);
    unnamed.Enable(kKeywordSpot);
    EXPECT_EQ(unnamed.ToNames(), (std::vector<std::string>{"", "SPOT"}));
    // The empty entry sorts first and is still joined with a space, hence the leading blank.
    EXPECT_EQ(unnamed.ToString(), " SPOT");
}

TEST_F(ShaderKeywordsTest, TheLimitGivesTheLastIndexAndLogsOnce)
{
    for (int32_t i = kBuiltinShaderKeywordCount; i < kMaxShaderKeywords; ++i)
        ASSERT_EQ(GetOrCreateShaderKeyword(("K" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(GetShaderKeywordCount(), 128);

    LoggedMessages log;
    // The ignored name shares index 127 with K127, so a set cannot tell the two apart.
    EXPECT_EQ(GetOrCreateShaderKeyword("ONE_TOO_MANY"), 127);
    EXPECT_EQ(GetOrCreateShaderKeyword("ONE_TOO_MANY"), 127);
    EXPECT_EQ(GetShaderKeywordCount(), 128);
    EXPECT_STREQ(GetShaderKeywordName(127), "K127");
    ASSERT_EQ(log.Get().size(), 1u);
    const std::string& message = log.Get()[0];
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // without comparing the long keyword list.
    EXPECT_EQ(message.rfind("Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n"
                            "You will have to delete some shaders or make them use less keywords.\n"
                            "Keywords used in project now: DIRECTIONAL DIRECTIONAL_COOKIE",
                            0),
              0u);
    // Byte-wise order puts K100 to K127 before K31, so K99 is the last of the K names.
    EXPECT_NE(message.find(" K99 LIGHTMAP_OFF"), std::string::npos);
    // "_" sorts after the capitals.
    EXPECT_EQ(message.substr(message.size() - 10), " _EMISSION");

    // A second ignored name gets its own message.
    GetOrCreateShaderKeyword("ANOTHER");
    EXPECT_EQ(log.Get().size(), 2u);
}

TEST(ShaderKeywordRegistryLifetime, NameLookupCreatesTheRegistry)
{
    // Starts without a registry, so the lookup itself has to create it along with the built-in
    // names.
    ShaderKeywordRegistry::Destroy();
    EXPECT_STREQ(GetShaderKeywordName(kKeywordLODFadeCrossfade), "LOD_FADE_CROSSFADE");
    EXPECT_TRUE(ShaderKeywordRegistry::Exists());
    ShaderKeywordRegistry::Destroy();
}
}
