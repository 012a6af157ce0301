/*
 * Checks the defaults of PlayerSettings, its stored form, the reading of former field names, its
 * range correction and queries, and the installing of the default cursor. The fixture swaps the
 * graphics hooks for lambdas that record into file-level variables, so cursor calls can be
 * observed and the device made to seem absent. Hooks and graphics capabilities are shared by the
 * whole process, which is why TearDown puts them back.
 */
#include <gtest/gtest.h>

#include "Runtime/Settings/GraphicsSettingsSeam.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/Settings/SettingsTestSupport.h"

namespace
{
// The hook lambdas capture nothing, so what they read and record has to live in static storage.
bool s_HasDevice = false;
InstanceID s_CursorTexture = 0;
Vector2f s_CursorHotspot;
int s_CursorCalls = 0;

class PlayerSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().hasLinearColorRendering = false;
        s_HasDevice = true;
        // The count is reset but the recorded texture and hotspot are not, so those two mean
        // something only once the count has risen.
        s_CursorCalls = 0;
        SettingsGraphicsHooks& hooks = Seam<SettingsGraphicsHooks>();
        hooks.isGfxDevice = [] { return s_HasDevice; };
        hooks.setDefaultCursor = [](InstanceID texture, float x, float y) {
            s_CursorTexture = texture;
            s_CursorHotspot = Vector2f(x, y);
            ++s_CursorCalls;
        };
    }
    void TearDown() override
    {
        Seam<SettingsGraphicsHooks>() = SettingsGraphicsHooks();
        GetGraphicsCaps().hasLinearColorRendering = false;
    }
};

TEST_F(PlayerSettingsTest, DefaultsWriteAndReadBackInEveryKind)
{
    ManagerHandle<PlayerSettings> player;
    player->Reset();
    EXPECT_EQ(4, player->defaultScreenOrientation);
    EXPECT_EQ("com.Company.ProductName", player->bundleIdentifier);
    EXPECT_EQ("", player->companyName);
    EXPECT_TRUE(player->m_SupportedAspectRatios.enabled[AspectRatios::kOthers]);
    // The hardware survey stays off unless the data turns it on.
    EXPECT_FALSE(player->GetSubmitAnalytics());
    ExpectReadsReproduceWrite(*player);

    // The first fields: a flag and its alignment, two ints, a flag and its
    // alignment, then the accelerometer frequency.
    const std::vector<uint8_t> bytes = WriteObject(*player);
    int32_t orientation, frequency;
    // The flag at 0 is padded to 4, the ints sit at 4 and 8, and the second flag at 12 is padded
    // to 16, where the frequency starts. The copies use the byte order of the machine.
    std::memcpy(&orientation, bytes.data() + 4, 4);
    std::memcpy(&frequency, bytes.data() + 16, 4);
    EXPECT_EQ(4, orientation);
    EXPECT_EQ(60, frequency);
}

TEST_F(PlayerSettingsTest, ResetGivesBackWhatConstructionGave)
{
    // This one is left as constructed, without Reset. Comparing written bytes then checks all
    // stored fields at once, including those the test does not touch.
    ManagerHandle<PlayerSettings> fresh;
    ManagerHandle<PlayerSettings> changed;
    changed->defaultScreenOrientation = 1;
    changed->cursorHotspot = Vector2f(3.0f, 4.0f);
    changed->m_ActiveColorSpace = 1;
    changed->useOSAutorotation = false;
    changed->wiiUControllerCount = 3;
    changed->bundleIdentifier = "com.other";
    changed->cloudEnabled = true;
    changed->Reset();
    EXPECT_EQ(WriteObject(*fresh), WriteObject(*changed));
}

TEST_F(PlayerSettingsTest, EveryFieldSurvivesTheRoundTrip)
{
    ManagerHandle<PlayerSettings> player;
    player->Reset();
    player->companyName = "Company";
    player->productName = "Arcade";
    player->cursorHotspot = Vector2f(3.0f, 4.5f);
    // 0xAB would come back as 1 if the byte were treated as a flag, and 0xDEADBEEF below does not
    // fit a signed 32-bit integer.
    player->m_ReservedByte0 = 0xAB;
    player->m_ReservedByte1 = 0x7F;
    player->xboxSpeechDB = 0xDEADBEEF;
    player->m_SupportedAspectRatios.enabled[AspectRatios::k5by4] = false;
    player->preloadedAssets = {PPtr<Object>::FromInstanceID(-2), PPtr<Object>::FromInstanceID(-8)};
    player->defaultCursor.instanceID = -6;
    player->cloudEnabled = true;
    player->organizationId = "org";
    ExpectReadsReproduceWrite(*player);

    // Matching bytes alone would not reveal a field that both writing and reading skip, so single
    // values are checked too.
    ManagerHandle<PlayerSettings> read;
    ReadBytes<BinaryRead>(WriteObject(*player), *read);
    EXPECT_EQ(0xAB, read->m_ReservedByte0);
    EXPECT_EQ(0x7F, read->m_ReservedByte1);
    EXPECT_EQ(0xDEADBEEFu, read->xboxSpeechDB);
    EXPECT_EQ(Vector2f(3.0f, 4.5f), read->cursorHotspot);
    EXPECT_FALSE(read->m_SupportedAspectRatios.enabled[AspectRatios::k5by4]);
    EXPECT_EQ(2u, read->preloadedAssets.size());
    EXPECT_EQ(-6, read->defaultCursor.instanceID);
    EXPECT_TRUE(read->cloudEnabled);
}

