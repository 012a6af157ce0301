// The texture base: uploads that drop top levels, sampler settings and the
// anisotropy limits, the quality knobs and the texture-ID map.
#include "TextureTestSupport.h"

#include <string>

#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Textures/TextureIDMap.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
using TextureUploadTest = TextureDeviceTest;

// One row of the table: what goes into the upload, then what must reach the device. droppedLevels
// is spelled out as well because the test needs it to work out how many bytes leave the front of
// the data.
struct DropCase
{
    int32_t width, height, mipCount, limit;
    int32_t expectedWidth, expectedHeight, expectedMips, droppedLevels;
};

TEST_F(TextureUploadTest, TopLevelsAreDroppedWhileBothSidesOfTheFirstStayAtLeastEight)
{
    // In the first row a limit of 2 halves 1024 twice to 256 and leaves 9 of the 11 levels. In the
    // second row the limit of 3 is cut to 1, since 32x16 can only go to 16x8.
    const DropCase cases[] = {
        {1024, 1024, 11, 2, 256, 256, 9, 2},
        {32, 16, 6, 3, 16, 8, 5, 1},  // at two levels the height would be 4
        {64, 64, 1, 1, 64, 64, 1, 0}, // the limit stops at the last level
    };
    for (const DropCase& c : cases)
    {
        device.ClearLog();
        const size_t size = CalculateImageMipMapSize(c.width, c.height, kTexFormatRGBA32, c.mipCount);
        // Levels lie largest first, so the dropped ones are a prefix whose size is that of a chain
        // of droppedLevels levels. The device must be given the rest, size - dropped.
        const size_t dropped = CalculateImageMipMapSize(c.width, c.height, kTexFormatRGBA32, c.droppedLevels);
        std::vector<uint8_t> data(size, 7);
        EXPECT_TRUE(UploadTexture2D(50, data.data(), size, c.width, c.height, c.mipCount, kTexFormatRGBA32, 3, 0, 0,
                                    c.limit, device));
        // Exactly one call is expected, and the assertion stops the test before the log is indexed
        // if there was none.
        ASSERT_EQ(1u, device.GetLog().size());
        EXPECT_EQ(FormatString("UploadTexture2D(50, 2, %zu, %d, %d, 4, %d, 3, 0, 0)", size - dropped,
                               c.expectedWidth, c.expectedHeight, c.expectedMips),
                  device.GetLog()[0]);
    }
}

TEST_F(TextureUploadTest, LevelsLargerThanTheDeviceAllowsAreSkippedAndNoneLeftGivesAPlaceholder)
{
    // Of the seven levels, 64 and 32 exceed this limit, which leaves 16, 8, 4, 2 and 1: five
    // levels starting at 16x16. The fixture's destructor puts the old limit back.
    GetGraphicsCaps().maxTextureSize = 16;
    std::vector<uint8_t> data(CalculateImageMipMapSize(64, 64, kTexFormatRGBA32, 7), 1);
    UploadTexture2D(51, data.data(), data.size(), 64, 64, 7, kTexFormatRGBA32, 3, 0, 0, 0, device);
    EXPECT_EQ(FormatString("UploadTexture2D(51, 2, %u, 16, 16, 4, 5, 3, 0, 0)",
                           CalculateImageMipMapSize(16, 16, kTexFormatRGBA32, 5)),
              device.GetLog().back());

    // One level only, too large: a 1x1 of ff 80 80 ff in format 5.
    UploadTexture2D(52, data.data(), data.size(), 64, 64, 1, kTexFormatRGBA32, 1, 2, 1, 0, device);
    // The placeholder is 4 bytes long with one level, whatever the size of the source data. The
    // upload flags, kind and colour space (1, 2, 1) are still the caller's.
    EXPECT_EQ("UploadTexture2D(52, 2, 4, 1, 1, 5, 1, 1, 2, 1)", device.GetLog().back());
    EXPECT_EQ((std::vector<uint8_t>{0xff, 0x80, 0x80, 0xff}), device.uploaded[52]);
}

