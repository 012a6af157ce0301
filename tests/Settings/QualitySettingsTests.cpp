/*
 * Covers the list of quality levels: the built-in set, the choice of a level by player preference,
 * range correction, what reaches the graphics hooks, and the reading of older layouts. The
 * fixture's hooks copy their arguments into s_Applied. Both the hooks and the preference key
 * outlive a manager, so they are reset around each test. Older layouts are small structs that
 * write former fields under a former version, and ReadOlderLayout loads them into a current
 * QualitySettings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Runtime/Settings/GraphicsSettingsSeam.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// Listed in level order. The same array gives the field names of the oldest layouts and the names
// expected after conversion, so its order must match the built-in levels.
const char* const kNames[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};

// What the graphics hooks were last handed.
struct AppliedEffects
{
    // The value -1 marks a hook that has not been called yet.
    int32_t anisotropic = -1, textureLimit = -1, maximumLOD = -1;
    float lodBias = -1;
    int calls = 0;
} s_Applied;

// Counts for the whole group: the other recorders leave calls alone, so it tells how often the
// anisotropic mode was set, not how many hooks ran.
void RecordAnisotropic(int32_t mode) { s_Applied.anisotropic = mode; ++s_Applied.calls; }
void RecordTextureLimit(int32_t limit, bool) { s_Applied.textureLimit = limit; }
void RecordLODBias(float bias) { s_Applied.lodBias = bias; }
void RecordMaximumLOD(int32_t level) { s_Applied.maximumLOD = level; }

class QualitySettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A preference left over from an earlier run would override the index a test stores.
        PlayerPrefsDeleteKey(QualitySettings::kPreferenceKey);
        s_Applied = AppliedEffects();
        SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
        hooks.setAnisotropicFilteringMode = &RecordAnisotropic;
        hooks.setMasterTextureLimit = &RecordTextureLimit;
        hooks.setLODBias = &RecordLODBias;
        hooks.setMaximumLODLevel = &RecordMaximumLOD;
    }
    void TearDown() override
    {
        PlayerPrefsDeleteKey(QualitySettings::kPreferenceKey);
        Seam<SettingsGraphicsHooks>() = SettingsGraphicsHooks();
    }
};

TEST_F(QualitySettingsTest, ResetGivesTheSixBuiltInLevels)
{
    ManagerHandle<QualitySettings> quality;
    quality->Reset();
    ASSERT_EQ(6u, quality->GetLevels().size());
    // Reset selects the last of the six levels, which later tests rely on when they look at index
    // 5.
    EXPECT_EQ(5, quality->GetCurrentIndex());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(kNames[i], quality->GetLevels()[size_t(i)].name);
    const QualitySetting& good = quality->GetLevels()[3];
    EXPECT_EQ(2, good.pixelLightCount);
    EXPECT_EQ(40.0f, good.shadowDistance);
    EXPECT_EQ(1, good.vSyncCount);
    EXPECT_TRUE(good.softVegetation);
    EXPECT_FALSE(good.softParticles);
    EXPECT_EQ(256, good.particleRaycastBudget);
    // The comparison is exact, so the literals must round to the very floats the built-in table
    // holds.
    EXPECT_EQ(0.33333334f, good.shadowCascade2Split);
    EXPECT_EQ(0.46666667f, good.shadowCascade4Split.z);
    EXPECT_EQ(0.3f, QualitySetting().lodBias);
    EXPECT_EQ("Fastest", QualitySetting().name);
}

TEST_F(QualitySettingsTest, WritesAndReadsBackInEveryKind)
{
    ManagerHandle<QualitySettings> quality;
    quality->Reset();
    // Values that differ from the built-in ones show up if a reader merely keeps its defaults.
    quality->GetLevelsForWriting()[2].name = "Custom level";
    quality->SetStrippedMaximumLODLevel(3);
    ExpectReadsReproduceWrite(*quality);

    // vSyncCount is stored after the four flags and their alignment.
    TypeTree tree;
    GenerateTypeTree(*quality, tree, 0);
    const std::string dump = tree.Dump();
    EXPECT_LT(dump.find("billboardsFaceCameraPosition"), dump.find("vSyncCount"));
}

TEST_F(QualitySettingsTest, PreferenceSelectsTheLevel)
{
    // The level is read from integer entries only: a text entry keeps the
    // stored level.
    struct Case
    {
        const char* preference;  // null: none stored; "#n": the integer n
        int32_t stored;
        int32_t expected;
    };
    // Out-of-range numbers are clamped to the six levels: 9 becomes 5, -3 becomes 0, and a stored
    // 12 without a preference becomes 5. The text "2" does not count as the number 2, so the
    // stored 4 stays.
    const Case cases[] = {{"#9", 1, 5}, {"#-3", 1, 0}, {"#2", 4, 2}, {nullptr, 4, 4},
                          {nullptr, 12, 5}, {"two", 3, 3}, {"2.5", 3, 3}, {"2", 4, 4}};
    for (const Case& c : cases)
    {
        // Each case deletes or replaces the one key, so the entry of the case before it has no
        // effect.
        if (c.preference == nullptr)
            PlayerPrefsDeleteKey(QualitySettings::kPreferenceKey);
        else if (c.preference[0] == '#')
            PlayerPrefsSetInt(QualitySettings::kPreferenceKey, std::atoi(c.preference + 1));
        else
            SetPreferenceString(QualitySettings::kPreferenceKey, c.preference);
        ManagerHandle<QualitySettings> quality;
        quality->Reset();
        // Has to come after Reset, which would set the index back to 5.
        quality->SetCurrentIndexForWriting(c.stored);
        quality->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.expected, quality->GetCurrentIndex()) << (c.preference ? c.preference : "none");
        const QualitySetting& level = quality->GetCurrent();
        // The hooks must have received the values of the level that was chosen, not of the one
        // that was stored.
        EXPECT_EQ(level.anisotropicTextures, s_Applied.anisotropic);
        EXPECT_EQ(level.textureQuality, s_Applied.textureLimit);
        EXPECT_EQ(level.lodBias, s_Applied.lodBias);
    }
    PlayerPrefsSetInt(QualitySettings::kPreferenceKey, 1);
    // The text entry of the last case has been replaced by an integer, so the fallback 7 is not
    // used.
    EXPECT_EQ(1, GetPreferenceInt(QualitySettings::kPreferenceKey, 7));
}

TEST_F(QualitySettingsTest, EmptyListAppliesNothingAndConsistencyAddsGood)
{
    ManagerHandle<QualitySettings> quality;
    // No Reset is made, so the list is empty. The index 3 then drops to 0 and no level is handed
    // to the hooks.
    quality->SetCurrentIndexForWriting(3);
    quality->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0, quality->GetCurrentIndex());
    EXPECT_EQ(0, s_Applied.calls);

    quality->SetCurrentIndexForWriting(4);
    quality->CheckConsistency();
    ASSERT_EQ(1u, quality->GetLevels().size());
    EXPECT_EQ("Good", quality->GetLevels()[0].name);
    EXPECT_EQ(256, quality->GetLevels()[0].particleRaycastBudget);
    // With the single added level, 0 is the one valid index, so the 4 set above is pulled down to
    // it.
    EXPECT_EQ(0, quality->GetCurrentIndex());
}

TEST_F(QualitySettingsTest, ConsistencyBringsFieldsIntoRange)
{
    struct Case
    {
        // A pointer to member lets one table drive many integer fields, each on a fresh level so
        // that the corrections cannot affect one another.
        int32_t QualitySetting::*field;
        int32_t stored, expected;
    };
    // Where just certain values are permitted, the result is the next lower one: 3 samples become
    // 2, 5 become 4 and 9 become 8. Cascades start at 1, so 0 is raised instead. The other fields
    // are clamped to their limits.
    const Case cases[] = {
        {&QualitySetting::antiAliasing, 1, 0},   {&QualitySetting::antiAliasing, 3, 2},
        {&QualitySetting::antiAliasing, 5, 4},   {&QualitySetting::antiAliasing, 9, 8},
        {&QualitySetting::shadowCascades, 3, 2}, {&QualitySetting::shadowCascades, 0, 1},
        {&QualitySetting::shadowCascades, 9, 4}, {&QualitySetting::blendWeights, 3, 2},
        {&QualitySetting::maximumLODLevel, 12, 7}, {&QualitySetting::pixelLightCount, -4, 0},
        {&QualitySetting::shadows, 5, 2},        {&QualitySetting::textureQuality, 11, 10},
        {&QualitySetting::vSyncCount, -1, 0},    {&QualitySetting::anisotropicTextures, 3, 2},
    };
    for (const Case& c : cases)
    {
        QualitySetting level;
        // The dot binds tighter than the pointer-to-member operator, so this reaches the field
        // named by the case.
        level.*c.field = c.stored;
        level.CheckConsistency();
        EXPECT_EQ(c.expected, level.*c.field) << c.stored;
    }
    QualitySetting level;
    level.lodBias = -1.0f;
    level.shadowDistance = -5.0f;
    level.CheckConsistency();
    EXPECT_EQ(0.0f, level.lodBias);
    EXPECT_EQ(0.0f, level.shadowDistance);
    // Zero is a valid bias and must stay, not be taken for an unset value and replaced by the
    // default 0.3.
    level.lodBias = 0.0f;
    level.CheckConsistency();
    EXPECT_EQ(0.0f, level.lodBias);
}

TEST_F(QualitySettingsTest, ShadowDistanceAndStrippedLODLevel)
{
    ManagerHandle<QualitySettings> quality;
    quality->Reset();
    quality->SetShadowDistance(-1.0f);
    EXPECT_EQ(0.0f, quality->GetShadowDistance());
    quality->SetShadowDistance(33.0f);
    // The setter writes into the current level, which is index 5 after Reset.
    EXPECT_EQ(33.0f, quality->GetLevels()[5].shadowDistance);

    // The world runs in the player: the stripped floor applies.
    quality->SetStrippedMaximumLODLevel(2);
    quality->ApplySettings();
    EXPECT_EQ(2, s_Applied.maximumLOD);
    // With the floor gone the level's own 0 comes through, so the 2 before it came from the floor.
    // ApplySettings takes the floor afresh on each call.
    quality->SetStrippedMaximumLODLevel(0);
    quality->ApplySettings();
    EXPECT_EQ(0, s_Applied.maximumLOD);
}

// ---- Older stored layouts ----

// A level of version 1: a yes/no vertical sync, no count.
struct QualitySettingV1
{
    std::string name = "Old";
    int32_t pixelLightCount = 3;
    bool syncToVBL = true;
    static const char* GetTypeString() { return "QualitySetting"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "name");
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(syncToVBL, "syncToVBL");
        // The one-byte flag ends the record, so the padding keeps the next level in a list on a
        // boundary.
        transfer.Align();
    }
};

// A manager of version 4: levels in a list, and separate default indices for standalone and
// mobile. Clearing storeMobile leaves the field out of the record altogether, which is different
// from storing a default.
struct QualitySettingsV4
{
    std::vector<QualitySettingV1> m_QualitySettings;
    int32_t m_DefaultStandaloneQuality = 1;
    int32_t m_DefaultMobileQuality = 3;
    bool storeMobile = true;
    static const char* GetTypeString() { return "QualitySettings"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        transfer.Transfer(m_DefaultStandaloneQuality, "m_DefaultStandaloneQuality");
        if (storeMobile)
            transfer.Transfer(m_DefaultMobileQuality, "m_DefaultMobileQuality");
    }
};

// Managers from before the list existed store six separate fields, each named after its level. The
// version is a parameter because versions 2 and 3 share this form but are converted differently.
template<int kVersion>
struct QualitySettingsNamedFields
{
    QualitySettingV1 levels[6];
    int32_t m_StrippedMaximumLODLevel = 4;
    static const char* GetTypeString() { return "QualitySettings"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(kVersion);
        for (int i = 0; i < 6; ++i)
            transfer.Transfer(levels[i], kNames[i]);
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
};

TEST_F(QualitySettingsTest, VersionOneLevelsTakeTheirVerticalSync)
{
    QualitySettingsV4 stored;
    stored.m_QualitySettings.resize(2);
    stored.m_QualitySettings[1].syncToVBL = false;
    ManagerHandle<QualitySettings> quality;
    ReadOlderLayout(stored, *quality);
    ASSERT_EQ(2u, quality->GetLevels().size());
    // The former switch becomes a count: on gives 1 and off gives 0.
    EXPECT_EQ(1, quality->GetLevels()[0].vSyncCount);
    EXPECT_EQ(0, quality->GetLevels()[1].vSyncCount);
    EXPECT_EQ("Old", quality->GetLevels()[0].name);  // not six levels: names kept
    EXPECT_EQ(3, quality->GetLevels()[0].pixelLightCount);
    // Reading keeps 3 although two levels exist; AwakeFromLoad and CheckConsistency are what bring
    // an index into range.
    EXPECT_EQ(3, quality->GetCurrentIndex());        // the mobile default
}

TEST_F(QualitySettingsTest, VersionFourManagersTakeTheMobileDefaultAndNames)
{
    QualitySettingsV4 stored;
    stored.m_QualitySettings.resize(6);
    stored.storeMobile = false;
    ManagerHandle<QualitySettings> quality;
    ReadOlderLayout(stored, *quality);
    // Without a stored mobile default the index becomes 2, and the standalone default of 1 is not
    // used in its place.
    EXPECT_EQ(2, quality->GetCurrentIndex());
    ASSERT_EQ(6u, quality->GetLevels().size());
    // All six were stored as "Old". A list of exactly six is taken for the built-in set and gets
    // its names.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(kNames[i], quality->GetLevels()[size_t(i)].name);
}

TEST_F(QualitySettingsTest, NamedLevelFieldsReadOverTheBuiltInLevels)
{
    QualitySettingsNamedFields<3> v3;
    v3.levels[4].pixelLightCount = 7;
    ManagerHandle<QualitySettings> quality;
    // Starting from two levels shows that the read first restores all six built-in ones and then
    // loads the stored fields over them.
    quality->GetLevelsForWriting().resize(2);
    ReadOlderLayout(v3, *quality);
    ASSERT_EQ(6u, quality->GetLevels().size());
    const QualitySetting& beautiful = quality->GetLevels()[4];
    EXPECT_EQ("Beautiful", beautiful.name);
    EXPECT_EQ(7, beautiful.pixelLightCount);
    EXPECT_EQ(70.0f, beautiful.shadowDistance);  // not stored: the built-in value
    // Version 3 keeps the built-in projection here, while the version 2 record below ends up with
    // 0.
    EXPECT_EQ(1, beautiful.shadowProjection);
    EXPECT_EQ(4, quality->GetStrippedMaximumLODLevel());
    EXPECT_EQ(2, quality->GetCurrentIndex());

    QualitySettingsNamedFields<2> v2;
    ManagerHandle<QualitySettings> older;
    ReadOlderLayout(v2, *older);
    for (const QualitySetting& level : older->GetLevels())
        EXPECT_EQ(0, level.shadowProjection);
}
}

TEST_F(QualitySettingsTest, AntiAliasingIsTheCurrentLevelsClampedToFour)
{
    EXPECT_EQ(TavixGetAntiAliasing(9), 4); // no quality settings: the default, clamped
    ManagerHandle<QualitySettings> quality(ManagerContext::kQualitySettings);
    quality->Reset();
    // Makes level 0 current, since that is the level the loop edits.
    quality->SetCurrentIndexForWriting(0);
    // The level's 8 is clamped to 4 and -1 to 0, while 2 and 4 pass through. The argument 3 no
    // longer matters once a manager is registered.
    for (const int32_t samples : {8, -1, 2, 4})
    {
        quality->GetLevelsForWriting()[0].antiAliasing = samples;
        EXPECT_EQ(TavixGetAntiAliasing(3), std::clamp(samples, 0, 4)) << samples;
    }
    // The slot is emptied while the handle still exists, so later lookups do not find this
    // manager.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
}