// An older record under the former field names.
struct OldPlayerSettings
{
    // Five fields are stored here; the rest of PlayerSettings has to keep what the target object
    // already held.
    std::string iPhoneBundleIdentifier = "com.old.game";
    std::string iPhoneBundleVersion = "2.1";
    bool enableHWStatistics = true;
    int32_t defaultWebScreenWidth = 800;
    int32_t m_RenderingPath = 7;
    // Carries the type name of the current class, so the record is read as an older PlayerSettings
    // rather than as another type.
    static const char* GetTypeString() { return "PlayerSettings"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(7);
        transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
        transfer.Transfer(iPhoneBundleVersion, "iPhoneBundleVersion");
        transfer.Transfer(enableHWStatistics, "enableHWStatistics");
        // The flag takes one byte, and the integers after it start on the next boundary.
        transfer.Align();
        transfer.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth");
        transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    }
};

TEST_F(PlayerSettingsTest, OlderNamesFillTheRenamedFields)
{
    OldPlayerSettings old;
    ManagerHandle<PlayerSettings> player;
    // Gives the fields missing from the old record known values, such as the web height of 600
    // checked below.
    player->Reset();
    ReadOlderLayout(old, *player);
    EXPECT_EQ("com.old.game", player->bundleIdentifier);
    EXPECT_EQ("2.1", player->bundleVersion);
    EXPECT_TRUE(player->submitAnalytics);
    EXPECT_EQ(800, player->defaultScreenWidthWeb);
    EXPECT_EQ(600, player->defaultScreenHeightWeb);  // absent: kept
    player->CheckConsistency();
    // The stored 7 is above the range and comes down to the top value 3; the next test covers the
    // lower end, where -1 becomes 0.
    EXPECT_EQ(3, player->m_RenderingPath);
}

TEST_F(PlayerSettingsTest, ConsistencyAndQueries)
{
    ManagerHandle<PlayerSettings> player;
    player->Reset();
    player->m_ActiveColorSpace = -2;
    player->m_RenderingPath = -1;
    player->CheckConsistency();
    EXPECT_EQ(0, player->m_ActiveColorSpace);
    EXPECT_EQ(0, player->m_RenderingPath);

    player->m_ActiveColorSpace = 1;
    // Space 1 is asked for, but without the capability the answer falls back to 0. The stored wish
    // is untouched, so turning the capability on is enough to get 1.
    EXPECT_EQ(0, player->GetDesiredColorSpace());
    GetGraphicsCaps().hasLinearColorRendering = true;
    EXPECT_EQ(1, player->GetDesiredColorSpace());

    player->allowedAutorotateToLandscapeRight = false;
    EXPECT_TRUE(player->GetAutoRotationAllowed(0));
    // Orientation 2 is the one governed by the landscape-right switch cleared above.
    EXPECT_FALSE(player->GetAutoRotationAllowed(2));
    LogCapture log;
    // The indices just past the last orientation and just below the first are refused, and each
    // logs its own message, hence two.
    EXPECT_FALSE(player->GetAutoRotationAllowed(4));
    EXPECT_FALSE(player->GetAutoRotationAllowed(-1));
    EXPECT_EQ(2, log.CountMessages("orientation out of range"));

    EXPECT_EQ(1, player->GetIOSAudioCategory());
    player->overrideIPodMusic = true;
    EXPECT_EQ(2, player->GetIOSAudioCategory());
    // The music override is still on here, so the 4 shows that recording takes precedence over it.
    player->prepareIOSForRecording = true;
    EXPECT_EQ(4, player->GetIOSAudioCategory());
}

TEST_F(PlayerSettingsTest, DefaultCursorIsInstalledOnlyForTheRightAwakeModes)
{
    Object* texture = Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(nullptr, texture);
    ManagerHandle<PlayerSettings> player;
    player->Reset();
    player->defaultCursor.instanceID = texture->GetInstanceID();
    player->cursorHotspot = Vector2f(2.0f, 1.0f);

    // The device is present and the texture resolves, so it is the mode alone that prevents the
    // call. The next attempt changes the mode but takes the device away.
    player->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0, s_CursorCalls);
    s_HasDevice = false;
    player->AwakeFromLoad(1);
    EXPECT_EQ(0, s_CursorCalls);
    s_HasDevice = true;
    player->AwakeFromLoad(2);
    EXPECT_EQ(1, s_CursorCalls);
    EXPECT_EQ(texture->GetInstanceID(), s_CursorTexture);
    EXPECT_EQ(Vector2f(2.0f, 1.0f), s_CursorHotspot);

    // A reference that resolves to nothing, or to something else, changes nothing.
    player->defaultCursor.instanceID = player->GetInstanceID();
    // The reference now names the player settings object itself, which exists but is not a
    // texture.
    player->InitDefaultCursors();
    // The test produced the texture and destroys it once the last check that needs it is done.
    Object::DestroySingleObject(texture);
    player->defaultCursor.instanceID = -99998;
    player->InitDefaultCursors();
    EXPECT_EQ(1, s_CursorCalls);
}
}