TEST_F(TextureDeviceTest, ForcedAnisotropyRaisesRequestedLevelsButPointFilteringHasNone)
{
    // This setting shows up as the limits 9 and 16, so a requested level of 4 comes out as 9
    // below. A request of 0 is not raised and stays at 1.
    Texture::SetAnisoLimit(2);
    int32_t minimum = 0, maximum = 0;
    GLTextureSettings::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(9, minimum);
    EXPECT_EQ(16, maximum);

    GLTextureSettings settings;
    settings.m_Aniso = 4;
    EXPECT_EQ(9, settings.GetEffectiveAniso());
    settings.m_FilterMode = 0;
    EXPECT_EQ(1, settings.GetEffectiveAniso());
    settings.m_FilterMode = 1;
    settings.m_Aniso = 0;
    EXPECT_EQ(1, settings.GetEffectiveAniso());

    // Every live texture gets its settings again.
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    device.ClearLog();
    Texture::SetAnisoLimit(0);
    EXPECT_EQ(1u, Logged(FormatString("SetTextureParams(%d, ", texture->GetTextureID())).size());
    // The value is unchanged, so nothing is applied again. The log was not cleared in between,
    // which is why the count is still 1 and not 2.
    Texture::SetAnisoLimit(0);
    EXPECT_EQ(1u, Logged(FormatString("SetTextureParams(%d, ", texture->GetTextureID())).size());
}

TEST_F(TextureDeviceTest, TheEffectiveAnisotropyFollowsTheLimitsStepByStep)
{
    struct Case { int32_t minimum, maximum, filter, requested, level; };
    // A request above the maximum is cut, 32 to 16, and requests of 0 or -3 give 1 even when the
    // minimum is 9, while a request of 1 is raised to 9. With the crossed limits 12 and 8, a
    // request of 10 is below 12 and gives 12, but 20 passes that test and is cut to 8.
    const Case cases[] = {
        {1, 16, 1, 4, 4},  {1, 16, 1, 32, 16}, {1, 16, 1, 0, 1},   {1, 16, 0, 8, 1},  {1, 16, 2, -3, 1},
        {9, 16, 1, 1, 9},  {9, 16, 1, 0, 1},   {9, 16, 0, 12, 1},  {1, 1, 2, 16, 1},  {16, 16, 1, 2, 16},
        {12, 8, 1, 10, 12}, {12, 8, 1, 20, 8}, // crossed: the lower limit is tested first
    };
    for (const Case& c : cases)
    {
        GLTextureSettings::SetAnisoLimits(c.minimum, c.maximum);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.requested;
        EXPECT_EQ(c.level, settings.GetEffectiveAniso()) << c.minimum << "-" << c.maximum << " " << c.requested;
        // Only the result is limited; the requested level must survive, so that later limits work
        // from the same request.
        EXPECT_EQ(c.requested, settings.m_Aniso);
    }
}

TEST_F(TextureDeviceTest, ApplyingHandsTheRecordToTheGivenDeviceWithModesClamped)
{
    // A second device beside the installed one, to tell ApplyToDevice, which is given its target,
    // from Apply, which uses the installed device.
    UploadKeepingDevice other;
    GLTextureSettings settings;
    settings.m_MipBias = -1.5f;
    settings.m_Aniso = 4;
    settings.ApplyToDevice(other, 7, 4, true, 1, 0);
    EXPECT_EQ("SetTextureParams(7, 4, 1, 0, 4, true, 1, -1.5, 0)", other.GetLog().back());
    EXPECT_EQ(-1.5f, settings.m_MipBias);
    EXPECT_TRUE(device.GetLog().empty()) << "only the given device";

    // Modes out of range reach the device clamped; the record keeps them.
    settings.m_FilterMode = 7;
    settings.m_WrapMode = -2;
    settings.Apply(9, 2, false, 0, 2);
    // Filter 7 goes out as 2 and wrap -2 as 0. Anisotropy stays at the requested 4, because the
    // filter is not point.
    EXPECT_EQ("SetTextureParams(9, 2, 2, 0, 4, false, 0, -1.5, 2)", device.GetLog().back());
    settings.m_FilterMode = -1;
    settings.m_WrapMode = 5;
    settings.Apply(9, 2, false, 0, 2);
    // Filter -1 goes out as 0 and wrap 5 as 1, and the anisotropy falls from 4 to 1 as it does for
    // point filtering.
    EXPECT_EQ("SetTextureParams(9, 2, 0, 1, 1, false, 0, -1.5, 2)", device.GetLog().back());
    EXPECT_EQ(-1, settings.m_FilterMode);
    EXPECT_EQ(5, settings.m_WrapMode);
}

