// TavixAdsSettings: its defaults, read from stored data that lacks the
// advertisement fields, its stored form round trip, and the queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Advertisements/TavixAdsSettings.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/ObjectTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Serialize/SerializeTestUtilities.h"
#include "tests/Support/LogCapture.h"

namespace
{
// What a settings object stored before the advertisement fields existed:
// the game manager's base alone.
struct BareAdsSettings
{
    // Carries the real class's name, the same one the tree and the reader are given, so only the
    // missing fields set this data apart from a current object.
    static const char* GetTypeString() { return "TavixAdsSettings"; }
    // Transfers nothing, so the written data and the type tree hold no advertisement field for the
    // reader to find.
    template<class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};

// Goes through the object factory rather than plain new; whoever calls it owns the result and
// gives it back with Object::DestroySingleObject.
TavixAdsSettings* NewAdsSettings()
{
    return static_cast<TavixAdsSettings*>(
        Object::Produce(kClassTavixAdsSettings, kInstanceIDNone, kMemManager, kCreateObjectDefault));
}

class TavixAdsSettingsTest : public testing::Test
{
protected:
    void SetUp() override { m_Settings = NewAdsSettings(); }
    void TearDown() override { Object::DestroySingleObject(m_Settings); }

    TavixAdsSettings* m_Settings = nullptr;
};
}

TEST_F(TavixAdsSettingsTest, StoredDataWithoutTheFieldsReadsAsTheDefaults)
{
    BareAdsSettings bare;
    TypeTree tree;
    // The tree must describe the bare layout, because the versioned read is told what the bytes
    // contain by this tree and not by the class being filled.
    GenerateTypeTree(bare, "TavixAdsSettings", tree, 0);
    ReadVersioned(WriteBytes(bare, "TavixAdsSettings"), tree, *m_Settings, "TavixAdsSettings");
    EXPECT_FALSE(m_Settings->m_Enabled);
    // All 32 bits are set, so the default mask includes each platform while m_Enabled is still
    // false.
    EXPECT_EQ(0xFFFFFFFFu, m_Settings->m_EnabledPlatforms);
    EXPECT_TRUE(m_Settings->m_InitializeOnStartup);
    EXPECT_FALSE(m_Settings->m_TestMode);
    EXPECT_EQ("", m_Settings->m_IosGameId);
    EXPECT_EQ("", m_Settings->m_AndroidGameId);

    // Reset brings the defaults back after a change.
    m_Settings->m_Enabled = true;
    m_Settings->m_EnabledPlatforms = 3;
    m_Settings->m_IosGameId = "1";
    m_Settings->Reset();
    EXPECT_FALSE(m_Settings->m_Enabled);
    EXPECT_EQ(0xFFFFFFFFu, m_Settings->m_EnabledPlatforms);
    EXPECT_EQ("", m_Settings->m_IosGameId);
}

TEST_F(TavixAdsSettingsTest, TheStoredFormRoundTripsPlainAndVersioned)
{
    // Each field gets a value that differs from its default, so a field dropped on the way cannot
    // pass by keeping what a fresh object holds.
    m_Settings->m_Enabled = true;
    m_Settings->m_InitializeOnStartup = false;
    m_Settings->m_TestMode = true;
    m_Settings->m_EnabledPlatforms = 0x00000100u;
    m_Settings->m_IosGameId = "ios-1";
    m_Settings->m_AndroidGameId = "droid-22";
    // The sizes add up to 32 bytes: three bools padded to 4, the mask 4, then each string as a
    // 4-byte length and its characters. "ios-1" has 5 characters padded to 8, while "droid-22"
    // fills its 8 exactly.
    const std::vector<uint8_t> bytes = WriteBytes(*m_Settings, "TavixAdsSettings");
    // Three bools, alignment, the mask, then the strings, each aligned.
    EXPECT_EQ(size_t(4 + 4 + 4 + 8 + 4 + 8), bytes.size());
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);

    // Kind 0 reads the bytes directly in transfer order; kind 1 reads them through the type tree.
    // Both must fill a new object alike, and the kind is printed on failure.
    for (int kind = 0; kind < 2; ++kind)
    {
        TavixAdsSettings* copy = NewAdsSettings();
        if (kind == 0)
            ReadBytes<BinaryRead>(bytes, *copy);
        else
            ReadVersioned(bytes, tree, *copy, "TavixAdsSettings");
        EXPECT_TRUE(copy->m_Enabled) << kind;
        EXPECT_FALSE(copy->m_InitializeOnStartup) << kind;
        EXPECT_TRUE(copy->m_TestMode) << kind;
        EXPECT_EQ(0x00000100u, copy->m_EnabledPlatforms) << kind;
        EXPECT_EQ("ios-1", copy->m_IosGameId) << kind;
        EXPECT_EQ("droid-22", copy->m_AndroidGameId) << kind;
        Object::DestroySingleObject(copy);
    }
}

TEST_F(TavixAdsSettingsTest, PlatformBitsWrapAtThirtyTwo)
{
    // Only bit 8 is set. m_Enabled keeps its default of false, so the query answers from the mask
    // alone.
    m_Settings->m_EnabledPlatforms = 0x00000100u;
    // The bit is the platform number modulo 32: 40 is 32 + 8 and 72 is 64 + 8, so both hit bit 8,
    // and -24 is -32 + 8 and hits it too. 41 falls on bit 9, which is clear.
    const struct { int32_t platform; bool enabled; } kCases[] = {
        {8, true}, {40, true}, {72, true}, {7, false}, {9, false}, {41, false}, {-24, true},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.enabled, m_Settings->IsPlatformEnabled(c.platform)) << c.platform;
}

TEST_F(TavixAdsSettingsTest, GameIdsArePerPlatformAndOthersLogOncePerCall)
{
    m_Settings->m_IosGameId = "ios-1";
    m_Settings->m_AndroidGameId = "droid-22";
    LogCapture log;
    EXPECT_EQ("ios-1", m_Settings->GetGameId(8));
    EXPECT_EQ("droid-22", m_Settings->GetGameId(11));
    EXPECT_TRUE(log.Messages().empty());
    // An unsupported platform gets a fixed text instead of an empty id. The call is made twice to
    // show that the error is logged again and not just the first time.
    EXPECT_EQ("Invalid Game Id", m_Settings->GetGameId(1));
    EXPECT_EQ("Invalid Game Id", m_Settings->GetGameId(1));
    EXPECT_EQ(2, log.CountMessages("Error: Trying to get gameId on unsupported platform"));
}
