/*
 * Tests what the player reports about its device: generation and screen density from the model
 * name, the fallback font list, and the file attribute that keeps a file out of backups. The model
 * is process-wide state set by TavixSetDeviceModel, and the later queries answer for the model set
 * last.
 */
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Runtime/Utilities/DeviceInfo.h"

TEST(DeviceInfo, GenerationAndDensityFollowTheModelTable)
{
    struct Case
    {
        const char* model;
        int32_t generation;
        float dpi;
    };
    const Case cases[] = {
        {"iPhone5,2", 13, 326}, {"iPhone5,3", 17, 326}, {"iPad6,3", 28, 326},  {"iPad6,7", 27, 264},
        {"iPad5,1", 10002, 264}, {"iPad5,3", 24, 264},  {"iPhone7,1", 22, 401}, {"iPhone7,2", 21, 326},
        {"iPhone2,1", 3, 163},  {"iPhone2,2", 10001, 326}, {"iPad2,5", 15, 163}, {"iPad4,5", 20, 326},
        {"iPad4,7", 23, 326},   {"iPod4,2", 10003, 326}, {"x86_64", 0, 0},      {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DeviceGenerationOfModel(c.model), c.generation) << c.model;
        // Looks the density up from the expected generation, so a wrong model lookup does not hide
        // or cause a failure here. Unknown models give generation 0 and density 0.
        EXPECT_EQ(DeviceDPIOfGeneration(c.generation), c.dpi) << c.model;
    }
    // An unknown model is looked up again once the model changes.
    TavixSetDeviceModel("x86_64");
    EXPECT_EQ(TavixGetDeviceGeneration(), 0);
    TavixSetDeviceModel("iPad6,7");
    EXPECT_EQ(TavixGetDeviceGeneration(), 27);
    EXPECT_EQ(TavixGetDeviceDPI(), 264.0f);
    EXPECT_STREQ(TavixGetDeviceModel(), "iPad6,7");
    EXPECT_GT(TavixGetCPUCount(), 0);
}

TEST(DeviceInfo, FallbackFontsEndWithTheSystemDefaultFamily)
{
    // The list carries no length; a null pointer ends it.
    const char* const* names = TavixGetFallbackFontNames();
    int count = 0;
    while (names[count] != nullptr)
        ++count;
    // Stops the test on a wrong count, since the fixed indexes below could otherwise run past the
    // end.
    ASSERT_EQ(count, 17);
    EXPECT_STREQ(names[0], "Hiragino Kaku Gothic ProN");
    EXPECT_STREQ(names[15], ".LastResort");
    EXPECT_STREQ(names[16], "DejaVu Sans");
}

TEST(DeviceInfo, BackupExclusionSetsAndClearsTheUserAttribute)
{
    char path[] = "/tmp/tavix_backup_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const uint8_t probe = 0;
    // Not every file system takes user attributes, so a harmless one is tried first and the test
    // is skipped where that fails.
    if (setxattr(path, "user.tavix.probe", &probe, 1, 0) != 0)
    {
        std::remove(path);
        GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
    }
    // Clearing reports failure when there is no attribute to remove.
    EXPECT_FALSE(TavixSetExcludedFromBackup(path, false)); // never set
    EXPECT_TRUE(TavixSetExcludedFromBackup(path, true));
    uint8_t value = 0;
    // getxattr returns the size it read, so this expects exactly one byte.
    EXPECT_EQ(getxattr(path, "user.com.apple.MobileBackup", &value, 1), 1);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(TavixSetExcludedFromBackup(path, false));
    EXPECT_FALSE(TavixSetExcludedFromBackup("/tmp/no such file for tavix", true));
    std::remove(path);
}