TEST_F(TextureDeviceTest, AnisotropyLimitsOutOfRangeAreLoggedAndKept)
{
    LogCapture log;
    // Each bound is checked by itself, so one call with both out of range gives two messages.
    GLTextureSettings::SetAnisoLimits(0, 20);
    EXPECT_EQ(1, log.Count("gUserMinAniso < 1"));
    EXPECT_EQ(1, log.Count("gUserMaxAniso > 16"));
    int32_t minimum = 0, maximum = 0;
    GLTextureSettings::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(0, minimum);
    EXPECT_EQ(20, maximum);
}

TEST_F(TextureDeviceTest, SettersApplyOnlyChangedValuesAndConsistencyClampsFilterAndWrap)
{
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    const std::string params = FormatString("SetTextureParams(%d, ", texture->GetTextureID());
    device.ClearLog();
    // A new texture already has filter 1 and wrap 0, so these two calls change nothing and must
    // not reach the device.
    texture->SetFilterMode(1);
    texture->SetWrapMode(0);
    EXPECT_TRUE(Logged(params).empty());
    texture->SetFilterMode(2);
    texture->SetWrapMode(1);
    texture->SetAnisoLevel(3);
    EXPECT_EQ(3u, Logged(params).size());
    // Each setter sends the whole record, so the last line carries all three changes: filter 2,
    // wrap 1 and anisotropy 3.
    EXPECT_EQ(FormatString("SetTextureParams(%d, 2, 2, 1, 3, false, 0, 0, 2)", texture->GetTextureID()),
              Logged(params).back());

    // Writing to the record directly goes round the setters, so it can hold values out of range
    // until CheckConsistency brings 7 to 2 and -3 to 0.
    texture->GetSettings().m_FilterMode = 7;
    texture->GetSettings().m_WrapMode = -3;
    texture->CheckConsistency();
    EXPECT_EQ(2, texture->GetSettings().m_FilterMode);
    EXPECT_EQ(0, texture->GetSettings().m_WrapMode);
}

TEST_F(TextureDeviceTest, MasterLimitReloadsEveryTextureOnlyWhenItChanges)
{
    ObjectPtr<Texture2D> texture = MakeObject<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0));
    texture->UploadTexture(false);
    const std::string upload = FormatString("UploadTexture2D(%d, ", texture->GetTextureID());
    device.ClearLog();
    // The fixture has reset the limit to 0, so this is no change and no texture is uploaded.
    Texture::SetMasterTextureLimit(0, true);
    EXPECT_TRUE(Logged(upload).empty());
    Texture::SetMasterTextureLimit(1, true);
    ASSERT_EQ(1u, Logged(upload).size());
    // One level is dropped from 64x64 with seven levels, leaving 32x32 with six. Only the end of
    // the line is matched, which leaves out the ID and the data size.
    EXPECT_NE(std::string::npos, Logged(upload)[0].find(", 32, 32, 4, 6, 19, 0, 0)")) << Logged(upload)[0];
    EXPECT_EQ(1, Texture::GetMasterTextureLimit());
}

TEST_F(TextureDeviceTest, TheIDMapKeepsTheFirstOwnerAndForgetsAtCleanup)
{
    ObjectPtr<Texture2D> a = MakeObject<Texture2D>();
    ObjectPtr<Texture2D> b = MakeObject<Texture2D>();
    const TextureID id = 900001;
    TextureIDMap::Insert(id, a.get());
    // The ID is taken, so this insert has no effect. Nor is b kept in waiting: once the entry is
    // erased, Find gives null.
    TextureIDMap::Insert(id, b.get());
    EXPECT_EQ(a.get(), TextureIDMap::Find(id));
    EXPECT_TRUE(TextureIDMap::Erase(id));
    EXPECT_FALSE(TextureIDMap::Erase(id));
    EXPECT_EQ(nullptr, TextureIDMap::Find(id));

    ASSERT_TRUE(a->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 1, 0));
    a->UploadTexture(false);
    // Read before the reset, as the texture can no longer be asked for its ID once it is
    // destroyed.
    const TextureID uploaded = a->GetTextureID();
    EXPECT_EQ(a.get(), TextureIDMap::Find(uploaded));
    a.reset();
    EXPECT_EQ(nullptr, TextureIDMap::Find(uploaded));
}

TEST(TextureIDs, TheCounterAnswersWithoutADevice)
{
    // A plain TEST without the fixture, so no device is installed here. It relies on each fixture
    // having removed its own device.
    ASSERT_FALSE(IsGfxDevice());
    const TextureID first = NewTextureID();
    EXPECT_GT(first, 10);
    EXPECT_EQ(first + 1, NewTextureID());
}
}
