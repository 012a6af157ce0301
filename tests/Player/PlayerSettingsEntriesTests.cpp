/*
 * Checks that the settings entry points answer from the PlayerSettings manager when there is one
 * and give fixed defaults when there is none. The fixture installs the engine seams around the
 * test, which passes through both states in order: first without settings, then with an object
 * whose fields it changes.
 */
#include <gtest/gtest.h>

#include "Runtime/Player/EngineSeams.h"
#include "Runtime/Player/PlayerSettingsEntries.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Vocabulary/GraphicsCaps.h"
#include "tests/Player/PlayerTestSupport.h"

namespace
{
// The colour space reaches the engine through the player's seams.
class PlayerSettingsEntries : public testing::Test
{
protected:
    void SetUp() override { InstallEngineSeams(); }
    void TearDown() override { UninstallEngineSeams(); }
};
}

TEST_F(PlayerSettingsEntries, AnswerTheSettingsAndFixedDefaultsWithoutThem)
{
    ASSERT_EQ(GetPlayerSettingsPtr(), nullptr);
    EXPECT_FALSE(TavixDisableDepthAndStencilBuffers());
    EXPECT_FALSE(TavixUseOSAutorotation());
    EXPECT_EQ(TavixGetAccelerometerFrequency(), 0);
    EXPECT_FALSE(TavixIsLinearColorSpace());

    // From here to the end of the scope the settings exist; untouched they give 60, not the 0
    // answered without them.
    ManagerInContext<PlayerSettings> settings(ManagerContext::kPlayerSettings);
    EXPECT_EQ(TavixGetAccelerometerFrequency(), 60);
    settings->disableDepthAndStencilBuffers = true;
    settings->useOSAutorotation = true;
    settings->accelerometerFrequency = 15;
    EXPECT_TRUE(TavixDisableDepthAndStencilBuffers());
    EXPECT_TRUE(TavixUseOSAutorotation());
    EXPECT_EQ(TavixGetAccelerometerFrequency(), 15);

    // Linear only when the settings ask for it and the device renders it.
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are global and outlive the test, so the old value is put back at the end.
    const bool linearRendering = caps.hasLinearColorRendering;
    settings->m_ActiveColorSpace = 1;
    caps.hasLinearColorRendering = false;
    EXPECT_FALSE(TavixIsLinearColorSpace());
    caps.hasLinearColorRendering = true;
    EXPECT_TRUE(TavixIsLinearColorSpace());
    settings->m_ActiveColorSpace = 0;
    EXPECT_FALSE(TavixIsLinearColorSpace());
    caps.hasLinearColorRendering = linearRendering;
}
