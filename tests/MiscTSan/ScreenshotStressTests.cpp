// Many captures handed to the screenshot thread while it is stored to, and
// the thread stopped and restarted between batches: every image arrives
// whole, under its own name.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
int32_t s_Frame = 0;
bool GrabNumberedFrame(int32_t, ScreenshotImage& image)
{
    image.width = 16 + s_Frame % 7;
    image.height = 9;
    image.rgba.assign(size_t(image.width) * size_t(image.height) * 4, uint8_t(s_Frame));
    ++s_Frame;
    return true;
}
}

TEST(ScreenshotStress, EveryCaptureIsStoredAcrossRestarts)
{
    char folder[] = "/tmp/tavix_screenshot_stress_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    CreateFileSystem(); // the images are stored through it
    SetScreenshotFolder(folder);
    Seam<ScreenshotSeams>().grabScreenshot = &GrabNumberedFrame;

    const int kBatches = 4, kPerBatch = 24;
    for (int batch = 0; batch < kBatches; ++batch)
    {
        for (int i = 0; i < kPerBatch; ++i)
        {
            ASSERT_TRUE(QueueScreenshot("shot" + std::to_string(batch * kPerBatch + i)));
            CaptureScreenshot();
        }
        WaitForScreenshotThread();
    }
    for (int i = 0; i < kBatches * kPerBatch; ++i)
    {
        const std::string path = std::string(folder) + "/shot" + std::to_string(i) + ".png";
        struct stat info;
        ASSERT_EQ(0, stat(path.c_str(), &info)) << path;
        EXPECT_GT(info.st_size, 0) << path;
    }

    Seam<ScreenshotSeams>().grabScreenshot = nullptr;
    SetScreenshotFolder("");
    DestroyFileSystem();
    EXPECT_EQ(0, std::system((std::string("rm -rf '") + folder + "'").c_str()));
}
